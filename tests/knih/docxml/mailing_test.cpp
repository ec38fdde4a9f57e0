// Mailing a list's documents: the refusals before anything is sent, the question, and the
// loop that the print dialog moves on or stops.
#include "knih/docxml/mailing.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace zelvar::knih {
namespace {

using namespace zelvar::testing;

// Runs the mailing of a list against a fake list and a fake print dialog that share one data set.
// The mailing walks the list's cursor and calls the dialog for a document; the dialog answers
// through the global g_tiskblok, where a value continues the batch and an empty string ends it.
// Each test writes its rows first, then opens the table, queues an answer if the question should
// be confirmed, and compares the recorded boxes, notices and sent documents.
class FakeMailingList : public MailingList {
public:
    explicit FakeMailingList(DataSet& set) : set_(set) {}
    DataSet& dataSet() override { return set_; }
    // Looked up at each call, because the list is constructed before the test opens fakvyst in the
    // set.
    Cursor& rows() override { return set_.cursor("fakvyst"); }
    bool limitedByCondition() const override { return seznam; }
    void goTo(qint64 recno) override { rows().goTo(recno); }
    // Counted because the mailing has to activate the list once even when it refuses to send.
    void activate() override { ++activations; }
    bool seznam = false;
    int activations = 0;

private:
    DataSet& set_;
};

// The print dialog as the mailing meets it: the first document waits for "Odeslat maily",
// which moves the batch on; "Přerušit" on the document `stopAt` empties it.
class FakePrintDialog : public PrintPath {
public:
    explicit FakePrintDialog(MailingList& list) : list_(list) {}
    // The parameter is recorded before the stop check, so the document that stops the batch
    // appears in parameters but not in sent or states.
    void mytisk_menu(const QString& parameter) override {
        parameters << parameter;
        const QString doklad = list_.rows().text("doklad");
        if (doklad == stopAt) {
            appState().g_tiskblok.clear();
            return;
        }
        // Saved before the state is overwritten below, so the first entry shows what the mailing
        // itself had set.
        states << appState().g_tiskblok;
        sent << doklad;
        // The value the mailing finds on return; being non-empty, it lets the loop go on to the
        // next document.
        appState().g_tiskblok = QStringLiteral("CYKLUS_MAIL");
    }
    QStringList parameters, states, sent;
    QString stopAt;

private:
    MailingList& list_;
};

class Mailing : public DocumentTest {
protected:
    // Partner 222 has a mail without an @, which counts as no address. Partner 444, used by one of
    // the tests, is left out on purpose.
    void addPartners() {
        add("adresy", {{{"ico", QStringLiteral("111")}, {"mail", QStringLiteral("a@alfa.cz")}},
                       {{"ico", QStringLiteral("222")}, {"mail", QStringLiteral("bez-zavinace")}},
                       {{"ico", QStringLiteral("333")}, {"mail", QStringLiteral("c@gama.cz")}}});
    }
    void addInvoices(const QList<std::tuple<const char*, const char*, const char*, Date>>& rows) {
        QList<Row> out;
        for (const auto& [doklad, ico, name, date] : rows)
            out << Row{{"doklad", QString::fromUtf8(doklad)},
                       {"ico", QString::fromUtf8(ico)},
                       {"adresa1", QString::fromUtf8(name)},
                       {"dat_vyst", date}};
        // The rows are saved through another set before the table is opened in this one, and the
        // cursor is then put on the first of them.
        add("fakvyst", out);
        ASSERT_TRUE(set.use("fakvyst"));
        set.cursor("fakvyst").first();
    }
    // The declaration order is needed: list keeps a reference to set, and dialog one to list.
    DataSet set;
    FakeMailingList list{set};
    FakePrintDialog dialog{list};
};

TEST_F(Mailing, TwoIssueDatesAreRefusedBeforeAnythingIsSent) {
    addPartners();
    addInvoices(
        {{"FV1", "111", "Alfa", Date(2024, 1, 15)}, {"FV2", "333", "Gama", Date(2024, 1, 16)}});
    // The result is true only for an error; a refusal shown to the user counts as a normal end.
    ASSERT_FALSE(dokladyodeslatmailem(list, dialog, "formfaktura"));
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    const MessageRequest& box = fakes.messages->boxes[0].request;
    EXPECT_EQ(box.text, QStringLiteral("Hromadné odeslání dokladů je možné pouze pro výběr se "
                                       "shodným datem vystavení."));
    EXPECT_EQ(box.title, QStringLiteral(" Upozornění"));
    EXPECT_EQ(box.buttons, Buttons::Ok);
    EXPECT_TRUE(dialog.parameters.isEmpty());
    EXPECT_TRUE(fakes.messages->notices.empty());
    EXPECT_EQ(list.activations, 1);
    // Nothing of the batch state may remain, or a later print could be taken for part of a
    // mailing.
    EXPECT_EQ(appState().g_tiskblok, QString());
}

TEST_F(Mailing, PartnersWithoutAnAddressAreNamedOnceAndNothingIsSent) {
    addPartners();
    // FV1 has a mail without an @, FV3 a partner not in adresy and FV5 no ico at all; FV4 repeats
    // Beta. Names come from adresa1 in the order first met, which gives Beta, Delta, Hotovost, and
    // one good address among them (FV2) does not get anything sent.
    addInvoices({{"FV1", "222", "Beta", Date(2024, 1, 15)},
                 {"FV2", "111", "Alfa", Date(2024, 1, 15)},
                 {"FV3", "444", "Delta", Date(2024, 1, 15)},
                 {"FV4", "222", "Beta", Date(2024, 1, 15)},
                 {"FV5", "", "Hotovost", Date(2024, 1, 15)}});
    ASSERT_FALSE(dokladyodeslatmailem(list, dialog, "formfaktura"));
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{QStringLiteral("V seznamu jsou doklady bez e-mailové adresy.\n"
                                         "(Beta, Delta, Hotovost)")});
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Upozornění"));
    EXPECT_TRUE(dialog.parameters.isEmpty());
    EXPECT_EQ(list.activations, 1);
}

TEST_F(Mailing, NoToTheQuestionSendsNothing) {
    addPartners();
    addInvoices(
        {{"FV1", "111", "Alfa", Date(2024, 1, 15)}, {"FV2", "333", "Gama", Date(2024, 1, 15)}});
    // No answer is queued here, and the fake records the box as answered No.
    ASSERT_FALSE(dokladyodeslatmailem(list, dialog, "formfaktura"));
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    const MessageRequest& q = fakes.messages->boxes[0].request;
    EXPECT_EQ(q.text, QStringLiteral("Opravdu provést hromadné odeslání (2) dokladů e-mailem?"));
    EXPECT_EQ(q.title, QStringLiteral("Upozornění"));
    EXPECT_EQ(q.buttons, Buttons::YesNo);
    // The second of the two buttons is No, so confirming without reading sends nothing.
    EXPECT_EQ(q.defaultButton, 2);
    EXPECT_EQ(fakes.messages->boxes[0].answer, Answer::No);
    EXPECT_TRUE(dialog.parameters.isEmpty());
    EXPECT_EQ(list.activations, 1);
}

TEST_F(Mailing, SendsEveryDocumentInListOrderUntilTheDialogStops) {
    struct Case {
        const char* name;
        bool seznam;
        const char* stopAt;
        QStringList sent;
        QStringList notices;
    };
    // The order FV3, FV1, FV2 is that of the rows and not of the numbers. In the second case the
    // notice for FV1 is already shown when the dialog stops, so there are two notices but one sent
    // document.
    const Case cases[] = {
        {"all three",
         false,
         "",
         {"FV3", "FV1", "FV2"},
         {"Odesílám doklad číslo \"FV3\" 1/3", "Odesílám doklad číslo \"FV1\" 2/3",
          "Odesílám doklad číslo \"FV2\" 3/3"}},
        {"Přerušit on the second",
         false,
         "FV1",
         {"FV3"},
         {"Odesílám doklad číslo \"FV3\" 1/3", "Odesílám doklad číslo \"FV1\" 2/3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run within one test and share the fakes, so what the first recorded has to be
        // cleared.
        fakes.messages->boxes.clear();
        fakes.messages->notices.clear();
        fakes.messages->clears = 0;
        dialog.sent.clear();
        dialog.states.clear();
        dialog.parameters.clear();
        dialog.stopAt = QString::fromUtf8(c.stopAt);
        // The rows are added in the first pass only; a second pass would repeat the same document
        // numbers, and doklad is declared unique.
        if (!set.isOpen("fakvyst")) {
            addPartners();
            addInvoices({{"FV3", "111", "Alfa", Date(2024, 1, 15)},
                         {"FV1", "333", "Gama", Date(2024, 1, 15)},
                         {"FV2", "111", "Alfa", Date(2024, 1, 15)}});
        }
        fakes.messages->answers = {Answer::Yes};
        ASSERT_FALSE(dokladyodeslatmailem(list, dialog, "formfaktura"));
        EXPECT_EQ(dialog.sent, c.sent);
        EXPECT_EQ(fakes.messages->noticeTexts(), c.notices);
        for (const RecordedNotice& n : fakes.messages->notices)
            EXPECT_EQ(n.wait, NoticeWait::NoWait);
        // value(0) gives an empty string for an empty list, so a batch that never started fails
        // the comparison and does not crash.
        EXPECT_EQ(dialog.states.value(0), QStringLiteral("START_MAIL"));
        EXPECT_EQ(dialog.parameters.value(0), QStringLiteral("formfaktura"));
        // The notice is taken down once for the whole batch, whether it ran to the end or was
        // stopped.
        EXPECT_EQ(fakes.messages->clears, 1);
        EXPECT_EQ(appState().g_tiskblok, QString());
    }
}

TEST_F(Mailing, ASeznamListWithAConditionIsMailedWhateverTheDates) {
    addPartners();
    addInvoices(
        {{"FV1", "111", "Alfa", Date(2024, 1, 15)}, {"FV2", "333", "Gama", Date(2024, 2, 1)}});
    // The dates 15 January and 1 February would be refused otherwise, as the first test shows; a
    // list limited by a condition skips that check.
    list.seznam = true;
    fakes.messages->answers = {Answer::Yes};
    ASSERT_FALSE(dokladyodeslatmailem(list, dialog, "formfaktura"));
    EXPECT_EQ(dialog.sent, QStringList({"FV1", "FV2"}));
}

TEST_F(Mailing, TheStubPrintPathEndsTheBatchWithoutSending) {
    addPartners();
    addInvoices(
        {{"FV1", "111", "Alfa", Date(2024, 1, 15)}, {"FV2", "333", "Gama", Date(2024, 1, 15)}});
    fakes.messages->answers = {Answer::Yes};
    // The notice comes before the print call, so one of two is announced; the loop then ends
    // because the stub does not move the batch on.
    StubPrintPath stub;
    ASSERT_FALSE(dokladyodeslatmailem(list, stub, "formfaktura"));
    EXPECT_EQ(fakes.messages->noticeTexts(), QStringList{"Odesílám doklad číslo \"FV1\" 1/2"});
}

}  // namespace
}  // namespace zelvar::knih
