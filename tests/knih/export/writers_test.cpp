/*
 * Checks the export writers by writing small cursors to a temporary folder and reading the files
 * back: CSV through parseCsv, DBF through readDbf, XLSX as raw entries of its zip archive, and
 * text, HTML and XML against the full expected content. Each writer takes an ExportSource, a
 * cursor with optional column names, and returns an error text that is empty on success. The rows
 * come either from small(), whose widths are easy to follow, or from the invoices of the fixture.
 */
#include "knih/export/writers.h"

#include <zip.h>

#include <QDir>
#include <QTemporaryDir>

#include "dbfreader.h"
#include "fixture.h"

namespace zelvar::testing {
namespace {

// Failures come back as readable marks in place of the content, so a failed comparison shows
// whether the archive or the entry was missing.
QString zipEntry(const QString& path, const char* name) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return QStringLiteral("<no zip>");
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
        char buf[4096];
        // zip_fread gives 0 at the end and -1 on an error; both end the loop.
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, int(n));
        zip_fclose(f);
    } else {
        out = "<no entry>";
    }
    zip_close(z);
    // Decoded once the whole entry is collected, because a 4096-byte chunk may end in the middle
    // of a UTF-8 character.
    return QString::fromUtf8(out);
}

class WritersTest : public ExportCompanyTest {
protected:
    QString path(const char* name) const {
        return QDir(dir.path()).filePath(QString::fromUtf8(name));
    }

    // A small cursor whose listing widths are known: C(6), N(8,2), D, L, M.
    ExportSource small() {
        TableDef def(QStringLiteral("c_maly"), QString());
        def.c(QStringLiteral("doklad"), 6)
            .n(QStringLiteral("celkem"), 8, 2)
            .d(QStringLiteral("datum"))
            .l(QStringLiteral("ok"))
            .m(QStringLiteral("pozn"));
        Cursor* c = set.createCursor(def).value();
        EXPECT_FALSE(c->appendRow({{"doklad", QStringLiteral("FV1")},
                                   {"celkem", dec("1234.5")},
                                   {"datum", Date(2024, 3, 5)},
                                   {"ok", true},
                                   {"pozn", QStringLiteral("a\r\nb")}}));
        EXPECT_FALSE(c->appendRow({{"doklad", QStringLiteral("FV22")},
                                   {"celkem", dec("-1")},
                                   {"datum", Date()},
                                   {"ok", false},
                                   {"pozn", QString()}}));
        // The names follow the order of the columns above; the XML test replaces two of them by
        // index.
        return {c, {"Doklad", "Celkem", "Datum", "OK", "Pozn"}};
    }

    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder,
    // which is removed together with its files when the fixture goes.
    QTemporaryDir dir;
};

TEST_F(WritersTest, CsvRoundTripsACommaAQuoteAndALineBreak) {
    TableDef def(QStringLiteral("c_csv"), QString());
    def.c(QStringLiteral("nazev"), 60).m(QStringLiteral("text")).n(QStringLiteral("castka"), 10, 2);
    Cursor* c = set.createCursor(def).value();
    // Holds quotes, a comma and a CR LF at once, so the field survives only if it is quoted and
    // its quotes are doubled.
    const QString hard = QStringLiteral("Řádek \"A\", druhý\r\ndalší");
    ASSERT_FALSE(c->appendRow(
        {{"nazev", QStringLiteral("Prostý")}, {"text", hard}, {"castka", dec("-0.5")}}));
    ASSERT_FALSE(c->appendRow(
        {{"nazev", QStringLiteral("a,b")}, {"text", QStringLiteral("\"")}, {"castka", dec("12")}}));
    const ExportSource s{c, {"Název", "Text", "Částka"}};
    ASSERT_EQ(writeCsv(s, path("seznam.csv")), QString());

    const QByteArray bytes = fileBytes(path("seznam.csv"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(bytes.contains(toCp1250(QStringLiteral("Řádek")))) << "Windows-1250";
    const QList<QStringList> records = parseCsv(fromCp1250(bytes));
    // The names and two rows. The line break inside the quoted text must not count as a record of
    // its own.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0], (QStringList{"Název", "Text", "Částka"}));
    EXPECT_EQ(records[1], (QStringList{"Prostý", hard, "-0.50"}));
    EXPECT_EQ(records[2], (QStringList{"a,b", "\"", "12.00"}));
    // Looks at the raw bytes, which the parser would hide: a single quote becomes four, and the
    // number stands unquoted, filled up to the column's two decimals.
    EXPECT_TRUE(bytes.contains("\"a,b\",\"\"\"\",12.00\r\n"));
}

TEST_F(WritersTest, CsvOfTheListGivesDatesAndLogicalValues) {
    Cursor& list = invoices();
    // With no names given, the header falls back to the column names of the table.
    ASSERT_EQ(writeCsv({&list, {}}, path("f.csv")), QString());
    const QList<QStringList> records = parseCsv(fromCp1250(fileBytes(path("f.csv"))));
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0], (QStringList{"doklad", "nazev", "celkem", "dat_vyst", "uhrazeno",
                                       "poznamka", "ico"}));
    EXPECT_EQ(records[1], (QStringList{"FV0001", "Beta, \"spol\"", "1234.50", "05.03.2024", "true",
                                       "První řádek\r\nDruhý řádek", "1234567801"}));
    // The second invoice has no date, which gives an empty field.
    EXPECT_EQ(records[2][3], QString());
    EXPECT_EQ(records[2][4], QStringLiteral("false"));
}

TEST_F(WritersTest, TxtListsEveryColumnAtItsFullWidth) {
    ASSERT_EQ(writeTxt(small(), path("s.txt"), {appState().g_firnazev, QStringLiteral("Seznam")}),
              QString());
    // Columns are parted by one space and take 6, 8, 10, 3 and 4 characters. The logical column
    // needs 3 for "Ano" although its caption has 2. Numbers are set to the right with a decimal
    // comma, and of the memo "a\r\nb" only the first line is listed.
    const QString expected = QStringLiteral(
        "  Pekárna Šťastný s.r.o.\r\n"
        "  Seznam\r\n"
        "Doklad Celkem   Datum      OK  Pozn\r\n"
        "FV1     1234,50 05.03.2024 Ano a   \r\n"
        "FV22      -1,00            Ne      \r\n");
    EXPECT_EQ(fileBytes(path("s.txt")), toCp1250(expected));
}

TEST_F(WritersTest, HtmIsWindows1250WithItsMetaLineAndEscapedText) {
    // Ω does not exist in Windows-1250, so it has to appear as the reference &#937;, next to the
    // escaped markup characters.
    appState().g_firnazev = QStringLiteral("Novák & syn <Ω>");
    ExportSource s = small();
    // Appending may leave the cursor on another row, so it is moved to the first before the value
    // is set.
    s.cursor->first();
    // Four characters in a column of six: two spaces of padding follow the escaped text, so the
    // width is counted before escaping. Otherwise the columns would shift in the browser.
    ASSERT_FALSE(s.cursor->set(QStringLiteral("doklad"), QStringLiteral("<b>&")));
    ASSERT_EQ(writeHtm(s, path("s.htm"), {appState().g_firnazev, QStringLiteral("Seznam")}),
              QString());
    const QString expected = QStringLiteral(
        "<TITLE>ZELVAR - Účetní a evidenční systém</TITLE>\r\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1250\">\r\n"
        "<FONT SIZE=\"3\">\r\n"
        "<PRE>\r\n"
        "  Novák &amp; syn &lt;&#937;&gt;\r\n"
        "  Seznam\r\n"
        "Doklad Celkem   Datum      OK  Pozn\r\n"
        "&lt;b&gt;&amp;    1234,50 05.03.2024 Ano a   \r\n"
        "FV22      -1,00            Ne      \r\n"
        "</PRE>\r\n"
        "</FONT SIZE>\r\n");
    EXPECT_EQ(fromCp1250(fileBytes(path("s.htm"))), expected);
    // The comparison above gives a readable difference; this one pins the exact bytes.
    EXPECT_EQ(fileBytes(path("s.htm")), toCp1250(expected));
}

// The record length is the sum of the column widths plus one, so a width of 118 gives 119 and
// still size 3, while 119 gives 120 and size 2.
TEST(HtmFont, ARecordOf119UsesSize3And120Size2) {
    const struct {
        int width;
        int size;
    } cases[] = {{118, 3}, {119, 2}, {10, 3}};
    for (const auto& c : cases) {
        TableDef def(QStringLiteral("c_x"), QString());
        def.c(QStringLiteral("a"), c.width);
        EXPECT_EQ(recordLength(def), c.width + 1);
        EXPECT_EQ(htmFontSize(def), c.size) << c.width;
    }
    TableDef mixed(QStringLiteral("c_y"), QString());
    mixed.c(QStringLiteral("a"), 100).n(QStringLiteral("b"), 10, 2).d(QStringLiteral("c"));
    // 100 + 10 + 8 for the date + 1 = 119, the longest record that keeps size 3.
    EXPECT_EQ(recordLength(mixed), 119);
    EXPECT_EQ(htmFontSize(mixed), 3);
}

TEST_F(WritersTest, XmlHasOneElementPerRowNamedAfterTheCursor) {
    ExportSource s = small();
    // Letters with diacritics are allowed in XML names and stay. A name may not begin with a digit
    // or contain a space, so "1. sloupec" becomes "_1._sloupec".
    s.names[0] = QStringLiteral("Cena_s_DPH_Kč");
    s.names[1] = QStringLiteral("1. sloupec");
    s.cursor->first();
    // An XML parser turns a raw CR LF into LF, so the CR is written as &#13; to survive reading.
    // The line feed stays as it is.
    ASSERT_FALSE(s.cursor->set(QStringLiteral("pozn"), QStringLiteral("a < b & Ω\r\nc")));
    ASSERT_EQ(writeXml(s, path("s.xml")), QString());
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1250\" standalone=\"yes\"?>\r\n"
        "<data>\r\n"
        "  <c_maly>\r\n"
        "    <Cena_s_DPH_Kč>FV1</Cena_s_DPH_Kč>\r\n"
        "    <_1._sloupec>1234.50</_1._sloupec>\r\n"
        "    <Datum>2024-03-05</Datum>\r\n"
        "    <OK>true</OK>\r\n"
        "    <Pozn>a &lt; b &amp; &#937;&#13;\nc</Pozn>\r\n"
        "  </c_maly>\r\n"
        "  <c_maly>\r\n"
        "    <Cena_s_DPH_Kč>FV22</Cena_s_DPH_Kč>\r\n"
        "    <_1._sloupec>-1.00</_1._sloupec>\r\n"
        "    <Datum></Datum>\r\n"
        "    <OK>false</OK>\r\n"
        "    <Pozn></Pozn>\r\n"
        "  </c_maly>\r\n"
        "</data>\r\n");
    EXPECT_EQ(fromCp1250(fileBytes(path("s.xml"))), expected);
}

TEST_F(WritersTest, ACharacterBeyondTheBasicPlaneIsOneReference) {
    // Two references of the halves of a surrogate pair would make the file unreadable XML.
    ExportSource s = small();
    s.cursor->first();
    // The character U+1F600 is held in the QString as two halves, the first being 55357. They have
    // to be joined into 128512 before the reference is written. The space at the end must be kept
    // as well.
    ASSERT_FALSE(s.cursor->set(QStringLiteral("pozn"), QStringLiteral("Ω \U0001F600 ")));
    ASSERT_EQ(writeXml(s, path("s.xml")), QString());
    const QString xml = fromCp1250(fileBytes(path("s.xml")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Pozn>&#937; &#128512; </Pozn>")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("&#55357;")));
}

TEST_F(WritersTest, DbfReadsBackWithItsMemos) {
    Cursor& list = invoices();
    ASSERT_EQ(writeDbf({&list, {}}, path("seznam.dbf")), QString());
    QString why;
    const auto t = readDbf(path("seznam.dbf"), &why);
    ASSERT_TRUE(t) << why.toStdString();
    // 0x83 is the 0x03 of a table without memos with the top bit set, which marks that a memo file
    // belongs to it.
    EXPECT_EQ(t->version, 0x83);
    EXPECT_EQ(t->languageDriver, 0xC8);
    // The header date is compared with a fixed day, so the writer must not take it from the real
    // clock.
    EXPECT_EQ(QDate(t->year, t->month, t->day), QDate(2024, 1, 15));
    QStringList layout;
    for (const DbfField& f : t->fields)
        layout << QStringLiteral("%1 %2(%3,%4)")
                      .arg(f.name)
                      .arg(QChar(f.type))
                      .arg(f.width)
                      .arg(f.decimals);
    // The widths are those of the table. A memo takes 10 characters in the record, since its text
    // lies in the .dbt file.
    EXPECT_EQ(layout,
              (QStringList{"DOKLAD C(10,0)", "NAZEV C(40,0)", "CELKEM N(14,2)", "DAT_VYST D(8,0)",
                           "UHRAZENO L(1,0)", "POZNAMKA M(10,0)", "ICO C(10,0)"}));
    ASSERT_EQ(t->records.size(), 3);
    // Text is padded on the right to its width and numbers on the left, with a decimal point.
    // Dates are written as yyyymmdd, and a missing one is eight spaces.
    EXPECT_EQ(t->records[0],
              (QStringList{"FV0001    ", QStringLiteral("Beta, \"spol\"").leftJustified(40),
                           "       1234.50", "20240305", "T", "První řádek\r\nDruhý řádek",
                           "1234567801"}));
    EXPECT_EQ(t->records[1][2], QStringLiteral("        -10.25"));
    EXPECT_EQ(t->records[1][3], QStringLiteral("        "));
    EXPECT_EQ(t->records[1][5], QString());
    EXPECT_EQ(t->records[2][5], QStringLiteral("Jen jeden"));
    EXPECT_EQ(t->deleted, (QList<bool>{false, false, false}));
    EXPECT_TRUE(t->endMark);
    // The estimate has to match the .dbf to the byte; the memo file is not part of it.
    EXPECT_EQ(fileBytes(path("seznam.dbf")).size(), estimatedSize(list));
    EXPECT_TRUE(QFile::exists(path("seznam.dbt")));
}

TEST_F(WritersTest, DbfFieldNamesAreShortAndOnce) {
    TableDef def(QStringLiteral("c_jmena"), QString());
    def.n(QStringLiteral("a"), 6, 0).n(QStringLiteral("b"), 6, 0).c(QStringLiteral("c"), 3);
    Cursor* c = set.createCursor(def).value();
    ASSERT_FALSE(c->appendRow({{"a", dec("1")}, {"b", dec("2")}, {"c", QStringLiteral("x")}}));
    // Field names are put in upper case, freed of diacritics and cut to 10 characters. The first
    // two would both become CENA_S_DPH, so the second gives up its last character for a number,
    // and a leading digit gets an F in front.
    ASSERT_EQ(writeDbf({c, {"Cena_s_DPH_Kč", "Cena_s_DPH_Kč_2", "1_sloupec"}}, path("j.dbf")),
              QString());
    const auto t = readDbf(path("j.dbf"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->version, 0x03) << "no memo, no memo file";
    EXPECT_FALSE(QFile::exists(path("j.dbt")));
    QStringList names;
    for (const DbfField& f : t->fields) names << f.name;
    EXPECT_EQ(names, (QStringList{"CENA_S_DPH", "CENA_S_DP1", "F1_SLOUPEC"}));
}

TEST_F(WritersTest, XlsxSheetHoldsTheNamesValuesAndFirstMemoLines) {
    Cursor& list = invoices();
    const ExportSource s{
        &list, {"Doklad", "Název", "Cena_s_DPH_Kč", "Vystaveno", "Uhrazeno", "Poznámka", "IČO"}};
    // Excel does not allow a colon or a slash in a sheet name, so both are dropped from the title.
    ASSERT_EQ(writeXlsx(s, path("seznam.xlsx"), QStringLiteral("Seznam faktur: 2024/3")),
              QString());
    const QString strings = zipEntry(path("seznam.xlsx"), "xl/sharedStrings.xml");
    const QString sheet = zipEntry(path("seznam.xlsx"), "xl/worksheets/sheet1.xml");
    const QString book = zipEntry(path("seznam.xlsx"), "xl/workbook.xml");
    EXPECT_TRUE(book.contains(QStringLiteral("name=\"Seznam faktur 20243\"")))
        << book.toStdString();
    // Texts are kept in the shared strings and not in the sheet itself, so they are looked for
    // there, in their escaped form.
    for (const char* text : {"Cena_s_DPH_Kč", "Beta, \"spol\"", "Gama &lt;a&amp;b&gt;",
                             "První řádek", "Jen jeden", "IČO"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(strings.contains(QStringLiteral("Druhý"))) << "only the memo's first line";
    // Row 1 holds the names, so C2 is the amount of the first invoice. The second form accepts the
    // value whatever style number the cell has.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C2\" s=\"4\"><v>1234.5</v></c>")) ||
                sheet.contains(QStringLiteral("<v>1234.5</v>")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>-10.25</v>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"E2\"")) &&
                sheet.contains(QStringLiteral("t=\"b\"><v>1</v>")));
    // Day 45292 is 1.1.2024; adding 31 + 29 + 4 days gives 45356.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>45356</v>"))) << "5.3.2024 as a date serial";
    // D3 is the date of the second invoice; the cell must be missing altogether, as a zero would
    // show up as a date.
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"D3\""))) << "an empty date stays empty";
    QDir d(dir.path());
    // Hidden files are listed too, so a leftover with a leading dot would be noticed.
    EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden), QStringList{"seznam.xlsx"})
        << "no temporary file left";
}

TEST_F(WritersTest, AFailedWriteLeavesNoFile) {
    Cursor& list = invoices();
    // The folder `chybi` does not exist, so the files cannot be created. The writers must return
    // an error text and must not create the folder themselves.
    const QString missing = path("chybi/seznam");
    EXPECT_NE(writeCsv({&list, {}}, missing + QStringLiteral(".csv")), QString());
    EXPECT_NE(writeDbf({&list, {}}, missing + QStringLiteral(".dbf")), QString());
    EXPECT_NE(writeXlsx({&list, {}}, missing + QStringLiteral(".xlsx"), {}), QString());
    EXPECT_NE(writeHtm({&list, {}}, missing + QStringLiteral(".htm"), {}), QString());
    EXPECT_FALSE(QDir(path("chybi")).exists());
}

TEST(ExportFormats, ByExtension) {
    EXPECT_EQ(exportFormat(QStringLiteral("CSV")), ExportFormat::Csv);
    EXPECT_EQ(exportFormat(QStringLiteral("xlsx")), ExportFormat::Xlsx);
    EXPECT_EQ(exportFormat(QStringLiteral("htm")), ExportFormat::Htm);
    // Older formats and an empty extension give no value, so they cannot be mistaken for a
    // supported one.
    for (const char* legacy : {"xls", "dif", "mod", "sylk", "wk1", "wks", "wr1", "wrk", "xl5", ""})
        EXPECT_FALSE(exportFormat(QString::fromLatin1(legacy))) << legacy;
    EXPECT_EQ(dbtPath(QStringLiteral("/a/b/seznam.dbf")), QStringLiteral("/a/b/seznam.dbt"));
    // The last letter of the extension follows the case of the given path, so MAIL.DBF gets
    // MAIL.DBT.
    EXPECT_EQ(dbtPath(QStringLiteral("/a/MAIL.DBF")), QStringLiteral("/a/MAIL.DBT"));
}

}  // namespace
}  // namespace zelvar::testing
