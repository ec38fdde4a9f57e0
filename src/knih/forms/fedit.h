// The edit window `fedit`: the base of every modal edit window (the windows named after their
// list with "e" added) and of the small dialogs that need a confirm and a cancel button. A list
// opens it through the window registry with "pridat", "kopirovat" or an empty action; it has no
// tables of its own and works in the list's `DataSet` (the set of the window that opened it, or
// of an object argument that is a window), on the buffered current row of its table `ftable`.
//
//   Zpět      reverts the buffered changes of the table and closes; Esc and the close box
//             run Zpět's handler, so a subclass's Zpět decides in all three cases
//   Uložit    leaves the field being edited (its validation runs), checks the fields (the
//             first fault is shown and gets the focus), saves the row through the record
//             services, sets `g_feditulozit` and closes
//   Další     the same save, then a new blank row ("NEW") in the same window; PgDn while
//             Další is visible and enabled
//   CmdDokumenty  the files linked to the document, under a temporary key while it is new
//   Kontace   the posting of the row, "Kontace +" once it has an account or code
//
// Controls are bound to the row by their dynamic property "controlSource" ("doklad" or
// "alias.doklad"): `refresh()` shows the row, leaving a control writes a changed value into the
// buffer unless the subclass's `validField` refuses it, which puts the row's value back; a save
// by access key (the focus staying in the field) leaves the fields first. On activation in SQL
// mode, dates equal to the SQL empty date show empty; that blanking changes nothing in the buffer.
#pragma once

#include <QPointer>
#include <QString>
#include <optional>

#include "knih/core/decimal.h"
#include "knih/core/value.h"
#include "knih/data/cursor.h"
#include "knih/records/qvrappf.h"
#include "knih/ui/fbase.h"
#include "knih/vat/sazbydph.h"
#include "knih/vat/vat.h"

class QFrame;
class QPushButton;

namespace zelvar::knih {

class DataSet;

// Texts of the edit window.
inline const QString kZpetToolTip =
    QStringLiteral("Ukončení činnosti a návrat do předchozího formuláře bez uložení údajů");
inline const QString kUlozitToolTip =
    QStringLiteral("Uložení údajů s návratem do předchozího formuláře");
inline const QString kDalsiToolTip =
    QStringLiteral("Uložení údajů bez návratu do předchozího formuláře");
inline const QString kDokumentyToolTip =
    QStringLiteral("Doplňující podklady pro Kontrolní Hlášení");
inline const QString kKontaceCaption = QStringLiteral("Kontace");
inline const QString kKontacePlusCaption = QStringLiteral("Kontace +");
// The action the base Další hands to the opening handler.
inline const QString kActionNew = QStringLiteral("NEW");
// The mode of the save handler that starts a new row.
inline const QString kModeDalsi = QStringLiteral("dalsi");

// A fault found by a subclass's checks before a save: the message (a warning titled
// " Upozornění") and the field that gets the focus.
struct EditFault {
    QString text;
    QWidget* control = nullptr;
};

// What the linked-files window is opened with: the table, the document's key field and value.
struct DokumentyRecord {
    QString table;     // "pokladna"
    QString field;     // "doklad"
    QString keyValue;  // the number shown in the window
};

class FEdit : public FBase, protected QvrappfHost {
    Q_OBJECT

public:
    // `set`: the tables to work in; null takes those of the window that opened it.
    explicit FEdit(const QString& name, QWidget* parent = nullptr, DataSet* set = nullptr);
    ~FEdit() override;

    QString windowClass() const override { return QStringLiteral("fedit"); }

    // Properties.
    qint64 c_rec = 0;                  // a record number kept by subclasses
    Decimal p_sdph1;                   // gross amount of the reduced-rate slot
    Decimal p_sdph2;                   // gross amount of the basic-rate slot
    QString akce;                      // the action of the last opening ("NEW" after Další)
    QString p_dokumentytemporaryguid;  // key of files linked to a row not saved yet

    // Members.
    QFrame* Shp1 = nullptr;
    QPushButton* Zpet = nullptr;          // "Zpět"
    QPushButton* Ulozit = nullptr;        // "Uložit"
    QPushButton* Dalsi = nullptr;         // "Další"
    QPushButton* CmdDokumenty = nullptr;  // "Dokumenty", shown on the document windows only
    QPushButton* Kontace = nullptr;       // "Kontace", hidden unless the subclass shows it

    DataSet* dataSession() const override;
    bool hasPrivateDataSession() const override { return false; }
    // The current table (alias `ftable` in the set); null while it is not open.
    Cursor* table() const;

    // Shows the row in every bound control and renews the Kontace caption.
    void refresh();

    // --- Buttons (subclasses replace the handlers they need) ---
    // Reverts the buffered changes of the current table and closes the window.
    virtual void zpet();
    // Leaves the field being edited, checks, saves, sets g_feditulozit; then closes (empty
    // mode) or starts a new row ("dalsi"). Stays open with the changes on any failure.
    virtual void ulozit(const QString& mode = {});
    // ulozit("dalsi").
    void dalsi() { ulozit(kModeDalsi); }
    // The linked files of the document (see dokumentyRecord).
    virtual void dokumenty();
    // The posting window of the current table, then the caption and the row's text.
    virtual void kontace();

    // Shows Kontace (when the company keeps single-entry tax records or double-entry books).
    void setKontaceShown(bool shown);
    // "Kontace" or "Kontace +" for the current row.
    QString kontaceCaption() const;

    // The fields are left as a click elsewhere leaves them: each bound control whose value
    // changed has it validated and written into the row, or a refused value replaced by the
    // row's. False when a value was refused.
    bool leaveField();

    // --- VAT helpers of the document windows (knih/vat; the library that uses them links
    // zelvar_knih_vat) ---
    Decimal spocdph(const Decimal& amount, const Decimal& rate, int mode = 1) const {
        return knih::spocdph(amount, rate, mode);
    }
    Decimal dphshora(const Decimal& gross, const Decimal& rate) const {
        return knih::dphshora(gross, rate);
    }
    Decimal zaokrdph(const Decimal& value, int direction = 1, int places = 1) const {
        return knih::zaokrdph(value, direction, places);
    }
    // A rate typed on the document, against the window's rates (p_dph...) and the rate table
    // of its set.
    Result<bool> testsazby_dph(const Decimal& rate) {
        return knih::testsazby_dph(dataSet(), vatRates(), rate);
    }

protected:
    // The opening handler: positions on or appends the row for `action` ("pridat",
    // "kopirovat", "NEW" or empty), fills defaults and sets the focus to the first field.
    // False refuses the opening (at Další: keeps the window on the saved row).
    virtual bool openRow(const QString& action, const WindowRequest& request) { return true; }
    // The first fault of the fields, checked in order; nullopt when the row may be saved.
    virtual std::optional<EditFault> checkFields() { return std::nullopt; }
    // Saves the row; false keeps the window open with the changes. Default: the record
    // services' tableupdate of the current row (the conflict question included).
    virtual bool saveRow();
    // The value typed into a bound control is about to be written into the row: false
    // refuses it and the control shows the row's value again (the subclass shows its own
    // message).
    virtual bool validField(const QString& field, const Value& value) { return true; }
    // Whether the subclass shows Kontace.
    bool kontaceShown() const { return kontaceShown_; }
    // The record the linked files belong to; nullopt where the window has none. By the
    // window's name: `fakturye` (the table in its property "p_source"), `pepokladnae`,
    // `peinternie`, `pebankae` by `doklad`, `pemajeteke` by `cislo`, of the current row.
    virtual std::optional<DokumentyRecord> dokumentyRecord() const;

    bool init(const WindowRequest& request) override;
    bool queryUnload() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

    // The base window's activation work (Activate); runs when the window becomes active.
    virtual void activate();

    // QvrappfHost: the record services work on this window's set and current table.
    DataSet& dataSet() override;
    QString selectedAlias() const override { return ftable; }
    void select(const QString& alias) override { ftable = alias; }
    QString caption() const override;
    void setCaption(const QString& caption) override;
    void closeWithOpener() override;

private:
    struct Bound;
    bool leave(Bound& bound);
    void closeAfterSave();
    void watchControls();
    Bound* boundFor(QObject* control);
    void blankSqlEmptyDates();
    void noteNoRequery();
    QWidget* textField() const;

    DataSet* set_ = nullptr;
    bool closing_ = false;     // Zpět or a save closes: the close box handling is passed by
    bool zpetQueued_ = false;  // the close box asked for Zpět
    bool kontaceShown_ = false;
    std::vector<std::unique_ptr<Bound>> bound_;
};

}  // namespace zelvar::knih
