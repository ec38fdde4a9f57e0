/*
 * Turns the values of a filing dialog into the texts and attributes that a tax return needs, and
 * prepares the XML and the addresses for its hand-over. composeTaxHandover rewrites the map of p_
 * variables in place, replacing list positions with codes and adding composed names and addresses;
 * vetaPAttributes reads its codes from the same map, so it has to come afterwards. The remaining
 * functions work on plain strings: they split a street line, build a file name, add the root
 * namespace, wrap the upload and choose the portal page.
 */
#include "knih/filing/filingrules.h"

#include <QRegularExpression>
#include <QUrl>

#include "knih/settings/zelvarcfg.h"

namespace zelvar::knih {

namespace {

// A whitelist: a character missing here, such as "ö", is dropped from file names.
const QString kCzechLetters = QStringLiteral(
    "aábcčdďeěéfghiíjklmnňoópqrřsštťuúůvwxyýzžAÁBCČDĎEĚÉFGHIÍJKLMNŇOÓPQRŘSŠTŤUÚŮVWXYÝZŽ0123456789");

QString text(const QMap<QString, Value>& p, const QString& name) {
    return textOf(p.value(name)).trimmed();
}

QString joinFilled(const QStringList& parts, const QString& sep = QStringLiteral(" ")) {
    QStringList out;
    // Blank parts leave no doubled separator: "A", "" and "B" give "A B".
    for (const QString& s : parts)
        if (!s.trimmed().isEmpty()) out << s.trimmed();
    return out.join(sep);
}

int itemNumber(const QMap<QString, Value>& p, const QString& name) {
    const Value v = p.value(name);
    if (typeOf(v) == ValueType::Number) return int(std::get<Decimal>(v).toInt64());
    // Text that is not a whole number gives 0, which the 1-based code tables treat as out of
    // range.
    return textOf(v).trimmed().toInt();
}

QString dateText(const Value& v, const QString& pattern) {
    const Date d = dateOf(v);
    return d.isEmpty() ? QString() : d.qdate().toString(pattern);
}

}  // namespace

FilingIdentitySource& filingIdentitySource() {
    // One instance for the whole process, handed out by reference, so an assignment through it is
    // seen by every later caller.
    static FilingIdentitySource source;
    return source;
}

StreetParts splitStreet(const QString& line) {
    QString bare = line;
    // Removing digits and slashes is only a way to find the length of the street name; the parts
    // are cut from the untouched line. This relies on the house number standing at the end.
    // "Hlavní 12/3" leaves "Hlavní", six characters, so the rest is "12/3", which splits into 12
    // and 3.
    bare.remove(QRegularExpression(QStringLiteral("[0-9/]")));
    while (bare.endsWith(QLatin1Char(' '))) bare.chop(1);
    StreetParts out;
    out.ulice = line.left(bare.size()).trimmed();
    out.cisloDomu = line.mid(bare.size()).trimmed();
    const qsizetype slash = out.cisloDomu.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        out.cisloPopisne = out.cisloDomu.left(slash).trimmed();
        out.cisloOrientacni = out.cisloDomu.mid(slash + 1).trimmed();
    } else {
        // Without a slash the whole number is the cisloPopisne, and cisloOrientacni stays empty.
        out.cisloPopisne = out.cisloDomu;
    }
    return out;
}

QString streetLine(const FilingIdentity& id) {
    return id.ulice2.trimmed().isEmpty() ? id.ulice1 : id.ulice2;
}

QString exportxmlmesic(const QString& monthName) {
    static const QStringList months{
        QStringLiteral("leden"),  QStringLiteral("únor"),     QStringLiteral("březen"),
        QStringLiteral("duben"),  QStringLiteral("květen"),   QStringLiteral("červen"),
        QStringLiteral("červenec"), QStringLiteral("srpen"),  QStringLiteral("září"),
        QStringLiteral("říjen"),  QStringLiteral("listopad"), QStringLiteral("prosinec")};
    // Case and outer blanks do not matter: " Březen" gives "3", without a leading zero. An unknown
    // name gives an empty string.
    const qsizetype i = months.indexOf(monthName.trimmed().toLower());
    return i < 0 ? QString() : QString::number(i + 1);
}

void composeTaxHandover(QMap<QString, Value>& p) {
    static const QStringList typy{QString(), QStringLiteral("F"), QStringLiteral("P"),
                                  QStringLiteral("L")};
    static const QStringList kody{QString(),          QStringLiteral("1"),  QStringLiteral("2"),
                                  QStringLiteral("3"), QStringLiteral("4a"), QStringLiteral("4b"),
                                  QStringLiteral("4c"), QStringLiteral("5a"), QStringLiteral("5b"),
                                  QStringLiteral("6a"), QStringLiteral("6b"), QStringLiteral("7a"),
                                  QStringLiteral("7b")};
    // The three variables arrive as 1-based list positions and leave as codes, so this function
    // must run only once on a set of values. On a second run "F" would read as 0 and the type
    // would be lost.
    const int typ = itemNumber(p, QStringLiteral("p_TypSubjektu"));
    const int kod = itemNumber(p, QStringLiteral("p_ZastupceKod"));
    const int ztyp = itemNumber(p, QStringLiteral("p_ZastupceTyp"));
    // Position 1 is the blank entry, so 2 gives "F", 3 gives "P" and 4 gives "L". The
    // representative's list below stops at 3 and cannot yield "L".
    const QString typSubjektu = typ >= 1 && typ <= 4 ? typy[typ - 1] : QString();
    const QString zastupceTyp = ztyp >= 1 && ztyp <= 3 ? typy[ztyp - 1] : QString();
    p[QStringLiteral("p_TypSubjektu")] = typSubjektu;
    // Thirteen positions, the first blank: 5 gives "4a" and 13 gives "7b".
    p[QStringLiteral("p_ZastupceKod")] = kod >= 1 && kod <= 13 ? kody[kod - 1] : QString();
    p[QStringLiteral("p_ZastupceTyp")] = zastupceTyp;

    // The taxpayer: a natural or a legal person.
    const QString jmeno = text(p, QStringLiteral("p_Jmeno"));
    const QString prijmeni = text(p, QStringLiteral("p_Prijmeni"));
    const QString titul = text(p, QStringLiteral("p_Titul"));
    bool natural = typSubjektu == QLatin1String("F");
    // With a type other than "F" or "P" the filled fields decide: any given name, surname or title
    // makes the taxpayer a natural person, otherwise the company name is used.
    if (typSubjektu != QLatin1String("F") && typSubjektu != QLatin1String("P"))
        natural = !QString(jmeno + prijmeni + titul).isEmpty();
    if (natural) {
        p[QStringLiteral("p_NazevFyzickaPravnicka")] = joinFilled({jmeno, prijmeni, titul});
        // The fields of the other kind are blanked here and in the branch below, so that
        // vetaPAttributes never sends a company name together with a personal one.
        p[QStringLiteral("p_Nazev")] = QString();
    } else {
        p[QStringLiteral("p_NazevFyzickaPravnicka")] = text(p, QStringLiteral("p_Nazev"));
        p[QStringLiteral("p_Jmeno")] = QString();
        p[QStringLiteral("p_Prijmeni")] = QString();
        p[QStringLiteral("p_Titul")] = QString();
    }

    // The representative.
    if (zastupceTyp == QLatin1String("F")) {
        // Unlike the taxpayer's fields, the representative's source fields are kept; only the two
        // composed variables depend on the type.
        p[QStringLiteral("p_ZastupceJmenoPrijmeni")] =
            joinFilled({text(p, QStringLiteral("p_ZastupceJmeno")),
                        text(p, QStringLiteral("p_ZastupcePrijmeni"))});
        const QString narozeni =
            dateText(p.value(QStringLiteral("p_ZastupceNarozeni")), QStringLiteral("ddMMyyyy"));
        const QString cislo = text(p, QStringLiteral("p_ZastupceCislo"));
        // The slash appears only between two filled parts: 5 March 1970 with number 123 gives
        // "05031970/123", and the date alone gives "05031970".
        p[QStringLiteral("p_ZastupceNarozeniCisloIC")] =
            !narozeni.isEmpty() && !cislo.isEmpty() ? QString(narozeni + u'/' + cislo)
                                                    : QString(narozeni + cislo);
    } else {
        // A blank type also ends up here and is treated like a legal person.
        p[QStringLiteral("p_ZastupceJmenoPrijmeni")] = text(p, QStringLiteral("p_ZastupceNazev"));
        p[QStringLiteral("p_ZastupceNarozeniCisloIC")] = text(p, QStringLiteral("p_ZastupceIC"));
    }

    QString cislo = text(p, QStringLiteral("p_CisloPopisne"));
    const QString orientacni = text(p, QStringLiteral("p_CisloOrientacni"));
    // Numbers 12 and 3 become "12/3", and this joined form also goes into the address below.
    if (!orientacni.isEmpty()) cislo += u'/' + orientacni;
    p[QStringLiteral("p_CisloPopisneOrientacni")] = cislo;
    p[QStringLiteral("p_AdresaPlatce")] =
        joinFilled({text(p, QStringLiteral("p_Ulice")), cislo, text(p, QStringLiteral("p_Obec")),
                    text(p, QStringLiteral("p_Psc"))});
    p[QStringLiteral("p_SestavilJmenoPrijmeni")] =
        joinFilled({text(p, QStringLiteral("p_SestavilJmeno")),
                    text(p, QStringLiteral("p_SestavilPrijmeni")),
                    text(p, QStringLiteral("p_SestavilTitul"))});
    QString opravnena = joinFilled({text(p, QStringLiteral("p_OpravnenaJmeno")),
                                    text(p, QStringLiteral("p_OpravnenaPrijmeni"))});
    const QString postaveni = text(p, QStringLiteral("p_OpravnenaPostaveni"));
    if (!postaveni.isEmpty()) opravnena += u'/' + postaveni;
    p[QStringLiteral("p_OpravnenaJmenoPrijmeni")] = opravnena;
}

QList<QPair<QString, QString>> vetaPAttributes(const QMap<QString, Value>& p) {
    auto t = [&p](const char* name) { return text(p, QString::fromLatin1(name)); };
    QString dic = t("p_DIC");
    // The record takes the number without its country prefix, so "CZ12345678" becomes "12345678".
    // The postcode likewise loses its inner space: "110 00" becomes "11000".
    dic.remove(QStringLiteral("CZ"));
    QString psc = t("p_Psc");
    psc.remove(QLatin1Char(' '));
    // A list of pairs keeps the attributes in the order written here. Empty values are included
    // too, and c_obce is always empty. The birth date is read as a Value rather than through t,
    // because it needs the dotted form 05.03.1970 instead of the one in composeTaxHandover.
    return {
        {QStringLiteral("c_orient"), t("p_CisloOrientacni")},
        {QStringLiteral("dic"), dic},
        {QStringLiteral("opr_prijmeni"), t("p_OpravnenaPrijmeni")},
        {QStringLiteral("zast_prijmeni"), t("p_ZastupcePrijmeni")},
        {QStringLiteral("zast_nazev"), t("p_ZastupceNazev")},
        {QStringLiteral("opr_jmeno"), t("p_OpravnenaJmeno")},
        {QStringLiteral("sest_titul"), t("p_SestavilTitul")},
        {QStringLiteral("jmeno"), t("p_Jmeno")},
        {QStringLiteral("sest_email"), t("p_SestavilMail")},
        {QStringLiteral("zast_jmeno"), t("p_ZastupceJmeno")},
        {QStringLiteral("ulice"), t("p_Ulice")},
        {QStringLiteral("zast_dat_nar"),
         dateText(p.value(QStringLiteral("p_ZastupceNarozeni")), QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("zkrobchjm"), t("p_Nazev")},
        {QStringLiteral("c_obce"), QString()},
        {QStringLiteral("typ_ds"), t("p_TypSubjektu")},
        {QStringLiteral("sest_jmeno"), t("p_SestavilJmeno")},
        {QStringLiteral("c_pracufo"), t("p_KodUzemnihoPracoviste")},
        {QStringLiteral("titul"), t("p_Titul")},
        {QStringLiteral("zast_kod"), t("p_ZastupceKod")},
        {QStringLiteral("zast_ic"), t("p_ZastupceIC")},
        {QStringLiteral("prijmeni"), t("p_Prijmeni")},
        {QStringLiteral("zast_ev_cislo"), t("p_ZastupceCislo")},
        {QStringLiteral("sest_telef"), t("p_SestavilTelefon")},
        {QStringLiteral("zast_typ"), t("p_ZastupceTyp")},
        {QStringLiteral("c_pop"), t("p_CisloPopisne")},
        {QStringLiteral("naz_obce"), t("p_Obec")},
        {QStringLiteral("psc"), psc},
        {QStringLiteral("opr_postaveni"), t("p_OpravnenaPostaveni")},
        {QStringLiteral("sest_prijmeni"), t("p_SestavilPrijmeni")},
    };
}

QString keepFileNameCharacters(const QString& text, const QString& alsoAllowed) {
    // Characters outside the set are removed, not replaced, so "a/b" becomes "ab". A caller that
    // needs a path separator or another sign has to pass it in alsoAllowed.
    const QString allowed = kCzechLetters + QStringLiteral(" ._-") + alsoAllowed;
    QString out;
    for (const QChar c : text)
        if (allowed.contains(c)) out += c;
    return out;
}

QString fillerFileName(const QString& caption, const QString& company) {
    // The extension passes through the filter as well and survives because the dot is an allowed
    // character.
    return keepFileNameCharacters(caption + u' ' + company + QStringLiteral(".xml"));
}

QString insertRootNamespace(const QString& xml, const QString& ns) {
    // The lookahead demands the end of the tag name, so a longer name such as <PisemnostX is not
    // taken for the root. It consumes nothing, which puts capturedEnd directly behind the name,
    // where the attribute belongs.
    static const QRegularExpression root(QStringLiteral("<Pisemnost(?=[\\s/>])"));
    const QRegularExpressionMatch m = root.match(xml);
    // Text without that root comes back unchanged. The root must not carry a default namespace
    // yet, since a repeated xmlns attribute makes the XML malformed.
    if (!m.hasMatch()) return xml;
    QString escaped = ns.toHtmlEscaped();
    return xml.left(m.capturedEnd()) + QStringLiteral(" xmlns=\"") + escaped + u'"' +
           xml.mid(m.capturedEnd());
}

QByteArray webFillerBody(const QString& xml) {
    QByteArray body;
    // The request's Content-Type header must name the same boundary, "Boundary", and the XML must
    // not contain that delimiter line. The line break after the XML belongs to the closing
    // delimiter, not to the file.
    body += "--Boundary\r\n";
    body += "Content-Disposition: form-data; name=\"file-upload\"; filename=\"file.xml\"\r\n";
    body += "Content-Type: text/xml\r\n";
    body += "\r\n";
    body += xml.toUtf8();
    body += "\r\n";
    body += "--Boundary--\r\n";
    return body;
}

PortalAddresses PortalAddresses::fromSettings() {
    PortalAddresses a;
    // Each key is judged on its own: a blank or refused setting leaves that one address at its
    // default and does not affect the others.
    auto take = [](QString& target, const char* key) {
        const QString v = uzivatelconfig(QString::fromLatin1(key)).trimmed();
        // Only secure addresses replace the defaults: a filing holds personal data.
        if (v.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) target = v;
    };
    take(a.epo, "EPO_PORTAL_URL");
    take(a.webFiller, "WEBFILLER_URL");
    take(a.fillerMaker, "FORMFILLER_URL");
    take(a.cssz, "CSSZ_EPORTAL_URL");
    return a;
}

QString taxPortalPage(const PortalAddresses& a, const QString& hostWindow, const QString& xmlName) {
    QString base = a.epo;
    while (base.endsWith(u'/')) base.chop(1);
    const QString host = hostWindow.toLower();
    // These two host windows open the form named by xmlName, percent-encoded for the query. All
    // other hosts get the general loading page, and xmlName is ignored.
    if (host == QLatin1String("pedphmoss") || host == QLatin1String("pedphoss"))
        return base + QStringLiteral("/adistc/adis/idpr_epo/epo2/form/form_uvod.faces?pisemnost=") +
               QString::fromLatin1(QUrl::toPercentEncoding(xmlName));
    return base + QStringLiteral("/pmd/epo/formulare?nacteni=1");
}

}  // namespace zelvar::knih
