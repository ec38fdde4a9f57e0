/*
 * Describes the record under a cursor for an audit-log row. `fromRecord` asks `kindOf` for the
 * kind by the cursor's alias or table name, then copies the fields that kind uses; `suffix` later
 * turns the kind into the words that follow the action word. Fields a kind doesn't use keep their
 * empty defaults, so a new kind needs its name in `kindOf`, its words in `suffix` and, unless the
 * general field set fits, its own case in `fromRecord`.
 */
#include "knih/access/auditsubject.h"

#include "knih/data/cursor.h"

namespace zelvar::knih {

namespace {

// Cuts trailing blanks only: " 12  " gives " 12". Callers that compare values trim the leading
// side themselves.
QString rtrimmed(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// A field as text: a number in its plain form (a period kept as N(6) reads 202401).
QString textField(const Cursor& c, const QString& field) {
    const Value v = c.value(field);
    if (const Decimal* d = std::get_if<Decimal>(&v)) return d->toString();
    return rtrimmed(textOf(v));
}

// Surname first. The joining space is there even when one part is empty, so both callers trim the
// result.
QString fullName(const Cursor& c) {
    return c.text(QStringLiteral("prijmeni")).trimmed() + u' ' +
           c.text(QStringLiteral("jmeno")).trimmed();
}

// Compares in lower case only, so the caller lowers the name first. `record` is read just for
// `skldokla`, where the table alone doesn't settle the kind.
AuditKind kindOf(const QString& name, const Cursor& record) {
    if (name == QLatin1String("fakvyst")) return AuditKind::FakturaVystavena;
    if (name == QLatin1String("fakprij")) return AuditKind::FakturaPrijata;
    if (name == QLatin1String("pokladna")) return AuditKind::Pokladna;
    if (name == QLatin1String("banka")) return AuditKind::Banka;
    if (name == QLatin1String("interni")) return AuditKind::Interni;
    if (name == QLatin1String("objvyst")) return AuditKind::ObjednavkaVystavena;
    if (name == QLatin1String("objprij")) return AuditKind::ObjednavkaPrijata;
    if (name == QLatin1String("skldokla")) {
        // The order of the tests decides: druh P is a receipt whatever `prodejka` says, and a row
        // with druh V and `prodejka` set is a sale, not an issue. Any other druh without
        // `prodejka` gives no kind.
        const QString druh = record.text(QStringLiteral("druh")).trimmed().toUpper();
        if (druh == QLatin1String("P")) return AuditKind::SkladovaPrijemka;
        if (record.logical(QStringLiteral("prodejka"))) return AuditKind::SkladovaProdejka;
        if (druh == QLatin1String("V")) return AuditKind::SkladovaVydejka;
        return AuditKind::None;
    }
    if (name == QLatin1String("adresy")) return AuditKind::Adresa;
    if (name == QLatin1String("mzdy1")) return AuditKind::Mzdy;
    if (name == QLatin1String("personal")) return AuditKind::Personalistika;
    if (name == QLatin1String("c_kontace")) return AuditKind::Doklad;
    return AuditKind::None;
}

}  // namespace

// Each non-empty result starts with a space, because it is joined directly to the action word.
QString AuditSubject::suffix() const {
    switch (kind) {
        case AuditKind::None:
            return {};
        case AuditKind::FakturaVystavena:
            return QStringLiteral(" faktury vystavené");
        case AuditKind::FakturaPrijata:
            return QStringLiteral(" faktury přijaté");
        case AuditKind::Pokladna:
            return QStringLiteral(" pokladního dokladu");
        case AuditKind::Banka:
            return QStringLiteral(" bankovního výpisu");
        case AuditKind::Interni:
            return QStringLiteral(" interního dokladu");
        case AuditKind::ObjednavkaVystavena:
            return QStringLiteral(" objednávky vystavené");
        case AuditKind::ObjednavkaPrijata:
            return QStringLiteral(" objednávky přijaté");
        case AuditKind::SkladovaPrijemka:
            return QStringLiteral(" skladové příjemky");
        case AuditKind::SkladovaProdejka:
            return QStringLiteral(" skladové prodejky");
        case AuditKind::SkladovaVydejka:
            return QStringLiteral(" skladové výdejky");
        case AuditKind::Adresa:
            return QStringLiteral(" adresy");
        case AuditKind::Mzdy: {
            // "202401" splits into "2024" and "01", giving " mzdy 2024/01"; an empty period leaves
            // just " mzdy /".
            const QString p = obdobi.trimmed();
            return QStringLiteral(" mzdy ") + p.left(4) + u'/' + p.mid(4, 2);
        }
        case AuditKind::Personalistika:
            return QStringLiteral(" personalistiky");
        case AuditKind::Doklad:
            return QStringLiteral(" dokladu");
    }
    // The switch names every kind, so only a value outside the enumeration gets here.
    return {};
}

AuditSubject AuditSubject::fromRecord(const Cursor& record, const Cursor* personal) {
    QString name = record.alias().toLower();
    AuditKind kind = kindOf(name, record);
    // The alias wins; the table's name is tried only when the alias says nothing, as for a
    // `fakvyst` table opened under an alias of its own.
    if (kind == AuditKind::None) kind = kindOf(record.table().name().toLower(), record);

    AuditSubject s;
    s.kind = kind;
    const QString doklad = QStringLiteral("doklad"), ico = QStringLiteral("ico"),
                  adresa1 = QStringLiteral("adresa1"), celkem = QStringLiteral("celkem");
    switch (kind) {
        case AuditKind::None:
            break;
        case AuditKind::Banka:
            s.doklad = textField(record, doklad);
            s.cena = record.number(celkem);
            break;
        case AuditKind::Adresa:
            s.ico = textField(record, ico);
            s.adresa = textField(record, adresa1);
            break;
        case AuditKind::Mzdy:
            s.os_cislo = textField(record, QStringLiteral("os_cislo"));
            s.obdobi = textField(record, QStringLiteral("obdobi"));
            // The amount of a payroll row is the sum of its three parts, for example 20000 + 0 +
            // 1500 = 21500.
            s.cena = record.number(QStringLiteral("hm_celkem")) +
                     record.number(QStringLiteral("mm_celkem")) +
                     record.number(QStringLiteral("um_celkem"));
            // Only the employee's own row names him.
            if (personal &&
                textField(*personal, QStringLiteral("cislo")).trimmed() == s.os_cislo.trimmed())
                s.adresa = fullName(*personal).trimmed();
            break;
        case AuditKind::Personalistika:
            s.os_cislo = textField(record, QStringLiteral("cislo"));
            s.adresa = fullName(record).trimmed();
            break;
        case AuditKind::Doklad:
            s.doklad = textField(record, doklad);
            break;
        // Invoices, cash, internal, order and warehouse documents share this field set, so their
        // tables must all have these four columns.
        default:
            s.doklad = textField(record, doklad);
            s.ico = textField(record, ico);
            s.adresa = textField(record, adresa1);
            s.cena = record.number(celkem);
            break;
    }
    return s;
}

}  // namespace zelvar::knih
