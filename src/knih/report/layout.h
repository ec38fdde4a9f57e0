// Report and label layouts: the model and its file format. A layout is one JSON file in a
// folder of the report tree: `<name>.report.json` for a report, `<name>.label.json` for a
// label sheet; the layout's name is the file name without that ending. Lengths are in
// millimetres from the top left corner of the band (or of the label). See REPORTS.md.
#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "knih/report/document.h"
#include "knih/report/error.h"
#include "knih/report/expression.h"
#include "knih/report/format.h"

namespace zelvar::knih::report {

enum class LayoutKind { Report, Label };

// File endings of the two kinds.
inline const QString kReportSuffix = QStringLiteral(".report.json");
inline const QString kLabelSuffix = QStringLiteral(".label.json");

enum class ObjectType { Text, Field, Line, Box, Image, Barcode };

struct LayoutObject {
    ObjectType type = ObjectType::Text;
    QString name;  // given in the file, else "<type> <n>" counted in its band
    QRectF rect;   // mm within the band
    // Text: a literal `text` or an `expr`; field: `field` (a name, kept as expr); image: a
    // `file` beside the layout or an `expr` giving a path; barcode: `expr` gives the data.
    QString text;
    std::optional<Expression> expr;
    std::optional<Expression> printWhen;
    DisplayFormat format;
    FontSpec font;
    Align align = Align::Left;
    QColor color = Qt::black;
    bool stretch = false;  // text grows downwards (and the band with it); box/line too
    bool wrap = true;      // text breaks into lines at the width
    double penWidth = 0.2;
    QColor fill;  // box fill, invalid = none
    QString file;
    QString symbology;  // barcode kind ("qr", "code128", ...), as registered
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

struct Band {
    BandKind kind = BandKind::Detail;
    bool present = false;
    double height = 0;
    std::optional<Expression> printWhen;
    std::vector<LayoutObject> objects;
    QString where;  // Czech name for messages: "detail", "záhlaví skupiny „ucet“"
};

struct Group {
    QString name;
    Expression expr;
    Band header;
    Band footer;
    bool newPage = false;       // each group starts a page
    bool repeatHeader = false;  // the header again at the top of a continued page
};

enum class Calc { Sum, Count, Average, Minimum, Maximum, Value };
enum class Reset { Report, Page, Group };

struct Variable {
    QString name;  // lower case
    Calc calc = Calc::Sum;
    std::optional<Expression> expr;  // count may go without
    Reset reset = Reset::Report;
    int group = -1;  // index of the group whose end resets it
};

struct PageSetup {
    QSizeF size{210, 297};
    double left = 10, top = 10, right = 10, bottom = 10;
};

struct LabelSetup {
    int columns = 1;
    int rows = 1;
    double width = 0, height = 0;  // one label
    double left = 0, top = 0;      // the first label's corner on the sheet
    double hgap = 0, vgap = 0;     // between labels
    bool across = true;            // fill rows first ("across") or columns ("down")
    int perPage() const { return columns * rows; }
};

struct Layout {
    LayoutKind kind = LayoutKind::Report;
    QString name;    // from the file name
    QString title;   // document title (PDF, preview); default the name
    QString folder;  // folder of the file, for images beside it
    PageSetup page;
    FontSpec font;
    std::vector<Variable> variables;
    std::vector<Group> groups;
    Band titleBand;
    Band pageHeader;
    Band detail;
    Band summary;
    Band pageFooter;
    LabelSetup label;

    // Every band in printing order of kinds, the groups' bands included.
    std::vector<const Band*> bands() const;
};

// Reads a layout file; the kind follows from its ending. Every fault is a Czech message that
// names the layout, the band, the object and the property or expression.
ReportResult<Layout> loadLayout(const QString& path);
// Parses layout text; `name` and `folder` as a file of that name in that folder would give.
ReportResult<Layout> parseLayout(const QByteArray& json, LayoutKind kind, const QString& name,
                                 const QString& folder = {});

struct LayoutFile {
    QString name;  // file name without the ending
    QString path;
};
// The layouts of one kind in `folder`, sorted by file name (case ignored).
QList<LayoutFile> layoutFiles(const QString& folder, LayoutKind kind);
// The layout of that name (case ignored) in `folder`.
std::optional<LayoutFile> findLayout(const QString& folder, const QString& name, LayoutKind kind);

}  // namespace zelvar::knih::report
