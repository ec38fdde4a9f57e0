// The downloaded document turned into the work rows of a new received invoice, and the
// `workflow` entry of the invoice windows.
#include <QRegularExpression>
#include <map>

#include "knih/cloud/cloudlinks.h"
#include "knih/cloud/cloudtables.h"
#include "knih/core/services.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::knih {

namespace {

using Values = QList<std::pair<QString, Value>>;

// Columns the mapping writes, for work rows whose table is not declared (and added to the
// declared table's columns when it lacks one).
TableDef headerColumns() {
    // createWorkCursor reads only the columns of this definition, so the name given here doesn't
    // decide the cursor's name.
    TableDef t(QStringLiteral("c_zahlavi"), QString());
    t.c(QStringLiteral("importdok_guid"), 36).c(QStringLiteral("typ"), 1);
    t.c(QStringLiteral("varsymbol"), 10).c(QStringLiteral("konsymbol"), 10);
    t.c(QStringLiteral("specsymbol"), 20);
    for (const char* d : {"dat_vyst", "dat_uzp", "dat_splat", "dppd_dodav"})
        t.d(QString::fromUtf8(d));
    t.c(QStringLiteral("evid_cislo"), 30);
    for (const char* n :
         {"zaokrouhleni", "celkem", "cena0", "cena1", "dph1", "cena2", "dph2", "cena"})
        t.n(QString::fromUtf8(n), 14, 2);
    t.n(QStringLiteral("sleva_proc"), 8, 4);
    for (const char* c : {"stredisko", "zakazka", "cinnost", "clen_dph", "predkont", "pumucet"})
        t.c(QString::fromUtf8(c), 10);
    t.c(QStringLiteral("zpusplatby"), 30).c(QStringLiteral("mena"), 3);
    return t;
}

// Both document mappings share these columns, but only redquedatovaveta fills psc and adresa4. A
// Wflow document leaves them unset.
TableDef supplierColumns() {
    TableDef t(QStringLiteral("c_dodavatel"), QString());
    t.c(QStringLiteral("ico"), 10).c(QStringLiteral("dic"), 15);
    t.c(QStringLiteral("adresa1"), 50).c(QStringLiteral("adresa2"), 50);
    // psc is numeric, so its text must be freed of spaces before it is parsed.
    t.c(QStringLiteral("adresa4"), 30).n(QStringLiteral("psc"), 5, 0);
    t.c(QStringLiteral("cisuctu"), 30).c(QStringLiteral("kodbanky"), 4);
    return t;
}

// Columns of one invoice line. jednotka is written only by redquedatovaveta, and the four code
// columns only by wflowdatovaveta.
TableDef itemColumns() {
    TableDef t(QStringLiteral("c_polozky"), QString());
    t.n(QStringLiteral("radek"), 5, 0).m(QStringLiteral("text"));
    t.n(QStringLiteral("mnozstvi"), 14, 3).c(QStringLiteral("jednotka"), 10);
    t.n(QStringLiteral("cenaj_edi"), 16, 4).n(QStringLiteral("sazba_dph"), 6, 2);
    t.n(QStringLiteral("sleva_proc"), 8, 4).n(QStringLiteral("cenaj"), 16, 4);
    t.n(QStringLiteral("cena"), 14, 2).n(QStringLiteral("cena_vcdph"), 14, 2);
    for (const char* c : {"stredisko", "zakazka", "cinnost", "predkont"})
        t.c(QString::fromUtf8(c), 10);
    return t;
}

// Text of the first element the path selects below `node` (the node itself excluded).
QString textIn(const pugi::xml_node& node, const QString& path) {
    // An empty node gives empty text, so callers may pass the result of a search that found
    // nothing, such as a document without Accounting.
    if (!node) return {};
    try {
        // The ".//" prefix searches at any depth below the node. "CostCenter/Code" thus finds a
        // Code that is a direct child of some CostCenter, and the first match in document order
        // wins.
        const pugi::xpath_node found =
            node.select_node((QStringLiteral(".//") + path).toUtf8().constData());
        if (!found) return {};
        // Evaluating "." takes the element's whole string value, including text in nested
        // elements, not just its first text node.
        return QString::fromUtf8(pugi::xpath_query(".").evaluate_string(found).c_str()).trimmed();
    } catch (const pugi::xpath_exception&) {
        // A path that is not valid XPath counts as not found instead of ending the import with an
        // exception.
        return {};
    }
}

// Collects the elements of this name at any depth. The nodes are only handles into the document's
// tree, so the document has to outlive the returned vector.
std::vector<pugi::xml_node> elements(const XmlDocument& doc, const char* name) {
    std::vector<pugi::xml_node> out;
    for (const pugi::xpath_node& n : doc->select_nodes((std::string("//") + name).c_str()))
        out.push_back(n.node());
    return out;
}

// Empty or unparsable text becomes zero, so callers can't tell a missing amount from a real zero.
Decimal number(const QString& text) { return Decimal::parse(text.trimmed()).value_or(Decimal()); }

// Only the first ten characters are parsed, which drops a time part: 2024-03-05T10:00:00 is read
// as 2024-03-05. Text that doesn't parse gives a default Date.
Date isoDate(const QString& text) {
    const std::optional<Date> d = Date::parse(text.trimmed().left(10));
    return d ? *d : Date();
}

// The rate group of the header: 0, 1 (10, 12, 15 %), 2 (21 %), or -1 for a rate the header
// has no columns for.
int rateGroup(const Decimal& rate) {
    // A missing rate also lands here, because number() turns empty text into zero. Other rates
    // must match exactly: 19 is in no group and returns -1.
    if (rate.isZero()) return 0;
    if (rate == Decimal(10) || rate == Decimal(12) || rate == Decimal(15)) return 1;
    if (rate == Decimal(21)) return 2;
    return -1;
}

// Adds up base and tax per header group. Rates of one group are merged: 100 + 12 at 12 % and 200 +
// 30 at 15 % give cena1 = 300 and dph1 = 42. Call add() for each rate first, then into() before
// the header row is appended, and report() at the end.
struct VatSums {
    Decimal cena0, cena1, dph1, cena2, dph2;
    std::map<Decimal, std::pair<Decimal, Decimal>> unmapped;  // rate -> base, tax

    void add(const Decimal& rate, const Decimal& base, const Decimal& tax) {
        switch (rateGroup(rate)) {
            case 0:
                // The header has no tax column for the zero rate, so only the base is kept.
                cena0 += base;
                break;
            case 1:
                cena1 += base;
                dph1 += tax;
                break;
            case 2:
                cena2 += base;
                dph2 += tax;
                break;
            default:
                // The first use of a rate creates its pair of sums, and later calls add to it. The
                // map keeps rates sorted, which also orders the lines of the message.
                unmapped[rate].first += base;
                unmapped[rate].second += tax;
        }
    }
    // Appends the five sums to the header values as they stand now. Amounts added afterwards would
    // not reach the row.
    void into(Values& v) const {
        v << std::pair{QStringLiteral("cena0"), Value(cena0)}
          << std::pair{QStringLiteral("cena1"), Value(cena1)}
          << std::pair{QStringLiteral("dph1"), Value(dph1)}
          << std::pair{QStringLiteral("cena2"), Value(cena2)}
          << std::pair{QStringLiteral("dph2"), Value(dph2)};
    }
    // Amounts of a rate without header columns are told, so they are not lost unnoticed.
    void report() const {
        // With nothing unmapped the user sees no message.
        if (unmapped.empty()) return;
        QStringList lines;
        for (const auto& [rate, sums] : unmapped)
            lines << QStringLiteral("sazba %1 %: základ %2, DPH %3")
                         .arg(rate.toString().replace(QLatin1Char('.'), QLatin1Char(',')),
                              sums.first.format(2), sums.second.format(2));
        messages().info(QStringLiteral("Doklad obsahuje DPH v sazbě, pro kterou hlavička faktury "
                                       "nemá sloupec; doplňte ji na faktuře ručně:\n") +
                        lines.join(QLatin1Char('\n')));
    }
};

// Turns the document's payment word into the Czech text stored in zpusplatby.
QString paymentMethod(const QString& word) {
    static const QHash<QString, QString> kWords{
        {QStringLiteral("transfer"), QStringLiteral("Příkaz k úhradě")},
        {QStringLiteral("card"), QStringLiteral("Platební karta")},
        {QStringLiteral("cash"), QStringLiteral("Hotově")},
        {QStringLiteral("cashondelivery"), QStringLiteral("Dobírka")},
        {QStringLiteral("credit"), QStringLiteral("Kredit")},
        {QStringLiteral("deposit"), QStringLiteral("Záloha")},
        {QStringLiteral("mealticket"), QStringLiteral("Stravenka")},
        {QStringLiteral("paypal"), QStringLiteral("PayPal")},
    };
    // Case and outer spaces don't matter: " Card " finds "card". A word outside the table is
    // returned in this trimmed, lower-case form, and an empty one stays empty.
    const QString w = word.trimmed().toLower();
    return kWords.value(w, w);
}

// The item's prices from its unit price, quantity and rate (price coefficient 1).
void itemPrices(Values& v, const Decimal& unit, const Decimal& quantity, const Decimal& rate) {
    // The line price is rounded first and the price with tax is computed from the rounded value,
    // so the two stored amounts agree. For example, 10.4567 x 3 = 31.3701 gives cena 31.37, and at
    // 21 % 31.37 x 1.21 = 37.9577 gives cena_vcdph 37.96.
    const Decimal cena = (unit * quantity).round(2);
    const Decimal vcdph = (cena * (Decimal(1) + rate / Decimal(100))).round(2);
    v << std::pair{QStringLiteral("mnozstvi"), Value(quantity)}
      << std::pair{QStringLiteral("cenaj_edi"), Value(unit)}
      << std::pair{QStringLiteral("sazba_dph"), Value(rate)}
      << std::pair{QStringLiteral("sleva_proc"), Value(Decimal(1))}
      << std::pair{QStringLiteral("cenaj"), Value(unit)}
      << std::pair{QStringLiteral("cena"), Value(cena)}
      << std::pair{QStringLiteral("cena_vcdph"), Value(vcdph)};
}

// Appends one row and shows the database message on failure, so callers need only stop when this
// returns false.
bool appended(Cursor* c, const Values& values) {
    if (const DbError e = c->appendRow(values)) {
        messages().info(e.message);
        return false;
    }
    return true;
}

XmlDocument parseRow(const ImportDokRow& row) {
    // Stored documents are XML text; anything else would be taken for a file name.
    if (!row.data.contains(QLatin1Char('<'))) {
        // The null result makes the calling mapping return false, after the user has been told
        // why.
        messages().info(QStringLiteral("Doklad neobsahuje data ve formátu XML."));
        return nullptr;
    }
    return xmlload(row.data);
}

}  // namespace

Cursor* CloudLinks::createWorkCursor(const QString& name, const QString& table,
                                     const TableDef& mappingColumns) {
    // Columns of the declared table go in first, so where both sides define a column the declared
    // one is used. The mapping's columns only fill the gaps, and if the table isn't declared they
    // make up the whole cursor.
    TableDef fields(name, QString());
    if (const TableDef* real = schema_->find(table))
        for (const ColumnDef& c : real->columns()) fields.column(c);
    for (const ColumnDef& c : mappingColumns.columns())
        if (!fields.findColumn(c.name)) fields.column(c);
    Result<Cursor*> r = set_.createCursor(fields);
    // The message is shown here, and the mappings only check for a null pointer.
    if (!r) {
        messages().info(r.error().message);
        return nullptr;
    }
    return r.value();
}

// Adds a code to a code list unless it is already there. It returns nothing, so a failure is shown
// to the user but doesn't stop the import.
void CloudLinks::addMissingCode(const QString& table, const QString& code,
                                const QString& description) {
    // A document without the code and a company without the table are both normal cases and pass
    // silently.
    if (code.isEmpty() || !declared(table)) return;
    DbError error;
    const QString into = QStringLiteral("c_cloudkod");
    const qint64 n =
        sql_command(set_, QStringLiteral("SELECT cislo FROM %1 WHERE cislo = ?").arg(table),
                    {Value(code)}, {.cursor = into}, &error);
    // Only the row count is needed, so the result cursor is closed before the checks below and no
    // return path leaves it open.
    set_.close(into);
    if (n < 0) {  // not known whether it exists: adding it could make a duplicate
        if (error) messages().info(error.message);
        return;
    }
    if (n > 0) return;
    Cursor* c = openTable(table);
    if (!c) return;
    if (!appended(c, {{QStringLiteral("cislo"), code}, {QStringLiteral("nazev"), description}}))
        return;
    // The code is committed at once, separately from the work rows. A mapping that fails later
    // returns false without removing it.
    const CommitResult r = c->commitRow();
    if (!r.ok()) {
        messages().info(r.error.message);
        // Discards the row that could not be written, so it doesn't stay pending in the table's
        // cursor.
        c->revertRow();
    }
}

// Fills the three work cursors from a Wflow document: header, supplier, then numbered lines. Codes
// the company lacks are added on the way. False means that some step failed and the work rows may
// be incomplete.
bool CloudLinks::wflowdatovaveta(const ImportDokRow& row) {
    Cursor* zahlavi =
        createWorkCursor(QStringLiteral("c_zahlavi"), QStringLiteral("fakprij"), headerColumns());
    Cursor* dodavatel = createWorkCursor(QStringLiteral("c_dodavatel"), QStringLiteral("adresy"),
                                         supplierColumns());
    Cursor* polozky =
        createWorkCursor(QStringLiteral("c_polozky"), QStringLiteral("fppoloz"), itemColumns());
    // The cursors are created before the document is parsed, so they may exist even when the
    // import then fails.
    if (!zahlavi || !dodavatel || !polozky) return false;
    const XmlDocument doc = parseRow(row);
    if (!doc) return false;
    auto v = [&](const char* name) { return xmlvalue(doc, QString::fromUtf8(name)); };

    // A type other than these three, or a missing one, gives an empty typ.
    static const QHash<QString, QString> kKinds{{QStringLiteral("CreditNote"), QStringLiteral("D")},
                                                {QStringLiteral("DebitNote"), QStringLiteral("S")},
                                                {QStringLiteral("Proforma"), QStringLiteral("R")}};
    // The issue date fills both dat_vyst and dat_uzp, while the document's VATDate goes to
    // dppd_dodav. Texts that don't parse become zero amounts or default dates and don't stop the
    // import.
    Values h{{QStringLiteral("importdok_guid"), row.guid},
             {QStringLiteral("typ"), kKinds.value(v("InvoiceType"))},
             {QStringLiteral("varsymbol"), v("VariableSymbol")},
             {QStringLiteral("konsymbol"), v("ConstantSymbol")},
             {QStringLiteral("specsymbol"), v("SpecificSymbol")},
             {QStringLiteral("dat_vyst"), isoDate(v("IssueDate"))},
             {QStringLiteral("dat_uzp"), isoDate(v("IssueDate"))},
             {QStringLiteral("dat_splat"), isoDate(v("DueDate"))},
             {QStringLiteral("evid_cislo"), v("Number")},
             {QStringLiteral("dppd_dodav"), isoDate(v("VATDate"))},
             {QStringLiteral("zaokrouhleni"), number(v("RoundingAmount"))},
             {QStringLiteral("celkem"), number(v("TotalAmount"))},
             {QStringLiteral("sleva_proc"), Decimal(1)},
             {QStringLiteral("cena"), Decimal()}};
    // Each DocumentVAT element carries one rate with its base and tax. Several elements of the
    // same group add up.
    VatSums vat;
    for (const pugi::xml_node& n : elements(doc, "DocumentVAT"))
        vat.add(number(textIn(n, QStringLiteral("Rate"))),
                number(textIn(n, QStringLiteral("Base"))),
                number(textIn(n, QStringLiteral("Tax"))));
    vat.into(h);
    // The first Accounting in document order supplies the header codes, so the header's element
    // has to come before those of the lines. If there is none, the node is empty and the codes
    // come out empty.
    const pugi::xml_node accounting = doc->select_node("//Accounting").node();
    auto code = [](const pugi::xml_node& acc, const char* what) {
        return textIn(acc, QString::fromUtf8(what) + QStringLiteral("/Code"));
    };
    h << std::pair{QStringLiteral("stredisko"), Value(code(accounting, "CostCenter"))}
      << std::pair{QStringLiteral("zakazka"), Value(code(accounting, "Contract"))}
      << std::pair{QStringLiteral("cinnost"), Value(code(accounting, "Activity"))}
      << std::pair{QStringLiteral("zpusplatby"), Value(code(accounting, "PaymentMethod"))}
      << std::pair{QStringLiteral("clen_dph"), Value(code(accounting, "VATReturnLine"))}
      << std::pair{QStringLiteral("predkont"), Value(code(accounting, "AccountingRule"))}
      << std::pair{QStringLiteral("pumucet"), Value(code(accounting, "ContraAccount"))};
    // The values are complete only now: into() and the accounting codes have been added to h.
    if (!appended(zahlavi, h)) return false;

    // Cost centres, contracts and activities the company does not have yet.
    auto addCodes = [&](const pugi::xml_node& acc) {
        if (!acc) return;
        addMissingCode(QStringLiteral("stredisk"), code(acc, "CostCenter"),
                       textIn(acc, QStringLiteral("CostCenter/Description")));
        addMissingCode(QStringLiteral("zakazky"), code(acc, "Contract"),
                       textIn(acc, QStringLiteral("Contract/Description")));
        addMissingCode(QStringLiteral("cinnosti"), code(acc, "Activity"),
                       textIn(acc, QStringLiteral("Activity/Description")));
    };
    // The header's codes are added before the lines are read. Lines repeat the call for their own
    // accounting, and addMissingCode skips what already exists.
    addCodes(accounting);

    if (!appended(dodavatel, {{QStringLiteral("ico"), v("PartnerIC")},
                              {QStringLiteral("dic"), v("PartnerVAT")},
                              {QStringLiteral("adresa1"), v("PartnerName")},
                              {QStringLiteral("adresa2"), v("PartnerAddress")},
                              {QStringLiteral("cisuctu"), v("AccountNo")},
                              {QStringLiteral("kodbanky"), v("BankCode")}}))
        return false;

    // A line without its own accounting takes the codes of the line before it.
    QString stredisko, zakazka, cinnost, predkont;
    int radek = 0;
    for (const pugi::xml_node& line : elements(doc, "DocumentLine")) {
        const pugi::xml_node own = line.select_node(".//Accounting").node();
        // An own accounting replaces all four codes together, so one it doesn't name becomes empty
        // instead of being inherited.
        if (own) {
            stredisko = code(own, "CostCenter");
            zakazka = code(own, "Contract");
            cinnost = code(own, "Activity");
            predkont = code(own, "AccountingRule");
            addCodes(own);
        }
        // Line numbers start at 1 and follow the order of the collected elements.
        Values item{{QStringLiteral("radek"), Decimal(++radek)},
                    {QStringLiteral("text"), textIn(line, QStringLiteral("Description"))},
                    {QStringLiteral("stredisko"), stredisko},
                    {QStringLiteral("zakazka"), zakazka},
                    {QStringLiteral("cinnost"), cinnost},
                    {QStringLiteral("predkont"), predkont}};
        itemPrices(item, number(textIn(line, QStringLiteral("UnitPrice"))),
                   number(textIn(line, QStringLiteral("Quantity"))),
                   number(textIn(line, QStringLiteral("VATRate"))));
        if (!appended(polozky, item)) return false;
    }
    // Puts each cursor on its first row, so reading of the work rows starts there.
    zahlavi->first();
    dodavatel->first();
    polozky->first();
    // Comes last, so the user is told about amounts to enter by hand only when the work rows were
    // filled.
    vat.report();
    return true;
}

// Fills the same three work cursors from a Redque document, where a value sits in the FieldValue
// child of a named element. Unlike the Wflow mapping it sets no typ, adds no missing codes to the
// code lists and gives the lines no codes.
bool CloudLinks::redquedatovaveta(const ImportDokRow& row) {
    Cursor* zahlavi =
        createWorkCursor(QStringLiteral("c_zahlavi"), QStringLiteral("fakprij"), headerColumns());
    Cursor* dodavatel = createWorkCursor(QStringLiteral("c_dodavatel"), QStringLiteral("adresy"),
                                         supplierColumns());
    Cursor* polozky =
        createWorkCursor(QStringLiteral("c_polozky"), QStringLiteral("fppoloz"), itemColumns());
    if (!zahlavi || !dodavatel || !polozky) return false;
    const XmlDocument doc = parseRow(row);
    if (!doc) return false;
    auto f = [&](const QString& name) {
        return xmlvalue(doc, name + QStringLiteral("/FieldValue"));
    };
    auto v = [&](const char* name) { return f(QString::fromUtf8(name)); };

    QString zpusplatby = v("ZpusobUhrady");
    // An explicit ZpusobUhrady wins. The general payment word is translated only when that field
    // is empty.
    if (zpusplatby.isEmpty()) zpusplatby = paymentMethod(v("method_of_payment"));
    Values h{{QStringLiteral("importdok_guid"), row.guid},
             {QStringLiteral("varsymbol"), v("variable_symbol_sm")},
             {QStringLiteral("konsymbol"), v("constant_symbol_sm")},
             {QStringLiteral("specsymbol"), v("specific_symbol_sm")},
             {QStringLiteral("dat_vyst"), isoDate(v("date_issued_sm"))},
             {QStringLiteral("dat_uzp"), isoDate(v("date_issued_sm"))},
             {QStringLiteral("dat_splat"), isoDate(v("date_due_sm"))},
             {QStringLiteral("dppd_dodav"), isoDate(v("date_taxable_supply_sm"))},
             {QStringLiteral("evid_cislo"), v("invoice_number_sm")},
             {QStringLiteral("sleva_proc"), Decimal(1)},
             {QStringLiteral("cena"), Decimal()},
             {QStringLiteral("zaokrouhleni"), number(v("rounding"))},
             {QStringLiteral("celkem"), number(v("total_amount_sm"))},
             {QStringLiteral("stredisko"), v("Stredisko")},
             {QStringLiteral("zakazka"), v("Zakazka")},
             {QStringLiteral("cinnost"), v("Cinnost")},
             {QStringLiteral("zpusplatby"), zpusplatby},
             {QStringLiteral("clen_dph"), v("CleneniDPH")},
             {QStringLiteral("predkont"), v("Predkontace")},
             {QStringLiteral("pumucet"), v("Protiucet")}};
    // Base and tax fields per rate; every rate the document names is summed into its group.
    VatSums vat;
    // The rate is part of the element name: total_amount_excl_vat_21_sm and vat_21_sm both capture
    // 21. The anchors keep out longer names that merely contain this pattern.
    static const QRegularExpression kField(
        QStringLiteral("^(total_amount_excl_vat|vat)_(\\d+)_sm$"));
    // Remembers the rates already handled.
    std::map<Decimal, std::pair<Decimal, Decimal>> byRate;
    for (const pugi::xpath_node& n : doc->select_nodes("//*")) {
        const QRegularExpressionMatch m = kField.match(QString::fromUtf8(n.node().name()));
        if (!m.hasMatch()) continue;
        const Decimal rate = Decimal::fromString(m.captured(2));
        // Base and tax elements of one rate both match, and whichever comes first reads both
        // amounts. Without this check a 21 % base of 1000 with its tax element would be counted
        // twice, as 2000.
        if (byRate.count(rate)) continue;
        const Decimal base = number(
            f(QStringLiteral("total_amount_excl_vat_") + m.captured(2) + QStringLiteral("_sm")));
        // For the zero rate the tax is set to zero without looking for a field.
        const Decimal tax =
            rate.isZero()
                ? Decimal()
                : number(f(QStringLiteral("vat_") + m.captured(2) + QStringLiteral("_sm")));
        byRate[rate] = {base, tax};
        // A rate without header columns is passed on only if it has an amount. Empty fields for 19
        // %, say, would otherwise make report() list a rate with zero base and tax.
        if (!base.isZero() || !tax.isZero() || rateGroup(rate) >= 0) vat.add(rate, base, tax);
    }
    vat.into(h);
    if (!appended(zahlavi, h)) return false;

    // The postcode loses its spaces before parsing, because the column is a number: "110 00"
    // becomes 11000.
    if (!appended(dodavatel,
                  {{QStringLiteral("ico"), v("issued_by_id_sm")},
                   {QStringLiteral("dic"), v("issued_by_vatid_sm")},
                   {QStringLiteral("adresa1"), v("issued_by_name_sm")},
                   {QStringLiteral("adresa2"), v("issued_by_address")},
                   {QStringLiteral("psc"), number(v("issued_by_zip").remove(QLatin1Char(' ')))},
                   {QStringLiteral("adresa4"), v("issued_by_city")},
                   {QStringLiteral("cisuctu"), v("bank_account_sm")},
                   {QStringLiteral("kodbanky"), v("bank_code_sm")}}))
        return false;

    int radek = 0;
    // Each Items element is one invoice line.
    for (const pugi::xml_node& line : elements(doc, "Items")) {
        // Searches only below the current line. The f and v helpers search by name in the whole
        // document and are not tied to a line.
        auto in = [&](const char* name) {
            return textIn(line, QString::fromUtf8(name) + QStringLiteral("/FieldValue"));
        };
        Values item{{QStringLiteral("radek"), Decimal(++radek)},
                    {QStringLiteral("text"), in("item_name")},
                    {QStringLiteral("jednotka"), in("item_unit")}};
        itemPrices(item, number(in("item_price_base")), number(in("item_count")),
                   number(in("item_vat_rate")));
        if (!appended(polozky, item)) return false;
    }
    zahlavi->first();
    dodavatel->first();
    polozky->first();
    vat.report();
    return true;
}

// For an IMPORT action the result tells whether the work rows were filled. Other actions return
// true, even when an UPDATE finds nothing to pass on.
bool CloudLinks::workflow(const QString& action) {
    // The upper-case copy serves only for comparing; the chooser and the services receive the
    // action as it was given.
    const QString act = action.trimmed().toUpper();
    if (act.startsWith(QLatin1String("IMPORT"))) {
        if (!chooser_) return false;
        const std::optional<ImportDokRow> row = chooser_(action);
        // No document was chosen, so no work cursor is touched.
        if (!row) return false;
        const QString api = row->api.trimmed().toUpper();
        if (api == QLatin1String("WFLOW")) return wflowdatovaveta(*row);
        if (api == QLatin1String("REDQUE")) return redquedatovaveta(*row);
        // A document from any other source has no mapping here.
        return false;
    }
    if (!act.startsWith(QLatin1String("UPDATE"))) return true;
    // Without FAKTURA_VYSTAVENA in the action, the received invoices are taken.
    const QString table = act.contains(QLatin1String("FAKTURA_VYSTAVENA"))
                              ? QStringLiteral("fakvyst")
                              : QStringLiteral("fakprij");
    Cursor* header = set_.find(table);
    // Without an open header cursor standing on a row there is no invoice to report.
    if (!header || header->atEnd() || header->atBegin()) return true;
    const QString guid = header->text(QStringLiteral("importdok_guid")).trimmed();
    // The import mappings write this identifier into the header. An invoice without it has no
    // source document to update.
    if (guid.isEmpty()) return true;
    const QString into = QStringLiteral("c_cloudimport");
    const qint64 n = sql_command(
        set_, QStringLiteral("SELECT doklad_id, soubor, api FROM importdok WHERE guid = ?"),
        {Value(guid)}, {.cursor = into});
    if (n > 0) {
        Cursor& c = set_.cursor(into);
        c.first();
        // The texts are copied out first, because c refers to the cursor that is closed just
        // below.
        const QString id = c.text(QStringLiteral("doklad_id"));
        const QString soubor = c.text(QStringLiteral("soubor"));
        const QString api = c.text(QStringLiteral("api")).trimmed().toUpper();
        set_.close(into);
        // The service is called only if its switch in the settings is on. Its outcome doesn't
        // change what this method returns.
        if (api == QLatin1String("WFLOW") && settings_.Wflow)
            wflow(action, id);
        else if (api == QLatin1String("REDQUE") && settings_.Redque)
            redque(action, id, soubor);
    } else {
        // Reached when no row was found or the query failed; the result cursor is closed in these
        // cases too.
        set_.close(into);
    }
    return true;
}

}  // namespace zelvar::knih
