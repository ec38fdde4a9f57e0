/*
 * Turns the JSON text of a report or label sheet into a Layout, or into a Czech error message.
 * loadLayout takes kind and name from the file name and passes the content to parseLayout, which
 * checks the JSON syntax and runs a Loader over the root object. The Loader reads from the outside
 * in: page and font, then label setup or groups and variables, then the bands with their objects.
 * Later steps use what earlier ones stored. The first fault throws a LoadError, which parseLayout
 * turns into a ReportError, so no half-filled layout is returned. layoutFiles and findLayout list
 * a folder by the same name rule.
 */
#include "knih/report/layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QRegularExpression>
#include <cmath>

namespace zelvar::knih::report {

namespace {

// Compared with the size on disk before anything is read; loadLayout divides it back to 4 for its
// message in MB.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
// Upper bound for paper sizes, margins, label measures, band heights and object positions alike.
constexpr double kMaxLength = 2000;  // mm
// Counted per band, not per layout.
constexpr int kMaxObjects = 10000;
constexpr int kMaxGroups = 20;
constexpr int kMaxVariables = 200;

// Carries a finished message from any depth of the Loader to the catch in parseLayout. It is
// thrown by Loader::fail and is not meant to leave this source.
struct LoadError {
    QString message;
};

// Czech quotation marks around a name or value taken from the layout, for use inside messages.
QString quoted(const QString& s) { return QStringLiteral("„%1“").arg(s); }

// Letters of any script, digits and underscore, not starting with a digit, with at most one dot
// between two such parts: "ucet" and "doklad.číslo" match, "1x" and "a.b.c" do not. Variables
// refuse the dot separately.
const QRegularExpression& identifier() {
    static const QRegularExpression re(
        QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*(\\.[\\p{L}_][\\p{L}\\p{N}_]*)?$"));
    return re;
}

// Reads one layout of a known kind. Its only state is the kind, the name for messages and font_,
// the layout font that objects inherit. The reading helpers are const and report faults only
// through fail, so a value they return has passed its checks.
class Loader {
public:
    Loader(LayoutKind kind, const QString& name) : kind_(kind), name_(name) {}

    // The order of steps matters. The page must be known before the label setup, which derives
    // label sizes from it; the font before any band; the groups before the variables, which refer
    // to them by name.
    Layout load(const QJsonObject& root, const QString& folder) {
        Layout l;
        l.kind = kind_;
        l.name = name_;
        l.folder = folder;
        const bool label = kind_ == LayoutKind::Label;
        // A key that does not belong to the kind is refused, not ignored: "groups" in a label
        // sheet is an error, and so is "label" in a report. A misspelt key is caught the same way.
        allowOnly(root,
                  label ? QStringList{"title", "page", "font", "label", "bands"}
                        : QStringList{"title", "page", "font", "variables", "groups", "bands"},
                  QString());
        l.title = string(root, "title", QString(), name_);
        // Without "page" the defaults of PageSetup stay: 210 × 297 mm with margins of 10 mm.
        if (root.contains(QLatin1String("page"))) page(object(root, "page", QString()), l.page);
        l.font = font(root, "font", FontSpec(), QString());
        // Kept for object(), where a "font" of an object changes only the properties it names. It
        // has to be set before the first call of band(), and group() already makes such calls.
        font_ = l.font;

        if (label) {
            if (!root.contains(QLatin1String("label")))
                fail(QString(), QStringLiteral("štítková sestava nemá vlastnost „label“"));
            labelSetup(object(root, "label", QString()), l);
        }
        if (!label && root.contains(QLatin1String("groups"))) {
            const QJsonArray groups = array(root, "groups", QString());
            if (groups.size() > kMaxGroups)
                fail(QString(), QStringLiteral("víc než %1 skupin").arg(kMaxGroups));
            // The groups read so far are handed to group(), which looks there for a duplicate
            // name. The order in the file is the nesting order, outermost first, as bands() relies
            // on.
            for (const QJsonValue& g : groups) l.groups.push_back(group(g, l));
        }
        if (!label && root.contains(QLatin1String("variables"))) {
            const QJsonArray vars = array(root, "variables", QString());
            if (vars.size() > kMaxVariables)
                fail(QString(), QStringLiteral("víc než %1 proměnných").arg(kMaxVariables));
            // Needs the complete list of groups, since "reset" may name any of them and is stored
            // as an index into it.
            for (const QJsonValue& v : vars) l.variables.push_back(variable(v, l));
        }
        // "bands" is required: object() fails on an absent key just as it does on a wrong type.
        const QJsonObject bands = object(root, "bands", QString());
        allowOnly(bands,
                  label ? QStringList{"detail"}
                        : QStringList{"title", "pageHeader", "detail", "summary", "pageFooter"},
                  QString(), QStringLiteral("neznámé pásmo"));
        // For a label sheet the keys other than "detail" were refused above, so these calls return
        // bands that are not present, with height 0.
        l.titleBand = band(bands, "title", BandKind::Title, QStringLiteral("pásmo „úvod sestavy“"));
        l.pageHeader = band(bands, "pageHeader", BandKind::PageHeader,
                            QStringLiteral("pásmo „záhlaví stránky“"));
        l.detail = band(bands, "detail", BandKind::Detail, QStringLiteral("pásmo „detail“"));
        l.summary =
            band(bands, "summary", BandKind::Summary, QStringLiteral("pásmo „závěr sestavy“"));
        l.pageFooter = band(bands, "pageFooter", BandKind::PageFooter,
                            QStringLiteral("pásmo „zápatí stránky“"));
        if (!l.detail.present) fail(QString(), QStringLiteral("chybí pásmo „detail“"));
        if (!label) {
            // Height between the page margins. On the default page it is 297 - 10 - 10 = 277 mm,
            // so a header of 20 and a footer of 257 are refused, because nothing would remain for
            // the detail band. An absent band counts as 0.
            const double body = l.page.size.height() - l.page.top - l.page.bottom;
            if (l.pageHeader.height + l.pageFooter.height >= body)
                fail(QString(),
                     QStringLiteral("záhlaví a zápatí stránky nenechávají místo pro data"));
        }
        return l;
    }

private:
    // Builds "Sestava „name“: where: what." and throws. The closing full stop is added here, so
    // callers pass `what` without one; an empty `where` leaves its part out. Being noreturn, it
    // lets callers go on without a return value after a failed check.
    [[noreturn]] void fail(const QString& where, const QString& what) const {
        QString m = QStringLiteral("Sestava %1: ").arg(quoted(name_));
        if (!where.isEmpty()) m += where + QStringLiteral(": ");
        throw LoadError{m + what + QLatin1Char('.')};
    }

    // Fails on a key of `o` that is not in `keys`. Missing keys are not its concern; the readers
    // below give them a fallback or fail. `unknown` is the wording, so that a bad key of "bands"
    // is called an unknown band.
    void allowOnly(const QJsonObject& o, const QStringList& keys, const QString& where,
                   const QString& unknown = QStringLiteral("neznámá vlastnost")) const {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!keys.contains(it.key()))
                fail(where, QStringLiteral("%1 %2").arg(unknown, quoted(it.key())));
    }

    // Unlike the scalar readers below, this one and array() have no fallback: an absent key is
    // undefined and fails the type test. Callers check contains() first when the key is optional.
    QJsonObject object(const QJsonObject& o, const char* key, const QString& where) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isObject())
            fail(where, QStringLiteral("vlastnost %1 musí být objekt").arg(quoted(key)));
        return v.toObject();
    }
    QJsonArray array(const QJsonObject& o, const char* key, const QString& where) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isArray())
            fail(where, QStringLiteral("vlastnost %1 musí být seznam").arg(quoted(key)));
        return v.toArray();
    }
    // Only an absent key gives the fallback. An explicit null is a wrong type and fails, and an
    // empty string is returned as it stands; boolean(), number() and color() treat null alike.
    QString string(const QJsonObject& o, const char* key, const QString& where,
                   const QString& fallback = {}) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return fallback;
        if (!v.isString())
            fail(where, QStringLiteral("vlastnost %1 musí být text").arg(quoted(key)));
        return v.toString();
    }
    bool boolean(const QJsonObject& o, const char* key, const QString& where, bool fallback) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return fallback;
        if (!v.isBool())
            fail(where, QStringLiteral("vlastnost %1 musí být true nebo false").arg(quoted(key)));
        return v.toBool();
    }
    // The range, both ends included, applies to a value given in the file; an absent key returns
    // the fallback as passed. The limits are formatted to strings first so that one arg() call
    // fills all three places of the message.
    double number(const QJsonObject& o, const char* key, const QString& where, double fallback,
                  double min, double max) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return fallback;
        // NaN would pass both range comparisons, which is why finiteness is tested on its own.
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || !std::isfinite(d) || d < min || d > max)
            fail(where, QStringLiteral("vlastnost %1 musí být číslo od %2 do %3")
                            .arg(quoted(key), QString::number(min), QString::number(max)));
        return d;
    }
    int integer(const QJsonObject& o, const char* key, const QString& where, int fallback, int min,
                int max) const {
        // number() has already limited the value to min..max, both ints, so the conversion at the
        // end cannot overflow. 3.0 is accepted as 3, while 2.5 fails.
        const double d = number(o, key, where, fallback, min, max);
        if (d != std::floor(d))
            fail(where, QStringLiteral("vlastnost %1 musí být celé číslo").arg(quoted(key)));
        return int(d);
    }
    // Takes "#rrggbb" only. The pattern check keeps out other spellings that QColor would
    // understand, such as colour names or "#rgb".
    QColor color(const QJsonObject& o, const char* key, const QString& where,
                 const QColor& fallback) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return fallback;
        static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!v.isString() || !re.match(v.toString()).hasMatch())
            fail(where, QStringLiteral("vlastnost %1 musí být barva #rrggbb").arg(quoted(key)));
        return QColor(v.toString());
    }
    // An absent key gives nullopt. A key that is present either yields a parsed expression or
    // fails with the parser's reason, so syntax errors show up on loading and not in the middle of
    // printing.
    std::optional<Expression> expression(const QJsonObject& o, const char* key,
                                         const QString& where) const {
        if (!o.contains(QLatin1String(key))) return std::nullopt;
        const QString text = string(o, key, where);
        QString error;
        auto e = Expression::parse(text, &error);
        if (!e) fail(where, QStringLiteral("výraz %1: %2").arg(quoted(text), error));
        return e;
    }

    // Starts from `base` and replaces only the properties given: with a base of size 10, {"bold":
    // true} gives the same family at size 10 in bold. The layout font uses a plain FontSpec as its
    // base, an object's font uses the layout font.
    FontSpec font(const QJsonObject& o, const char* key, const FontSpec& base,
                  const QString& where) const {
        if (!o.contains(QLatin1String(key))) return base;
        const QJsonObject f = object(o, key, where);
        const QString w =
            where.isEmpty() ? QStringLiteral("písmo") : where + QStringLiteral(", písmo");
        allowOnly(f, {"family", "size", "bold", "italic", "underline"}, w);
        FontSpec s = base;
        s.family = string(f, "family", w, base.family);
        if (s.family.trimmed().isEmpty() || s.family.size() > 100)
            fail(w, QStringLiteral("vlastnost „family“ musí být název písma"));
        s.size = number(f, "size", w, base.size, 1, 200);
        s.bold = boolean(f, "bold", w, base.bold);
        s.italic = boolean(f, "italic", w, base.italic);
        s.underline = boolean(f, "underline", w, base.underline);
        return s;
    }

    // Overwrites in `s` only what the file gives, in a fixed order: the named paper size, then an
    // explicit width or height over it, then the orientation. {"size": "A5", "width": 200}
    // therefore keeps the A5 height of 210 mm.
    void page(const QJsonObject& p, PageSetup& s) const {
        const QString w = QStringLiteral("stránka");
        allowOnly(p, {"size", "orientation", "width", "height", "margins"}, w);
        if (p.contains(QLatin1String("size"))) {
            // Upper case makes "a4" and "Letter" match the table below.
            const QString size = string(p, "size", w).toUpper();
            static const QList<std::pair<QString, QPageSize::PageSizeId>> known{
                {QStringLiteral("A3"), QPageSize::A3},
                {QStringLiteral("A4"), QPageSize::A4},
                {QStringLiteral("A5"), QPageSize::A5},
                {QStringLiteral("A6"), QPageSize::A6},
                {QStringLiteral("LETTER"), QPageSize::Letter}};
            bool found = false;
            for (const auto& [n, id] : known) {
                if (n == size) {
                    s.size = QPageSize::size(id, QPageSize::Millimeter);
                    found = true;
                }
            }
            if (!found)
                fail(w, QStringLiteral("neznámý formát papíru %1 (A3, A4, A5, A6, Letter)")
                            .arg(quoted(size)));
        }
        // The current size is the fallback, so one dimension may be given without the other.
        s.size.setWidth(number(p, "width", w, s.size.width(), 10, kMaxLength));
        s.size.setHeight(number(p, "height", w, s.size.height(), 10, kMaxLength));
        const QString orientation = string(p, "orientation", w, QStringLiteral("portrait"));
        if (orientation == QLatin1String("landscape")) {
            // Turns the page only when it is higher than wide: A4 becomes 297 × 210, while a page
            // entered as 200 × 100 is already landscape and stays so.
            if (s.size.width() < s.size.height()) s.size.transpose();
        } else if (orientation != QLatin1String("portrait")) {
            fail(w, QStringLiteral("vlastnost „orientation“ musí být portrait nebo landscape"));
        }
        if (p.contains(QLatin1String("margins"))) {
            const QJsonObject m = object(p, "margins", w);
            const QString mw = QStringLiteral("okraje stránky");
            allowOnly(m, {"left", "top", "right", "bottom"}, mw);
            // A margin that is not named keeps its previous value, 10 mm by default.
            s.left = number(m, "left", mw, s.left, 0, kMaxLength);
            s.top = number(m, "top", mw, s.top, 0, kMaxLength);
            s.right = number(m, "right", mw, s.right, 0, kMaxLength);
            s.bottom = number(m, "bottom", mw, s.bottom, 0, kMaxLength);
        }
        // Margins that add up to exactly the page size are refused too, as they leave no printable
        // area.
        if (s.left + s.right >= s.size.width() || s.top + s.bottom >= s.size.height())
            fail(w, QStringLiteral("okraje jsou větší než stránka"));
    }

    // Reads the label grid. l.page must be final by now, because default label sizes and the fit
    // check are computed from it.
    void labelSetup(const QJsonObject& o, Layout& l) const {
        const QString w = QStringLiteral("štítky");
        allowOnly(o, {"columns", "rows", "width", "height", "left", "top", "hgap", "vgap", "order"},
                  w);
        LabelSetup& s = l.label;
        s.columns = integer(o, "columns", w, 1, 1, 100);
        s.rows = integer(o, "rows", w, 1, 1, 200);
        s.left = number(o, "left", w, 0, 0, kMaxLength);
        s.top = number(o, "top", w, 0, 0, kMaxLength);
        s.hgap = number(o, "hgap", w, 0, 0, kMaxLength);
        s.vgap = number(o, "vgap", w, 0, 0, kMaxLength);
        const double pw = l.page.size.width(), ph = l.page.size.height();
        // The default width shares out what remains after equal space at both edges and the gaps.
        // With a 210 mm page, left 5, hgap 2 and 3 columns it is (210 - 10 - 4) / 3 = 65.33 mm.
        // The height works the same way with top, vgap and rows.
        s.width = number(o, "width", w, (pw - 2 * s.left - (s.columns - 1) * s.hgap) / s.columns, 1,
                         kMaxLength);
        s.height = number(o, "height", w, (ph - 2 * s.top - (s.rows - 1) * s.vgap) / s.rows, 1,
                          kMaxLength);
        const QString order = string(o, "order", w, QStringLiteral("across"));
        if (order != QLatin1String("across") && order != QLatin1String("down"))
            fail(w, QStringLiteral("vlastnost „order“ musí být across nebo down"));
        s.across = order == QLatin1String("across");
        // There is one gap fewer than there are labels, and no space is demanded behind the last
        // label. The 0.01 mm tolerance accepts sizes rounded slightly up: three labels of 70.003
        // mm make 210.009 mm and still fit on 210.
        if (s.left + s.columns * s.width + (s.columns - 1) * s.hgap > pw + 0.01 ||
            s.top + s.rows * s.height + (s.rows - 1) * s.vgap > ph + 0.01)
            fail(w, QStringLiteral("štítky se nevejdou na stránku"));
    }

    // Reads one group; `l` serves only to compare the name with the groups already loaded.
    Group group(const QJsonValue& v, const Layout& l) const {
        if (!v.isObject())
            fail(QStringLiteral("skupiny"), QStringLiteral("skupina musí být objekt"));
        const QJsonObject o = v.toObject();
        Group g;
        // Lower case makes names differing only in case count as duplicates, and lets a variable's
        // "reset" find the group however it is written.
        g.name = string(o, "name", QStringLiteral("skupina")).toLower();
        const QString w = QStringLiteral("skupina %1").arg(quoted(g.name));
        if (!identifier().match(g.name).hasMatch())
            fail(w, QStringLiteral("skupina musí mít název (písmena, číslice, _)"));
        for (const Group& other : l.groups)
            if (other.name == g.name) fail(w, QStringLiteral("skupina tohoto názvu už je"));
        allowOnly(o, {"name", "expr", "header", "footer", "newPage", "repeatHeader"}, w);
        if (!o.contains(QLatin1String("expr")))
            fail(w, QStringLiteral("chybí výraz skupiny „expr“"));
        // The dereference relies on the contains() check just above: expression() returns nullopt
        // only for an absent key.
        g.expr = *expression(o, "expr", w);
        g.newPage = boolean(o, "newPage", w, false);
        g.repeatHeader = boolean(o, "repeatHeader", w, false);
        g.header = band(o, "header", BandKind::GroupHeader,
                        QStringLiteral("pásmo záhlaví skupiny %1").arg(quoted(g.name)));
        g.footer = band(o, "footer", BandKind::GroupFooter,
                        QStringLiteral("pásmo zápatí skupiny %1").arg(quoted(g.name)));
        return g;
    }

    // Reads one variable. l.groups must be complete, l.variables holds those loaded before this
    // one and is searched for a duplicate name.
    Variable variable(const QJsonValue& v, const Layout& l) const {
        if (!v.isObject())
            fail(QStringLiteral("proměnné"), QStringLiteral("proměnná musí být objekt"));
        const QJsonObject o = v.toObject();
        Variable var;
        var.name = string(o, "name", QStringLiteral("proměnná")).toLower();
        const QString w = QStringLiteral("proměnná %1").arg(quoted(var.name));
        // identifier() allows one dot, which a variable name may not have.
        if (!identifier().match(var.name).hasMatch() || var.name.contains(QLatin1Char('.')))
            fail(w, QStringLiteral("proměnná musí mít název (písmena, číslice, _)"));
        for (const Variable& other : l.variables)
            if (other.name == var.name) fail(w, QStringLiteral("proměnná tohoto názvu už je"));
        allowOnly(o, {"name", "calc", "expr", "reset"}, w);
        static const QList<std::pair<QString, Calc>> calcs{
            {QStringLiteral("sum"), Calc::Sum},     {QStringLiteral("count"), Calc::Count},
            {QStringLiteral("avg"), Calc::Average}, {QStringLiteral("min"), Calc::Minimum},
            {QStringLiteral("max"), Calc::Maximum}, {QStringLiteral("value"), Calc::Value}};
        const QString calc = string(o, "calc", w, QStringLiteral("sum"));
        bool known = false;
        for (const auto& [n, c] : calcs)
            if (n == calc) var.calc = c, known = true;
        if (!known)
            fail(w,
                 QStringLiteral("vlastnost „calc“ musí být sum, count, avg, min, max nebo value"));
        var.expr = expression(o, "expr", w);
        // Only a count can do without an expression; the other calculations need a value to work
        // on.
        if (!var.expr && var.calc != Calc::Count) fail(w, QStringLiteral("chybí výraz „expr“"));
        const QString reset = string(o, "reset", w, QStringLiteral("report")).toLower();
        // The two fixed words are tested before the group names, so "report" and "page" never
        // refer to a group.
        if (reset == QLatin1String("report")) {
            var.reset = Reset::Report;
        } else if (reset == QLatin1String("page")) {
            var.reset = Reset::Page;
        } else {
            var.reset = Reset::Group;
            // With groups "rok" and "ucet", "reset": "Ucet" gives index 1. var.group starts at -1,
            // which after the loop means that no group has that name.
            for (size_t i = 0; i < l.groups.size(); ++i)
                if (l.groups[i].name == reset) var.group = int(i);
            if (var.group < 0)
                fail(w, QStringLiteral("vlastnost „reset“ musí být report, page nebo název "
                                       "skupiny, ne %1")
                            .arg(quoted(reset)));
        }
        return var;
    }

    // Reads the band stored under `key`. An absent key is no error here: the result has present ==
    // false but still carries its kind and `where`. Whether a band is required is decided by the
    // caller.
    Band band(const QJsonObject& parent, const char* key, BandKind kind,
              const QString& where) const {
        Band b;
        b.kind = kind;
        b.where = where;
        if (!parent.contains(QLatin1String(key))) return b;
        const QJsonObject o = object(parent, key, b.where);
        b.present = true;
        allowOnly(o, {"height", "printWhen", "objects"}, b.where);
        b.height = number(o, "height", b.where, 0, 0, kMaxLength);
        b.printWhen = expression(o, "printWhen", b.where);
        if (o.contains(QLatin1String("objects"))) {
            const QJsonArray objects = array(o, "objects", b.where);
            if (objects.size() > kMaxObjects)
                fail(b.where, QStringLiteral("víc než %1 objektů").arg(kMaxObjects));
            int counter = 0;
            // Picks the overload of object() that builds a LayoutObject. The counter starts at 1
            // and runs over all objects of the band, whatever their type.
            for (const QJsonValue& v : objects) b.objects.push_back(object(v, b, ++counter));
        }
        return b;
    }

    // Reads one object in two passes over its type: the first chooses the permitted keys, the
    // second reads what is particular to the type. `band` supplies only the place for messages.
    LayoutObject object(const QJsonValue& v, const Band& band, int counter) const {
        if (!v.isObject()) fail(band.where, QStringLiteral("objekt musí být objekt JSON"));
        const QJsonObject o = v.toObject();
        LayoutObject obj;
        static const QList<std::pair<QString, ObjectType>> types{
            {QStringLiteral("text"), ObjectType::Text},
            {QStringLiteral("field"), ObjectType::Field},
            {QStringLiteral("line"), ObjectType::Line},
            {QStringLiteral("box"), ObjectType::Box},
            {QStringLiteral("image"), ObjectType::Image},
            {QStringLiteral("barcode"), ObjectType::Barcode}};
        const QString type = string(o, "type", band.where, QStringLiteral("text"));
        bool known = false;
        for (const auto& [n, t] : types)
            if (n == type) obj.type = t, known = true;
        obj.name = string(o, "name", band.where,
                          QStringLiteral("%1 %2").arg(type, QString::number(counter)));
        const QString w = band.where + QStringLiteral(", objekt ") + quoted(obj.name);
        // Checked only now so that the message can name the object. It must precede the switch,
        // since obj.type still holds its default of Text when the type is unknown.
        if (!known)
            fail(w, QStringLiteral("neznámý typ objektu %1 (text, field, line, box, image, "
                                   "barcode)")
                        .arg(quoted(type)));
        // Keys common to all types; the switch adds those of the type. A new property needs its
        // key here as well as the code reading it, or layouts using it are refused.
        QStringList keys{"type", "name", "x", "y", "width", "height", "printWhen"};
        switch (obj.type) {
            case ObjectType::Text:
                keys << "text"
                     << "expr"
                     << "format"
                     << "font"
                     << "align"
                     << "color"
                     << "stretch"
                     << "wrap";
                break;
            case ObjectType::Field:
                keys << "field"
                     << "format"
                     << "font"
                     << "align"
                     << "color"
                     << "stretch"
                     << "wrap";
                break;
            case ObjectType::Line:
                keys << "pen"
                     << "color"
                     << "stretch";
                break;
            case ObjectType::Box:
                keys << "pen"
                     << "color"
                     << "fill"
                     << "stretch";
                break;
            case ObjectType::Image:
                keys << "file"
                     << "expr";
                break;
            case ObjectType::Barcode:
                keys << "symbology"
                     << "expr";
                break;
        }
        allowOnly(o, keys, w);
        // From here to the format the properties are read without regard to the type. That works
        // because allowOnly() has refused the keys foreign to the type, so those simply take their
        // fallbacks.
        obj.rect = QRectF(number(o, "x", w, 0, 0, kMaxLength), number(o, "y", w, 0, 0, kMaxLength),
                          number(o, "width", w, 0, 0, kMaxLength),
                          number(o, "height", w, 0, 0, kMaxLength));
        obj.printWhen = expression(o, "printWhen", w);
        obj.font = font(o, "font", font_, w);
        obj.color = color(o, "color", w, Qt::black);
        obj.stretch = boolean(o, "stretch", w, false);
        obj.wrap = boolean(o, "wrap", w, true);
        obj.penWidth = number(o, "pen", w, 0.2, 0, 20);
        // The invalid QColor as fallback means no fill.
        obj.fill = color(o, "fill", w, QColor());
        const QString align = string(o, "align", w, QStringLiteral("left"));
        if (align == QLatin1String("left")) {
            obj.align = Align::Left;
        } else if (align == QLatin1String("center")) {
            obj.align = Align::Center;
        } else if (align == QLatin1String("right")) {
            obj.align = Align::Right;
        } else {
            fail(w, QStringLiteral("vlastnost „align“ musí být left, center nebo right"));
        }
        QString formatError;
        const auto format = DisplayFormat::parse(string(o, "format", w), &formatError);
        if (!format) fail(w, formatError);
        obj.format = *format;

        switch (obj.type) {
            case ObjectType::Text:
                // The comparison is true when both keys are present or both are absent; exactly
                // one is wanted. The image case below uses the same test.
                if (o.contains(QLatin1String("text")) == o.contains(QLatin1String("expr")))
                    fail(w, QStringLiteral("text má mít buď „text“, nebo „expr“"));
                obj.text = string(o, "text", w);
                obj.expr = expression(o, "expr", w);
                break;
            case ObjectType::Field: {
                // A field is kept as an expression made of its name. The identifier check limits
                // it to a plain or dotted name, so "a + b" is refused here and has to be a text
                // object with "expr".
                const QString field = string(o, "field", w).trimmed();
                if (!identifier().match(field).hasMatch())
                    fail(w, QStringLiteral("vlastnost „field“ musí být název pole"));
                QString error;
                obj.expr = Expression::parse(field, &error);
                break;
            }
            case ObjectType::Image:
                if (o.contains(QLatin1String("file")) == o.contains(QLatin1String("expr")))
                    fail(w, QStringLiteral("obrázek má mít buď „file“, nebo „expr“"));
                obj.file = string(o, "file", w);
                // Tested only when "file" is given: an image with "expr" has an empty file name,
                // which safeRelative() would refuse.
                if (o.contains(QLatin1String("file")) && !safeRelative(obj.file))
                    fail(w, QStringLiteral("soubor obrázku %1 musí ležet ve složce sestavy")
                                .arg(quoted(obj.file)));
                obj.expr = expression(o, "expr", w);
                break;
            case ObjectType::Barcode:
                // Lower case for a uniform spelling. Whether such a symbology exists is not
                // checked while loading.
                obj.symbology = string(o, "symbology", w).toLower();
                if (obj.symbology.isEmpty()) fail(w, QStringLiteral("chybí „symbology“"));
                if (!o.contains(QLatin1String("expr")))
                    fail(w, QStringLiteral("chybí výraz „expr“ s daty kódu"));
                obj.expr = expression(o, "expr", w);
                break;
            case ObjectType::Line:
            case ObjectType::Box:
                break;
        }
        return obj;
    }

    // A file name beside the layout or below its folder: no absolute path, no "..".
    static bool safeRelative(const QString& file) {
        // The colon rules out drive prefixes such as "C:logo.png" on every platform, and the
        // leading backslash is refused even where QDir does not take it for an absolute path.
        if (file.isEmpty() || QDir::isAbsolutePath(file) || file.contains(QLatin1Char(':')) ||
            file.startsWith(QLatin1Char('\\')))
            return false;
        // Backslashes count as separators too, so "img\..\x.png" is split and refused like
        // "img/../x.png". An empty part, as in "a//b" or "a/", is refused as well.
        const QStringList parts =
            QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
        for (const QString& p : parts)
            if (p == QLatin1String("..") || p.isEmpty()) return false;
        return true;
    }

    LayoutKind kind_;
    QString name_;
    FontSpec font_;
};

QString lineAndColumn(const QByteArray& json, int offset) {
    int line = 1, column = 1;
    for (int i = 0; i < offset && i < json.size(); ++i) {
        if (json[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("řádek %1, znak %2").arg(line).arg(column);
}

// Strips the report or label ending, in any letter case, and stores the matching kind. Returns an
// empty name when neither ending fits, leaving *kind untouched, and also when nothing precedes the
// ending; callers treat both as not being a layout.
QString nameOf(const QString& fileName, LayoutKind* kind) {
    for (const auto& [suffix, k] : {std::pair{kReportSuffix, LayoutKind::Report},
                                    std::pair{kLabelSuffix, LayoutKind::Label}}) {
        if (fileName.endsWith(suffix, Qt::CaseInsensitive)) {
            if (kind) *kind = k;
            return fileName.left(fileName.size() - suffix.size());
        }
    }
    return {};
}

}  // namespace

// Headers go from the outer group to the inner one, footers back again: for groups a, b the middle
// is header a, header b, detail, footer b, footer a. Bands that are not present are listed too.
// The pointers lead into this Layout and become invalid when it is destroyed or its groups change.
std::vector<const Band*> Layout::bands() const {
    std::vector<const Band*> out{&titleBand, &pageHeader};
    for (const Group& g : groups) out.push_back(&g.header);
    out.push_back(&detail);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) out.push_back(&it->footer);
    out.push_back(&summary);
    out.push_back(&pageFooter);
    return out;
}

// Faults come back as a ReportError, in three stages: JSON syntax with its position, a root that
// is not an object, and then whatever the Loader finds.
ReportResult<Layout> parseLayout(const QByteArray& json, LayoutKind kind, const QString& name,
                                 const QString& folder) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError)
        return ReportError{QStringLiteral("Sestava „%1“: soubor není platný JSON (%2).")
                               .arg(name, lineAndColumn(json, pe.offset))};
    if (!doc.isObject())
        return ReportError{
            QStringLiteral("Sestava „%1“: soubor musí obsahovat objekt JSON.").arg(name)};
    try {
        // The Loader is made anew for each call, so no font or name carries over from another
        // layout.
        return Loader(kind, name).load(doc.object(), folder);
    } catch (const LoadError& e) {
        return ReportError{e.message};
    }
}

ReportResult<Layout> loadLayout(const QString& path) {
    const QFileInfo info(path);
    LayoutKind kind = LayoutKind::Report;
    // The name is checked before the file is opened, so a wrong ending is reported even for a file
    // that does not exist.
    const QString name = nameOf(info.fileName(), &kind);
    if (name.isEmpty())
        return ReportError{QStringLiteral("Soubor „%1“ není tisková sestava (%2, %3).")
                               .arg(info.fileName(), kReportSuffix, kLabelSuffix)};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ReportError{
            QStringLiteral("Sestavu „%1“ nelze otevřít: %2.").arg(path, f.errorString())};
    // Checked before readAll(), so that an oversized file is not pulled into memory.
    if (f.size() > kMaxFileSize)
        return ReportError{QStringLiteral("Sestava „%1“: soubor je větší než %2 MB.")
                               .arg(name, QString::number(kMaxFileSize / 1024 / 1024))};
    // The absolute folder keeps images beside the layout reachable when `path` was relative and
    // the working directory changes later.
    return parseLayout(f.readAll(), kind, name, info.absolutePath());
}

QList<LayoutFile> layoutFiles(const QString& folder, LayoutKind kind) {
    QList<LayoutFile> out;
    const QDir dir(folder);
    const QString suffix = kind == LayoutKind::Report ? kReportSuffix : kLabelSuffix;
    // The wildcard only preselects; nameOf() then applies the same rule as loadLayout, so a listed
    // file is also accepted there by its name.
    const QFileInfoList files =
        dir.entryInfoList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) {
        LayoutKind k;
        const QString name = nameOf(f.fileName(), &k);
        // The order of the two conditions matters: k is set only when nameOf() returns a name.
        if (!name.isEmpty() && k == kind) out.push_back({name, f.absoluteFilePath()});
    }
    return out;
}

std::optional<LayoutFile> findLayout(const QString& folder, const QString& name, LayoutKind kind) {
    // Lists the folder anew on each call, so it sees files added meanwhile. Where the file system
    // allows names differing only in case, the first in the sorted list wins.
    for (const LayoutFile& f : layoutFiles(folder, kind))
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return f;
    return std::nullopt;
}

}  // namespace zelvar::knih::report
