/*
 * Remembers a window's size and its grid's column widths and positions in a workstation settings
 * file, and puts them back. When the window opens, restoregrid records the designed layout in
 * p_initproperties and then applies the stored file, so this call has to come before savegrid or
 * the REINIT and RESET modes, which do nothing without that record. savegrid compares the current
 * layout with the stored values, or with the initial ones where nothing is stored, and writes the
 * file. Reading goes through StoredLayout, whose empty elements leave the target untouched when
 * applied.
 */
#include "knih/forms/logic/gridlayout.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <numeric>

#include "knih/core/services.h"
#include "knih/settings/variables.h"

namespace zelvar::knih {

namespace {

const QString kColumn = QStringLiteral("p_column");
const QString kHeight = QStringLiteral("p_columnheigh");
const QString kWidth = QStringLiteral("p_columnwidth");

// A stored layout: an empty element means the initial value.
struct StoredLayout {
    std::optional<int> height;
    std::optional<int> width;
    // Both vectors are indexed by the grid's 0-based column and sized together by the constructor,
    // while the positions held in orders are 1-based.
    std::vector<std::optional<int>> widths;
    std::vector<std::optional<int>> orders;

    explicit StoredLayout(int columns) : widths(columns), orders(columns) {}
};

// A value of another type counts as empty, so it falls back to the initial value instead of
// becoming 0.
std::optional<int> number(const Value& v) {
    if (typeOf(v) != ValueType::Number) return std::nullopt;
    return static_cast<int>(numberOf(v).round(0).toInt64());
}

std::optional<int> single(const VariableSet& vars, const QString& name) {
    const Variable* v = vars.find(name);
    if (!v || isArray(*v)) return std::nullopt;
    return number(std::get<Value>(*v));
}

// The layout file `path` read for a grid of `columns` columns; nullopt when there is none.
// Stored rows of columns the grid no longer has are left out.
std::optional<StoredLayout> readStored(const QString& path, int columns) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    StoredLayout out(columns);
    VariableSet vars;
    // A file that exists but does not read gives a layout with every element empty, not nullopt.
    // Callers then still take the branch for a stored layout, and applying it changes nothing.
    if (vars.read(path) != ReadResult::Read) return out;
    out.height = single(vars, kHeight);
    out.width = single(vars, kWidth);
    if (const Variable* v = vars.find(kColumn); v && isArray(*v)) {
        const VariableArray& a = std::get<VariableArray>(*v);
        // An array without a second dimension is taken as one width per element, with no
        // positions.
        const int perRow = a.columns > 0 ? a.columns : 1;
        const int rows = a.columns > 0 ? a.rows : static_cast<int>(a.elements.size());
        for (int i = 0; i < std::min(rows, columns); ++i) {
            // Elements lie row by row: with two per row, column 1 has its width at index 2 and its
            // position at index 3. The bounds checks leave the elements of a short array empty.
            const size_t at = static_cast<size_t>(i) * perRow;
            if (at < a.elements.size()) out.widths[i] = number(a.elements[at]);
            if (perRow > 1 && at + 1 < a.elements.size())
                out.orders[i] = number(a.elements[at + 1]);
        }
    }
    return out;
}

void writeStored(const QString& path, const GridLayout& layout) {
    VariableSet vars;
    if (!layout.columns.empty()) {
        VariableArray a;
        a.rows = static_cast<int>(layout.columns.size());
        a.columns = 2;
        for (const ColumnLayout& c : layout.columns) {
            a.elements.push_back(Decimal(c.width));
            a.elements.push_back(Decimal(c.order));
        }
        vars.set(kColumn, a);
    }
    vars.set(kHeight, Value{Decimal(layout.height)});
    vars.set(kWidth, Value{Decimal(layout.width)});
    vars.write(path);
}

// Applies what is given: the size, the widths, then the positions in ascending order, so that
// every column given a position ends there whatever the positions of the others were.
void apply(GridLayoutTarget& target, const StoredLayout& layout) {
    if (layout.height) target.setHeight(*layout.height);
    if (layout.width) target.setWidth(*layout.width);
    const int count = target.columnCount();
    for (int i = std::min<int>(count, layout.widths.size()) - 1; i >= 0; --i)
        if (layout.widths[i]) target.setColumnWidth(i, *layout.widths[i]);
    std::vector<int> moved;
    // Positions outside 1 to count are dropped, for instance those stored when the grid had more
    // columns.
    for (int i = 0; i < std::min<int>(count, layout.orders.size()); ++i)
        if (layout.orders[i] && *layout.orders[i] >= 1 && *layout.orders[i] <= count)
            moved.push_back(i);
    // Each move shifts other columns, so the order of moves matters. With columns A, B, C stored
    // at 3, 1, 2, the moves give B A C, then B C A, and A is already at 3. For equal positions the
    // stable sort moves the higher column index last, so that one takes the place.
    std::stable_sort(moved.begin(), moved.end(),
                     [&](int a, int b) { return *layout.orders[a] < *layout.orders[b]; });
    for (int i : moved) target.setColumnOrder(i, *layout.orders[i]);
}

// Every element is filled, so apply sets the complete initial layout and not just parts of it.
StoredLayout storedFrom(const GridLayout& layout) {
    StoredLayout out(static_cast<int>(layout.columns.size()));
    out.height = layout.height;
    out.width = layout.width;
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        out.widths[i] = layout.columns[i].width;
        out.orders[i] = layout.columns[i].order;
    }
    return out;
}

}  // namespace

QVariantList GridLayout::toProperties() const {
    QVariantList rows;
    rows.append(QVariant(QVariantList{name, QVariant()}));
    rows.append(QVariant(QVariantList{height, width}));
    for (const ColumnLayout& c : columns) rows.append(QVariant(QVariantList{c.width, c.order}));
    return rows;
}

std::optional<GridLayout> GridLayout::fromProperties(const QVariantList& properties) {
    // The name row and the size row are the minimum; fewer means that no initial layout has been
    // recorded.
    if (properties.size() < 2) return std::nullopt;
    GridLayout out;
    out.name = properties.at(0).toList().value(0).toString();
    const QVariantList size = properties.at(1).toList();
    out.height = size.value(0).toInt();
    out.width = size.value(1).toInt();
    for (qsizetype i = 2; i < properties.size(); ++i) {
        const QVariantList row = properties.at(i).toList();
        out.columns.push_back({row.value(0).toInt(), row.value(1).toInt()});
    }
    return out;
}

GridLayout GridLayout::current(const GridLayoutTarget& target, const QString& name) {
    GridLayout out;
    out.name = name;
    out.height = target.height();
    out.width = target.width();
    for (int i = 0; i < target.columnCount(); ++i)
        out.columns.push_back({target.columnWidth(i), target.columnOrder(i)});
    return out;
}

QString layoutSettingName(const QString& name, const QString& windowName) {
    // The suffix is added to a given name too, so callers pass it without "grid".
    return (name.isEmpty() ? windowName : name).toLower() + QStringLiteral("grid");
}

void restoregrid(GridLayoutTarget& target, QVariantList& p_initproperties, const QString& name,
                 const QString& mode) {
    const QString settingName = layoutSettingName(name, target.windowName());
    const QString m = mode.toUpper();
    const int count = target.columnCount();
    if (m.isEmpty()) {
        // Recorded before the stored layout is applied; otherwise the user's layout would become
        // the initial one and RESET could not bring back the design.
        p_initproperties = GridLayout::current(target, settingName).toProperties();
        if (const auto stored = readStored(target.layoutFile(settingName), count)) {
            apply(target, *stored);
            target.relayout();
        }
        return;
    }
    std::optional<GridLayout> initial = GridLayout::fromProperties(p_initproperties);
    if (!initial) return;
    if (m == QLatin1String("REINIT")) {
        // Only the name changes in the record, so later savegrid and RESET calls work on the new
        // file while the initial sizes stay.
        initial->name = settingName;
        p_initproperties = initial->toProperties();
        if (const auto stored = readStored(target.layoutFile(settingName), count))
            apply(target, *stored);
        else
            apply(target, storedFrom(*initial));
        target.relayout();
        return;
    }
    if (m == QLatin1String("RESET")) {
        // The file comes from the recorded name; the name argument plays no part here.
        QFile::remove(target.layoutFile(initial->name));
        apply(target, storedFrom(*initial));
        target.relayout();
    }
}

void savegrid(GridLayoutTarget& target, QVariantList& p_initproperties, const QString& mode) {
    std::optional<GridLayout> initial = GridLayout::fromProperties(p_initproperties);
    if (!initial) return;
    const bool init = mode.toUpper() == QLatin1String("INIT");
    const QString path = target.layoutFile(initial->name);
    const int count = target.columnCount();
    const std::optional<StoredLayout> stored = readStored(path, count);
    // INIT without a stored layout only moves the baseline, so columns rearranged by the window
    // itself do not later count as a user's change.
    if (init && !stored) {
        p_initproperties = GridLayout::current(target, initial->name).toProperties();
        return;
    }
    const StoredLayout working = stored.value_or(StoredLayout(count));
    const GridLayout now = GridLayout::current(target, initial->name);
    GridLayout out = now;
    bool changed = false;
    // An empty working value is the initial one; it takes the current one when they differ.
    auto settle = [&](const std::optional<int>& kept, int initialValue, int currentValue) {
        const int value = kept.value_or(initialValue);
        // With an initial width of 80 and nothing stored, a current 95 is a change; once 95 is
        // stored, 95 is none, but going back to 80 is.
        if (value != currentValue) changed = true;
        return currentValue;
    };
    out.height = settle(working.height, initial->height, now.height);
    out.width = settle(working.width, initial->width, now.width);
    for (int i = count - 1; i >= 0; --i) {
        // A column added after the initial layout was recorded is compared with its own current
        // values, so it counts as changed only against a stored value.
        const bool known = i < static_cast<int>(initial->columns.size());
        const ColumnLayout first = known ? initial->columns[i] : now.columns[i];
        out.columns[i].width = settle(working.widths[i], first.width, now.columns[i].width);
        out.columns[i].order = settle(working.orders[i], first.order, now.columns[i].order);
    }
    if (!init) {
        if (!changed) return;
        const MessageRequest question{kSavegridQuestion, kTitleQuestion, MessageIcon::Question,
                                      Buttons::YesNo};
        // Any answer but Yes leaves the file as it was, and the next opening applies the earlier
        // layout again.
        if (messages().messageBox(question) != Answer::Yes) return;
    }
    // All current values are written, including unchanged ones, so elements that were empty in the
    // file become fixed numbers.
    writeStored(path, out);
}

}  // namespace zelvar::knih
