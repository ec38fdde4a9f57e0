// The desktop tiles of the class library `qvrcont`: every tile (`contbase` subclass) with its
// caption, picture, the window it opens and that window's arguments, and the click rules: an
// open window comes forward unchanged (the invoice and order lists by their book), otherwise it
// opens with the tile's arguments taken at the moment of the click; a few tiles switch the
// desktop, start an outside program or open the law collection instead.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "shell/desktop/desktopcontext.h"

namespace zelvar::shell::desktop {

enum class TileAction {
    General,        // the general click opens `p_form`
    Firmy,          // disables itself, then the general click (the company list as a picker)
    SwitchDesktop,  // disables itself and shows the desktop of its own name
    Ostrev,         // its picture starts the financial-analysis program
    PrimyKanalKB,   // its picture starts the bank's direct-channel client
    SbirkaZakonu,   // opens the law collection's home page
};

struct TileDef {
    QString name;     // the tile class name, also the favourites' entry
    QString caption;  // Label1
    QString picture;  // Image1, relative to the program folder ("bitm\sklad\sklady.png")
    QString form;     // p_form: the window it opens; empty for a tile with its own action
    ArgList args;     // p_parametry
    TileAction action = TileAction::General;
};

const std::vector<TileDef>& tileTable();
const TileDef* findTile(const QString& name);  // any case

// The tile disables itself before its action runs, since its action rebuilds the desktop.
bool tileDisablesItself(const TileDef& tile);

// What a click on the tile or its caption (or on the picture) does. `switchDesktop` sets
// p_plocha and builds it.
class TileClick {
public:
    TileClick(DesktopWindows& windows, DesktopHooks hooks,
              std::function<void(const QString& desktop)> switchDesktop);

    // Click on the tile or its caption.
    void click(const TileDef& tile);
    // Click on the picture: the two tiles with an outside program start it, others click.
    void clickPicture(const TileDef& tile);

private:
    void generalClick(const TileDef& tile);

    DesktopWindows& windows_;
    DesktopHooks hooks_;
    std::function<void(const QString&)> switchDesktop_;
};

// The file the picture override takes instead of the tile's picture: the picture's path after
// the folder `bitm`, without its extension, with bmp (else jpg) in the folder `ikony` of the
// program folder; empty when neither exists.
QString ikonyOverride(const QString& programDir, const QString& picture);

}  // namespace zelvar::shell::desktop
