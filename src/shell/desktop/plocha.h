// The tile desktop `ContPlocha` of the main window: the table of desktops (heading, help page,
// tiles with their conditions), the build `defplocha` with the placement `defplocha1` (zoomed
// steps, new rows at the right edge, hidden tiles shown again where they stand), the fallback
// to a desktop the company's letters allow, and the favourites `oblibene` kept in the
// workstation's settings file `oblibene` of the company.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "shell/desktop/desktopcontext.h"

namespace zelvar::shell::desktop {

enum class TileCondition {
    Always,
    Ostrev,       // the financial-analysis program was found
    Prispevkove,  // letter 1 and the marker of contributory organisations
    LetterO,      // retail sale
    Letter1,      // tasks
};

struct DesktopTile {
    QString name;
    TileCondition condition = TileCondition::Always;
};

struct DesktopDef {
    QString name;                    // value of p_plocha
    QString heading;                 // LblPlocha
    QString helpPage;                // page of the help pane
    std::vector<DesktopTile> tiles;  // empty for oblibene: the favourites list
};

inline const QString kOblibene = QStringLiteral("oblibene");
inline const QString kEmptyDesktopText =
    QStringLiteral("Tomuto zobrazení neodpovídá žádná položka");
inline const QString kEmptyDesktopShortText = QStringLiteral("Nejsou položky");
inline const QString kOblibeneTitle = QStringLiteral(" Oblíbené položky");
inline const QString kOblibeneRemove = QStringLiteral("Odstranit z oblíbených položek?");
inline const QString kOblibeneAdd = QStringLiteral("Přidat k oblíbeným položkám?");
inline const QString kOblibeneDuplicate =
    QStringLiteral("Zvolený prvek je již zařazen v oblíbených");

const std::vector<DesktopDef>& desktopTable();
const DesktopDef* findDesktop(const QString& name);

// The desktop shown for `plocha`: itself when the company has the letter it needs (and it is a
// known desktop), else jucetni with J, pucetni with P, otherwise ostatni.
QString allowedDesktop(const QString& plocha, const CompanyContext& company);

// The tile names of a desktop in placement order, conditions applied; for oblibene the
// non-empty favourites.
QStringList desktopTileNames(const DesktopDef& desktop, const CompanyContext& company,
                             const QStringList& favourites);

// `defplocha1`'s positions: the first tile at 10, 10; each next one 65 × zoom to the right,
// or at the start of a new row 75 × zoom lower when it would pass the desktop's width
// − 70 × zoom (+ the window's width change since the last layout pass).
class TilePlacer {
public:
    TilePlacer(double zoom, int desktopWidth, int widthDelta = 0);
    QPointF next();

private:
    double zoom_;
    double limit_;
    bool first_ = true;
    QPointF pos_;
};

// The favourites list in the workstation's settings file `oblibene` of the company.
class OblibeneStore {
public:
    virtual ~OblibeneStore() = default;
    virtual QStringList read() const = 0;
    // Throws knih::SettingsWriteError.
    virtual void write(const QStringList& names) = 0;
};

// The settings file `oblibene` with the workstation's extension in the company folder (the
// local file in a per-user local copy), variable pm_oblibene; an empty list is one empty entry.
class FileOblibeneStore : public OblibeneStore {
public:
    QStringList read() const override;
    void write(const QStringList& names) override;
    static QString path();
};

// What the desktop pane does for the build.
class DesktopView {
public:
    virtual ~DesktopView() = default;
    // Removes the enabled tiles and the empty-desktop text; hides each disabled tile and
    // enables it again.
    virtual void clearForRebuild() = 0;
    virtual void setHeading(const QString& heading) = 0;
    virtual int desktopWidth() const = 0;
    // The window's width change since the last layout pass (0 after one).
    virtual int widthDelta() const { return 0; }
    // Shows the hidden tile of that name where it stands; false when there is none.
    virtual bool showHiddenTile(const QString& name) = 0;
    // Adds a tile of that class at the position, zoomed.
    virtual void addTile(const QString& name, QPointF position, double zoom) = 0;
    virtual int visibleTileCount() const = 0;
    virtual int textWidth(const QString& text) const = 0;
    // The centred label of an empty desktop.
    virtual void showEmptyText(const QString& text) = 0;
    // Disables the tile (its own handler rebuilds the desktop).
    virtual void disableTile(const QString& name) = 0;
    // Help pane and pointer; the default does nothing.
    virtual void showHelpPage(const QString& page) {}
    virtual void restorePointer() {}
};

class Plocha {
public:
    Plocha(DesktopView& view, OblibeneStore& store, DesktopHooks hooks);

    QString p_plocha = QStringLiteral("ostatni");
    QString p_plochaakt;
    double zoom() const;

    // Builds p_plocha unless it is the desktop built last; "Resize" (any case) leaves the help
    // pane alone.
    void defplocha(const QString& mode = {});
    // Sets p_plocha and builds it.
    void show(const QString& desktop);
    // Forces the next build (layout pass, company switch).
    void invalidate() { p_plochaakt.clear(); }

    // A tile's right click: asks to remove it on the favourites desktop, else to add it.
    void oblibene(const QString& tileName);

    // The zoom factor; unset: the main window's p_zvetsenizelvar.
    std::function<double()> zoomSource;

private:
    DesktopView& view_;
    OblibeneStore& store_;
    DesktopHooks hooks_;
};

}  // namespace zelvar::shell::desktop
