/*
 * Turns the XML stored in rows of `parametry` into the blocks of an ApiSettings. One query fetches
 * the rows, each row's XML is parsed on its own, and the module name together with the row's user
 * decides which block it fills. The small readers at the top treat a missing element like an empty
 * one, so incomplete XML gives empty fields and not a failure. The result is returned by value;
 * currentApi holds the one shared copy for the rest of the program.
 */
#include "shell/panes/apidefinice.h"

#include <QStringList>
#include <pugixml.hpp>

#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/secrets/secretstore.h"

namespace zelvar::shell::panes {

namespace {

// The text of the first element of that name (any letter case) anywhere in the document.
QString element(const pugi::xml_document& doc, const char* name) {
    // The search goes through the tree depth first, so the nesting of the element does not matter,
    // but of two elements with the same name the earlier one wins.
    const pugi::xml_node n = doc.find_node([name](const pugi::xml_node& node) {
        return node.type() == pugi::node_element && qstricmp(node.name(), name) == 0;
    });
    // A missing element and an empty one both give an empty string.
    return n ? QString::fromUtf8(n.text().get()).trimmed() : QString();
}

// Only the word "true" counts, in any letter case; "1" or an absent element reads as false.
bool logical(const pugi::xml_document& doc, const char* name) {
    return element(doc, name).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// A credential as `Parametry` keeps it: sealed text of the secret store.
Credential credential(const pugi::xml_document& doc, const char* name) {
    const QString stored = element(doc, name);
    // Text that is not sealed is dropped instead of being used as the password, so a plain value
    // typed into the table has no effect.
    if (stored.isEmpty() || !knih::SecretStore::isSealed(stored)) return {};
    const std::optional<QString> plain = knih::SecretStore::instance().open(stored);
    return plain ? Credential(*plain) : Credential();
}

}  // namespace

// Compares text, not numbers: " 2 " gives KOPIE, while "02" and an empty value give WEB.
QString zdrojovyDokument(const QString& value) {
    return value.trimmed() == QLatin1String("2") ? QStringLiteral("KOPIE") : QStringLiteral("WEB");
}

QString zpusobSynchronizace(int value) {
    switch (value) {
        case 2:
            return QStringLiteral("DOKLAD");
        case 3:
            return QStringLiteral("EVIDENCE");
        case 4:
            return QStringLiteral("AGENDA");
        // Unknown numbers give an empty text. apidefinice filters out 1 and below beforehand, so a
        // stored 5 still produces a block, with this field empty.
        default:
            return {};
    }
}

// Credentials go through masked(), which shows stars for a set value and nothing for an empty one,
// so a trace still tells whether one was loaded. Klic is an ordinary QString without masking;
// adding it here would print it in full.
QString ApiSettings::describe() const {
    QStringList parts{QStringLiteral("WorkFlow=") +
                      (WorkFlow ? QStringLiteral("true") : QStringLiteral("false"))};
    if (Creditcheck)
        parts << QStringLiteral("Creditcheck(NazevUctu=%1, Heslo=%2, HashCode=%3)")
                     .arg(Creditcheck->NazevUctu, Creditcheck->Heslo.masked(),
                          Creditcheck->HashCode.masked());
    if (Wflow)
        parts << QStringLiteral("Wflow(ID=%1, Secret=%2, Organizace=%3, ZdrojovyDokument=%4)")
                     .arg(Wflow->ID, Wflow->Secret.masked(), Wflow->Organizace,
                          Wflow->ZdrojovyDokument);
    if (Redque)
        parts << QStringLiteral("Redque(Uzivatel=%1, Heslo=%2, ZdrojovyDokument=%3)")
                     .arg(Redque->Uzivatel, Redque->Heslo.masked(), Redque->ZdrojovyDokument);
    if (Dravune)
        parts
            << QStringLiteral("Dravune(ZpusobSynchronizace=%1)").arg(Dravune->ZpusobSynchronizace);
    return QStringLiteral("p_api: ") + parts.join(QStringLiteral(", "));
}

ApiSettings apidefinice(knih::DataSet& set, const QString& station) {
    ApiSettings api;
    const QString alias = QStringLiteral("c_apidefinice");
    const QString sql = QStringLiteral(
        "SELECT modul, username, parameters FROM parametry "
        "WHERE (UPPER(modul) LIKE 'API%' OR UPPER(modul) = 'DRAVUNEKPARAMETRY') "
        "AND (TRIM(COALESCE(username, '')) = '' OR TRIM(username) = ?)");
    // The station is bound as a parameter and trimmed, to match the TRIM on the column.
    const knih::Result<qint64> read = set.select(sql, {station.trimmed()}, alias);
    if (!read.ok()) {
        set.close(alias);
        return api;
    }
    knih::Cursor& c = set.cursor(alias);
    // When several rows of one module pass the checks, the block of the last one read replaces the
    // earlier ones.
    for (c.first(); !c.atEnd(); c.next()) {
        const QString modul = c.text(QStringLiteral("modul")).trimmed().toUpper();
        // The query lets through only rows with a blank user or this station's, so a non-blank
        // user is enough to mean the row belongs to the station.
        const bool forStation = !c.text(QStringLiteral("username")).trimmed().isEmpty();
        const QByteArray xml = c.text(QStringLiteral("parameters")).toUtf8();
        pugi::xml_document doc;
        // The text was just converted to UTF-8, so that encoding is stated and not left to
        // detection. A row with malformed XML is skipped and the others are still read.
        if (!doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default,
                             pugi::encoding_utf8))
            continue;
        const bool active = element(doc, "aktivace") == QLatin1String("2");
        // The three API modules need a row of the station itself and an `aktivace` of 2; a row
        // with a blank user does not switch them on. The credit check leaves WorkFlow alone, while
        // the next two modules set it.
        if (modul == QLatin1String("APICREDITCHECK") && forStation && active) {
            ApiCreditcheck b;
            b.KontrolaObjednavkyPrijate = logical(doc, "kontrolaobjednavkyprijate");
            b.KontrolaSkladoveVydejky = logical(doc, "kontrolaskladovevydejky");
            b.KontrolaFakturyVystavene = logical(doc, "kontrolafakturyvystavene");
            b.NazevUctu = element(doc, "nazevuctu");
            b.Heslo = credential(doc, "heslo");
            b.HashCode = credential(doc, "hashcode");
            api.Creditcheck = b;
        } else if (modul == QLatin1String("APIWFLOW") && forStation && active) {
            ApiWflow b;
            b.ID = element(doc, "id");
            b.Secret = credential(doc, "secret");
            b.Organizace = element(doc, "organizace");
            b.ZdrojovyDokument = zdrojovyDokument(element(doc, "zdrojovydokument"));
            api.Wflow = b;
            api.WorkFlow = true;
        } else if (modul == QLatin1String("APIREDQUE") && forStation && active) {
            ApiRedque b;
            b.Uzivatel = element(doc, "uzivatel");
            b.Heslo = credential(doc, "heslo");
            b.ZdrojovyDokument = zdrojovyDokument(element(doc, "zdrojovydokument"));
            api.Redque = b;
            api.WorkFlow = true;
        } else if (modul == QLatin1String("DRAVUNEKPARAMETRY") && !forStation) {
            // This module works the other way round: it takes the row with the blank user, and its
            // number decides instead of `aktivace`. Text that is no number, or a value of 1 or
            // less, leaves the block absent.
            bool ok = false;
            const int zpusob = element(doc, "zpusobsynchronizace").toInt(&ok);
            if (!ok || zpusob <= 1) continue;
            ApiDravune b;
            b.ZpusobSynchronizace = zpusobSynchronizace(zpusob);
            b.Klic = element(doc, "klic");
            b.SynchronizaceSkladoveKarty = logical(doc, "synchronizaceskladovekarty");
            b.testovaciProstredi = logical(doc, "testovaciprostredi");
            api.Dravune = b;
        }
    }
    set.close(alias);
    return api;
}

// The object is created at the first call and each call returns the same one. Assigning a new
// ApiSettings replaces the blocks, so do not keep pointers into them across a company opening.
ApiSettings& currentApi() {
    static ApiSettings api;
    return api;
}

}  // namespace zelvar::shell::panes
