/*
 * Tests how the columns of a list become the columns of an export. The first tests take the rules
 * one by one as tables of cases: the name made from a caption, whether a column is exported at
 * all, the rule chosen from format and mask, and the text a value gets. The fixture tests then put
 * the rules together on the invoice cursor through buildExportCursor and listExport. There the
 * hooks take the place of the count question and of the file writer, and the checks on the built
 * cursor run inside the writer hook.
 */
#include "fixture.h"
#include "knih/export/listexport.h"

namespace zelvar::testing {
namespace {

TEST(ExportColumnName, HeadersBecomeColumnNames) {
    // Blanks and dots become an underscore and a run of them gives just one, while signs such as (
    // ) / % : + § are dropped: "A  -  B" gives "A_B" and "Kč/ks" gives "Kčks". Outer blanks of the
    // caption are trimmed first, but a blank that reaches the edge because a sign was dropped
    // stays, so "§ 7" gives "_7".
    const struct {
        const char* caption;
        const char* name;
    } cases[] = {
        {"Cena s DPH (Kč)", "Cena_s_DPH_Kč"},
        {"Doklad", "Doklad"},
        {"Č. dokladu", "Č_dokladu"},
        {"Datum vyst.", "Datum_vyst_"},
        {"Kč/ks", "Kčks"},
        {"Přijato - vydáno", "Přijato_vydáno"},
        {"A  -  B", "A_B"},
        {"Sazba DPH %", "Sazba_DPH_"},
        {"Zisk: +/-", "Zisk_"},
        {"§ 7", "_7"},
        {"  Název  ", "Název"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportColumnName(QString::fromUtf8(c.caption)), QString::fromUtf8(c.name))
            << c.caption;
}

TEST(ExportColumns, WhichColumnsAreExported) {
    // An empty source is exported only with an expression to compute it. recno() in either letter
    // case, max() and references to thisform keep a column out. TxtSklad.Value and p_zaokrvykaz
    // are the exceptions among the thisform references, but they do not excuse another one beside
    // them, as the last case shows.
    const struct {
        const char* source;
        bool expression;
        bool exported;
    } cases[] = {
        {"c_fakvyst.doklad", false, true},
        {"", false, false},
        {"", true, true},  // an expression column the grid computes
        {"recno()", false, false},
        {"RECNO() + 1", false, false},
        {"max(celkem, 0)", false, false},
        {"thisform.p_kurz * celkem", false, false},
        {"sklkarty.stav - thisform.TxtSklad.Value", false, true},
        {"round(celkem, thisform.p_zaokrvykaz)", false, true},
        {"thisform.TxtSklad.Value + thisform.p_jiny", false, false},
    };
    for (const auto& c : cases) {
        ListColumn col;
        col.controlSource = QString::fromUtf8(c.source);
        // The two cases with an empty source differ only in whether an expression is set; the
        // value it would return plays no part in the expected answer.
        if (c.expression)
            col.expression = [](const Cursor::RowData&, const TableDef&) {
                return Value(Decimal(1));
            };
        EXPECT_EQ(isExportable(col), c.exported) << c.source;
    }
}

TEST(ExportColumns, RuleByFormatAndMask) {
    // Without a mask a column keeps its value, and Z in either case does not change that. A mask
    // of nines and a dot rounds to the digits after the dot, so "99999.999" gives 3 and "9999"
    // gives 0. A blank inside the mask, K or ! turns the column into text. Ico is expected for
    // adresy.ico in the window adresy, not for ico in faktury.
    const struct {
        const char* window;
        const char* source;
        const char* format;
        const char* mask;
        ExportRule rule;
        int decimals;  // maskDecimals, -1 for none
    } cases[] = {
        {"faktury", "celkem", "", "", ExportRule::Value, -1},
        {"faktury", "celkem", "Z", "", ExportRule::Value, -1},
        {"faktury", "celkem", "z", "999999.99", ExportRule::Rounded, 2},
        {"faktury", "mnozstvi", "", "99999.999", ExportRule::Rounded, 3},
        {"faktury", "kusy", "", "9999", ExportRule::Rounded, 0},
        {"faktury", "celkem", "", "999 999.99", ExportRule::Text, -1},
        {"faktury", "celkem", "K", "999999.99", ExportRule::Text, 2},
        {"faktury", "doklad", "!", "", ExportRule::Text, -1},
        {"adresy", "adresy.ico", "", "", ExportRule::Ico, -1},
        {"faktury", "ico", "", "", ExportRule::Value, -1},
    };
    for (const auto& c : cases) {
        ListColumn col;
        col.controlSource = QString::fromUtf8(c.source);
        col.format = QString::fromUtf8(c.format);
        col.inputMask = QString::fromUtf8(c.mask);
        EXPECT_EQ(exportRule(col, QString::fromUtf8(c.window)), c.rule) << c.source << c.mask;
        // The decimals come from the mask alone: with format K the rule is Text, yet "999999.99"
        // still gives 2. Zero is a real result, so the table uses -1 for no value.
        const std::optional<int> d = maskDecimals(col.inputMask);
        EXPECT_EQ(d.value_or(-1), c.decimals) << c.mask;
    }
}

TEST(ExportColumns, ValuesThroughFormatAndMask) {
    // A masked number fills the width of its mask: "999 999.99" has ten places, so 1234.5 becomes
    // "1 234,50" with two blanks in front. 1234567.5 needs seven whole digits where the mask has
    // six, and gives ten asterisks. Z blanks a zero but keeps the width, which is six blanks for
    // "999.99" and nothing without a mask. In text masks the slash is inserted and uses up no
    // character of the value, and a short value is padded on the right.
    const struct {
        Value value;
        const char* format;
        const char* mask;
        const char* text;
    } cases[] = {
        {dec("1234.5"), "", "999 999.99", "  1 234,50"},
        {dec("-1234.5"), "", "999 999.99", " -1 234,50"},
        {dec("1234567.5"), "", "999 999.99", "**********"},
        {dec("0"), "Z", "999.99", "      "},
        {dec("7"), "L", "9999", "0007"},
        {dec("12.345"), "", "", "12,345"},
        {dec("0"), "Z", "", ""},
        {QStringLiteral("fv123"), "!", "", "FV123"},
        {QStringLiteral("fv1234567"), "", "!!!9999999", "FV1234567 "},
        {QStringLiteral("1234567801"), "", "99999999/99", "12345678/01"},
        {QStringLiteral("12345678"), "", "99999999/99", "12345678/  "},
        {QStringLiteral("  text  "), "T", "", "text"},
        {Date(2024, 3, 5), "", "", "05.03.2024"},
        {Date(), "", "", ""},
        {true, "", "", "Ano"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transformValue(c.value, QString::fromUtf8(c.format), QString::fromUtf8(c.mask)),
                  QString::fromUtf8(c.text))
            << c.format << " " << c.mask;
}

using ExportCursorTest = ExportCompanyTest;

TEST_F(ExportCursorTest, ThreeOfFiveAreTheFirstThreeInDisplayOrderAfterAReorder) {
    // The last argument of field() is the place on the screen, which here differs from the place
    // in the vector. The export has to follow the former.
    Cursor& list = invoices();
    // The user moved "Celkem" to the front and "Doklad" to the third place.
    std::vector<ListColumn> columns{field("Doklad", "seznam.doklad", 3), field("Název", "nazev", 2),
                                    field("Cena s DPH (Kč)", "celkem", 1),
                                    field("Vystaveno", "dat_vyst", 4),
                                    field("Uhrazeno", "uhrazeno", 5)};
    int asked = 0;
    ListExportRequest request;
    request.set = &set;
    request.source = &list;
    request.columns = columns;
    request.caption = QStringLiteral("Seznam faktur");
    QStringList names;
    QList<QList<Value>> written;
    ListExportHooks hooks;
    // The hook gets the columns already sorted for display, so the count of 3 means the first
    // three of that order: price, Název, Doklad.
    hooks.askColumnCount = [&](const std::vector<ListColumn>& order) {
        asked = int(order.size());
        EXPECT_EQ(order.front().caption, QStringLiteral("Cena s DPH (Kč)"));
        return std::optional<int>(3);
    };
    // Names and rows are copied out here, because the cursor behind the source is closed again by
    // the time listExport returns.
    hooks.exportFile = [&](const ExportSource& source, const QString& name) {
        EXPECT_EQ(name, QStringLiteral("Seznam faktur"));
        names = source.names;
        const auto& cols = source.cursor->table().columns();
        // Asks for up to ten rows, so surplus rows would show up in the size check below and not
        // be cut off.
        for (const auto& r : source.cursor->rowsAt(0, 10))
            written << QList<Value>(r.values.begin(), r.values.end());
        // The new columns take their types from the source fields: the price stays a number with
        // two decimals and Doklad, now third, a text of ten characters.
        EXPECT_EQ(cols[0].type, ColumnType::Numeric);
        EXPECT_EQ(cols[0].decimals, 2);
        EXPECT_EQ(cols[2].type, ColumnType::Char);
        EXPECT_EQ(cols[2].width, 10);
    };
    EXPECT_EQ(listExport(request, hooks), ListExportOutcome::Exported);
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(names, (QStringList{"Cena_s_DPH_Kč", "Název", "Doklad"}));
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0], (QList<Value>{dec("1234.50"), QStringLiteral("Beta, \"spol\""),
                                        QStringLiteral("FV0001")}));
    EXPECT_EQ(written[2][2], Value(QStringLiteral("FV0003")));
    EXPECT_EQ(fakes.messages->noticeTexts(), QStringList{"Připravuji seznam položek ..."});
    // One notice and one clear: the message shown while the list is prepared must not stay on the
    // screen.
    EXPECT_EQ(fakes.messages->clears, 1);
    EXPECT_FALSE(set.isOpen(kExportCursor)) << "c_Export is closed afterwards";
}

TEST_F(ExportCursorTest, CancelledOrRefusedWritesNothing) {
    Cursor& list = invoices();
    ListExportRequest request;
    request.set = &set;
    request.source = &list;
    request.columns = {field("Doklad", "doklad", 1)};
    bool exported = false;
    ListExportHooks hooks;
    // An optional without a value is how the question reports that the user cancelled.
    hooks.askColumnCount = [](const std::vector<ListColumn>&) { return std::optional<int>(); };
    hooks.exportFile = [&](const ExportSource&, const QString&) { exported = true; };
    EXPECT_EQ(listExport(request, hooks), ListExportOutcome::Cancelled);

    // The same request is used again with only the access changed. The right has to be checked
    // before the question is asked, so the new hook fails the test as soon as it is called.
    request.useraccess = QStringLiteral("beztisku");
    hooks.askColumnCount = [](const std::vector<ListColumn>&) {
        ADD_FAILURE() << "no question without the right";
        return std::optional<int>(1);
    };
    EXPECT_EQ(listExport(request, hooks), ListExportOutcome::Refused);
    EXPECT_FALSE(exported);
    // Counts the boxes of both calls, so it also shows that cancelling brings up no message.
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text,
              QStringLiteral("Pro tuto funkci není povoleno přístupové právo."));
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Upozornění"));
}

TEST_F(ExportCursorTest, ValuesByRuleMemoWholeAndIcoThroughItsMask) {
    Cursor& list = invoices();
    ListColumn rounded = field("Celkem", "celkem", 1);
    // One decimal in the mask rounds the values: the second row holds -10.25 and must come out as
    // -10.3, while 1234.5 stays as it is.
    rounded.inputMask = QStringLiteral("999999.9");
    ListColumn text = field("Částka", "celkem", 2);
    text.inputMask = QStringLiteral("999 999.99");
    ListColumn memo = field("Poznámka", "mline(poznamka, 1)", 3);
    // On the grid this column shows only the first line of the memo. The export is expected to
    // recognise the field inside mline() and write the whole text, with both lines, into a memo
    // column.
    memo.expression = [](const Cursor::RowData& r, const TableDef& t) {
        return Value(textOf(rowValue(r, t, QStringLiteral("poznamka"))).section(u'\r', 0, 0));
    };
    // No mask is set on this column. The slash in the expected "12345678/01" comes from the Ico
    // rule, which needs the window name given in the options below.
    ListColumn ico = field("IČO", "adresy.ico", 4);
    ListColumn computed = field("Zbývá", "celkem * 2", 5);
    // The source text "celkem * 2" is no field, so the value has to come from the expression:
    // 1234.5 gives 2469 and -10.25 gives -20.5.
    computed.expression = [](const Cursor::RowData& r, const TableDef& t) {
        return Value(numberOf(rowValue(r, t, QStringLiteral("celkem"))) * Decimal(2));
    };
    // ID comes out as ID_2 even though no column before it has that name. The second Celkem gets
    // its suffix because the first column has already taken the plain name.
    ListColumn idColumn = field("ID", "doklad", 6);
    ListColumn again = field("Celkem", "nazev", 7);
    ExportBuild options;
    options.windowName = QStringLiteral("adresy");
    auto built = buildExportCursor(set, list, {rounded, text, memo, ico, computed, idColumn, again},
                                   options);
    ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
    const ExportSource& s = built.value();
    EXPECT_EQ(s.names,
              (QStringList{"Celkem", "Částka", "Poznámka", "IČO", "Zbývá", "ID_2", "Celkem_2"}));
    const auto r = s.cursor->rowsAt(0, 3);
    // Stops the test if rows are missing, since the lines below index into them.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].values[0], Value(dec("1234.5")));
    EXPECT_EQ(r[1].values[0], Value(dec("-10.3")));  // half away from zero
    EXPECT_EQ(r[0].values[1], Value(QStringLiteral("  1 234,50")));
    EXPECT_EQ(r[0].values[2], Value(QStringLiteral("První řádek\r\nDruhý řádek")));
    EXPECT_EQ(s.cursor->table().columns()[2].type, ColumnType::Memo);
    EXPECT_EQ(r[0].values[3], Value(QStringLiteral("12345678/01")));
    EXPECT_EQ(r[0].values[4], Value(dec("2469")));
    EXPECT_EQ(r[1].values[4], Value(dec("-20.5")));
    EXPECT_EQ(s.cursor->table().columns()[4].decimals, 2);
}

TEST_F(ExportCursorTest, JournalsGetTheFirmWhenEveryColumnIsExported) {
    Cursor& list = invoices();
    ListExportRequest request;
    request.set = &set;
    request.source = &list;
    request.columns = {field("Doklad", "doklad", 1), field("Název", "nazev", 2)};
    // Gives the text of the extra column from the source row, so it can use a field such as doklad
    // whether or not that field is exported under the same name.
    request.firma = [](const Cursor::RowData& r, const TableDef& t) -> QString {
        return QStringLiteral("Firma ") + textOf(rowValue(r, t, QStringLiteral("doklad")));
    };
    // One of two columns must leave the extra column out; both of them, the full count, must add
    // it at the end as "Firma".
    for (int count : {1, 2}) {
        QStringList names;
        QString firma;
        ListExportHooks hooks;
        hooks.askColumnCount = [count](const std::vector<ListColumn>&) {
            return std::optional<int>(count);
        };
        hooks.exportFile = [&](const ExportSource& s, const QString&) {
            names = s.names;
            // With a count of 1 the field does not exist, so it is tested for before it is read.
            // first() puts the cursor on a row before text() reads from it.
            if (s.cursor->hasField(QStringLiteral("firma"))) {
                s.cursor->first();
                firma = s.cursor->text(QStringLiteral("firma"));
            }
        };
        EXPECT_EQ(listExport(request, hooks), ListExportOutcome::Exported);
        if (count == 1) {
            EXPECT_EQ(names, QStringList{"Doklad"});
        } else {
            EXPECT_EQ(names, (QStringList{"Doklad", "Název", "Firma"}));
            EXPECT_EQ(firma, QStringLiteral("Firma FV0001"));
        }
    }
}

}  // namespace
}  // namespace zelvar::testing
