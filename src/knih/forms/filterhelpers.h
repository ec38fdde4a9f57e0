// The filter-dialog helpers on the window side (see knih/conditions/filterdialog.h for the
// rules): a filter dialog's widgets as a container of named controls, its check boxes and
// from-values wired to `filtrrefresh`, and the list's filter heading read through the list's
// `Filtr` button and settings files.
#pragma once

#include <QString>

class QWidget;

namespace zelvar::knih {

class FBase;

// Enables the value controls of each ticked condition of `dialog`; with `control` given, that
// control's own rule runs as well (a from-value fills an empty to-value).
void filtrrefresh(QWidget* dialog, const QString& control = {});
// Clears every condition of `dialog` (the base window's "Zrušit všechny označené volby").
void filtrunselect(QWidget* dialog);
// Runs filtrrefresh with the control's name when one of the dialog's check boxes is clicked
// and when a from-value (`Txt{x}1`, `Spi{x}1`) loses the focus; call once the controls exist.
void connectFiltrRefresh(QWidget* dialog);
// The report heading of `list`'s stored filter: "" while its button `Filtr` shows no "+".
QString filtrnadpis(FBase& list, const QString& name = {});

}  // namespace zelvar::knih
