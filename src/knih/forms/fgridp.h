// The document items list `fgridp`: the base of the windows that list the items of one
// document while its header is edited (invoice, order, cash, bank and internal document items,
// stock movements). It has no tables of its own: it works in the set of the document window
// that opened it, on the buffered item source `p_source` ("fvpolozv"), which the document's
// save writes and its cancel reverts. It supplies the buttons, keys, enabling and resizing of
// such a list and four operations on the items (logic/fgridplogic.h):
//
//   myostatni_menu("radkovani" / "tridit_datum")  renumbering and date order
//   kumulace                                       merging equal items, after a question
//   ostatni_zmenasazbydph                          the rate of the current item's rate class
//   vlozitpolozky                                  items from the text on the clipboard
//
// The item edit windows and the menu of other functions are the subclasses' own (the virtual
// button handlers).
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "knih/core/date.h"
#include "knih/forms/logic/fgridplogic.h"
#include "knih/grid/cgrid.h"
#include "knih/ui/fbase.h"

class QComboBox;
class QPushButton;

namespace zelvar::knih {

// Tooltips of the item list's controls.
inline const QString kTipPolozkyZpet =
    QStringLiteral("Ukončení činnosti a návrat do předchozího formuláře");
inline const QString kTipPolozkyPridat =
    QStringLiteral("Přidání nového záznamu do seznamu položek");
inline const QString kTipPolozkyOpravit =
    QStringLiteral("Oprava aktuálního záznamu seznamu položek");
inline const QString kTipPolozkyVymazat =
    QStringLiteral("Vymazání aktuálního záznamu ze seznamu položek");
inline const QString kTipPolozkyKopirovat =
    QStringLiteral("Vložení kopie aktuálního záznamu do seznamu položek");
inline const QString kTipPolozkyCobox2 = QStringLiteral("Nastavení typu položky");
inline const QString kTipPolozkyOstatni = QStringLiteral("Ostatní funkce");
// The input dialog the rate change asks with, and its mask.
inline const QString kWindowInput = QStringLiteral("input");
inline const QString kMaskSazba = QStringLiteral("99%");

// Where the lines of pasted text go: asked at the mouse position; nullopt ends the operation.
using PasteTargetChooser = std::function<std::optional<PasteTarget>(QWidget* over)>;

class FGridp : public FBase {
    Q_OBJECT

public:
    explicit FGridp(const QString& name, QWidget* parent = nullptr);
    ~FGridp() override;

    // Properties.
    qint64 c_rec = 0;    // a record number kept by subclasses
    bool vyber = false;  // the list was opened to pick an item
    QString p_source;    // alias of the item source in the document's set ("fvpolozv")

    // Members.
    CGrid* Grid1;
    QPushButton* Zpet;       // "Zpět"
    QPushButton* Pridat;     // "Přidat"
    QPushButton* Opravit;    // "Opravit"
    QPushButton* Vymazat;    // "Vymazat"
    QPushButton* Kopirovat;  // "Kopírovat"
    QComboBox* Cobox2;       // kind of the next item
    QPushButton* Ostatni;    // "Ostatní", hidden unless the subclass shows it

    // The document window's set of tables (an object argument that is a window, else the
    // first framework window up the parent chain that has one).
    DataSet* dataSession() const override;
    bool hasPrivateDataSession() const override { return false; }
    bool isListWindow() const override { return true; }
    QString windowClass() const override { return QStringLiteral("fgridp"); }
    QString gridRecordSource() const override { return p_source; }
    // The item source; null while it is not open.
    Cursor* items() const;
    bool hasCurrentItem() const;

    // --- Operations ---
    // The keys of the item grid: Enter (Vybrat with `vyber`, else Opravit), F3 Vymazat, Space
    // Přidat; true when the key was taken.
    bool mykeybgrid(QKeyEvent* e);
    // "radkovani", "tridit_datum"; subclasses add their own choices.
    virtual void myostatni_menu(const QString& choice);
    // Asks, merges the equal items, re-activates.
    void kumulace();
    // Asks for the new rate of the items at the current item's rate (rates valid at the
    // document's date).
    void ostatni_zmenasazbydph();
    // Items from the text on the clipboard.
    Q_INVOKABLE void vlozitpolozky();
    // The grid layout memory (gridlayout.h), as the context menu's layout reset calls it.
    Q_INVOKABLE void restoregrid(const QString& name = {}, const QString& mode = {});
    // Activate: the item source becomes the current table, the grid takes the focus, the
    // buttons follow the current item. Runs when the window becomes active.
    virtual void activate();
    void refreshButtons();

    // The header row of the document whose items are listed: the opening window's current row
    // of its table `ftable`; null when there is none.
    virtual Cursor* documentHeader() const;
    // The document's date of issue `dat_vyst` and of taxable supply `dat_uzp` (empty when the
    // header lacks them).
    virtual std::pair<Date, Date> documentDates() const;

    // Tests choose the paste target; empty: a menu at the mouse position.
    static void setPasteTargetChooser(PasteTargetChooser chooser);

    // --- Buttons (subclasses fill them in) ---
    virtual void zpet();
    virtual void vybrat() {}
    virtual void pridat() {}
    virtual void opravit() {}
    virtual void vymazat() {}
    virtual void kopirovat() {}
    virtual void ostatni() {}

protected:
    bool init(const WindowRequest& request) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool gridDrop(QEvent* e);
    void afterChange(const DbError& error);
    FBase* opener() const;
};

}  // namespace zelvar::knih
