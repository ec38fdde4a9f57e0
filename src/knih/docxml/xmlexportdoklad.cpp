/*
 * Turns the current row of a list into a document XML and saves it. The window and book select a
 * pair of tables, `documentXml` reads their rows through work cursors in the list's own set, and
 * `xmlexportdoklad` settles the target file around that. The XML is complete in memory before the
 * target is written, so a failed read leaves an existing file as it was. `TemporaryDocumentXml`
 * runs the same export with a path of its own, which skips the dialog and leaves the remembered
 * folder alone.
 */
#include "knih/docxml/xmlexportdoklad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

#include "knih/core/appstate.h"
#include "knih/docxml/helpers.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::knih {

namespace {

// Work cursors of the export, closed when it ends.
const QString kCursorHeader = QStringLiteral("c_xmlzahlavi");
// The aliases live in the list's own set of tables, so they must differ from the names of the
// tables opened there.
const QString kCursorPartner = QStringLiteral("c_xmladresa");
const QString kCursorItems = QStringLiteral("c_xmlpolozky");
const QString kCursorCatalog = QStringLiteral("c_xmlkatalog");
const QString kCursorReverseCharge = QStringLiteral("c_xmlreversecharge");

// Closes the work cursors on each way out of `documentXml`, including the early error returns. It
// goes through all five aliases, also those the run never opened.
struct WorkCursors {
    DataSet& set;
    ~WorkCursors() {
        for (const QString& alias :
             {kCursorHeader, kCursorPartner, kCursorItems, kCursorCatalog, kCursorReverseCharge})
            set.close(alias);
    }
};

// May be null in server mode when the set has no server connection; `columnList` then leaves the
// names unquoted.
Store* statementStore(DataSet& set) {
    if (appState().g_sqlverze) return set.server().get();
    return &set.work();
}

// The declared columns of `table`, quoted for the store the statement runs on. The names come
// from the schema, never from data.
QString columnList(DataSet& set, const TableDef& table) {
    Store* store = statementStore(set);
    QStringList out;
    for (const ColumnDef& c : table.columns())
        out << (store ? store->dialect().quote(c.name) : c.name);
    return out.join(QStringLiteral(", "));
}

// False both for a missing column and for one of another type, so callers can ask about tables
// that lack it.
bool hasTextColumn(const TableDef& table, const QString& name) {
    const ColumnDef* c = table.findColumn(name);
    return c && c->isText();
}

// The declared columns of a document table's rows whose `key` is `doklad`, in record order.
Result<Cursor*> selectRows(DataSet& set, const TableDef& table, const QString& key,
                           const QString& doklad, const QString& into) {
    // Table and key names are joined into the statement, so they may come only from the schema or
    // from constants; the document number is bound. Ordering by `id` keeps the lines in the same
    // sequence on each export.
    const QString sql = QStringLiteral("SELECT ") + columnList(set, table) +
                        QStringLiteral(" FROM ") + table.name() + QStringLiteral(" WHERE ") + key +
                        QStringLiteral(" = ? ORDER BY id");
    Result<qint64> n = set.select(sql, {Value(doklad)}, into);
    if (!n) return n.error();
    // The pointer refers to a cursor owned by the set and is of use only until that alias is
    // closed or selected into again.
    return &set.cursor(into);
}

// Names are lowered so that the elements do not depend on how the schema spells its columns. The
// column definition goes along with the value because the text form is made from both.
DocumentXml::Record rowOf(const TableDef& table, const Cursor& cursor) {
    DocumentXml::Record out;
    for (const ColumnDef& c : table.columns())
        out.push_back({c.name.toLower(), documentXmlText(cursor.value(c.name), &c)});
    return out;
}

}  // namespace

// Only "faktury" and "objednavky" look at `source`, since each shows two books; an unknown book
// there gives nullopt. The other windows have one pair of tables and ignore it.
std::optional<ExportKind> exportKind(const QString& window, const QString& source) {
    const QString w = window.trimmed().toLower();
    const QString s = source.trimmed().toLower();
    if (w == QLatin1String("faktury")) {
        if (s == QLatin1String("fakvyst"))
            return ExportKind{s, QStringLiteral("fvpoloz"), QStringLiteral("Faktura číslo ")};
        if (s == QLatin1String("fakprij"))
            return ExportKind{s, QStringLiteral("fppoloz"), QStringLiteral("Faktura číslo ")};
        return std::nullopt;
    }
    if (w == QLatin1String("objednavky")) {
        if (s == QLatin1String("objvyst"))
            return ExportKind{s, QStringLiteral("ovpoloz"), QStringLiteral("Objednávka číslo ")};
        if (s == QLatin1String("objprij"))
            return ExportKind{s, QStringLiteral("oppoloz"), QStringLiteral("Objednávka číslo ")};
        return std::nullopt;
    }
    if (w == QLatin1String("pepokladna"))
        return ExportKind{QStringLiteral("pokladna"), QStringLiteral("pokpoloz"),
                          QStringLiteral("Pokladní doklad číslo ")};
    if (w == QLatin1String("pebanka"))
        return ExportKind{QStringLiteral("banka"), QStringLiteral("bankpoloz"),
                          QStringLiteral("Bankovní doklad číslo ")};
    if (w == QLatin1String("peinterni"))
        return ExportKind{QStringLiteral("interni"), QStringLiteral("intpoloz"),
                          QStringLiteral("Interní doklad číslo ")};
    if (w == QLatin1String("skldoklady"))
        return ExportKind{QStringLiteral("skldokla"), QStringLiteral("sklpohyb"),
                          QStringLiteral("Skladový doklad číslo ")};
    return std::nullopt;
}

std::optional<VariableSet> companyIdentification() {
    const QString path = WindowSettings(QString(), nullptr, nullptr)
                             .memstanice(QStringLiteral("uzivatel"), kVariableFileExtension);
    VariableSet vars;
    // Any result other than `Read` gives nullopt, so a caller never works with a partly filled
    // set.
    if (vars.read(path) != ReadResult::Read) return std::nullopt;
    return vars;
}

DocumentXml::Record dodavatelRecord(const VariableSet& identification) {
    struct Source {
        const char* element;
        const char* variable;
        int width;  // 0: any length
    };
    // The order here is the order of the elements in the supplier row. The widths count
    // characters, not bytes.
    static const Source kSources[] = {
        {"ico", "p_icou", 10},         {"dic", "p_dicu", 15},
        {"adresa1", "p_adresa1u", 50}, {"adresa2", "p_adresa2u", 30},
        {"adresa3", "p_adresa3u", 30}, {"psc", "p_pscu", 5},
        {"adresa4", "p_adresa4u", 30}, {"telefon", "p_telefonu", 0},
        {"fax", "p_faxu", 0},          {"mail", "p_mailu", 0},
        {"www", "p_wwwu", 0},          {"nazbanky", "p_nazbankyu", 30},
        {"cisuctu", "p_cisuctuu", 30}, {"kodbanky", "p_kodbankyu", 4},
        {"iban", "p_ibanu", 30},       {"bic", "p_bicu", 30},
    };
    DocumentXml::Record out;
    for (const Source& s : kSources) {
        QString text;
        // A missing variable or an array leaves the text empty, yet the element is still added, so
        // the row has the same elements for each company.
        if (const Variable* v = identification.find(QLatin1String(s.variable)); v && !isArray(*v))
            text = documentXmlText(std::get<Value>(*v)).trimmed();
        // Blanks go before the cut: "110 00" becomes "11000" and fits the width of 5, whereas
        // cutting first would leave "110 0" and lose the last digit.
        if (qstrcmp(s.element, "psc") == 0) text.remove(u' ');
        if (s.width > 0) text = text.left(s.width);
        out.push_back({QLatin1String(s.element), text});
    }
    return out;
}

Result<DocumentXml> documentXml(DataSet& set, const ExportKind& kind, const QString& doklad,
                                const std::optional<DocumentXml::Record>& dodavatel) {
    const TableDef* header = set.findDef(kind.header);
    const TableDef* items = set.findDef(kind.items);
    if (!header) return DbError::notFound(kind.header);
    if (!items) return DbError::notFound(kind.items);
    // Declared before the first select, so that its destructor covers every return below. The
    // cursor references taken later are not used after it has run.
    WorkCursors work{set};
    DocumentXml xml;

    Result<Cursor*> head =
        selectRows(set, *header, QStringLiteral("doklad"), doklad, kCursorHeader);
    if (!head) return head.error();
    Cursor& h = *head.value();
    // An unknown number ends here with an error, before anything is added to the XML. Should
    // several rows carry the number, the one with the lowest `id` is exported.
    if (!h.first()) return DbError::notFound(QStringLiteral("Doklad nenalezen"));
    DocumentXml::Record zahlavi = rowOf(*header, h);
    // A header table without a text `ico` gets no contact elements at all, while one that has the
    // column gets all three, empty when the document has no partner or the partner is not found.
    if (hasTextColumn(*header, QStringLiteral("ico"))) {
        QString telefon, mobil, mail;
        const QString ico = h.text(QStringLiteral("ico")).trimmed();
        if (!ico.isEmpty()) {
            Result<qint64> n =
                set.select(QStringLiteral("SELECT telefon, mobil, mail FROM adresy WHERE ico = ?"),
                           {Value(ico)}, kCursorPartner);
            if (!n) return n.error();
            // The partner is read into its own alias, so the header cursor `h` stays open and in
            // place.
            Cursor& a = set.cursor(kCursorPartner);
            if (a.first()) {
                telefon = a.text(QStringLiteral("telefon"));
                mobil = a.text(QStringLiteral("mobil"));
                mail = a.text(QStringLiteral("mail"));
            }
        }
        zahlavi.push_back({QStringLiteral("telefon"), telefon});
        zahlavi.push_back({QStringLiteral("mobil"), mobil});
        zahlavi.push_back({QStringLiteral("mail"), mail});
    }
    xml.add(kRecordZahlavi, std::move(zahlavi));

    // Catalog code and EAN of the items' keys, read at once.
    const bool withCatalog =
        hasTextColumn(*items, QStringLiteral("klic")) && set.isOpen(QStringLiteral("katalog"));
    // Maps `klic` to the pair of `kod` and `ean`, so the item loop needs no query per line.
    std::map<QString, std::pair<QString, QString>> catalog;
    if (withCatalog) {
        // The inner select limits the catalog to keys used by this document, so the amount read
        // follows the document and not the size of the catalog.
        Result<qint64> n = set.select(QStringLiteral("SELECT klic, kod, ean FROM katalog WHERE "
                                                     "klic IN (SELECT klic FROM ") +
                                          items->name() + QStringLiteral(" WHERE symbol = ?)"),
                                      {Value(doklad)}, kCursorCatalog);
        if (!n) return n.error();
        Cursor& k = set.cursor(kCursorCatalog);
        // `try_emplace` keeps the first row of a repeated `klic`; later ones are ignored.
        for (bool on = k.first(); on; on = k.next())
            catalog.try_emplace(k.text(QStringLiteral("klic")), k.text(QStringLiteral("kod")),
                                k.text(QStringLiteral("ean")));
    }
    Result<Cursor*> rows = selectRows(set, *items, QStringLiteral("symbol"), doklad, kCursorItems);
    if (!rows) return rows.error();
    Cursor& p = *rows.value();
    for (bool on = p.first(); on; on = p.next()) {
        DocumentXml::Record polozka = rowOf(*items, p);
        if (withCatalog) {
            // Neither side is trimmed, so the item's key must equal the catalog's exactly. An item
            // without a match still gets `kod` and `ean`, both empty, which keeps the item rows
            // alike.
            const auto it = catalog.find(p.text(QStringLiteral("klic")));
            const bool found = it != catalog.end();
            polozka.push_back({QStringLiteral("kod"), found ? it->second.first : QString()});
            polozka.push_back({QStringLiteral("ean"), found ? it->second.second : QString()});
        }
        xml.add(kRecordPolozky, std::move(polozka));
    }

    // The reverse-charge lines exist only where the received-invoice tables are declared.
    if (kind.header == QLatin1String("fakprij")) {
        // Other received-invoice sets without this table simply export no such lines; a failed
        // read of an existing one fails the whole export.
        if (const TableDef* rch = set.findDef(QStringLiteral("fppolrch"))) {
            Result<Cursor*> lines =
                selectRows(set, *rch, QStringLiteral("symbol"), doklad, kCursorReverseCharge);
            if (!lines) return lines.error();
            Cursor& r = *lines.value();
            for (bool on = r.first(); on; on = r.next())
                xml.add(kRecordReverseCharge, rowOf(*rch, r));
        }
    }
    // Added last, so the records go in as header, items, reverse-charge lines, supplier.
    if (dodavatel) xml.add(kRecordDodavatel, *dodavatel);
    return xml;
}

// `path` also decides about the remembered folder: it is read and written only when `path` is
// empty, so calls that name their file have no effect on what the user is offered next.
DbError xmlexportdoklad(const DocumentList& list, const QString& path, SaveFileDialog* dialog) {
    const std::optional<ExportKind> kind = exportKind(list.window, list.source);
    if (!kind) return {};
    const QString doklad = list.current.text(QStringLiteral("doklad")).trimmed();
    std::optional<DocumentXml::Record> dodavatel;
    // Only issued invoices carry the supplier. When the identification cannot be read, the invoice
    // is exported without it.
    if (kind->header == QLatin1String("fakvyst"))
        if (std::optional<VariableSet> id = companyIdentification())
            dodavatel = dodavatelRecord(*id);

    const QString settingsFile =
        WindowSettings(list.window, nullptr, nullptr).memstanice(kXmlExportSettings);
    QString target = path;
    if (target.isEmpty()) {
        // With neither a path nor a dialog there is nowhere to write, which counts as nothing to
        // do, like a cancelled dialog.
        if (!dialog) return {};
        VariableSet vars;
        // The result is not needed: without a readable file `pm_cesta` is not found and the folder
        // stays empty.
        vars.read(settingsFile);
        QString folder;
        if (const Variable* v = vars.find(QStringLiteral("pm_cesta")); v && !isArray(*v))
            folder = textOf(std::get<Value>(*v)).trimmed();
        // A remembered folder may be gone, such as one on a removed drive; the dialog then starts
        // in the current one.
        if (!folder.isEmpty() && !QDir(folder).exists()) folder.clear();
        target = dialog->saveFileName(folder, documentFileName(kind->defaultName + doklad),
                                      QStringLiteral("xml"), kTextFileNamePrompt);
        if (target.isEmpty()) return {};
    }

    Result<DocumentXml> xml = documentXml(list.set, *kind, doklad, dodavatel);
    if (!xml) return xml.error();
    // Returning here keeps a folder that could not be written to from being remembered.
    if (DbError e = xml.value().save(target)) return e;

    if (path.isEmpty()) {
        VariableSet vars;
        // Read again before the change, so that other variables in the same file survive the
        // rewrite.
        vars.read(settingsFile);
        vars.set(QStringLiteral("pm_cesta"), Value(QFileInfo(target).absolutePath()));
        // The writer reports by exception while callers here expect a `DbError`, so it is
        // converted. By this point the document itself is already saved, and the error concerns
        // only the remembered folder.
        try {
            vars.write(settingsFile);
        } catch (const SettingsWriteError&) {
            return fileWriteError(settingsFile);
        }
    }
    return {};
}

// No dialog is passed, and none is needed because the path is never empty.
TemporaryDocumentXml::TemporaryDocumentXml(const DocumentList& list) {
    const QString path = localtempfile() + QStringLiteral(".XML");
    error_ = xmlexportdoklad(list, path);
    // A list of an unsupported kind gives no error and no file, so the file's existence is checked
    // as well. `path_` is set only after both tests, and callers can tell the two cases apart by
    // `error()`.
    if (!error_ && QFile::exists(path)) path_ = path;
}

// An empty `path_` means this object has no file to delete. Anything using the attachment must be
// done with it before the object goes.
TemporaryDocumentXml::~TemporaryDocumentXml() {
    if (!path_.isEmpty()) QFile::remove(path_);
}

}  // namespace zelvar::knih
