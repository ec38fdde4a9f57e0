/*
 * Turns a layout and a row source into a document of positioned primitives, or only checks that
 * the layout can be bound. A Run first binds the expressions in prepare, then walks the rows in
 * render: each band is measured into an Instance for the current row, split where the page ends
 * and emitted onto the last page. Expressions read the current row, the page number and the
 * variables from the Run itself, so the order in which these change decides what a band prints.
 * Faults are thrown as RunError and become a ReportError at the two public entry points.
 */
#include "knih/report/engine.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <memory>

#include "knih/report/barcode.h"

namespace zelvar::knih::report {

namespace {

// Slack for floating-point rounding, so that a text or band that exactly fills its room still
// counts as fitting.
constexpr double kEps = 0.001;        // mm
constexpr double kMinRoom = 1;        // mm of body a split band needs on a page
constexpr double kMeasureDpi = 1200;  // text is measured at the PDF resolution
constexpr qint64 kMaxImagePixels = 40000000;

// Ends a run from any depth; LayoutRenderer catches it, so it does not reach the caller as an
// exception.
struct RunError {
    QString message;
};

QString quoted(const QString& s) { return QStringLiteral("„%1“").arg(s); }

// Font metrics in millimetres, one set per font of the layout.
class TextMeasure {
public:
    // Kept behind a pointer in the cache, so a reference returned by get stays valid when the
    // cache grows.
    struct Metrics {
        QFont font;
        std::unique_ptr<QFontMetricsF> fm;
        double lineHeight = 0;  // mm
        double ascent = 0;      // mm
    };

    TextMeasure() : device_(1, 1, QImage::Format_Mono) {
        // Images hold their resolution in whole dots per metre: 1200 / 0.0254 is rounded to 47244.
        // The one-pixel image is never drawn on; it only gives the font metrics this resolution.
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        device_.setDotsPerMeterX(dpm);
        device_.setDotsPerMeterY(dpm);
    }

    const Metrics& get(const FontSpec& spec) {
        for (auto& [s, m] : cache_)
            if (s == spec) return *m;
        auto m = std::make_unique<Metrics>();
        m->font = QFont(spec.family);
        m->font.setPointSizeF(spec.size);
        m->font.setBold(spec.bold);
        m->font.setItalic(spec.italic);
        m->font.setUnderline(spec.underline);
        // Must agree with the font that paintPage builds, or texts would be drawn wider or
        // narrower than measured here.
        m->font.setKerning(false);
        m->fm = std::make_unique<QFontMetricsF>(m->font, &device_);
        m->lineHeight = mm(m->fm->lineSpacing());
        m->ascent = mm(m->fm->ascent());
        cache_.emplace_back(spec, std::move(m));
        return *cache_.back().second;
    }

    // One pixel is 1/1200 inch, so 600 pixels are 600 * 25.4 / 1200 = 12.7 mm.
    static double mm(double px) { return px * 25.4 / kMeasureDpi; }
    static double width(const Metrics& m, const QString& s) {
        return mm(m.fm->horizontalAdvance(s));
    }

    // The text broken into lines of at most `w` mm: at blanks, inside a word only when the word
    // alone is wider. Without wrapping each line is cut at the width.
    static QStringList lines(const Metrics& m, const QString& text, double w, bool wrap) {
        QStringList out;
        QString t = text;
        // The pair goes first: replacing the single carriage return before it would turn each
        // Windows line end into two breaks and add a blank line.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        t.replace(QLatin1Char('\t'), QLatin1String("    "));
        const QStringList paragraphs = t.split(QLatin1Char('\n'));
        for (const QString& p : paragraphs) {
            // A paragraph that fits is kept as it is. This also holds for an empty one, so blank
            // lines in the text keep their height.
            if (width(m, p) <= w + kEps) {
                out.push_back(p);
                continue;
            }
            if (!wrap) {
                out.push_back(cut(m, p, w));
                continue;
            }
            QString current;
            const QStringList words = p.split(QLatin1Char(' '));
            for (const QString& word : words) {
                // Words are added while the line still fits. With room for seven equally wide
                // characters, "aaa bbb ccc" gives "aaa bbb" and then "ccc".
                const QString candidate =
                    current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                if (width(m, candidate) <= w + kEps) {
                    current = candidate;
                    continue;
                }
                if (!current.isEmpty()) out.push_back(current);
                current = word;
                // A word too wide for a line of its own is cut piece by piece, and its tail stays
                // in current so that the next word can join it. Each cut takes at least one
                // character, so the loop ends even when the width is smaller than a single
                // character.
                while (current.size() > 1 && width(m, current) > w + kEps) {
                    const QString head = cut(m, current, w);
                    out.push_back(head);
                    current = current.mid(head.size());
                }
            }
            out.push_back(current);
        }
        return out;
    }

private:
    // The longest beginning of `s` that fits (at least one character).
    static QString cut(const Metrics& m, const QString& s, double w) {
        // Binary search for the longest fitting length, starting from the one character that is
        // always taken. mid is rounded up because lo = mid must make progress: with lo 3 and hi 4,
        // rounding down would give 3 again for ever.
        int lo = 1, hi = int(s.size());
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (width(m, s.left(mid)) <= w + kEps)
                lo = mid;
            else
                hi = mid - 1;
        }
        return s.left(lo);
    }

    QImage device_;
    std::vector<std::pair<FontSpec, std::unique_ptr<Metrics>>> cache_;
};

// An object with its expressions bound.
struct PObject {
    // Points into the layout, which must outlive the run.
    const LayoutObject* o = nullptr;
    std::optional<Expression> expr;
    std::optional<Expression> printWhen;
    // Loaded once while binding and used for every row, unlike an image whose path comes from an
    // expression.
    QImage fixedImage;
    BarcodeGenerator barcode;
    // Names the band and the object in error messages.
    QString where;
};

// A band with its expressions bound. Absent bands are kept too, with nothing bound, so callers
// need no check of their own: place and placeFixed ask present() first.
struct PBand {
    const Band* b = nullptr;
    std::optional<Expression> printWhen;
    std::vector<PObject> objects;
    bool present() const { return b && b->present; }
};

// A band laid out: its items relative to the band's top left corner.
struct Instance {
    // Starts as the height designed in the layout and grows with stretched texts.
    double height = 0;
    std::vector<Primitive> items;
};

// The running state of one variable. Expressions read only value; sum, count and places are what
// it is worked out from.
struct Accumulator {
    Value value;
    Decimal sum;
    qint64 count = 0;
    int places = 0;
};

// Negative, zero or positive like a three-way comparison. Zero also stands for two nulls and for
// values of different types, so a caller that cares must compare the types first. Texts are
// compared by character codes, not by the rules of a language.
int compareValues(const Value& a, const Value& b) {
    if (typeOf(a) != typeOf(b)) return 0;
    switch (typeOf(a)) {
        case ValueType::Text:
            return QString::compare(std::get<QString>(a), std::get<QString>(b));
        case ValueType::Number: {
            const auto c = std::get<Decimal>(a) <=> std::get<Decimal>(b);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        case ValueType::Date: {
            const auto c = std::get<Date>(a) <=> std::get<Date>(b);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        case ValueType::DateTime: {
            const QDateTime &x = std::get<QDateTime>(a), &y = std::get<QDateTime>(b);
            return x < y ? -1 : y < x ? 1 : 0;
        }
        case ValueType::Logical:
            return int(std::get<bool>(a)) - int(std::get<bool>(b));
        case ValueType::Null:
            return 0;
    }
    return 0;
}

// Two nulls are the same, so rows with a null key form one group. The type check is needed because
// compareValues gives 0 for a null against a number.
bool sameValue(const Value& a, const Value& b) {
    if (typeOf(a) != typeOf(b)) return false;
    return compareValues(a, b) == 0;
}

// One rendering of one layout. It serves its own expressions twice: as Scope it turns names into
// slots while they are bound, and as Frame it returns the present value of a slot while they are
// evaluated. prepare must come before render, which uses the bands and expressions bound there.
class Run : public Scope, public Frame {
public:
    Run(const Layout& layout, RowSource& rows, const ReportContext& context,
        const RenderOptions& options)
        : l_(layout), src_(rows), ctx_(context), opt_(options) {
        fields_ = rows.fields();
        alias_ = rows.alias().toLower();
        for (auto it = context.values.begin(); it != context.values.end(); ++it) {
            // The key is stored in lower case and resolve looks a name up as given, so the name
            // has to arrive there in lower case to match.
            namedIndex_.insert(it.key().toLower(), int(named_.size()));
            named_.push_back(it.value());
        }
        // Of columns that differ only in case, the last one takes the entry.
        for (int i = 0; i < fields_.size(); ++i) fieldIndex_.insert(fields_[i].toLower(), i);
        for (size_t i = 0; i < l_.variables.size(); ++i)
            varIndex_.insert(l_.variables[i].name, int(i));
    }

    // Binds every expression; the first fault is thrown.
    void prepare() {
        title_ = band(l_.titleBand);
        pageHeader_ = band(l_.pageHeader);
        detail_ = band(l_.detail);
        summary_ = band(l_.summary);
        pageFooter_ = band(l_.pageFooter);
        for (const Group& g : l_.groups) {
            const QString where = QStringLiteral("skupina %1").arg(quoted(g.name));
            groupExpr_.push_back(bound(g.expr, where));
            groupHeader_.push_back(band(g.header));
            groupFooter_.push_back(band(g.footer));
        }
        for (const Variable& v : l_.variables) {
            const QString where = QStringLiteral("proměnná %1").arg(quoted(v.name));
            // A variable without an expression still gets an entry, because varExpr_ is read with
            // the index of the layout's variables.
            varExpr_.push_back(v.expr ? std::optional<Expression>(bound(*v.expr, where))
                                      : std::nullopt);
        }
    }

    Document render() {
        int count = 0;
        // The number of pages is known only after a pass, so a layout that prints it runs again
        // with the count just found. A first pass with 0 that makes 12 pages is followed by one
        // with 12, and the loop ends if that makes 12 again. Longer digits can move a break, hence
        // a third pass, whose result is kept either way. The rows are read from the start in each
        // pass.
        for (int pass = 0; pass < 3; ++pass) {
            pageCount_ = count;
            if (l_.kind == LayoutKind::Label)
                runLabels();
            else
                runReport();
            if (!needsPageCount_ || doc_.pageCount() == count) break;
            count = doc_.pageCount();
        }
        doc_.title = l_.title;
        doc_.pageSize = l_.page.size;
        return std::move(doc_);
    }

    // Scope
    std::optional<Slot> resolve(const QString& name) const override {
        // The order of the lookups sets precedence: built-in names, variables, fields, then named
        // values. A field hidden by a variable of the same name can still be reached through the
        // alias.
        if (name == QLatin1String("_pageno")) return Slot{SlotKind::PageNumber, 0};
        if (name == QLatin1String("_pagecount")) return Slot{SlotKind::PageCount, 0};
        if (name == QLatin1String("_recno")) return Slot{SlotKind::RowNumber, 0};
        if (auto it = varIndex_.constFind(name); it != varIndex_.constEnd())
            return Slot{SlotKind::Variable, it.value()};
        if (auto it = fieldIndex_.constFind(name); it != fieldIndex_.constEnd())
            return Slot{SlotKind::Field, it.value()};
        if (auto it = namedIndex_.constFind(name); it != namedIndex_.constEnd())
            return Slot{SlotKind::Named, it.value()};
        const int dot = int(name.indexOf(QLatin1Char('.')));
        // With the alias "items", "items.price" is looked up as the field "price"; any other
        // prefix leaves the name unresolved.
        if (dot > 0 && name.left(dot) == alias_) {
            if (auto it = fieldIndex_.constFind(name.mid(dot + 1)); it != fieldIndex_.constEnd())
                return Slot{SlotKind::Field, it.value()};
        }
        return std::nullopt;
    }

    // Frame
    Value slot(const Slot& s) const override {
        switch (s.kind) {
            case SlotKind::Field:
                // Before a row is current, as with an empty source, a field gives a default value
                // instead of failing, so the title and summary can still be laid out.
                return row_ && size_t(s.index) < row_->size() ? (*row_)[size_t(s.index)] : Value{};
            case SlotKind::Named:
                return named_[size_t(s.index)];
            case SlotKind::Variable:
                return acc_[size_t(s.index)].value;
            case SlotKind::PageNumber:
                return Decimal(pageNo_);
            case SlotKind::PageCount:
                return Decimal(pageCount_);
            case SlotKind::RowNumber:
                return Decimal(int64_t(rowNo_));
        }
        return {};
    }

private:
    [[noreturn]] void fail(const QString& where, const QString& what) const {
        // Builds the report name, the place if there is one, and the fault. The full stop is added
        // here, so callers pass their text without it.
        QString m = QStringLiteral("Sestava %1: ").arg(quoted(l_.name));
        if (!where.isEmpty()) m += where + QStringLiteral(": ");
        throw RunError{m + what + QLatin1Char('.')};
    }

    // Takes its own copy, so binding leaves the layout's expression untouched. One use of the page
    // count anywhere is enough to make render repeat its pass.
    Expression bound(Expression e, const QString& where) {
        QString error;
        if (!e.bind(*this, &ctx_.functions, &error))
            fail(where, QStringLiteral("výraz %1: %2").arg(quoted(e.text()), error));
        if (e.reads(SlotKind::PageCount)) needsPageCount_ = true;
        return e;
    }

    PBand band(const Band& b) {
        PBand pb;
        pb.b = &b;
        if (!b.present) return pb;
        if (b.printWhen) pb.printWhen = bound(*b.printWhen, b.where);
        for (const LayoutObject& o : b.objects) {
            PObject po;
            po.o = &o;
            po.where = b.where + QStringLiteral(", objekt ") + quoted(o.name);
            if (o.expr) po.expr = bound(*o.expr, po.where);
            if (o.printWhen) po.printWhen = bound(*o.printWhen, po.where);
            if (o.type == ObjectType::Image && !o.file.isEmpty()) {
                // A relative name is taken from the layout's folder; an absolute one is used as it
                // is. Reading it here reports an unreadable picture before a page is made.
                const QString path = QDir(l_.folder).filePath(o.file);
                po.fixedImage = readImage(path);
                if (po.fixedImage.isNull())
                    fail(po.where, QStringLiteral("obrázek %1 nelze načíst").arg(quoted(o.file)));
            }
            if (o.type == ObjectType::Barcode) {
                auto g = barcodeGenerator(o.symbology);
                if (!g)
                    fail(po.where,
                         QStringLiteral("čárový kód %1 není k dispozici").arg(quoted(o.symbology)));
                // The run keeps its own copy, so a later change of the registry does not affect
                // it.
                po.barcode = *g;
            }
            pb.objects.push_back(std::move(po));
        }
        return pb;
    }

    static QImage readImage(const QString& path) {
        QImageReader reader(path);
        // The size is asked for before decoding, so an oversized picture does not fill memory. The
        // product is computed in 64 bits; 8000 x 5000 is exactly the limit and still passes. An
        // unknown size counts as unreadable.
        const QSize size = reader.size();
        if (!size.isValid() || qint64(size.width()) * size.height() > kMaxImagePixels) return {};
        return reader.read();
    }

    QImage pathImage(const QString& path) {
        // Failed reads are cached as null images too, so a path repeated on many rows is tried
        // once. The cache lasts through all passes of the run.
        if (auto it = images_.constFind(path); it != images_.constEnd()) return it.value();
        QImage img = path.isEmpty() ? QImage() : readImage(path);
        images_.insert(path, img);
        return img;
    }

    Value eval(const Expression& e, const QString& where) const {
        Value v;
        QString error;
        if (!e.evaluate(*this, &v, &error))
            fail(where, QStringLiteral("výraz %1: %2").arg(quoted(e.text()), error));
        return v;
    }
    bool condition(const std::optional<Expression>& e, const QString& where) const {
        // No condition means print, and a null result means do not print. Any other result that is
        // not logical stops the run.
        if (!e) return true;
        const Value v = eval(*e, where);
        if (isNull(v)) return false;
        if (auto b = std::get_if<bool>(&v)) return *b;
        fail(where,
             QStringLiteral("podmínka tisku %1 nedává logickou hodnotu").arg(quoted(e->text())));
    }

    // --- bands ---

    Instance measure(const PBand& pb) {
        // Lays a band out for the row, page and variables that are current now, without placing
        // it. Coordinates stay relative to the band, so the caller can look at the height first
        // and then emit, split or measure again on another page.
        Instance inst;
        inst.height = pb.b->height;
        std::vector<size_t> stretched;  // lines and boxes that grow with the band
        for (const PObject& po : pb.objects) {
            const LayoutObject& o = *po.o;
            if (!condition(po.printWhen, po.where)) continue;
            Primitive p;
            p.rect = o.rect;
            p.color = o.color;
            switch (o.type) {
                case ObjectType::Text:
                case ObjectType::Field: {
                    QString text = o.text;
                    if (po.expr) {
                        const Value v = eval(*po.expr, po.where);
                        QString error;
                        const auto shown = o.format.apply(v, &error);
                        if (!shown) fail(po.where, error);
                        text = *shown;
                    }
                    // An empty text leaves no primitive and adds no height, even when it may
                    // stretch.
                    if (text.isEmpty()) continue;
                    const TextMeasure::Metrics& m = measure_.get(o.font);
                    p.kind = Primitive::Kind::Text;
                    p.font = o.font;
                    p.align = o.align;
                    p.lineHeight = m.lineHeight;
                    p.ascent = m.ascent;
                    p.lines = TextMeasure::lines(m, text, o.rect.width(), o.wrap);
                    const double needed = p.lines.size() * m.lineHeight;
                    if (o.stretch) {
                        // The frame keeps at least its designed height. Three lines of 4 mm in a
                        // frame that starts at 2 mm end at 14 mm, and the band grows to reach
                        // them.
                        p.rect.setHeight(std::max(o.rect.height(), needed));
                        inst.height = std::max(inst.height, p.rect.bottom());
                    } else if (needed > o.rect.height() + kEps) {
                        // A text that may not stretch keeps only whole lines, but at least one: a
                        // 10 mm frame with 4 mm lines shows two.
                        const int fits =
                            std::max(1, int(std::floor((o.rect.height() + kEps) / m.lineHeight)));
                        p.lines = p.lines.mid(0, fits);
                    }
                    break;
                }
                case ObjectType::Line:
                case ObjectType::Box:
                    p.kind =
                        o.type == ObjectType::Line ? Primitive::Kind::Line : Primitive::Kind::Box;
                    p.penWidth = o.penWidth;
                    p.fill = o.fill;
                    // The index this item is about to get. An index survives the growth of the
                    // vector, and how much to add is known only after the last object.
                    if (o.stretch) stretched.push_back(inst.items.size());
                    break;
                case ObjectType::Image: {
                    QImage img = po.fixedImage;
                    // The expression takes the place of the fixed picture. An empty or unreadable
                    // path leaves the object out, whereas an unreadable fixed picture stops the
                    // run during binding.
                    if (po.expr) img = pathImage(displayText(eval(*po.expr, po.where)));
                    if (img.isNull() || o.rect.isEmpty()) continue;
                    p.kind = Primitive::Kind::Image;
                    // Kept in proportion, centred in its frame.
                    QSizeF s = QSizeF(img.size()).scaled(o.rect.size(), Qt::KeepAspectRatio);
                    // A square picture in a frame of 40 x 20 mm is scaled to 20 x 20 and moved 10
                    // mm to the right.
                    p.rect = QRectF(o.rect.left() + (o.rect.width() - s.width()) / 2,
                                    o.rect.top() + (o.rect.height() - s.height()) / 2, s.width(),
                                    s.height());
                    p.image = img;
                    break;
                }
                case ObjectType::Barcode: {
                    const QString data = displayText(eval(*po.expr, po.where));
                    // Empty data simply leaves the barcode out, but data the generator refuses
                    // stops the whole report.
                    if (data.isEmpty() || o.rect.isEmpty()) continue;
                    BarcodeImage b = po.barcode(data);
                    if (!b.error.isEmpty() || b.image.isNull())
                        fail(po.where,
                             QStringLiteral("čárový kód %1 z dat %2: %3")
                                 .arg(quoted(o.symbology), quoted(data),
                                      b.error.isEmpty() ? QStringLiteral("nevznikl") : b.error));
                    p.kind = Primitive::Kind::Image;
                    p.image = b.image;
                    p.smooth = false;
                    break;
                }
            }
            inst.items.push_back(std::move(p));
        }
        // Lines and boxes grow by the amount the band grew, not to its full height: in a 10 mm
        // band that became 14 mm, an 8 mm box becomes 12 mm and keeps its distance from the
        // bottom.
        const double growth = inst.height - pb.b->height;
        if (growth > kEps)
            for (size_t i : stretched)
                inst.items[i].rect.setHeight(inst.items[i].rect.height() + growth);
        return inst;
    }

    // Cuts a band instance at `cut` mm: what fits above stays, the rest moves up to a new
    // instance. Texts are cut between lines, boxes and lines are cut in two.
    static std::pair<Instance, Instance> split(const Instance& inst, double cut) {
        // First the cut is moved up until it no longer runs through a line of text or a picture.
        // With a cut at 50 mm and 6 mm lines from 30 mm, three lines fit and the cut goes to 48
        // mm. Boxes and lines do not move it, as they can be divided anywhere.
        double shift = cut;
        for (const Primitive& p : inst.items) {
            if (p.rect.top() >= cut - kEps || p.rect.bottom() <= cut + kEps) continue;
            if (p.kind == Primitive::Kind::Text && p.lineHeight > 0) {
                const int fits = int(std::floor((cut - p.rect.top() + kEps) / p.lineHeight));
                shift = std::min(shift, p.rect.top() + std::max(0, fits) * p.lineHeight);
            } else if (p.kind == Primitive::Kind::Image) {
                shift = std::min(shift, p.rect.top());
            }
        }
        // Otherwise the head would be empty and the rest as tall as before, and the loop in place
        // would start page after page.
        if (shift <= kEps) shift = cut;  // nothing can move whole: cut through
        Instance head, rest;
        head.height = shift;
        rest.height = std::max(0.0, inst.height - shift);
        for (const Primitive& p : inst.items) {
            if (p.rect.bottom() <= shift + kEps) {
                head.items.push_back(p);
            } else if (p.rect.top() >= shift - kEps) {
                Primitive q = p;
                q.rect.translate(0, -shift);
                rest.items.push_back(q);
            } else if (p.kind == Primitive::Kind::Text && p.lineHeight > 0) {
                // Counted again for the final cut, which another object may have moved above the
                // one this text asked for.
                const int fits =
                    std::clamp(int(std::floor((shift - p.rect.top() + kEps) / p.lineHeight)), 0,
                               int(p.lines.size()));
                if (fits > 0) {
                    Primitive a = p;
                    a.lines = p.lines.mid(0, fits);
                    a.rect.setHeight(fits * p.lineHeight);
                    head.items.push_back(a);
                }
                if (fits < p.lines.size()) {
                    Primitive b = p;
                    b.lines = p.lines.mid(fits);
                    // Where the remaining lines would start in the new instance. A negative
                    // position is raised to 0, so the text does not stick out above the band.
                    const double top = p.rect.top() + fits * p.lineHeight - shift;
                    b.rect = QRectF(p.rect.left(), std::max(0.0, top), p.rect.width(),
                                    std::max(0.0, p.rect.bottom() - shift - std::max(0.0, top)));
                    rest.items.push_back(b);
                }
            } else if (p.kind == Primitive::Kind::Box || p.kind == Primitive::Kind::Line) {
                // Each part of a box is a box of its own, so an outline is closed at the cut on
                // both pages. The second part starts at the top of the rest.
                Primitive a = p, b = p;
                a.rect.setBottom(shift);
                b.rect = QRectF(p.rect.left(), 0, p.rect.width(), p.rect.bottom() - shift);
                head.items.push_back(a);
                rest.items.push_back(b);
            } else {
                head.items.push_back(p);  // an image taller than the page: drawn clipped
            }
        }
        return {head, rest};
    }

    void emit(const Instance& inst, double x, double y) {
        // Always writes to the last page, so a page must be complete before the next one is begun.
        Page& page = doc_.pages.back();
        for (const Primitive& p : inst.items) {
            Primitive q = p;
            q.rect.translate(x, y);
            page.items.push_back(std::move(q));
        }
    }

    // Places a band at the current position; a band that does not fit goes on a new page
    // (laid out again there: it may read the page number). `before` runs before each layout
    // (the detail's variable update) and is undone when the band moves to the next page.
    void place(const PBand& pb, bool isDetail = false) {
        // A detail row whose band is not printed still goes into the variables. The band's
        // condition is evaluated before that update, so it sees the totals without this row; the
        // band's objects see them with it.
        if (!pb.present() || !condition(pb.printWhen, pb.b->where)) {
            if (isDetail) updateVariables();
            return;
        }
        std::vector<Accumulator> saved;
        if (isDetail) {
            // newPage prints the footer of the old page and clears the page variables, so the row
            // must be taken back first and added again afterwards. With a page total of 100 and a
            // row of 20 that does not fit, the footer prints 100 and the new page starts with 20.
            saved = acc_;
            updateVariables();
        }
        Instance inst = measure(pb);
        // On a fresh page moving on would gain no room, so a band too tall for a whole page goes
        // straight to the loop that cuts it.
        if (inst.height > bodyBottom_ - y_ + kEps && !fresh_) {
            if (isDetail) acc_ = saved;
            newPage();
            if (isDetail) updateVariables();
            inst = measure(pb);
        }
        // The parts left over are not measured again: they keep the texts worked out for the page
        // where the band began.
        while (inst.height > bodyBottom_ - y_ + kEps) {
            // At this point the page holds only its frame. With under 1 mm of body, cutting would
            // use up pages with hardly any progress, so the run stops with a message.
            if (bodyBottom_ - y_ < kMinRoom)
                fail(pb.b->where,
                     QStringLiteral("záhlaví a zápatí stránky nenechávají místo pro data"));
            auto [head, rest] = split(inst, bodyBottom_ - y_);
            emit(head, l_.page.left, y_);
            newPage();
            inst = std::move(rest);
        }
        emit(inst, l_.page.left, y_);
        y_ += inst.height;
        fresh_ = false;
    }

    // A band of the page frame (title, page header, repeated group header): never moves to
    // another page, clipped at the body's end.
    void placeFixed(const PBand& pb) {
        // Runs inside startPage, so asking for a new page here would recurse. What does not fit is
        // dropped instead.
        if (!pb.present() || !condition(pb.printWhen, pb.b->where)) return;
        Instance inst = measure(pb);
        if (inst.height > bodyBottom_ - y_)
            inst = split(inst, std::max(0.0, bodyBottom_ - y_)).first;
        emit(inst, l_.page.left, y_);
        y_ += inst.height;
    }

    // The number and the page variables change before the headers are laid out, so these already
    // print the new page's values. fresh_ is set last: headers alone do not count as content,
    // which place and groupHeader rely on.
    void startPage() {
        ++pageNo_;
        if (pageNo_ > opt_.maxPages)
            fail(QString(), QStringLiteral("sestava by měla víc než %1 stran").arg(opt_.maxPages));
        doc_.pages.emplace_back();
        y_ = l_.page.top;
        // On a 297 mm page with a 10 mm margin and a 15 mm footer the body ends at 272 mm. The
        // footer's room is kept even on a page where its condition turns it off.
        bodyBottom_ = l_.page.size.height() - l_.page.bottom -
                      (pageFooter_.present() ? pageFooter_.b->height : 0);
        resetVariables(Reset::Page, 0);
        if (pageNo_ == 1) placeFixed(title_);
        placeFixed(pageHeader_);
        // False until the first group opens and again once the last rows are done, so neither the
        // first page nor one started by the closing footers repeats a group header.
        if (groupsActive_)
            for (size_t g = 0; g < std::min(groupHeader_.size(), repeatUpTo_); ++g)
                if (l_.groups[g].repeatHeader) placeFixed(groupHeader_[g]);
        fresh_ = true;
    }

    void finishPage() {
        if (!pageFooter_.present() || !condition(pageFooter_.printWhen, pageFooter_.b->where))
            return;
        // The footer has a fixed place that does not depend on y_. If it stretches, it may run
        // through the bottom margin to the edge of the paper and is cut there: a 15 mm footer
        // above a 10 mm margin has 25 mm.
        const double top = l_.page.size.height() - l_.page.bottom - pageFooter_.b->height;
        Instance inst = measure(pageFooter_);
        const double room = l_.page.size.height() - top;
        if (inst.height > room) inst = split(inst, room).first;
        emit(inst, l_.page.left, top);
    }

    void newPage() {
        // The footer must come first, because startPage raises the page number and clears the page
        // totals the footer may print.
        finishPage();
        startPage();
    }

    // --- variables ---

    void resetVariables(Reset kind, int fromGroup) {
        for (size_t i = 0; i < l_.variables.size(); ++i) {
            const Variable& v = l_.variables[i];
            // A change of an outer group also ends the groups inside it: when group 1 of 0, 1 and
            // 2 changes, the variables of 1 and 2 start again and those of 0 run on. For other
            // kinds of reset fromGroup is ignored.
            if (v.reset != kind || (kind == Reset::Group && v.group < fromGroup)) continue;
            resetVariable(i);
        }
    }
    void resetVariable(size_t i) {
        Accumulator a;
        const Calc c = l_.variables[i].calc;
        // Sums and counts show 0 before their first row; the other kinds stay empty until a value
        // comes.
        if (c == Calc::Sum || c == Calc::Count) a.value = Decimal();
        acc_[i] = a;
    }

    // Adds the current row to every variable, in layout order. An expression that reads another
    // variable sees its new value if that one stands earlier, and its value from before this row
    // if it stands later. place calls this so that each row counts once.
    void updateVariables() {
        for (size_t i = 0; i < l_.variables.size(); ++i) {
            const Variable& v = l_.variables[i];
            const QString where = QStringLiteral("proměnná %1").arg(quoted(v.name));
            // Without an expression the value is simply true, which lets a count take in every
            // row.
            const Value x = varExpr_[i] ? eval(*varExpr_[i], where) : Value(true);
            Accumulator& a = acc_[i];
            // Nulls are left out, so an average divides by the number of filled values only.
            // Calc::Value takes the null over, because it mirrors the current row.
            if (isNull(x) && v.calc != Calc::Value) continue;
            auto num = [&]() -> const Decimal& {
                if (auto d = std::get_if<Decimal>(&x)) return *d;
                fail(where, QStringLiteral("výraz %1 nedává číslo").arg(quoted(v.expr->text())));
            };
            try {
                switch (v.calc) {
                    case Calc::Sum:
                        a.sum += num();
                        a.value = a.sum;
                        break;
                    case Calc::Count:
                        ++a.count;
                        a.value = Decimal(int64_t(a.count));
                        break;
                    case Calc::Average:
                        a.sum += num();
                        ++a.count;
                        // The result gets as many decimal places as the most precise value so far,
                        // but at least two: 1.5 and 2.125 are averaged to three places, whole
                        // numbers to two.
                        a.places = std::max({a.places, num().scale(), 2});
                        a.value = a.sum.divide(Decimal(int64_t(a.count)), a.places);
                        break;
                    case Calc::Minimum:
                    case Calc::Maximum: {
                        // compareValues gives 0 for different types, which would quietly ignore
                        // the value; mixed types are therefore reported.
                        if (!isNull(a.value) && typeOf(a.value) != typeOf(x))
                            fail(where, QStringLiteral("hodnoty různých typů"));
                        const int c = isNull(a.value) ? 0 : compareValues(x, a.value);
                        if (isNull(a.value) || (v.calc == Calc::Minimum ? c < 0 : c > 0))
                            a.value = x;
                        break;
                    }
                    case Calc::Value:
                        a.value = x;
                        break;
                }
            } catch (const DecimalOverflow&) {
                fail(where, QStringLiteral("součet mimo rozsah čísel"));
            }
        }
    }

    // --- runs ---

    void readRow(std::vector<Value>& into) {
        // The row is copied out of the source, because the previous row is still needed after the
        // source has moved on.
        into.resize(size_t(fields_.size()));
        for (int i = 0; i < fields_.size(); ++i) into[size_t(i)] = src_.value(i);
    }

    void resetRun() {
        // Clears what a pass builds up, but keeps the bound expressions and the loaded pictures
        // for the next pass. The page number goes back to 0 because startPage raises it before
        // use.
        doc_ = Document();
        pageNo_ = 0;
        rowNo_ = 0;
        row_ = nullptr;
        groupsActive_ = false;
        repeatUpTo_ = l_.groups.size();
        acc_.assign(l_.variables.size(), Accumulator());
        for (size_t i = 0; i < acc_.size(); ++i) resetVariable(i);
    }

    // Walks the rows one ahead of the printing: a group's end shows only when the next row is
    // read, yet its footer must print the row before. Two buffers hold these rows and row_ points
    // to the one expressions should see. An empty source gives the page frame and the summary
    // only.
    void runReport() {
        resetRun();
        std::vector<Value> a, b;
        std::vector<Value>*cur = &a, *prev = &b;
        const size_t groups = l_.groups.size();
        std::vector<Value> keys(groups);
        // Read before the first page starts, so that the title and page header can print fields of
        // the first row.
        const bool any = src_.first();
        if (any) {
            readRow(*cur);
            row_ = cur;
        }
        startPage();
        if (any) {
            for (size_t g = 0; g < groups; ++g) keys[g] = groupKey(g);
            groupsActive_ = true;
            for (size_t g = 0; g < groups; ++g) groupHeader(g);
            while (true) {
                ++rowNo_;
                place(detail_, true);
                // The printed row becomes prev and stays intact while the next is read into the
                // other buffer.
                std::swap(cur, prev);
                if (!src_.next()) break;
                readRow(*cur);
                row_ = cur;
                int changed = -1;
                for (size_t g = 0; g < groups; ++g) {
                    const Value k = groupKey(g);
                    // Finds the outermost group whose key differs; all inner groups end with it.
                    // Going from A / X to B / X changes group 0, so the inner group is closed and
                    // opened again although its own key is the same.
                    if (changed < 0 && !sameValue(k, keys[g])) changed = int(g);
                    keys[g] = k;
                }
                if (changed < 0) continue;
                // The closing footers, and any page break they cause, print the last row of the
                // group that ends. They run from the innermost group outwards.
                row_ = prev;
                for (int g = int(groups) - 1; g >= changed; --g) place(groupFooter_[size_t(g)]);
                // After the footers, which still print the totals, and before the new headers,
                // which must not see them.
                resetVariables(Reset::Group, changed);
                row_ = cur;
                for (size_t g = size_t(changed); g < groups; ++g) groupHeader(g);
            }
            row_ = prev;
            // Pages begun from here on hold only closing footers or the summary, so they repeat no
            // group headers.
            groupsActive_ = false;
            for (int g = int(groups) - 1; g >= 0; --g) place(groupFooter_[size_t(g)]);
        }
        place(summary_);
        finishPage();
    }

    Value groupKey(size_t g) const {
        return eval(groupExpr_[g], QStringLiteral("skupina %1").arg(quoted(l_.groups[g].name)));
    }

    // The header of group g starting; a page begun meanwhile repeats only the outer headers.
    void groupHeader(size_t g) {
        // Without this limit a page break before or inside this header would print it twice: once
        // as a repeated header and once by place.
        repeatUpTo_ = g;
        // On a page that has no content yet a new one would only leave a blank sheet behind, for
        // example before the first group.
        if (l_.groups[g].newPage && !fresh_) newPage();
        place(groupHeader_[g]);
        repeatUpTo_ = groupHeader_.size();
    }

    // Puts the rows into a fixed grid of cells, one label each, using the detail band alone. A
    // running cell number decides page, column and line, so there is no y_ and no page header or
    // footer.
    void runLabels() {
        resetRun();
        const LabelSetup& s = l_.label;
        const int perPage = s.perPage();
        // The start position counts from 1: starting at 4 leaves the first three cells of a partly
        // used sheet empty.
        const qint64 empty = std::max(0, opt_.labels.startPosition - 1);
        const int copies = std::max(1, opt_.labels.copies);
        std::vector<Value> values;
        qint64 cell = empty;
        pageNo_ = 1;
        doc_.pages.emplace_back();
        const auto pageFor = [&](qint64 c) {
            // With 24 labels per page and 29 skipped cells the first label belongs on page 2, so
            // both pages are created and pageNo_ becomes 2.
            while (qint64(doc_.pages.size()) <= c / perPage) {
                doc_.pages.emplace_back();
                if (int(doc_.pages.size()) > opt_.maxPages)
                    fail(QString(),
                         QStringLiteral("sestava by měla víc než %1 stran").arg(opt_.maxPages));
            }
            pageNo_ = int(c / perPage) + 1;
        };
        pageFor(cell);
        // The whole set of labels is repeated, not each label in turn, and the row number keeps
        // counting through the copies.
        for (int copy = 0; copy < copies; ++copy) {
            for (bool more = src_.first(); more; more = src_.next()) {
                readRow(values);
                row_ = &values;
                ++rowNo_;
                pageFor(cell);
                const int pos = int(cell % perPage);
                const int col = s.across ? pos % s.columns : pos / s.rows;
                const int line = s.across ? pos / s.columns : pos % s.rows;
                const double x = s.left + col * (s.width + s.hgap);
                const double y = s.top + line * (s.height + s.vgap);
                if (condition(detail_.printWhen, detail_.b->where)) {
                    Instance inst = measure(detail_);
                    // A label cannot continue in the next cell, so what is too tall is cut off and
                    // the rest dropped.
                    if (inst.height > s.height + kEps) inst = split(inst, s.height).first;
                    emit(inst, x, y);
                }
                // Counted even when the condition suppressed the label, which leaves its cell
                // blank.
                ++cell;
            }
        }
    }

    // Layout, rows and context are held by reference and must outlive the run.
    const Layout& l_;
    RowSource& src_;
    const ReportContext& ctx_;
    // A copy, because check passes a temporary that is gone before prepare runs.
    RenderOptions opt_;
    QStringList fields_;
    QString alias_;
    QHash<QString, int> fieldIndex_, namedIndex_, varIndex_;
    std::vector<Value> named_;

    PBand title_, pageHeader_, detail_, summary_, pageFooter_;
    std::vector<Expression> groupExpr_;
    std::vector<PBand> groupHeader_, groupFooter_;
    std::vector<std::optional<Expression>> varExpr_;
    // Set while binding, read by render after each pass.
    bool needsPageCount_ = false;

    TextMeasure measure_;
    QHash<QString, QImage> images_;

    Document doc_;
    // Points into a buffer local to runReport or runLabels, so it can be read only while one of
    // them runs.
    const std::vector<Value>* row_ = nullptr;
    std::vector<Accumulator> acc_;
    int pageNo_ = 0;
    int pageCount_ = 0;
    qint64 rowNo_ = 0;
    // The next free position, in mm from the top of the page; the body ends at bodyBottom_.
    double y_ = 0;
    double bodyBottom_ = 0;
    // True while the current page holds nothing but its title and headers.
    bool fresh_ = true;
    bool groupsActive_ = false;
    size_t repeatUpTo_ = 0;  // groups whose headers a new page repeats
};

}  // namespace

ReportResult<Document> LayoutRenderer::render(const Layout& layout, RowSource& rows,
                                              const ReportContext& context,
                                              const RenderOptions& options) {
    // The bands point into the layout and the rows are read during the run, but the returned
    // document owns its primitives and needs neither afterwards.
    try {
        Run run(layout, rows, context, options);
        run.prepare();
        return run.render();
    } catch (const RunError& e) {
        return ReportError{e.message};
    }
}

// Binds the layout against column names alone, without reading a row. This finds faulty
// expressions, unreadable fixed pictures and unregistered barcodes; faults that depend on data
// appear only when rendering. An empty error means that binding succeeded.
ReportError LayoutRenderer::check(const Layout& layout, const QString& alias,
                                  const QStringList& fields, const ReportContext& context) {
    ValueRows none(alias, fields);
    try {
        Run run(layout, none, context, {});
        run.prepare();
    } catch (const RunError& e) {
        return ReportError{e.message};
    }
    return {};
}

}  // namespace zelvar::knih::report
