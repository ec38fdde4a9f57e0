// What the list window offers the context menu by name and by key: the list export
// (`export_`, Ctrl+E) through the column-count and file export windows, the column totals
// (`sumagrid`, Ctrl+S), the current document's XML (`xmlexportdoklad`) and the grid layout
// reset (`restoregrid`).
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "knih/docxml/xmlexportdoklad.h"
#include "knih/export/exportfile.h"
#include "knih/export/listcolumns.h"
#include "samplelist.h"

namespace zelvar::testing {
namespace {

// The column-count dialog and the file export as a test answers them; `export` notes the
// result set it was handed.
class ExportWindowFake : public FBase {
public:
    // One entry for each opened window. Names and row count are copied out of the export source
    // instead of keeping its pointer, so the entry stays readable after the window is released.
    // Without a source `columns` is empty and `rows` is -1; a source without a cursor also gives
    // -1.
    struct Call {
        QString name;
        WindowArgs args;
        QStringList columns;  // of the export source
        qint64 rows = -1;
    };
    // Static because the factory creates the windows and a test never holds one. The list outlives
    // a single test, so SetUp() and each run of a case empty it first.
    static std::vector<Call>& calls() {
        static std::vector<Call> c;
        return c;
    }
    // The answer `exportsloupce` will give: a Decimal as the number of columns, or false for a
    // refusal. SetUp() does not reset it, so a test sets it before it starts an export.
    static Value& columnCount() {
        static Value v;
        return v;
    }
    ExportWindowFake(const QString& name, QWidget* parent) : FBase(name, parent) {}

protected:
    // Stands in for a whole user dialog: it notes the request, answers at once and releases
    // itself, so the caller gets its result without anybody clicking.
    bool init(const WindowRequest& request) override {
        Call call{windowName(), request.args, {}, -1};
        if (const ExportSource* s = currentExportSource()) {
            call.columns = s->names;
            call.rows = s->cursor ? s->cursor->count() : -1;
        }
        calls().push_back(call);
        // Only the column-count window answers with a value. Both names share this class, so the
        // window name decides.
        if (windowName() == QLatin1String("exportsloupce")) setResult(columnCount());
        release();
        return true;
    }
};

class FakeSaveDialog : public SaveFileDialog {
public:
    QStringList asked;
    QString answer;
    // Notes the file name offered and returns the prepared answer without showing anything. An
    // empty `answer` plays the user who cancels.
    QString saveFileName(const QString&, const QString& defaultName, const QString&,
                         const QString&) override {
        asked << defaultName;
        return answer;
    }
};

// An issued-invoice list over a small `fakvyst` with its items `fvpoloz`.
class InvoiceList : public FGrid {
public:
    explicit InvoiceList(QWidget* parent = nullptr) : FGrid(QStringLiteral("faktury"), parent) {
        p_source = QStringLiteral("fakvyst");
        setWindowTitle(QStringLiteral("Faktury vydané"));
        // The order matters to the tests: with a column count of 1 only `doklad` is exported, and
        // the layout test measures `doklad` as column 0.
        for (const char* f : {"doklad", "celkem"}) {
            GridColumn c;
            c.name = QString::fromLatin1(f);
            c.caption = c.name;
            c.controlSource = QStringLiteral("fakvyst.") + c.name;
            Grid1->addColumn(c);
        }
        Cobox2->hide();
    }

protected:
    // The last value names the order `doklad`, which must exist in the schema; SetUp() defines it
    // as a unique index.
    QList<DataEntry> dataEnvironment() const override {
        return {{QStringLiteral("fakvyst"), QStringLiteral("qvrj"), QStringLiteral("fakvyst"),
                 QStringLiteral("doklad")}};
    }
};

class FGridExportTest : public ListFixture {
protected:
    void SetUp() override {
        Schema& s = appSchema();
        // The schema is reached by reference and outlives the test, so a table is added only when
        // an earlier test has not done so. This happens before ListFixture::SetUp(), and the rows
        // are written after it.
        if (!s.find(QStringLiteral("fakvyst")))
            s.add(TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
                      .c(QStringLiteral("doklad"), 10)
                      .n(QStringLiteral("celkem"), 14, 2)
                      .unique(QStringLiteral("doklad"), {QStringLiteral("doklad")}, QString()));
        if (!s.find(QStringLiteral("fvpoloz")))
            s.add(TableDef(QStringLiteral("fvpoloz"), QStringLiteral("qvrj"))
                      .c(QStringLiteral("symbol"), 10)
                      .c(QStringLiteral("text"), 40));
        ListFixture::SetUp();
        ExportWindowFake::calls().clear();
        WindowFactory& f = WindowFactory::instance();
        for (const char* n : {"exportsloupce", "export"}) {
            const QString name = QString::fromLatin1(n);
            // The lambda takes `name` by value because the factory calls it long after this loop
            // has ended.
            f.registerWindow(name, [name](QWidget* p) { return new ExportWindowFake(name, p); });
        }
        DataSet writer;
        auto fa = writer.use(QStringLiteral("fakvyst"));
        ASSERT_TRUE(fa);
        // appendRow() gives back an error that is unset on success, hence ASSERT_FALSE, while
        // commit() is asked through ok().
        ASSERT_FALSE(fa.value()->appendRow({{QStringLiteral("doklad"), QStringLiteral("FV1")},
                                            {QStringLiteral("celkem"), Decimal(1000)}}));
        ASSERT_FALSE(fa.value()->appendRow({{QStringLiteral("doklad"), QStringLiteral("FV2")},
                                            {QStringLiteral("celkem"), Decimal(234)}}));
        ASSERT_TRUE(fa.value()->commit().ok());
        auto po = writer.use(QStringLiteral("fvpoloz"));
        ASSERT_TRUE(po);
        // `symbol` repeats the document number FV1, which gives that invoice an item for the XML
        // export; FV2 has none.
        ASSERT_FALSE(po.value()->appendRow({{QStringLiteral("symbol"), QStringLiteral("FV1")},
                                            {QStringLiteral("text"), QStringLiteral("Práce")}}));
        ASSERT_TRUE(po.value()->commit().ok());
    }
    // The list window goes before the base fixture is torn down. Deleting a null `list_` does
    // nothing, so a test that opened no list is fine too.
    void TearDown() override {
        delete list_;
        // The dialog is a local of the test body and no longer exists here, so the static pointer
        // to it has to be cleared.
        FGrid::setXmlExportDialog(nullptr);
        for (const char* n : {"exportsloupce", "export"})
            WindowFactory::instance().unregisterWindow(QString::fromLatin1(n));
        ListFixture::TearDown();
    }
    // Call it once per test: `list_` holds one window, and TearDown() deletes only that one. The
    // checks are EXPECT because gtest's ASSERT returns without a value, which a function returning
    // a reference cannot do.
    InvoiceList& invoices() {
        list_ = new InvoiceList;
        EXPECT_TRUE(list_->start(WindowRequest{QStringLiteral("faktury"), {}, {}}));
        list_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list_));
        // The key clicks of the tests need a window that is exposed and active, so activation is
        // not left to the window system.
        QApplication::setActiveWindow(list_);
        return *list_;
    }
    InvoiceList* list_ = nullptr;
};

TEST_F(FGridExportTest, TheContextMenusNamesAndTheKeysReachTheExportAndTheTotals) {
    InvoiceList& w = invoices();
    struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"export_ by name", [&] { ASSERT_TRUE(QMetaObject::invokeMethod(&w, "export_")); }},
        {"Ctrl+E", [&] { QTest::keyClick(w.Grid1, Qt::Key_E, Qt::ControlModifier); }},
    };
    // Both routes have to end in the same two windows, the column count first and the export
    // second. An ASSERT inside a lambda leaves only the lambda, so the outcome is judged here by
    // the recorded calls.
    for (const Case& c : cases) {
        ExportWindowFake::calls().clear();
        ExportWindowFake::columnCount() = Decimal(1);
        c.run();
        const auto& calls = ExportWindowFake::calls();
        // ASSERT, because the lines below index two entries.
        ASSERT_EQ(calls.size(), 2u) << c.name;
        EXPECT_EQ(calls[0].name, "exportsloupce") << c.name;
        EXPECT_EQ(calls[1].name, "export") << c.name;
        EXPECT_EQ(calls[1].args.value(0).text(), "Faktury vydané") << c.name;
        // A count of 1 cuts the columns `doklad` and `celkem` down to the first, while both rows
        // remain.
        EXPECT_EQ(calls[1].columns, QStringList{"doklad"}) << c.name;
        EXPECT_EQ(calls[1].rows, 2) << c.name;
    }
    // The column count refused: nothing is written.
    ExportWindowFake::calls().clear();
    ExportWindowFake::columnCount() = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "export_"));
    ASSERT_EQ(ExportWindowFake::calls().size(), 1u);

    // Two rows, and 1000 + 234 = 1234 with the thousands set apart. The text column `doklad` gets
    // no line of its own.
    const QString sums = QStringLiteral("Počet položek: 2\ncelkem: 1 234");
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "sumagrid"));
    QTest::keyClick(w.Grid1, Qt::Key_S, Qt::ControlModifier);
    // One box from the call by name and one from the key, both with the same text.
    ASSERT_EQ(fakes.messages->boxes.size(), 2u);
    for (const RecordedBox& box : fakes.messages->boxes) {
        EXPECT_EQ(box.request.title, " Sumarizace položek");
        EXPECT_EQ(box.request.text, sums);
    }
}

TEST_F(FGridExportTest, TheCurrentDocumentGoesToTheFileTheUserChooses) {
    InvoiceList& w = invoices();
    FakeSaveDialog dialog;
    FGrid::setXmlExportDialog(&dialog);
    const QString path = fakes.path(QStringLiteral("export/FV1.xml"));
    dialog.answer = path;
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "xmlexportdoklad"));
    // The offered name is built from the current row, here the invoice FV1.
    EXPECT_EQ(dialog.asked, QStringList{"Faktura číslo FV1"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    EXPECT_TRUE(xml.contains("<c_zahlavi>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<c_polozky>")) << xml.constData();
    EXPECT_TRUE(fakes.messages->boxes.empty()) << fakes.messages->texts().join(" ").toStdString();

    // Cancelled: nothing is written, nothing reported.
    dialog.answer.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "xmlexportdoklad"));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(FGridExportTest, TheLayoutResetIsCalledAsTheMenuCallsIt) {
    InvoiceList& w = invoices();
    // Puts the grid into its reset layout first, so that `width` is the value a later reset must
    // bring back. If that were 100, the column would go to 140 and return to 100.
    w.restoregrid();
    const int width = w.Grid1->columnWidth(0);
    w.Grid1->setColumnWidth(0, width + 40);
    // The call is resolved by name and argument types at run time, so both strings are passed
    // explicitly; default arguments of a C++ call do not apply here.
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "restoregrid", Q_ARG(QString, QString()),
                                          Q_ARG(QString, QStringLiteral("RESET"))));
    EXPECT_EQ(w.Grid1->columnWidth(0), width);
}

}  // namespace
}  // namespace zelvar::testing
