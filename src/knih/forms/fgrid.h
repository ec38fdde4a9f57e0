// The list window `fgrid`: the base of every list of the system (books of documents, code
// lists, partners, catalog, journals). It owns a private set of open tables (shared with the
// edit windows it opens) and shows one table, or the result set `c_<alias>` derived from it,
// in the grid `Grid1`:
//
//   selgrid      rebuilds the list from `selrelation` and `selfilter` (conditions as data),
//                `selorder` and the extra columns `selfields`, keeping the current row; the
//                table itself when none of them is set and an index order is in force
//   selgotable   positions the table on the current list row before it is opened, copied or
//                deleted; a caller stops when it does not reach that very row
//   selactivate  rebuilds after a save in an edit window (g_feditulozit) or a deletion
//                (g_selactivate) and clears both flags
//   mykeybgrid   the keys of the grid; the incremental search in CobHledej (one rebuild a
//                second after the first change); Hledat over Txtbox1 / Cobox1
//
// A subclass declares its tables (`dataEnvironment`), its columns, its search choices, the
// name of its edit window (`editWindow`, opened with "pridat", "kopirovat" or "" and this list
// as its parent, so it works in the list's set) and the key it gives back as a picker
// (`keyField` or `listKey`). Opened with true or "SELECT" (also "SELECT_OBJECT", "SELECT_XML", "PRENOS") the
// list is a modal picker whose result the registry hands to the caller (picker.h); with
// "SEZNAM" a modal list limited by the condition passed with it.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "knih/conditions/condition.h"
#include "knih/data/dataset.h"
#include "knih/export/listexport.h"
#include "knih/forms/logic/fgridlogic.h"
#include "knih/grid/cgrid.h"
#include "knih/ui/fbase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zelvar::knih {

class SaveFileDialog;

// Tooltips of the list's controls.
inline const QString kTipTxtbox1 = QStringLiteral("Vstup pro zadání vyhledávacího řetězce");
inline const QString kTipHledat =
    QStringLiteral("Aktivace vyhledání v seznamu dle vyhledávacího řetězce");
inline const QString kTipCobox1 =
    QStringLiteral("Volba sloupce seznamu pro funkci vyhledání (Alt+H)");
inline const QString kTipZpet = QStringLiteral("Ukončení činnosti a návrat do hlavního programu");
inline const QString kTipVybrat = QStringLiteral("Aktivace přenosu zvoleného záznamu");
inline const QString kTipPridat = QStringLiteral("Přidání nového záznamu do seznamu");
inline const QString kTipOpravit = QStringLiteral("Oprava aktuálního záznamu");
inline const QString kTipVymazat = QStringLiteral("Vymazání aktuálního záznamu ze seznamu");
inline const QString kTipKopirovat =
    QStringLiteral("Vložení kopie nového záznamu z aktuálního záznamu");
inline const QString kTipFiltr = QStringLiteral("Aktivace formuláře zadání výběrového kritéria");
inline const QString kTipNapoveda = QStringLiteral("Aktivace okna nápovědy");
inline const QString kTipTisk = QStringLiteral("Aktivace formuláře tiskových sestav");
inline const QString kTipParametry = QStringLiteral("Nastavení řídících parametrů úlohy");
inline const QString kTipCobox2 = QStringLiteral("Nastavení typu dokladu (Alt+D)");
inline const QString kTipOstatni = QStringLiteral("Ostatní funkce");
inline const QString kTipCobHledej = QStringLiteral(
    "Zadejte řetězec a po vteřině se vám zobrazi filtrovaný seznam dle zvolené podmínky");
// The captions of the buttons whose text changes.
inline const QString kCaptionOpravit = QStringLiteral("&Opravit");
inline const QString kCaptionZobrazit = QStringLiteral("Z&obrazit");
inline const QString kCaptionFiltr = QStringLiteral("&Filtr");
inline const QString kCaptionFiltrPlus = QStringLiteral("&Filtr +");
// The windows the list opens by name.
inline const QString kWindowSsmemo = QStringLiteral("ssmemo");
inline const QString kWindowImportSystemy = QStringLiteral("ImportSystemy");
inline const QString kWindowSqlFilterGrid = QStringLiteral("SQLFilterGrid");
inline const QString kWindowSqlfiltr = QStringLiteral("sqlfiltr");
// The edit window's actions.
inline const QString kActionPridat = QStringLiteral("pridat");
inline const QString kActionKopirovat = QStringLiteral("kopirovat");
// The incremental search's pause, ms.
inline constexpr int kSearchDelayMs = 1000;

// One search choice of a list; Cobox1 and CobHledej offer the same choices.
struct SearchChoice {
    QString caption;  // "Hledat název"
    // The incremental search: the rows shown for the typed text.
    std::function<Condition(const QString& text)> filter;
    // Hledat: the rows it finds for the text of Txtbox1; empty: `filter`.
    std::function<Condition(const QString& text)> find = {};
    QString format = {};     // "!": the text is typed in upper case
    QString inputMask = {};  // QLineEdit's input mask for the typed text

    // A key column: the incremental search shows the keys that begin with the trimmed text,
    // Hledat finds the key equal to it.
    static SearchChoice key(const QString& caption, const QString& field);
    // A name column: the rows whose column contains the trimmed text, letter case aside.
    static SearchChoice name(const QString& caption, const QString& field);
};

// The states `p_akce` of the incremental search.
enum class SearchState { InitSeda, GetCerna, LostCerna, ChangeLostCerna };
// "INIT_SEDA", "GET_CERNA", "LOST_CERNA", "CHANGE_LOST_CERNA".
QString searchStateText(SearchState state);

// A local file dropped on a list's grid opens the import window `ImportSystemy` with the list
// and the file; true when the event was such a drag or drop.
bool dropFileOnList(FBase& list, QEvent* e);

class FGrid : public FBase, public GridOwner {
    Q_OBJECT

public:
    explicit FGrid(const QString& name, QWidget* parent = nullptr);
    ~FGrid() override;

    // --- Properties ---
    QString p_mode;    // the opening mode as the list normalised it ("SELECT", "SEZNAM", "")
    QString p_source;  // alias of the listed table
    Condition selfilter;
    Condition selrelation;
    std::vector<SelField> selfields;
    QList<Value> selkeyvalue;  // index key of the row last opened or deleted in a table list
    bool vyber = false;        // a row was picked
    bool locfirst = true;      // the next Hledat starts from the first row
    QString gridfiltr = kGridFiltrInitial;
    QString polesort;
    qint64 c_rec = 0;
    Value p_sqlfiltrrelaceklic;  // handed to the SQL filter window
    // The registry name of the list's edit window ("adresye").
    QString editWindow;
    // The module whose access level the list takes (useraccess); empty: administrator.
    QString accessModule;
    // The field whose value a picker gives back; empty: the first column of the index order.
    QString keyField;

    // --- Members ---
    QLabel* Lbl1;
    CGrid* Grid1;
    QLineEdit* Txtbox1;
    QPushButton* Hledat;
    QComboBox* Cobox1;
    QPushButton* Zpet;       // "Zpět"
    QPushButton* Vybrat;     // "Vybrat", shown in the picker modes
    QPushButton* Pridat;     // "Přidat"
    QPushButton* Opravit;    // "Opravit" / "Zobrazit"
    QPushButton* Vymazat;    // "Vymazat"
    QPushButton* Kopirovat;  // "Kopírovat"
    QPushButton* Filtr;      // "Filtr" / "Filtr +"
    QPushButton* Napoveda;   // "Nápověda"
    QPushButton* Tisk;       // "Tisk"
    QPushButton* Parametry;  // "Parametry"
    QComboBox* Cobox2;
    QPushButton* Ostatni;  // "Ostatní"
    QComboBox* CobHledej;  // incremental search, hidden unless the subclass shows it
    QTimer* TimHledej;

    OpenMode openMode() const { return mode_; }
    SearchState p_akce() const { return searchState_; }
    int searchChoice() const { return searchChoice_; }  // 1-based
    const std::vector<SearchChoice>& searchChoices() const { return choices_; }
    // Adds a search choice to Cobox1 and CobHledej.
    void addSearchChoice(const SearchChoice& choice);

    // The memo a column shows on Enter (ssmemo) with the window's title.
    void setColumnMemo(const QString& column, const QString& memoField, const QString& title);

    // --- The set of tables ---
    DataSet* dataSession() const override { return set_.get(); }
    std::shared_ptr<DataSet> dataSet() const { return set_; }
    bool isListWindow() const override { return true; }
    QString gridRecordSource() const override;
    // The listed table and the cursor the grid shows (the table or c_<alias>); null when
    // not open.
    Cursor* table() const;
    Cursor* listSource() const;
    bool showsResultSet() const;
    bool hasCurrentRow() const;

    // --- Operations ---
    void selgrid() override { selgrid(QString()); }
    // "GO_BOTTOM" (any case) puts the list on its last row.
    virtual void selgrid(const QString& action);
    SelGoResult selgotable();
    void selactivate();
    // The keys of the grid; true when the key was taken. `memoField` / `title`: the memo
    // Enter shows.
    bool mykeybgrid(QKeyEvent* e, const QString& memoField = {}, const QString& title = {});
    // Activate: refresh after changes elsewhere, the caption in SQL mode, the focus and the
    // buttons by access level. Runs when the window becomes active.
    void activate() override;
    // The buttons by access level and current row.
    void refreshButtons();
    // Sets the filter a filter window produced: rebuilds when it changed, "Filtr +" while set.
    void setSelfilter(const Condition& filter);
    // The keys marked in "PRENOS" mode.
    QStringList markedKeys() const;

    // GridOwner.
    QString selorder() const override { return selorder_; }
    void setSelorder(const QString& order) override;
    void setOrderColumn(const OrderColumn& column) override;
    bool visible() const override { return isVisible(); }

    // --- Buttons (subclasses replace what they need) ---
    virtual void zpet();
    virtual void vybrat();
    // Opens the edit window with "pridat" and `editArguments`.
    virtual void pridat();
    // Positions the table and opens the edit window with `akce` (empty: edit).
    virtual void opravit(const QString& akce = {});
    virtual void kopirovat() { opravit(kActionKopirovat); }
    // Asks, positions the table, deletes the row, saves, sets g_selactivate, re-activates.
    virtual void vymazat();
    // Base: the gridfiltr marker and "Filtr +" (subclasses open their filter window).
    virtual void filtr();
    virtual void napoveda();
    virtual void tisk() {}
    virtual void parametry() {}
    virtual void ostatni() {}
    virtual void hledat();

    // --- What the context menu calls by name (shortmenu), and Ctrl+E / Ctrl+S ---
    // The list export `export` of the visible columns (`export` itself is a C++ keyword, so
    // the member carries an underscore). Afterwards the list is re-activated.
    Q_INVOKABLE void export_();
    // The column totals `sumagrid` of the grid's rows.
    Q_INVOKABLE void sumagrid();
    // The current document in the program's document XML, to a file the user chooses; a list
    // of another kind exports nothing. A failure is shown once.
    Q_INVOKABLE void xmlexportdoklad();
    // The grid layout memory: mode empty when the list opens, "RESET" puts the initial layout
    // back (gridlayout.h).
    Q_INVOKABLE void restoregrid(const QString& name = {}, const QString& mode = {});
    // The file question of xmlexportdoklad; null: the Qt file dialog. Tests install their own.
    static void setXmlExportDialog(SaveFileDialog* dialog);

protected:
    // The export request of `export_` before the grid fills the rest (the journals add their
    // partner column here). A list with a remembered sort `polesort` is put in that order
    // first.
    virtual ListExportRequest exportRequest();
    // The tables the list works with, as designed; opened through the data path.
    virtual QList<DataEntry> dataEnvironment() const { return {}; }
    // The subclass's own opening, after the tables are open and before the list is built;
    // false refuses the opening.
    virtual bool openList(const WindowRequest& request) { return true; }
    // The edit window's further arguments for an action (default: none).
    virtual WindowArgs editArguments(const QString& akce) const { return {}; }
    // The key of the current list row a picker gives back.
    virtual Value listKey() const;
    // A document kind chosen in Cobox2.
    virtual void cobox2Changed(int index) {}

    bool init(const WindowRequest& request) override;
    bool queryUnload() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class RecordHost;
    ListQuery query() const;
    void bindGrid(const QString& before, const QString& now);
    void openEdit(const QString& akce);
    void positionOnKey(const Value& key);
    bool windowKey(QKeyEvent* e);
    bool isSearchKey(const QKeyEvent* e) const;
    void startSearchFrom(const QKeyEvent* e);
    // Incremental search.
    void setSearchIdle();
    void setSearchBlack();
    void showSearchCaption();
    void searchChoiceTaken(int index);
    bool searchKeyPress(QKeyEvent* e);
    void searchTextEdited(const QString& text);
    void searchFocusLost();
    void enableSearchTimer();
    void searchTimerFired();
    void cobox1Chosen(int index);
    bool gridDrop(QEvent* e);
    void togglePrenos();
    Cursor* prenosCursor(bool create);

    std::shared_ptr<DataSet> set_;
    std::unique_ptr<RecordHost> host_;
    OpenMode mode_ = OpenMode::Plain;
    QString selorder_;
    std::vector<SearchChoice> choices_;
    SearchState searchState_ = SearchState::InitSeda;
    int searchChoice_ = 1;
    QString standingText_;  // the search text while the combo is without the focus
    bool settingSearch_ = false;
    struct ColumnMemo {
        QString field;
        QString title;
    };
    QHash<QString, ColumnMemo> memos_;  // by column name
    QString selected_;                  // the alias selected as the current table
};

}  // namespace zelvar::knih
