// Control values kept as XML: in the company table Parametry (saverestorevariablesxml) and in
// a text box's value (saverestoreparameters).
//
// Document layout:
//   <?xml version="1.0" encoding="Windows-1250" standalone="yes"?>
//   <zelvar>
//     <c_faktury><datum0>true</datum0><_9suma>12,5</_9suma></c_faktury>
//     <c_page1>...</c_page1>
//   </zelvar>
// Values are texts: trailing blanks removed, numbers with a decimal comma, logicals true or
// false, dates yyyy-mm-dd. Readers ignore the root's name.
#include <pugixml.hpp>
#include <stdexcept>

#include "knih/core/appstate.h"
#include "knih/core/cp1250.h"
#include "knih/core/text.h"
#include "knih/settings/settingsrules.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::knih {

namespace {

const char* const kRootElement = "zelvar";
// Only written: restoring takes the first element under the root, whatever its name.
const char* const kParameterRecord = "parametry";
// Texts come back exactly: line ends as written, and a text of blanks or line ends alone.
constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;

// Element name of a control ("Txt9Suma" -> "_9suma") or member: lower case, and a leading
// underscore when the name begins with a digit, which XML names may not.
QString elementName(const QString& bare) {
    // Writers and readers both build names here, so a change to the rule leaves documents already
    // stored with names that are no longer found.
    QString name = bare.toLower();
    if (!name.isEmpty() && name.front().isDigit()) name.prepend(u'_');
    return name;
}

// The number's own scale is passed on, so 12.50 keeps both decimals in the text and numberInText
// finds them again.
QString numberText(const Decimal& d) { return d.format(d.scale(), false); }

// Null and empty text both become an empty element, and the document records no kinds. Reading
// therefore depends on the kind of the value held at that time, see valueOfKind.
QString valueText(const Value& v) {
    switch (typeOf(v)) {
        case ValueType::Null:
            return {};
        case ValueType::Text:
            return rtrimmed(std::get<QString>(v));
        case ValueType::Number:
            return numberText(std::get<Decimal>(v));
        case ValueType::Date:
            return std::get<Date>(v).toIso();
        case ValueType::DateTime: {
            const QDateTime& t = std::get<QDateTime>(v);
            // An invalid date-time is written as empty text, which valueOfKind turns back into an
            // invalid one.
            return t.isValid() ? t.toString(Qt::ISODate) : QString();
        }
        case ValueType::Logical:
            return std::get<bool>(v) ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

// The number a text begins with: blanks, a sign, digits and a decimal comma or point with its
// digits; the decimals shown are kept ("12,50" has two). No number gives 0.
Decimal numberInText(const QString& text) {
    // With "-12,5 m" the sign and digits give "-12", the comma becomes a point, and reading stops
    // at the blank, so Decimal::parse gets "-12.5".
    const QString t = text.trimmed();
    qsizetype i = 0;
    QString number;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) number += t.at(i++);
    while (i < t.size() && t.at(i).isDigit()) number += t.at(i++);
    // A separator counts only when a digit follows: "12," gives 12. Only one separator is taken,
    // so "1.234,5" stops at the comma and gives 1.234.
    if (i + 1 < t.size() && (t.at(i) == u',' || t.at(i) == u'.') && t.at(i + 1).isDigit()) {
        number += u'.';
        ++i;
        while (i < t.size() && t.at(i).isDigit()) number += t.at(i++);
    }
    return Decimal::parse(number).value_or(Decimal());
}

// A field's text as a value of the kind `like`; nullopt text is a missing element, which gives
// the empty value of the kind.
Value valueOfKind(const Value& like, const std::optional<QString>& text) {
    // The elements carry no type, so the present value of the control or member decides how the
    // text is read.
    switch (typeOf(like)) {
        case ValueType::Null:
        case ValueType::Text:
            return Value{text.value_or(QString())};
        case ValueType::Number:
            return Value{text ? numberInText(*text) : Decimal()};
        case ValueType::Logical:
            // Only the word true, in any case and with blanks around it, gives true; "1", an empty
            // text or a missing element gives false.
            return Value{text &&
                         text->trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0};
        case ValueType::Date: {
            if (!text) return Value{Date()};
            // Text that is not a date gives the empty date instead of an error, so one bad field
            // does not stop the others from being restored.
            return Value{Date::parse(text->trimmed()).value_or(Date())};
        }
        case ValueType::DateTime: {
            if (!text) return Value{QDateTime()};
            return Value{QDateTime::fromString(text->trimmed(), Qt::ISODate)};
        }
    }
    return Value{};
}

// The c_str() of the returned string lasts only to the end of the statement, which is enough
// because pugixml copies the names and values it is given.
std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }
QString qstr(const char* s) { return QString::fromUtf8(s); }

// False on a parse error and on text without any element, such as an empty one. The encoding is
// passed explicitly because the buffer is UTF-8 while the declaration inside it still says
// Windows-1250.
bool parse(pugi::xml_document& doc, const QString& xml) {
    const QByteArray bytes = xml.toUtf8();
    return doc.load_buffer(bytes.constData(), size_t(bytes.size()), kParseOptions,
                           pugi::encoding_utf8);
}

// Gives an empty node when nothing matches; pugixml allows querying such a node, and it tests as
// false. A deep search takes the first match in document order, a shallow one looks only at direct
// children.
pugi::xml_node firstElementNamed(const pugi::xml_node& under, const QString& name, bool deep) {
    auto matches = [&](const pugi::xml_node& n) {
        return n.type() == pugi::node_element &&
               qstr(n.name()).compare(name, Qt::CaseInsensitive) == 0;
    };
    if (deep) return under.find_node(matches);
    for (pugi::xml_node n : under.children())
        if (matches(n)) return n;
    return {};
}

// The returned root belongs to `doc` and is usable only while `doc` lives. The declared encoding
// becomes true only when the caller converts the finished text with toCp1250.
pugi::xml_node newDocument(pugi::xml_document& doc) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "Windows-1250";
    decl.append_attribute("standalone") = "yes";
    return doc.append_child(kRootElement);
}

QString documentText(const pugi::xml_document& doc) {
    struct Writer : pugi::xml_writer {
        QByteArray out;
        // pugixml delivers the output in pieces, so the bytes are joined first and decoded once at
        // the end; decoding each piece could break a character lying across two of them.
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), qsizetype(size));
        }
    } writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    return QString::fromUtf8(writer.out);
}

}  // namespace

// The choices of one call, shared by its save or restore pass over all containers. `stored` is
// filled for reading, while `saveRoot` is set for saving and points into a document owned by the
// caller.
struct WindowSettings::XmlRequest {
    enum class Kind { GetVariable, RestoreForm, SaveForm } kind;
    bool all = false;
    bool include = false;
    bool exclude = false;
    QStringList names;  // the list's control names without prefix, lower case
    pugi::xml_document stored;
    pugi::xml_node saveRoot;

    // Saving and restoring both choose their controls here, so the same action suffixes and list
    // pick by the same rules in both directions.
    std::vector<SettingsControl*> select(SettingsContainer* container) const {
        std::vector<SettingsControl*> out;
        for (SettingsControl* c : container->controls()) {
            if (!settingsrules::selectableValueControl(*c)) continue;
            // Controls bound to a data source take part only when the action says _ALL.
            if (!all && !c->controlSource().isEmpty()) continue;
            // The three-letter prefix is dropped but no underscore is added, so "Txt9Suma" is
            // listed as "9suma", not by its element name "_9suma".
            const bool listed = names.contains(c->name().mid(3).toLower());
            // Without either flag the list has no effect. With an empty list, include selects
            // nothing and exclude selects everything; with both flags set, no control passes.
            if ((include && !listed) || (exclude && listed)) continue;
            out.push_back(c);
        }
        return out;
    }
};

Value WindowSettings::saverestorevariablesxml(const QString& action, const QString& list,
                                              const QString& module) {
    // A null parent makes the window's root the top container.
    return saverestorevariablesxmlparent(action, list, module, nullptr);
}

// The action's beginning chooses the operation, and suffixes found anywhere in it refine it. The
// result is the variable's text or its default for GET_VARIABLE, whether a document was read for
// RESTORE_FORM, and an empty value for SAVE_FORM. An unknown action throws before the store is
// touched.
Value WindowSettings::saverestorevariablesxmlparent(const QString& action, const QString& list,
                                                    const QString& module,
                                                    SettingsContainer* parent) {
    const QString upper = action.toUpper();
    XmlRequest request;
    if (upper.startsWith(QLatin1String("GET_VARIABLE")))
        request.kind = XmlRequest::Kind::GetVariable;
    else if (upper.startsWith(QLatin1String("RESTORE_FORM")))
        request.kind = XmlRequest::Kind::RestoreForm;
    else if (upper.startsWith(QLatin1String("SAVE_FORM")))
        request.kind = XmlRequest::Kind::SaveForm;
    else
        throw std::invalid_argument("saverestorevariablesxml: unknown action " + utf8(action));
    // For example, "SAVE_FORM_ALL_EXCLUDE_AGENDA" sets `all` and `exclude` and, through _AGENDA
    // below, uses the row with the empty user name.
    request.all = upper.contains(QLatin1String("_ALL"));
    request.include = upper.contains(QLatin1String("_INCLUDE"));
    request.exclude = upper.contains(QLatin1String("_EXCLUDE"));

    const QString username =
        upper.contains(QLatin1String("_AGENDA")) ? QString() : appState().zelvar.p_jmenostanice;
    // Lower case is part of the key: the store compares keys exactly, so loading and saving must
    // build them alike.
    const QString modul = (module.isEmpty() ? windowName_ : module).toLower();
    // Null while no company is open: reading then answers with the default or false, but saving
    // throws.
    ParametryStore* store = settingsHooks().parametry.get();

    if (request.kind == XmlRequest::Kind::GetVariable) {
        // The list is here "variable,default". Only the first comma splits and only the variable
        // is trimmed, so "typ, a,b" gives the variable "typ" and the default " a,b".
        const qsizetype comma = list.indexOf(u',');
        const QString variable = (comma < 0 ? list : list.left(comma)).trimmed();
        const QString defaultText = comma < 0 ? QString() : list.mid(comma + 1);
        const auto memo = store ? store->load(username, modul) : std::nullopt;
        if (memo && !memo->isEmpty() && !variable.isEmpty()) {
            parse(request.stored, fromCp1250(*memo));  // a damaged memo just finds nothing
            // Searches the whole document in order, so when several containers hold the name the
            // first one wins. Unlike firstElementNamed it compares exactly, which relies on names
            // being stored in lower case.
            const pugi::xml_node element =
                request.stored.find_node([name = utf8(elementName(variable))](pugi::xml_node n) {
                    return n.type() == pugi::node_element && name == n.name();
                });
            // An empty element counts as absent and leads to the default. A value found is
            // returned as text, also when it was saved from a number or a logical.
            const QString text = qstr(element.text().get());
            if (!text.isEmpty()) return Value{text};
        }
        return Value{defaultText};
    }

    for (const QString& name : settingsrules::listEntries(list)) request.names << name.toLower();
    SettingsContainer* top = parent ? parent : root_;
    // The top container comes first, then its pages; pages are not searched for further pages.
    std::vector<SettingsContainer*> containers{top};
    for (SettingsContainer* page : top->pages()) containers.push_back(page);

    if (request.kind == XmlRequest::Kind::RestoreForm) {
        const auto memo = store ? store->load(username, modul) : std::nullopt;
        if (!memo || memo->isEmpty()) return Value{false};
        // A memo that is not XML holds nothing to restore: the controls keep their values.
        if (!parse(request.stored, fromCp1250(*memo))) return Value{false};
        for (SettingsContainer* container : containers)
            saverestorevariablesxmlrestoreall(container, request);
        // True says that a document was read, even if it had no record for any of the containers.
        return Value{true};
    }

    if (!store) throw std::logic_error("saverestorevariablesxml: no Parametry store is open");
    pugi::xml_document out;
    // `out` owns the nodes behind saveRoot, so it has to live until documentText has run.
    request.saveRoot = newDocument(out);
    for (SettingsContainer* container : containers)
        saverestorevariablesxmlsaveall(container, request);
    // The memo is replaced whole: controls this action does not select lose their earlier saved
    // values. When no control was selected an empty memo is saved, which a later restore answers
    // with false.
    const QByteArray memo =
        request.saveRoot.first_child() ? toCp1250(documentText(out)) : QByteArray();
    store->save(username, modul, memo);
    return Value{};
}

void WindowSettings::saverestorevariablesxmlsaveall(SettingsContainer* container,
                                                    XmlRequest& request) {
    const std::vector<SettingsControl*> controls = request.select(container);
    // No record is made for a container without selected controls; the caller takes a root without
    // children as nothing to save.
    if (controls.empty()) return;
    pugi::xml_node record =
        request.saveRoot.append_child(utf8(u"c_" + container->name().toLower()).c_str());
    for (SettingsControl* c : controls) {
        // Names should stay distinct within a container once the prefix is gone, since restoring
        // reads the first element of a name.
        pugi::xml_node field = record.append_child(utf8(elementName(c->name().mid(3))).c_str());
        field.text().set(utf8(valueText(c->value())).c_str());
    }
}

void WindowSettings::saverestorevariablesxmlrestoreall(SettingsContainer* container,
                                                       XmlRequest& request) {
    const std::vector<SettingsControl*> controls = request.select(container);
    if (controls.empty()) return;
    // The record is sought at any depth, but its fields below only among its direct children, so a
    // control of the same name on another page is not mistaken for this one.
    const pugi::xml_node record =
        firstElementNamed(request.stored, u"c_" + container->name().toLower(), true);
    for (SettingsControl* c : controls) {
        const pugi::xml_node field =
            record ? firstElementNamed(record, elementName(c->name().mid(3)), false)
                   : pugi::xml_node();
        // A missing record is treated like a missing field: the control does not keep its value
        // but gets the empty value of its kind, or 1 for a numeric combo box.
        const std::optional<QString> text =
            field ? std::optional<QString>(qstr(field.text().get())) : std::nullopt;
        const Value current = c->value();
        // A combo box holding a number holds the chosen entry: at least the first one. A combo
        // holding a text (its entries' values) takes the text like any other control.
        if (c->controlClass() == ControlClass::cobox && typeOf(current) == ValueType::Number) {
            const Decimal n = text ? numberInText(*text) : Decimal(1);
            // Stored "3" selects 3, while "0", "-2", an empty text and a missing element all end
            // as 1.
            c->setValue(Value{n < Decimal(1) ? Decimal(1) : n});
            continue;
        }
        // A null gives no kind to read the text by, so the control is left alone.
        if (typeOf(current) == ValueType::Null) continue;
        c->setValue(valueOfKind(current, text));
    }
}

// Writes the object's members as one record into the text box, or sets them from it. Unlike the
// window's actions, the action must match as a whole, apart from case and outer blanks.
void WindowSettings::saverestoreparameters(const QString& action, ParameterObject& object,
                                           QString& textBox) {
    const QString upper = action.trimmed().toUpper();
    const bool save = upper == QLatin1String("SAVE");
    if (!save && upper != QLatin1String("RESTORE"))
        throw std::invalid_argument("saverestoreparameters: unknown action " + utf8(action));

    // Dates, date-times and nulls are passed over in both directions.
    auto kept = [](const Value& v) {
        const ValueType t = typeOf(v);
        return t == ValueType::Text || t == ValueType::Number || t == ValueType::Logical;
    };
    bool any = false;
    for (const ParameterMember& m : object) any = any || kept(m.value);
    // With no member to keep, both the text box and the object stay untouched.
    if (!any) return;

    // Numbers are kept whole, as a field of up to 15 digits without decimals.
    auto whole = [](const Decimal& d) { return d.round(0).withScale(0); };

    if (save) {
        pugi::xml_document doc;
        pugi::xml_node record = newDocument(doc).append_child(kParameterRecord);
        for (const ParameterMember& m : object) {
            if (!kept(m.value)) continue;
            // Rounding is done on a copy: 12.4 is written as "12" while the object still holds
            // 12.4.
            Value v = m.value;
            if (typeOf(v) == ValueType::Number) v = whole(std::get<Decimal>(v));
            record.append_child(utf8(elementName(m.name)).c_str())
                .text()
                .set(utf8(valueText(v)).c_str());
        }
        textBox = documentText(doc);
        return;
    }

    pugi::xml_document doc;
    // Empty or unreadable text leaves every member as it was.
    if (!parse(doc, textBox)) return;
    const pugi::xml_node record = doc.document_element().find_child(
        [](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    if (!record) return;
    for (ParameterMember& m : object) {
        if (!kept(m.value)) continue;
        // A member the text does not name (one added since it was saved) keeps its value.
        const pugi::xml_node field = firstElementNamed(record, elementName(m.name), false);
        if (!field) continue;
        Value v = valueOfKind(m.value, qstr(field.text().get()));
        // Rounded again here because the text may hold decimals: "12,4" restores as 12.
        if (typeOf(v) == ValueType::Number) v = whole(std::get<Decimal>(v));
        m.value = std::move(v);
    }
}

}  // namespace zelvar::knih
