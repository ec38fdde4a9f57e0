// Grid layout memory of the windows with a grid (`restoregrid`, `savegrid`): per workstation
// the size the user gave the window and the widths and order of its grid's columns, kept in the
// workstation settings file named after the window with "grid" added (`pudenikgrid`), with the
// variables `p_column` (per column its width and display position), `p_columnheigh` and
// `p_columnwidth`; an empty element means the initial value. The initial layout is the window's
// `p_initproperties`: row 1 the setting name, row 2 height and width, row 2 + i width and
// display position of column i. A changed layout is stored only after the question; "RESET"
// deletes the file and puts the designed layout back.
#pragma once

#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

namespace zelvar::knih {

inline const QString kSavegridQuestion = QStringLiteral(
    "Uložit změny v nastavení sloupců seznamu položek?\n\n"
    "Výchozí nastavení vrátíte zpět pravým tlačítkem myši - volba \"Výchozí nastavení\".");

// The window and its grid as the layout memory sees them. Column positions are 1-based; setting
// one moves the column there and shifts the columns between (as dragging a header does).
class GridLayoutTarget {
public:
    virtual ~GridLayoutTarget() = default;
    virtual QString windowName() const = 0;
    // The full name of the workstation settings file `settingName` (memstanice).
    virtual QString layoutFile(const QString& settingName) const = 0;
    virtual int height() const = 0;
    virtual int width() const = 0;
    virtual void setHeight(int height) = 0;
    virtual void setWidth(int width) = 0;
    virtual int columnCount() const = 0;
    virtual int columnWidth(int column) const = 0;
    virtual int columnOrder(int column) const = 0;
    virtual void setColumnWidth(int column, int width) = 0;
    virtual void setColumnOrder(int column, int position) = 0;
    // The window lays itself out again (its resize handling) and is centred on the screen.
    virtual void relayout() = 0;
};

// One column of a layout.
struct ColumnLayout {
    int width = 0;
    int order = 0;
    bool operator==(const ColumnLayout&) const = default;
};

// A whole layout, as `p_initproperties` holds it.
struct GridLayout {
    QString name;  // the setting name
    int height = 0;
    int width = 0;
    std::vector<ColumnLayout> columns;

    bool operator==(const GridLayout&) const = default;
    // The array rows of `p_initproperties`; empty when the window has none recorded.
    QVariantList toProperties() const;
    static std::optional<GridLayout> fromProperties(const QVariantList& properties);
    // The current layout of `target` under `name`.
    static GridLayout current(const GridLayoutTarget& target, const QString& name);
};

// The setting name: the given name, or the window's, in lower case, followed by "grid".
QString layoutSettingName(const QString& name, const QString& windowName);

// restoregrid: mode empty (the window opens: records the initial layout, applies a stored
// one), "REINIT" (another setting name: its stored layout, else the initial one) or "RESET"
// (deletes the stored layout, applies the initial one). Modes compare in any case.
void restoregrid(GridLayoutTarget& target, QVariantList& p_initproperties, const QString& name = {},
                 const QString& mode = {});

// savegrid: mode empty (the window closes: asks before storing a changed layout) or "INIT"
// (after the window rearranged its columns: without a stored layout the current one becomes
// the initial one; with one, the current layout replaces it without a question). Nothing
// happens before restoregrid has recorded the initial layout. Throws SettingsWriteError when
// the file cannot be written.
void savegrid(GridLayoutTarget& target, QVariantList& p_initproperties, const QString& mode = {});

}  // namespace zelvar::knih
