/*
 * Tests the step that asks for a file, writes the cursor into it and, for a certain file name,
 * hands it to the mailer. answering() builds the services for a call: a prepared answer to the
 * file question, a fixed amount of free space and a mailer that only records. What they were asked
 * is kept in the fixture, so a test can check both what happened and what was never reached.
 * Folder and format are remembered in a settings file, which means that one call can change what
 * the next one offers.
 */
#include "knih/export/exportfile.h"

#include <QDir>
#include <QTemporaryDir>

#include "fixture.h"
#include "knih/settings/variables.h"

namespace zelvar::testing {
namespace {

// Keeps a copy of each message in place of sending it, so it can be examined after the export has
// returned.
struct RecordingMail : MailDispatcher {
    std::vector<MailMessage> sent;
    void sendmail(const MailMessage& m) override { sent.push_back(m); }
};

class ExportFileTest : public ExportCompanyTest {
protected:
    void SetUp() override {
        ExportCompanyTest::SetUp();
        appState().zelvar.exists = true;
        // This value becomes the extension of the settings file, so settingsFile() has to name the
        // same one.
        appState().zelvar.p_memstanice = QStringLiteral(".003");
    }

    // Answers the file question with `file` in the temporary folder (empty: cancels) and keeps
    // the question.
    ExportServices answering(const QString& file, qint64 freeBytes = qint64(1) << 40) {
        ExportServices s;
        // The answer is captured by value because the services are used after answering() has
        // returned. The question is recorded before the cancel is decided, so a cancelled call
        // counts as asked too.
        s.askFile = [this, file](const SaveFileQuestion& q) -> std::optional<QString> {
            questions.push_back(q);
            if (file.isEmpty()) return std::nullopt;
            // A name that starts with a slash is passed on unchanged, which lets a test aim at a
            // network path or at a folder that does not exist.
            return file.startsWith(u'/') ? file : QDir(dir.path()).filePath(file);
        };
        s.freeSpace = [this, freeBytes](const QString& folder) -> std::optional<qint64> {
            // Records the folder, so a test can tell that the free space was not asked for at all.
            probed << folder;
            return freeBytes;
        };
        // Points into the fixture, so the services must not be kept longer than the test.
        s.mail = &mail;
        return s;
    }

    QString settingsFile() const { return fakes.path(QStringLiteral("Data/export.003")); }
    // Hidden files are listed too, so a leftover whose name starts with a dot would also count as
    // something written.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    std::vector<SaveFileQuestion> questions;
    QStringList probed;
    RecordingMail mail;
};

TEST(ExportFileName, OnlyFileNameCharactersRemain) {
    EXPECT_EQ(
        exportFileName(QStringLiteral("Seznam faktur (SQL filtr)"), QStringLiteral("c_export")),
        QStringLiteral("Seznam faktur SQL filtr"));
    // An empty caption falls back to the second argument. In the next case the slashes, colon and
    // asterisk go while dots, blanks and accented letters stay.
    EXPECT_EQ(exportFileName(QString(), QStringLiteral("c_export")), QStringLiteral("c_export"));
    EXPECT_EQ(exportFileName(QStringLiteral("../Účty: 2024/*"), {}), QStringLiteral("..Účty 2024"));
}

TEST(ExportFileTypes, TheRememberedTypeComesFirst) {
    // The remembered type moves to the front and the others keep their order. A type that is not
    // offered, such as xls, leaves the usual list unchanged.
    EXPECT_EQ(exportFileTypes(QStringLiteral("csv")),
              (QStringList{"csv", "xlsx", "htm", "dbf", "txt", "xml"}));
    EXPECT_EQ(exportFileTypes(QStringLiteral("xlsx")),
              (QStringList{"xlsx", "htm", "dbf", "txt", "xml", "csv"}));
    EXPECT_EQ(exportFileTypes(QStringLiteral("xls")),
              (QStringList{"xlsx", "htm", "dbf", "txt", "xml", "csv"}));
}

TEST_F(ExportFileTest, WritesTheFileAndRemembersFolderAndFormat) {
    Cursor& list = invoices();
    const ExportSource source{&list, {}};
    // The extension is given in capitals: it must still be recognised as csv and is stored in
    // small letters.
    const ExportResult r = exportFile(&source, QStringLiteral("Seznam faktur (SQL filtr)"),
                                      answering(QStringLiteral("faktury.CSV")));
    EXPECT_EQ(r.outcome, ExportOutcome::Written);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].prompt, QStringLiteral("Název souboru:"));
    EXPECT_EQ(questions[0].fileName, QStringLiteral("Seznam faktur SQL filtr"));
    EXPECT_EQ(questions[0].folder, QDir::rootPath()) << "nothing remembered yet";
    EXPECT_EQ(questions[0].types.first(), QStringLiteral("xlsx"));
    // Four lines are the header and the three invoices.
    EXPECT_EQ(parseCsv(fromCp1250(fileBytes(r.path))).size(), 4);
    // The free space is asked for the folder of the chosen file, not for the file itself.
    EXPECT_EQ(probed, QStringList{dir.path()});
    EXPECT_TRUE(fakes.messages->boxes.empty());
    EXPECT_TRUE(mail.sent.empty());

    const ExportSettings s = readExportSettings();
    EXPECT_EQ(s.pm_dir, QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(s.pm_pripona, QStringLiteral("csv"));
    EXPECT_TRUE(QFile::exists(settingsFile()));

    // The next export opens there with csv first.
    exportFile(&source, {}, answering(QString()));
    // The second call was cancelled, yet its question is recorded and shows what was remembered
    // from the first.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].folder, QDir::toNativeSeparators(dir.path()));
    // Without a caption the name of the cursor is offered.
    EXPECT_EQ(questions[1].fileName, QStringLiteral("seznam"));
    EXPECT_EQ(questions[1].types.first(), QStringLiteral("csv"));
}

TEST_F(ExportFileTest, ARememberedFolderThatIsGoneFallsBackToTheRoot) {
    // Only the folder is gone. The remembered type must still come first, so the two settings are
    // judged separately.
    writeExportSettings({dir.path() + QStringLiteral("/smazano"), QStringLiteral("dbf")});
    Cursor& list = invoices();
    const ExportSource source{&list, {}};
    exportFile(&source, {}, answering(QString()));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].folder, QDir::rootPath());
    EXPECT_EQ(questions[0].types.first(), QStringLiteral("dbf"));
}

TEST_F(ExportFileTest, EndsWithoutStoringSettings) {
    Cursor& list = invoices();
    const ExportSource source{&list, {}};
    // Each case stops at a different point: no answer, a type that cannot be written, and a disk
    // one byte short of the estimate. Only the last one tells the user anything.
    const struct {
        const char* what;
        QString file;
        qint64 free;
        ExportOutcome outcome;
        QStringList texts;
    } cases[] = {
        {"cancelled", QString(), qint64(1) << 40, ExportOutcome::Cancelled, {}},
        {"unknown type",
         QStringLiteral("seznam.xls"),
         qint64(1) << 40,
         ExportOutcome::UnknownType,
         {}},
        {"too little space",
         QStringLiteral("seznam.dbf"),
         estimatedSize(list) - 1,
         ExportOutcome::LowSpace,
         {QStringLiteral("Málo místa na cílovém disku")}},
    };
    for (const auto& c : cases) {
        // Each case is compared with the complete list of messages, so those of the case before
        // have to go.
        fakes.messages->boxes.clear();
        const ExportResult r = exportFile(&source, {}, answering(c.file, c.free));
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(fakes.messages->texts(), c.texts) << c.what;
        EXPECT_TRUE(files().isEmpty()) << c.what << ": nothing written";
        EXPECT_FALSE(QFile::exists(settingsFile())) << c.what;
    }
    // Looks at the box left by the last pass of the loop, so the low-space case has to stay at the
    // end of the table.
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Upozornění"));
    EXPECT_EQ(fakes.messages->boxes[0].request.icon, MessageIcon::Exclamation);

    // Exactly enough room is enough.
    EXPECT_EQ(exportFile(&source, {}, answering(QStringLiteral("seznam.dbf"), estimatedSize(list)))
                  .outcome,
              ExportOutcome::Written);
    // A null source has its own outcome, even though a usable file name is waiting in the
    // services.
    EXPECT_EQ(exportFile(nullptr, {}, answering(QStringLiteral("x.csv"))).outcome,
              ExportOutcome::NoSource);
}

TEST_F(ExportFileTest, ANetworkPathSkipsTheFreeSpaceTest) {
    EXPECT_TRUE(isNetworkPath(QStringLiteral("\\\\server\\share\\a.csv")));
    EXPECT_TRUE(isNetworkPath(QStringLiteral("//server/share/a.csv")));
    EXPECT_FALSE(isNetworkPath(QStringLiteral("/home/a.csv")));
    Cursor& list = invoices();
    const ExportSource source{&list, {}};
    // Zero free bytes would stop the export if the space were looked at, so an empty probe list
    // shows that the test was skipped.
    exportFile(&source, {}, answering(QStringLiteral("//server/share/a.csv"), 0));
    EXPECT_TRUE(probed.isEmpty());
    // Whether the write to the share succeeds is left open; only the low-space message is ruled
    // out.
    EXPECT_NE(fakes.messages->texts(), QStringList{kTextLowSpace});
}

TEST_F(ExportFileTest, AFileNamedMailIsWrittenAndHandedToTheMailer) {
    Cursor& list = invoices();
    const ExportSource source{&list, {}};
    // The name without its extension decides, in either letter case and for any of the two types
    // tried here.
    for (const char* name : {"mail.xlsx", "Mail.csv"}) {
        const ExportResult r = exportFile(&source, {}, answering(QString::fromLatin1(name)));
        EXPECT_EQ(r.outcome, ExportOutcome::Written);
        EXPECT_TRUE(r.mailed);
    }
    ASSERT_EQ(mail.sent.size(), 2u);
    const MailMessage& m = mail.sent[0];
    EXPECT_TRUE(m.show);
    EXPECT_TRUE(m.recipients.isEmpty());
    EXPECT_EQ(m.subject, QStringLiteral("Pekárna Šťastný s.r.o."));
    EXPECT_TRUE(m.text.isEmpty());
    ASSERT_EQ(m.attachments.size(), 1);
    EXPECT_EQ(m.attachments[0].path, QDir(dir.path()).filePath(QStringLiteral("mail.xlsx")));
    // The receiver sees a different name from the one on the disk, but with the same extension.
    // The path still points to the real file, which must exist after the mail was handed over.
    EXPECT_EQ(m.attachments[0].displayName, QStringLiteral("ZELVAR účetní systém.xlsx"));
    EXPECT_EQ(mail.sent[1].attachments[0].displayName, QStringLiteral("ZELVAR účetní systém.csv"));
    EXPECT_TRUE(QFile::exists(m.attachments[0].path));
    // Two files were written but just one notice is expected, as the csv export shows none.
    EXPECT_EQ(fakes.messages->noticeTexts(), QStringList{"Připravuji seznam položek ..."})
        << "the workbook's notice";
}

TEST_F(ExportFileTest, AFailedWriteIsReportedAndNothingIsMailed) {
    Cursor& list = invoices();
    const ExportSource source{&list, {}};
    for (const char* ext : {"xlsx", "csv", "dbf", "htm", "txt", "xml"}) {
        fakes.messages->boxes.clear();
        // The folder chybi is not created, so opening the file fails for each format. The name
        // MAIL would send the file if the write had succeeded, which makes the empty mail list
        // below meaningful.
        const QString target =
            dir.path() + QStringLiteral("/chybi/MAIL.") + QString::fromLatin1(ext);
        const ExportResult r = exportFile(&source, {}, answering(target));
        EXPECT_EQ(r.outcome, ExportOutcome::WriteFailed) << ext;
        EXPECT_FALSE(r.mailed) << ext;
        ASSERT_EQ(fakes.messages->boxes.size(), 1u) << ext;
        EXPECT_EQ(fakes.messages->boxes[0].request.text,
                  QStringLiteral("Zápis do souboru se nezdařil. Zkontrolujte zda není soubor "
                                 "otevřen a cesta je platná."));
        EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral("Upozornění"));
    }
    EXPECT_TRUE(mail.sent.empty());
    // The value is that of the last extension in the loop, so the choice is remembered even when
    // the write fails.
    EXPECT_EQ(readExportSettings().pm_pripona, QStringLiteral("xml")) << "settings still stored";
}

TEST_F(ExportFileTest, TheSelectedSourceIsScoped) {
    Cursor& list = invoices();
    EXPECT_EQ(currentExportSource(), nullptr);
    {
        // Each scope puts back the source that was selected before it. After the inner block "a"
        // is current again, and after the outer one there is none.
        ScopedExportSource outer({&list, {"a"}});
        {
            ScopedExportSource inner({&list, {"b"}});
            EXPECT_EQ(currentExportSource()->names, QStringList{"b"});
        }
        EXPECT_EQ(currentExportSource()->names, QStringList{"a"});
    }
    EXPECT_EQ(currentExportSource(), nullptr);
}

}  // namespace
}  // namespace zelvar::testing
