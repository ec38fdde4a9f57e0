/*
 * Runs a list window: a grid over a table, or over a cursor built from it, with search boxes and a
 * column of buttons that keys can press too. `init` opens the tables and calls `selgrid`, which
 * decides from the query fields what the grid reads. Editing and deleting first bring the table to
 * the row shown (`selgotable`) and report through the shared flags `g_feditulozit` and
 * `g_selactivate`, which the next `activate` uses to rebuild the list and then clears.
 * `queryUnload` turns the chosen or marked rows into the result for the opener.
 */
#include "knih/forms/fgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include "knih/access/accesstables.h"
#include "knih/conditions/matcher.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/docxml/xmlexportdoklad.h"
#include "knih/export/ui/exportwindows.h"
#include "knih/forms/gridlayout.h"
#include "knih/forms/picker.h"
#include "knih/records/qvrappf.h"
#include "knih/ui/windowfactory.h"
#include "knih/ui/windowhooks.h"
#include "knih/views/serverviews.h"

namespace zelvar::knih {

namespace {

// The designed layout: the search row on top, the grid beneath it, the buttons in a column
// at the right edge.
constexpr int kWidth = 800;
constexpr int kHeight = 520;
constexpr int kMargin = 8;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 26;
constexpr int kButtonStep = 30;
// The columns derive from one another: the buttons start at 800 - 8 - 100 = 692 and the grid at 8
// + 24 + 8 = 40 from the top. The grid is then 692 - 16 = 676 wide, so it ends at 684, one margin
// short of the buttons.
constexpr int kButtonLeft = kWidth - kMargin - kButtonWidth;
constexpr int kGridTop = kMargin + kRowHeight + kMargin;

// `slot` counts from 0 down the button column; slot 10, the last one in use, starts at 8 + 10 * 30
// = 308. Auto-default is off because a dialog would otherwise let a focused button take Enter,
// which this window uses for choosing and editing.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QString& toolTip, int slot) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(toolTip);
    b->setAutoDefault(false);
    b->setGeometry(kButtonLeft, kMargin + slot * kButtonStep, kButtonWidth, kButtonHeight);
    return b;
}

// Tests the widget's own hidden flag rather than `isVisible()`, which is also false while the
// window itself has not been shown yet.
bool shown(const QWidget* w) { return w && !w->isHidden(); }

// Keys of the numeric pad carry an extra modifier flag. It is masked out so that the comparisons
// with `NoModifier` below hold for the pad's Enter as well.
Qt::KeyboardModifiers modifiersOf(const QKeyEvent* e) {
    return e->modifiers() & ~Qt::KeypadModifier;
}

bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// The palette is copied, changed and set back, so the widget's other colours stay as they were.
void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

// The key of a row as a text (marked keys, default keys compared as shown).
QString keyText(const Value& key) {
    switch (typeOf(key)) {
        case ValueType::Number:
            return numberOf(key).toString();
        case ValueType::Date:
            return dateOf(key).toText();
        default:
            return textOf(key).trimmed();
    }
}

}  // namespace

// --- Search choices ----------------------------------------------------------------------

SearchChoice SearchChoice::key(const QString& caption, const QString& field) {
    // The two builders treat the text differently. For " AB1 " the filter is a prefix condition on
    // "ab1", while the find is an equality on "AB1", trimmed but with its case kept. Blank text
    // gives an empty condition, which filters nothing.
    SearchChoice c;
    c.caption = caption;
    c.filter = [field](const QString& text) {
        const QString t = text.trimmed().toLower();
        return t.isEmpty() ? Condition() : Condition::prefix(field, t);
    };
    c.find = [field](const QString& text) { return Condition::equals(field, text.trimmed()); };
    return c;
}

// Matches the text anywhere in the field. No `find` is set, so `hledat` falls back to this filter
// when it steps through the rows.
SearchChoice SearchChoice::name(const QString& caption, const QString& field) {
    SearchChoice c;
    c.caption = caption;
    c.filter = [field](const QString& text) {
        const QString t = text.trimmed().toLower();
        return t.isEmpty() ? Condition() : Condition::contains(field, t);
    };
    return c;
}

QString searchStateText(SearchState state) {
    switch (state) {
        case SearchState::InitSeda:
            return QStringLiteral("INIT_SEDA");
        case SearchState::GetCerna:
            return QStringLiteral("GET_CERNA");
        case SearchState::LostCerna:
            return QStringLiteral("LOST_CERNA");
        case SearchState::ChangeLostCerna:
            return QStringLiteral("CHANGE_LOST_CERNA");
    }
    // Reached only by a value outside the enumeration; every named state has returned above.
    return {};
}

// The record services (delrec, tableupdate) work on the list's set and its selected table.
class FGrid::RecordHost : public QvrappfHost {
public:
    // Keeps just a reference to the window, so it may be created in the initializer list before
    // the controls exist. The set and the selected alias are read at each call, which means a
    // caller must set `selected_` before it starts a record service.
    explicit RecordHost(FGrid& w) : w_(w) {}
    DataSet& dataSet() override { return *w_.set_; }
    QString selectedAlias() const override { return w_.selected_; }
    void select(const QString& alias) override { w_.selected_ = alias; }
    QString caption() const override { return w_.windowTitle(); }
    void setCaption(const QString& caption) override { w_.setWindowTitle(caption); }
    void closeWithOpener() override { w_.close(); }

private:
    FGrid& w_;
};

// --- Construction ------------------------------------------------------------------------

FGrid::FGrid(const QString& name, QWidget* parent)
    : FBase(name, parent),
      set_(std::make_shared<DataSet>()),
      host_(std::make_unique<RecordHost>(*this)) {
    ftitle = QStringLiteral("Seznam dokladů");
    // Defaults that a subclass can replace after this constructor has run.
    ftable = QStringLiteral("doklad");
    resize(kWidth, kHeight);

    Lbl1 = new QLabel(ftitle, this);
    Lbl1->setObjectName(QStringLiteral("Lbl1"));
    Lbl1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lbl1->setGeometry(kButtonLeft + kButtonWidth - 300, kMargin, 300, kRowHeight);
    Lbl1->hide();

    Txtbox1 = new QLineEdit(this);
    Txtbox1->setObjectName(QStringLiteral("Txtbox1"));
    Txtbox1->setToolTip(kTipTxtbox1);
    Txtbox1->setGeometry(kMargin, kMargin, 150, kRowHeight);
    Hledat = new QPushButton(this);
    Hledat->setObjectName(QStringLiteral("Hledat"));
    Hledat->setToolTip(kTipHledat);
    Hledat->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    Hledat->setAutoDefault(false);
    Hledat->setGeometry(kMargin + 152, kMargin, 26, kRowHeight);
    Cobox1 = new QComboBox(this);
    Cobox1->setObjectName(QStringLiteral("Cobox1"));
    Cobox1->setToolTip(kTipCobox1);
    Cobox1->setGeometry(kMargin + 180, kMargin, 174, kRowHeight);

    // Occupies the same place as Txtbox1, Hledat and Cobox1 together: 8 to 8 + 180 + 174 = 362,
    // hence the width of 354. It starts hidden, and the search keys typed in the grid are ignored
    // while it is.
    CobHledej = new QComboBox(this);
    CobHledej->setObjectName(QStringLiteral("CobHledej"));
    CobHledej->setToolTip(kTipCobHledej);
    CobHledej->setEditable(true);
    // Nothing typed may become an item: the item index is used directly as an index into
    // `choices_`. Without a completer the typed text is not extended either, so the filter is
    // built from exactly what the user entered.
    CobHledej->setInsertPolicy(QComboBox::NoInsert);
    CobHledej->setCompleter(nullptr);
    CobHledej->setGeometry(kMargin, kMargin, 354, kRowHeight);
    CobHledej->hide();
    TimHledej = new QTimer(this);
    TimHledej->setObjectName(QStringLiteral("TimHledej"));
    // The timer repeats by default; `searchTimerFired` stops it, which makes every start good for
    // one rebuild.
    TimHledej->setInterval(kSearchDelayMs);

    Cobox2 = new QComboBox(this);
    Cobox2->setObjectName(QStringLiteral("Cobox2"));
    Cobox2->setToolTip(kTipCobox2);
    Cobox2->setGeometry(kButtonLeft - kMargin - 160, kMargin, 160, kRowHeight);

    Grid1 = new CGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setGeometry(kMargin, kGridTop, kButtonLeft - 2 * kMargin, kHeight - kGridTop - kMargin);
    Grid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Grid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The grid gets a plain pointer into the set owned by `set_`, so it must not outlive that set;
    // the destructor sees to this.
    Grid1->setDataSet(set_.get());
    Grid1->setOwner(this);
    Grid1->setAcceptDrops(true);
    // Drops arrive at the viewport of an item view, which is also where the event filter for them
    // is installed.
    Grid1->viewport()->setAcceptDrops(true);

    Zpet = makeButton(this, QStringLiteral("Zpět"), QStringLiteral("&Zpět"), kTipZpet, 0);
    Vybrat = makeButton(this, QStringLiteral("Vybrat"), QStringLiteral("Vybr&at"), kTipVybrat, 1);
    Vybrat->hide();
    Pridat = makeButton(this, QStringLiteral("Přidat"), QStringLiteral("&Přidat"), kTipPridat, 2);
    Opravit = makeButton(this, QStringLiteral("Opravit"), kCaptionOpravit, kTipOpravit, 3);
    Kopirovat = makeButton(this, QStringLiteral("Kopírovat"), QStringLiteral("&Kopírovat"),
                           kTipKopirovat, 4);
    Vymazat =
        makeButton(this, QStringLiteral("Vymazat"), QStringLiteral("&Vymazat"), kTipVymazat, 5);
    Filtr = makeButton(this, QStringLiteral("Filtr"), kCaptionFiltr, kTipFiltr, 6);
    Tisk = makeButton(this, QStringLiteral("Tisk"), QStringLiteral("&Tisk"), kTipTisk, 7);
    Parametry = makeButton(this, QStringLiteral("Parametry"), QStringLiteral("Pa&rametry"),
                           kTipParametry, 8);
    Ostatni =
        makeButton(this, QStringLiteral("Ostatní"), QStringLiteral("O&statní"), kTipOstatni, 9);
    Napoveda =
        makeButton(this, QStringLiteral("Nápověda"), QStringLiteral("&Nápověda"), kTipNapoveda, 10);

    connect(Zpet, &QPushButton::clicked, this, [this] { zpet(); });
    connect(Vybrat, &QPushButton::clicked, this, [this] { vybrat(); });
    connect(Pridat, &QPushButton::clicked, this, [this] { pridat(); });
    connect(Opravit, &QPushButton::clicked, this, [this] { opravit(); });
    connect(Kopirovat, &QPushButton::clicked, this, [this] { kopirovat(); });
    connect(Vymazat, &QPushButton::clicked, this, [this] { vymazat(); });
    connect(Filtr, &QPushButton::clicked, this, [this] { filtr(); });
    connect(Tisk, &QPushButton::clicked, this, [this] { tisk(); });
    connect(Parametry, &QPushButton::clicked, this, [this] { parametry(); });
    connect(Ostatni, &QPushButton::clicked, this, [this] { ostatni(); });
    connect(Napoveda, &QPushButton::clicked, this, [this] { napoveda(); });
    connect(Hledat, &QPushButton::clicked, this, [this] { hledat(); });
    connect(Cobox1, &QComboBox::activated, this, [this](int i) { cobox1Chosen(i); });
    connect(Cobox2, &QComboBox::activated, this, [this](int i) { cobox2Changed(i); });
    // `textEdited` comes from the user's typing and not from `setText` or `clear`, so code that
    // changes the box has to set `locfirst` itself, as `cobox1Chosen` does.
    connect(Txtbox1, &QLineEdit::textEdited, this, [this] { locfirst = true; });
    connect(CobHledej, &QComboBox::activated, this, [this](int i) { searchChoiceTaken(i); });
    connect(CobHledej->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& t) { searchTextEdited(t); });
    connect(TimHledej, &QTimer::timeout, this, [this] { searchTimerFired(); });
    connect(Grid1, &CGrid::currentRecordChanged, this, [this] { refreshButtons(); });
    // A double click is played as a plain Enter, so mouse and keyboard share one decision: the
    // memo window for a memo column, otherwise Vybrat, otherwise Opravit.
    connect(Grid1, &QAbstractItemView::doubleClicked, this, [this] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        const int col = Grid1->activeColumn();
        const ColumnMemo memo = col >= 0 ? memos_.value(Grid1->column(col).name) : ColumnMemo{};
        mykeybgrid(&enter, memo.field, memo.title);
    });
    // The active column's name leads to its memo field and title. A column without an entry, or no
    // active column (-1), yields empty texts, and Enter then goes on to the buttons.
    Grid1->setKeyHandler([this](QKeyEvent* e) {
        const int col = Grid1->activeColumn();
        const ColumnMemo memo = col >= 0 ? memos_.value(Grid1->column(col).name) : ColumnMemo{};
        return mykeybgrid(e, memo.field, memo.title);
    });
    // The combo has the focus and hands its keys to its line edit: both are watched.
    CobHledej->installEventFilter(this);
    CobHledej->lineEdit()->installEventFilter(this);
    Txtbox1->installEventFilter(this);
    Grid1->viewport()->installEventFilter(this);
    // The export and the totals of the context menu, by their keys anywhere in the list.
    auto* exportKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), this);
    // The shortcut works wherever the focus is among the window's children, but not in another
    // window opened from the list.
    exportKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(exportKey, &QShortcut::activated, this, [this] { export_(); });
    auto* sumKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    sumKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(sumKey, &QShortcut::activated, this, [this] { sumagrid(); });
    setSearchIdle();
}

FGrid::~FGrid() {
    // The grid reads the set's cursors: it goes first.
    delete Grid1;
    // `gridRecordSource`, `eventFilter` and the export handlers test this pointer, so it must not
    // keep the deleted address.
    Grid1 = nullptr;
}

// Adds the choice to both combos in step with `choices_`, so one index serves all three.
// `searchChoice_` is counted from 1 instead: 1 means `choices_[0]`. The first choice redraws the
// idle box, which had no caption to show until then.
void FGrid::addSearchChoice(const SearchChoice& choice) {
    choices_.push_back(choice);
    Cobox1->addItem(choice.caption);
    settingSearch_ = true;
    CobHledej->addItem(choice.caption);
    settingSearch_ = false;
    if (choices_.size() == 1) setSearchIdle();
}

// A second call for the same column replaces the first entry.
void FGrid::setColumnMemo(const QString& column, const QString& memoField, const QString& title) {
    memos_.insert(column, {memoField, title});
}

// --- The set of tables -------------------------------------------------------------------

QString FGrid::gridRecordSource() const { return Grid1 ? Grid1->recordSource() : QString(); }

// The table's own cursor, even while the grid shows a result set built from it. Null while the
// table is not open.
Cursor* FGrid::table() const { return set_->find(sourceAlias(p_source)); }

// The cursor the grid is reading: the table itself or the built list. Null while `selgrid` has the
// grid detached, so callers must check it.
Cursor* FGrid::listSource() const {
    const QString source = gridRecordSource();
    return source.isEmpty() ? nullptr : set_->find(source);
}

// True only if the grid's source differs from the table's alias and equals the work cursor's name
// for that alias, both compared without regard to case. An empty source counts as no result set.
bool FGrid::showsResultSet() const {
    const QString source = gridRecordSource();
    return !source.isEmpty() && source.compare(sourceAlias(p_source), Qt::CaseInsensitive) != 0 &&
           source.compare(workCursorName(sourceAlias(p_source)), Qt::CaseInsensitive) == 0;
}

// Record number 0 stands for no row here, so an empty source and a cursor past its end both answer
// false.
bool FGrid::hasCurrentRow() const {
    Cursor* src = listSource();
    return src && !src->atEnd() && src->recno() != 0;
}

ListQuery FGrid::query() const {
    return {selrelation, selfilter, selorder_, selfields, appState().zelvar.p_czechcollate};
}

// Takes the key from `keyField`, else from the first column of the index the table is ordered by,
// else from the row's guid. The index is looked up on the table, but the value is read from the
// list row, so a result set must contain that column. Without a current row the key is an empty
// text.
Value FGrid::listKey() const {
    Cursor* src = listSource();
    if (!src || !hasCurrentRow()) return QString();
    QString field = keyField;
    if (field.isEmpty()) {
        if (Cursor* t = table())
            if (const IndexDef* x = t->table().findIndex(t->order()); x && !x->columns.isEmpty())
                field = x->columns.first();
    }
    if (field.isEmpty()) return src->guid();
    return src->value(field);
}

// --- Opening and closing -------------------------------------------------------------------

bool FGrid::init(const WindowRequest& request) {
    mode_ = request.mode;
    // A mode that is neither a picker mode nor Seznam is treated as Plain, so the later switches
    // need no case for unknown modes.
    if (!isPickerMode(mode_) && mode_ != OpenMode::Seznam) mode_ = OpenMode::Plain;
    p_mode = openModeText(mode_);
    // The access level is checked before any table is opened, so a refused window has nothing to
    // undo. A window without a module name skips the check.
    if (!accessModule.isEmpty() && useraccess(accessModule) == kLevelZadny) return false;

    QList<DataEntry> entries = dataEnvironment();
    if (!entries.isEmpty()) {
        // The names are noted before opening because `entries` can come back with other aliases.
        // If `p_source` was the second designed alias, index 1 in this list finds the alias it has
        // now. A name that was not designed here is left alone, and an empty one takes the first
        // entry.
        QStringList designed;
        for (const DataEntry& e : entries) designed << e.alias.toLower();
        if (DbError e = set_->open(entries, windowName())) {
            messages().error(e.message);
            return false;
        }
        // The data path may rename an alias (SQL mode, a table the set has open already).
        const int at = int(designed.indexOf(sourceAlias(p_source).toLower()));
        if (p_source.isEmpty())
            p_source = entries.first().alias;
        else if (at >= 0)
            p_source = entries.at(at).alias;
    }
    if (isPickerMode(mode_)) {
        Vybrat->show();
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    }
    // The opener's condition is stored before `openList`, so a subclass can already see or extend
    // it there.
    if (const ListCondition* c = listCondition(request.args)) selrelation = c->condition();
    if (!openList(request)) return false;
    // SQL mode: a view the subclass did not fill gets the first batch of all its rows.
    if (appState().g_sqlverze) {
        // The count guards against a second query: a view that `openList` has filled keeps its
        // rows.
        if (Cursor* t = table(); t && t->kind() == Cursor::Kind::View && t->count() == 0)
            if (ServerView* v = ServerViews(*set_).view(t->alias())) v->requery();
    }
    // Must come before the positioning below, since it decides which cursor is the list and leaves
    // that cursor on a row of its own choice.
    selgrid();
    // The third argument is the key to start on. When it is missing or blank, the row left by
    // `selgrid` stays, and the first row is taken if there is none.
    const Value key = request.args.size() > 2 ? request.args.at(2).value : Value();
    if (!keyText(key).isEmpty())
        positionOnKey(key);
    else if (Cursor* src = listSource(); src && !hasCurrentRow())
        src->first();
    Grid1->syncToCursor();
    refreshButtons();
    return true;
}

// Puts the list on the row with this key, or on the first row when none matches. The index is used
// only if the grid shows the table itself and the index begins with the key field. In other cases
// the rows are scanned and compared through `keyText`, so blanks around a text key make no
// difference.
void FGrid::positionOnKey(const Value& key) {
    Cursor* src = listSource();
    if (!src) return;
    QString field = keyField;
    Cursor* t = table();
    const IndexDef* index = t ? t->table().findIndex(t->order()) : nullptr;
    if (field.isEmpty() && index && !index->columns.isEmpty()) field = index->columns.first();
    bool found = false;
    if (!showsResultSet() && index && !index->columns.isEmpty() &&
        index->columns.first().compare(field, Qt::CaseInsensitive) == 0) {
        found = src->seek({key});
    } else if (!field.isEmpty() && src->hasField(field)) {
        const QString wanted = keyText(key);
        found = src->locate([&](const Cursor& row) { return keyText(row.value(field)) == wanted; });
    }
    if (!found) src->first();
}

// Builds the result on every way of closing. `vyber` is set by `vybrat` alone, so closing by Zpět
// returns an empty value in the select modes. The marking mode returns its marks in both cases,
// and the remaining modes keep the result already there. The timer stops first so that no rebuild
// starts during closing.
bool FGrid::queryUnload() {
    TimHledej->stop();
    WindowResult r = result();
    Cursor* src = listSource();
    Cursor* t = table();
    const bool picked = vyber && src && t && hasCurrentRow();
    switch (mode_) {
        case OpenMode::Select:
            r.value = picked ? listKey() : Value(QString());
            break;
        case OpenMode::SelectObject:
            r.value = picked ? listKey() : Value(QString());
            r.object = picked ? rowObject(*src, t->table()) : QVariantMap();
            break;
        case OpenMode::SelectXml:
            r.value = picked ? rowXml(*src, t->table()) : QString();
            break;
        case OpenMode::Prenos:
            r.value = QString();
            r.marked = markedKeys();
            break;
        default:
            break;
    }
    setResult(r);
    return true;
}

bool FGrid::event(QEvent* e) {
    const bool handled = FBase::event(e);
    // The base class handles the event first; the list's own work follows once the window counts
    // as active.
    if (e->type() == QEvent::WindowActivate) activate();
    return handled;
}

// --- selgrid -------------------------------------------------------------------------------

void FGrid::selgrid(const QString& action) {
    const QString alias = sourceAlias(p_source);
    Cursor* t = set_->find(alias);
    if (!t) return;
    AppState& st = appState();
    const bool wait = !st.g_sqlverze && t->count() > kWaitRecordCount;
    if (wait) messages().notice(kTextPripravujiSeznam, NoticeWait::NoWait);

    // The row to come back to.
    const QString before = gridRecordSource();
    qint64 position = 0;
    qint64 recno = 0;
    // Normally the row shown in the result set is the one to return to: its position counted from
    // 1 (index 2 becomes 3) and the table's record number stored in it. After a save in the edit
    // window the table stands on the saved row, which may not be in the old list at all, so the
    // table's record number is used.
    if (showsResultSet() && !st.g_feditulozit) {
        Cursor* list = listSource();
        position = list->positionOf(list->recno()) + 1;
        recno = numberOf(list->value(kRecnoColumn)).toInt64();
    } else {
        position = recno = t->recno();
    }

    const ListQuery q = query();
    const bool bottom = action.trimmed().compare(kGoBottom, Qt::CaseInsensitive) == 0;
    QString now = alias;
    // The grid is detached while cursors move and the list cursor is built. Each way out below has
    // to bind it again, the error path included.
    Grid1->setRecordSource(QString());
    // When the query needs no result set, the grid reads the table directly. A record number of 0
    // leaves it on the first row.
    if (showsTable(q, *t)) {
        t->first();
        if (bottom)
            t->last();
        else if (recno > 0)
            t->goTo(recno);
    } else {
        // If building fails, the grid goes back to its former source, or to the table on the first
        // run. `selected_` and `locfirst` then keep their values.
        auto built = buildListCursor(*set_, *t, q);
        if (!built) {
            if (wait) messages().clearNotice();
            messages().error(built.error().message);
            bindGrid(before.isEmpty() ? alias : before, before.isEmpty() ? alias : before);
            return;
        }
        now = workCursorName(alias);
        Cursor& list = set_->cursor(now);
        if (bottom)
            list.last();
        else
            landOnRecno(list, position, recno);
    }
    bindGrid(before.isEmpty() ? alias : before, now);
    selected_ = now;
    // The rows may have changed, so the next Hledat starts from the top instead of continuing from
    // the present row.
    locfirst = true;
    if (wait) messages().clearNotice();
    refreshButtons();
}

// Attaches the grid to `now`, going through `before` because the columns still carry that name.
// Further batches are offered only in SQL mode, for a view, and when the source stays the same.
void FGrid::bindGrid(const QString& before, const QString& now) {
    BatchSource batches;
    if (appState().g_sqlverze && before.compare(now, Qt::CaseInsensitive) == 0) {
        if (Cursor* c = set_->find(now); c && c->kind() == Cursor::Kind::View) {
            // The callbacks look the view up by alias at each call and cope with its absence,
            // rather than keep a pointer to it. The raw set pointer stays valid because the
            // destructor deletes the grid before the set goes.
            DataSet* set = set_.get();
            const QString alias = now;
            batches = {[set, alias] {
                           ServerView* v = ServerViews(*set).view(alias);
                           return v && v->canFetchMore();
                       },
                       [set, alias]() -> Result<qint64> {
                           ServerView* v = ServerViews(*set).view(alias);
                           if (!v) return qint64(0);
                           return v->fetchMore();
                       }};
        }
    }
    // The columns are bound to the old source's name; changing the source renames them.
    Grid1->setRecordSource(before, batches);
    if (before.compare(now, Qt::CaseInsensitive) != 0) Grid1->changerecordsource(now);
}

// Stores the order without rebuilding; the caller follows with `selgrid`. To sort by the order
// column, call `setOrderColumn` and then this with `kOrderColumn`, since any other order removes
// the column again.
void FGrid::setSelorder(const QString& order) {
    selorder_ = order;
    if (order.trimmed().compare(kOrderColumn, Qt::CaseInsensitive) == 0) return;
    // The order column serves only its own order.
    std::erase_if(selfields, [](const SelField& f) {
        return f.name.compare(kOrderColumn, Qt::CaseInsensitive) == 0;
    });
}

// Removes an earlier order column first, so the fields hold at most one column of that name.
void FGrid::setOrderColumn(const OrderColumn& column) {
    std::erase_if(selfields, [](const SelField& f) {
        return f.name.compare(kOrderColumn, Qt::CaseInsensitive) == 0;
    });
    selfields.push_back({column.expression, kOrderColumn, column.values});
}

// --- selgotable / selactivate ----------------------------------------------------------------

SelGoResult FGrid::selgotable() {
    Cursor* t = table();
    if (!t) return {SelGoStatus::NoRow};
    Cursor* list = showsResultSet() ? listSource() : nullptr;
    const AppState& st = appState();
    const SelGoResult r =
        positionTable(list, *t, selkeyvalue, {st.g_sqlverze, Date(st.g_sqlmindate)});
    selected_ = t->alias();
    return r;
}

// Brings the list up to date after a save or a deletion. With neither flag set it only selects the
// grid's source, so an ordinary return to the window costs no query. The flags are cleared last
// because `selgrid` still reads `g_feditulozit`.
void FGrid::selactivate() {
    AppState& st = appState();
    selected_ = gridRecordSource();
    if (!st.g_selactivate && !st.g_feditulozit) return;
    Cursor* t = table();
    Cursor* list = listSource();
    const bool result = showsResultSet() && list;
    if (t && st.g_sqlverze && st.g_selactivate && t->kind() == Cursor::Kind::View) {
        // In SQL mode the table is first moved to the list's row, matched by guid, so that the
        // refresh below reloads the record the user is looking at.
        if (result && hasCurrentRow() && list->guid() != t->guid()) {
            const QString guid = list->guid();
            t->locate([&](const Cursor& row) { return row.guid() == guid; });
        }
        if (!t->atEnd() && t->recno() != 0) t->refresh();  // a failure is ignored
    }
    if (result && t) {
        // The record of the list row was deleted: the list moves one row on.
        const qint64 recno = numberOf(list->value(kRecnoColumn)).toInt64();
        const bool gone = currentRowGone(*t) || (recno > 0 && t->positionOf(recno) < 0);
        // Stepping on before the rebuild gives `selgrid` a row that still exists. With records 5,
        // 9 and 12 listed and 9 deleted, the list moves to 12, and `selgrid` then takes record 12
        // at position 3 as the row to find.
        if (gone && hasCurrentRow()) list->next();
        selgrid();
    } else if (t) {
        // With the table shown directly there is no list row to step from, so a lost row is
        // replaced by the one nearest to the last key.
        if (currentRowGone(*t) && !selkeyvalue.isEmpty()) seekNear(*t, selkeyvalue);
        // Rows saved or deleted meanwhile take their place in the order.
        t->requery();
        Grid1->refresh();
    }
    st.g_selactivate = false;
    st.g_feditulozit = false;
}

// --- Activation ----------------------------------------------------------------------------

void FGrid::activate() {
    if (!appState().declared) return;
    if (!formscontrol()) return;
    selactivate();
    Grid1->cursorsvazanedokumenty();
    // One open selection cursor is enough to reset the grid's palette, so the loop ends at the
    // first.
    for (const QString& name : kSelectionCursors) {
        if (set_->isOpen(name)) {
            Grid1->setPalette(QApplication::palette(Grid1));
            break;
        }
    }
    if (appState().g_sqlverze) {
        QString caption = windowTitle();
        // An earlier suffix is cut off before the current one is added, otherwise each activation
        // would lengthen the caption. This relies on `g_sqlfilteractive` beginning with the text
        // searched for here.
        const qsizetype at = caption.indexOf(QStringLiteral(" (SQL filtr"));
        if (at >= 0) caption.truncate(at);
        if (!appState().g_sqlfilteractive.isEmpty())
            caption += QStringLiteral(" (") + appState().g_sqlfilteractive + QLatin1Char(')');
        setWindowTitle(caption);
    }
    QWidget* focus = QApplication::focusWidget();
    // The focus goes to the grid unless it is on one of the three buttons that open the edit
    // window; there it stays, so the same button can be pressed again from the keyboard.
    if (focus != Pridat && focus != Opravit && focus != Kopirovat) Grid1->setFocus();
    refreshButtons();
}

// Must run after every change of the current row, since some buttons depend on there being one. An
// access rule without a value leaves the button's enabled state as it is.
void FGrid::refreshButtons() {
    const AccessButtons b = accessButtons(p_useraccess, hasCurrentRow());
    auto apply = [](QPushButton* w, const std::optional<bool>& on) {
        if (on) w->setEnabled(*on);
    };
    apply(Vybrat, b.vybrat);
    apply(Opravit, b.opravit);
    apply(Vymazat, b.vymazat);
    apply(Kopirovat, b.kopirovat);
    apply(Tisk, b.tisk);
    apply(Pridat, b.pridat);
    apply(Ostatni, b.ostatni);
    if (b.zobrazit) Opravit->setText(kCaptionZobrazit);
}

// --- Buttons -------------------------------------------------------------------------------

void FGrid::zpet() { close(); }

// In the marking mode this switches the row's mark and the window stays open. In the other modes
// it sets `vyber` before `close()`, because `queryUnload` reads it to tell a choice from a plain
// closing.
void FGrid::vybrat() {
    if (!hasCurrentRow()) return;
    selected_ = gridRecordSource();
    if (mode_ == OpenMode::Prenos) {
        togglePrenos();
        return;
    }
    vyber = true;
    close();
}

void FGrid::pridat() { openEdit(kActionPridat); }

void FGrid::opravit(const QString& akce) {
    // Nothing is opened unless the table really stands on the list's row; otherwise the edit
    // window would work on a different record. Adding a row needs no such check.
    if (!selgotable().ok()) return;
    openEdit(akce);
}

// Opens the edit window on the table and returns after it has closed. The action is the first
// argument and the subclass's own arguments follow it.
void FGrid::openEdit(const QString& akce) {
    if (editWindow.isEmpty()) return;
    selected_ = sourceAlias(p_source);
    Cursor* t = table();
    const qint64 before = t ? t->recno() : 0;
    WindowArgs args{WindowArg(akce)};
    args << editArguments(akce);
    const WindowResult r = WindowFactory::instance().open(editWindow, args, this);
    // An edit window the window table does not know opens without a mode as a non-modal one:
    // the list waits for it all the same, as it waits for a modal one.
    if (QPointer<FBase> edit = qobject_cast<FBase*>(r.window.data())) {
        if (edit->windowModality() == Qt::NonModal) {
            // Qt applies a changed modality only when a window is shown again, hence the hide and
            // show around it.
            edit->hide();
            edit->setWindowModality(Qt::ApplicationModal);
            edit->show();
        }
        // The loop ends when the window closes or is destroyed, whichever comes first. The
        // visibility test avoids waiting for a window that has already closed, and the guarded
        // pointer covers one that is gone.
        QEventLoop wait;
        connect(edit, &FBase::closed, &wait, &QEventLoop::quit);
        connect(edit, &QObject::destroyed, &wait, &QEventLoop::quit);
        if (edit && edit->isVisible()) wait.exec(QEventLoop::DialogExec);
    }
    // Left without a save (a new row reverted): the table goes back to the list's row.
    if (t && before > 0 && !appState().g_feditulozit && t->recno() != before) t->goTo(before);
    activate();
}

void FGrid::vymazat() {
    // The row is looked up before the question: a row gone meanwhile is not offered for
    // deletion.
    if (!selgotable().ok()) return;
    if (!messages().ask(kTextVymazatDotaz, kTitleQuestion, true)) return;
    Cursor* t = table();
    // The record services delete from the selected alias, so it must be the table and not the
    // result set.
    selected_ = t->alias();
    Qvrappf appf(*host_);
    if (DbError e = appf.delrec()) {
        messages().error(e.message);
        return;
    }
    if (!appf.tableupdate()) {
        // No deletion may wait in the buffer for a later save.
        t->revert();
        Grid1->refresh();
        return;
    }
    // Tells `selactivate` that the list is out of date; without it the deleted row would remain
    // visible in a result set.
    appState().g_selactivate = true;
    activate();
}

void FGrid::filtr() {
    if (!gridfiltr.isEmpty()) {
        c_rec = 0;
        activate();
        Filtr->setText(kCaptionFiltrPlus);
    } else {
        gridfiltr = kGridFiltrReset;
        activate();
        Filtr->setText(kCaptionFiltr);
    }
}

// Rebuilds only when the condition differs, but sets the caption in either case. The incremental
// search does not come through here: it writes `selfilter` directly and leaves the rebuild to its
// timer.
void FGrid::setSelfilter(const Condition& filter) {
    if (!(filter == selfilter)) {
        selfilter = filter;
        selgrid();
    }
    Filtr->setText(selfilter.isNone() ? kCaptionFiltr : kCaptionFiltrPlus);
}

void FGrid::napoveda() {
    // The first text that is not empty becomes the topic, in the order list title, window title,
    // default topic. It has to be bound before F1 is pressed.
    QString topic = ftitle;
    if (topic.isEmpty()) topic = windowTitle();
    if (topic.isEmpty()) topic = kDefaultHelpTopic;
    bindF1(topic);
    pressF1();
}

// Steps through the matching rows without filtering the list. The first press looks from the top
// and later ones from the current row on. If the first finds row 3 and the second finds nothing
// more, a message is shown, the list returns to row 3 and the next press begins at the top again.
void FGrid::hledat() {
    Cursor* src = listSource();
    const int choice = Cobox1->currentIndex();
    if (!src || choice < 0 || choice >= int(choices_.size())) return;
    const SearchChoice& c = choices_[size_t(choice)];
    // The exact condition is preferred; a choice without one, such as a name search, is stepped
    // through with its filter condition.
    const auto& build = c.find ? c.find : c.filter;
    if (!build) return;
    auto matcher = ConditionMatcher::create(build(Txtbox1->text()), src->table());
    if (!matcher) {
        messages().error(matcher.error().message);
        return;
    }
    const ConditionMatcher m = matcher.value();
    const qint64 start = src->recno();
    const auto matches = [&](const Cursor& row) { return m.matches(row); };
    const bool found = locfirst ? src->locate(matches) : src->locateNext(matches);
    locfirst = false;
    if (!found) {
        messages().info(kTextZapisNenalezen, kTitleWarning);
        if (start != 0) src->goTo(start);
        locfirst = true;
    }
    Grid1->syncToCursor();
    Grid1->setFocus();
    refreshButtons();
}

void FGrid::cobox1Chosen(int index) {
    if (index < 0 || index >= int(choices_.size())) return;
    // The old text is removed before the new mask is applied, so it is not forced into a pattern
    // meant for another field.
    Txtbox1->clear();
    Txtbox1->setInputMask(choices_[size_t(index)].inputMask);
    locfirst = true;
    Txtbox1->setFocus();
}

// --- PRENOS --------------------------------------------------------------------------------

Cursor* FGrid::prenosCursor(bool create) {
    if (Cursor* c = set_->find(kPrenosCursor)) return c;
    if (!create) return nullptr;
    TableDef def(kPrenosCursor, QString());
    def.m(kPrenosKey);
    auto made = set_->createCursor(def);
    if (!made) {
        messages().error(made.error().message);
        return nullptr;
    }
    return made.value();
}

void FGrid::togglePrenos() {
    Cursor* marks = prenosCursor(true);
    if (!marks) return;
    // Marks are kept as key texts and not as record numbers, so they survive a rebuild of the
    // list. Marking a row a second time removes its mark.
    const QString key = keyText(listKey());
    if (marks->locate([&](const Cursor& row) { return row.text(kPrenosKey) == key; }))
        marks->remove();
    else
        marks->appendRow({{kPrenosKey, key}});
    // Changing the marks moves no row in the list, so the grid has to be told to repaint.
    Grid1->viewport()->update();
}

QStringList FGrid::markedKeys() const {
    QStringList out;
    Cursor* marks = set_->find(kPrenosCursor);
    if (!marks) return out;
    // Walks the mark cursor and so leaves it past its last row; `togglePrenos` does its own search
    // and does not depend on where it stands.
    for (bool on = marks->first(); on; on = marks->next()) out << marks->text(kPrenosKey);
    return out;
}

// --- Keys ----------------------------------------------------------------------------------

bool FGrid::isSearchKey(const QKeyEvent* e) const {
    if (!shown(CobHledej) || choices_.empty()) return false;
    if (modifiersOf(e) & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = e->text();
    return text.size() == 1 && kSearchCharacters.contains(text.toUpper());
}

// Starts a new search from a character typed in the grid. The box must be idle before the key is
// sent on, because `searchKeyPress` clears the caption only in that state. Typing "a" sends "A",
// `searchTextEdited` builds the filter, a key choice giving the prefix "a", and the list is
// rebuilt when the timer fires.
void FGrid::startSearchFrom(const QKeyEvent* e) {
    TimHledej->stop();
    setSearchIdle();
    selfilter = Condition();
    CobHledej->setFocus(Qt::OtherFocusReason);
    QKeyEvent typed(QEvent::KeyPress, e->key(), modifiersOf(e) & Qt::ShiftModifier,
                    e->text().toUpper());
    QCoreApplication::sendEvent(CobHledej->lineEdit(), &typed);
}

// Handles a key pressed in the grid; true means it is used up. The order matters: search
// characters are tested before the commands, so a character used for searching never reaches its
// command. Commands press the real buttons, and `click()` does nothing on a disabled one, so the
// access rights apply to the keys too.
bool FGrid::mykeybgrid(QKeyEvent* e, const QString& memoField, const QString& title) {
    const Qt::KeyboardModifiers mods = modifiersOf(e);
    const int key = e->key();
    if (windowKey(e)) return true;
    if (isSearchKey(e)) {
        startSearchFrom(e);
        return true;
    }
    if (isEnter(e) && mods == Qt::NoModifier) {
        if (Cursor* src = listSource(); src && !memoField.isEmpty()) {
            // The registered field must exist in the list's source and really be a memo; otherwise
            // Enter falls through to the buttons. The memo window receives the field as
            // "alias.field".
            const ColumnDef* c = src->table().findColumn(memoField);
            if (c && c->type == ColumnType::Memo) {
                const QString memo = src->alias() + QLatin1Char('.') + c->name;
                WindowFactory::instance().open(kWindowSsmemo, {WindowArg(memo), WindowArg(title)},
                                               this);
                return true;
            }
        }
        if (shown(Vybrat)) {
            Vybrat->click();
            return true;
        }
        if (shown(Opravit)) {
            Opravit->click();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier && shown(Zpet)) {
        Zpet->click();
        return true;
    }
    if (key == Qt::Key_F3 && mods == Qt::NoModifier && shown(Vymazat)) {
        Vymazat->click();
        return true;
    }
    if (key == Qt::Key_F4 && mods == Qt::NoModifier) {
        Cobox1->setFocus(Qt::OtherFocusReason);
        Cobox1->showPopup();
        return true;
    }
    if (key == Qt::Key_Down && mods == Qt::ControlModifier && shown(Hledat)) {
        Hledat->click();
        return true;
    }
    if (key == Qt::Key_Space && mods == Qt::NoModifier && shown(Pridat)) {
        Pridat->click();
        return true;
    }
    if (mods == Qt::ControlModifier && (key == Qt::Key_Home || key == Qt::Key_PageUp ||
                                        key == Qt::Key_End || key == Qt::Key_PageDown)) {
        if (Cursor* src = listSource()) {
            if (key == Qt::Key_Home || key == Qt::Key_PageUp)
                src->first();
            else
                src->last();
            Grid1->syncToCursor();
            refreshButtons();
        }
        // The keys count as used even without a source, so the grid does not apply its own meaning
        // to them.
        return true;
    }
    return false;
}

// Called from the grid's key handler as well as from `keyPressEvent`, so both keys work wherever
// the focus is. Alt must be the only modifier. A recognised key is used up even when there is no
// filter window or combo to open.
bool FGrid::windowKey(QKeyEvent* e) {
    if (modifiersOf(e) != Qt::AltModifier) return false;
    if (e->key() == Qt::Key_Q) {
        if (p_sqlfiltergrid)
            WindowFactory::instance().open(kWindowSqlFilterGrid, {WindowArg(this)}, this);
        else if (!p_sqlfiltrmem.isEmpty())
            WindowFactory::instance().open(
                kWindowSqlfiltr,
                {WindowArg(p_sqlfiltrmem), WindowArg(QString()), WindowArg(p_sqlfiltrrelaceklic)},
                this);
        return true;
    }
    if (e->key() == Qt::Key_H) {
        QComboBox* box = Cobox1->isEnabled() ? Cobox1 : (Cobox2->isEnabled() ? Cobox2 : nullptr);
        if (box) {
            box->setFocus(Qt::OtherFocusReason);
            box->showPopup();
        }
        return true;
    }
    return false;
}

void FGrid::keyPressEvent(QKeyEvent* e) {
    if (windowKey(e)) {
        e->accept();
        return;
    }
    FBase::keyPressEvent(e);
}

// --- Incremental search ----------------------------------------------------------------------

void FGrid::showSearchCaption() {
    settingSearch_ = true;
    QLineEdit* edit = CobHledej->lineEdit();
    // The mask goes first: a mask left from typing would reshape the caption or cut characters
    // from it.
    edit->setInputMask(QString());
    if (searchChoice_ >= 1 && searchChoice_ <= int(choices_.size())) {
        CobHledej->setCurrentIndex(searchChoice_ - 1);
        edit->setText(choices_[size_t(searchChoice_ - 1)].caption);
    } else {
        edit->clear();
    }
    settingSearch_ = false;
    setTextColour(edit, Qt::gray);
}

void FGrid::setSearchIdle() {
    searchState_ = SearchState::InitSeda;
    showSearchCaption();
}

void FGrid::setSearchBlack() { setTextColour(CobHledej->lineEdit(), Qt::black); }

// What a choice from the list does depends on the search state. In `LostCerna`, after the focus
// has left a typed text, the chosen index is ignored and the text is restored. As the state is
// then `GetCerna`, the next choice does switch the field and drops the filter.
void FGrid::searchChoiceTaken(int index) {
    if (index < 0 || index >= int(choices_.size())) return;
    switch (searchState_) {
        case SearchState::LostCerna:
            // The user goes on editing the text that stands.
            searchState_ = SearchState::GetCerna;
            settingSearch_ = true;
            CobHledej->setCurrentIndex(searchChoice_ - 1);
            CobHledej->lineEdit()->setText(standingText_);
            settingSearch_ = false;
            setSearchBlack();
            return;
        case SearchState::InitSeda:
            searchChoice_ = index + 1;
            selfilter = Condition();
            // No text was standing, so no rows are hidden and the timer is not needed.
            setSearchIdle();
            return;
        case SearchState::GetCerna:
        case SearchState::ChangeLostCerna:
            searchChoice_ = index + 1;
            selfilter = Condition();
            setSearchIdle();
            // The rows the standing text hid come back.
            enableSearchTimer();
            return;
    }
}

// Turns the idle caption into an empty input box at the first editing key. True swallows the key:
// Backspace and Insert merely empty the box, while a character is passed on into it. Arrows and
// Tab leave the caption alone. Once the state has changed, the same key arriving again is let
// through untouched.
bool FGrid::searchKeyPress(QKeyEvent* e) {
    if (searchState_ != SearchState::InitSeda) return false;
    const int key = e->key();
    if (key == Qt::Key_Delete) return true;  // the caption is no value to delete
    const Qt::KeyboardModifiers mods = modifiersOf(e);
    const bool printable = !e->text().isEmpty() && e->text().at(0).isPrint() &&
                           !(mods & (Qt::ControlModifier | Qt::AltModifier));
    if (key != Qt::Key_Insert && key != Qt::Key_Backspace && !printable) return false;
    searchState_ = SearchState::GetCerna;
    QLineEdit* edit = CobHledej->lineEdit();
    settingSearch_ = true;
    edit->clear();
    if (searchChoice_ >= 1 && searchChoice_ <= int(choices_.size()))
        edit->setInputMask(choices_[size_t(searchChoice_ - 1)].inputMask);
    settingSearch_ = false;
    setSearchBlack();
    // A character goes on into the emptied box.
    return !printable;
}

void FGrid::searchTextEdited(const QString& typed) {
    // Skips the changes this class makes to the box itself.
    if (settingSearch_) return;
    const SearchChoice* choice = searchChoice_ >= 1 && searchChoice_ <= int(choices_.size())
                                     ? &choices_[size_t(searchChoice_ - 1)]
                                     : nullptr;
    QString text = typed;
    if (choice && choice->format.contains(QLatin1Char('!')) && text != text.toUpper()) {
        QLineEdit* edit = CobHledej->lineEdit();
        // `setText` moves the cursor to the end, so its place is saved and restored; otherwise a
        // letter typed in the middle would throw the user to the end of the text.
        const int cursor = edit->cursorPosition();
        text = text.toUpper();
        settingSearch_ = true;
        edit->setText(text);
        edit->setCursorPosition(cursor);
        settingSearch_ = false;
    }
    if (text.isEmpty()) {
        // Emptying the box brings the caption back, and the timer then restores the rows that the
        // text had hidden.
        setSearchIdle();
        selfilter = Condition();
        enableSearchTimer();
        return;
    }
    if (searchState_ == SearchState::LostCerna)
        searchState_ = SearchState::ChangeLostCerna;
    else if (searchState_ == SearchState::InitSeda)
        searchState_ = SearchState::GetCerna;
    setSearchBlack();
    // The condition is only stored here; it takes effect when the timer calls `selgrid`. Without a
    // valid choice it is empty.
    selfilter = choice && choice->filter ? choice->filter(text) : Condition();
    enableSearchTimer();
}

// Remembers the typed text so that `searchChoiceTaken` can put it back. The other states are left
// alone; an idle box in particular holds a caption, which must not be saved as typed text.
void FGrid::searchFocusLost() {
    if (searchState_ != SearchState::GetCerna) return;
    searchState_ = SearchState::LostCerna;
    standingText_ = CobHledej->lineEdit()->text();
}

// The delay runs from the first change, so steady typing cannot put the rebuild off. If "A", "B"
// and "C" arrive within one interval, there is a single rebuild with the condition for all three.
void FGrid::enableSearchTimer() {
    // Further changes while it runs do not restart the count.
    if (!TimHledej->isActive()) TimHledej->start();
}

void FGrid::searchTimerFired() {
    TimHledej->stop();
    selgrid();
}

// --- Events --------------------------------------------------------------------------------

bool FGrid::eventFilter(QObject* watched, QEvent* e) {
    if (watched == CobHledej || watched == CobHledej->lineEdit()) {
        if (e->type() == QEvent::KeyPress) return searchKeyPress(static_cast<QKeyEvent*>(e));
        // Opening the combo's own list also takes the focus away. That must not count as leaving
        // the box, or every choice from the list would restore the old text instead of changing
        // the field.
        if (e->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            searchFocusLost();
    } else if (watched == Txtbox1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab and Down count as Enter here: they start the search, and `hledat` moves the focus to
        // the grid, so their usual movement is suppressed.
        if (modifiersOf(k) == Qt::NoModifier &&
            (isEnter(k) || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Down)) {
            hledat();
            return true;
        }
    } else if (Grid1 && watched == Grid1->viewport()) {
        if (gridDrop(e)) return true;
    }
    return FBase::eventFilter(watched, e);
}

// Accepts a local file dragged onto a list and opens the import window with it. Of several files
// the first local one is taken; a drag without one is left to others. It takes the base window
// type, so lists not derived from this class can use it too.
bool dropFileOnList(FBase& list, QEvent* e) {
    const QEvent::Type type = e->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    // The enter and move events derive from the drop event in Qt, so one cast serves all three.
    auto* drop = static_cast<QDropEvent*>(e);
    const QMimeData* data = drop->mimeData();
    QString file;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) {
                file = url.toLocalFile();
                break;
            }
    if (file.isEmpty()) return false;
    // The link action tells the source that its file stays where it is. Enter and move have to be
    // accepted as well, otherwise Qt delivers no drop.
    drop->setDropAction(Qt::LinkAction);
    drop->accept();
    if (type == QEvent::Drop)
        WindowFactory::instance().open(kWindowImportSystemy, {WindowArg(&list), WindowArg(file)},
                                       &list);
    return true;
}

bool FGrid::gridDrop(QEvent* e) { return dropFileOnList(*this, e); }

void FGrid::resizeEvent(QResizeEvent* e) {
    FBase::resizeEvent(e);
    // The first event has no earlier size to compare with, so it merely records the starting size
    // and leaves the designed layout untouched.
    if (Finit.p_width <= 0 || Finit.p_height <= 0) {
        Finit.p_width = width();
        Finit.p_height = height();
        return;
    }
    ResizeInput in;
    in.previous = QSize(Finit.p_width, Finit.p_height);
    in.current = size();
    in.grid = Grid1->geometry();
    in.cobox1 = Cobox1->geometry();
    if (shown(CobHledej)) in.cobHledej = CobHledej->geometry();
    in.minimum = minimumSize();
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The grid and the search combo are passed separately. Windows opened with the list as
        // their parent are children too and must not be moved as controls.
        if (w == Grid1 || w == CobHledej || w->isWindow()) continue;
        in.controls.push_back({w->objectName(), w->geometry(), shown(w)});
    }
    const ResizeOutput out = resizeList(in);
    // Controls are matched by object name, so a control added to the list needs a name that no
    // other direct child has.
    for (const ControlBox& c : out.moved)
        if (QWidget* w = findChild<QWidget*>(c.name, Qt::FindDirectChildrenOnly))
            w->setGeometry(c.rect);
    Grid1->setGeometry(out.grid);
    if (out.cobHledej) CobHledej->setGeometry(*out.cobHledej);
    Finit.p_width = width();
    Finit.p_height = height();
    // Comes after the new size has been stored: a changed minimum can cause another resize, which
    // must start from the current size.
    if (out.minimum != minimumSize()) setMinimumSize(out.minimum);
}

// --- Export, totals, document XML, layout memory ------------------------------------------

namespace {

// The file question of the document XML export: the Qt save dialog.
class QtSaveFileDialog : public SaveFileDialog {
public:
    explicit QtSaveFileDialog(QWidget* parent) : parent_(parent) {}
    QString saveFileName(const QString& folder, const QString& defaultName,
                         const QString& extension, const QString& prompt) override {
        // The extension may come with or without its dot. Folder "C:/data", name "doklad" and
        // ".xml" give the suggestion "C:/data/doklad.xml" and the filter "*.xml". Cancelling
        // returns an empty text.
        const QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
        QString start = defaultName;
        if (!ext.isEmpty()) start += QLatin1Char('.') + ext;
        if (!folder.isEmpty()) start = QDir(folder).filePath(start);
        return QFileDialog::getSaveFileName(parent_, prompt, start,
                                            ext.isEmpty() ? QString() : QStringLiteral("*.") + ext);
    }

private:
    QWidget* parent_;
};

// One replacement dialog shared by all lists. It is not owned here, so whoever sets it must keep
// it alive until it is set back to null, which brings the Qt dialog back.
SaveFileDialog*& xmlExportDialog() {
    static SaveFileDialog* dialog = nullptr;
    return dialog;
}

}  // namespace

void FGrid::setXmlExportDialog(SaveFileDialog* dialog) { xmlExportDialog() = dialog; }

ListExportRequest FGrid::exportRequest() { return {}; }

void FGrid::export_() {
    if (!Grid1 || !listSource()) return;
    // The partner list exports in its remembered order; the list is rebuilt before the grid's
    // rows are handed over, so the export reads the rows the grid shows.
    if (!polesort.isEmpty() && selorder_ != polesort) {
        setSelorder(polesort);
        selgrid();
    }
    exportGrid(*this, *Grid1, exportRequest());
    // The export may have rebuilt the list and opened windows, so the focus and the buttons are
    // set again.
    activate();
}

void FGrid::sumagrid() {
    if (Grid1 && listSource()) sumagridGrid(*Grid1);
}

void FGrid::xmlexportdoklad() {
    Cursor* current = listSource();
    // The export describes the current row, so without one nothing is asked or written.
    if (!current || !hasCurrentRow()) return;
    QtSaveFileDialog qtDialog(this);
    SaveFileDialog* dialog = xmlExportDialog() ? xmlExportDialog() : &qtDialog;
    const DocumentList list{windowName(), p_source, *set_, *current};
    // The namespace prefix is needed here and in `restoregrid`: inside the class the bare name
    // would find the member function and not the free one.
    if (DbError e = knih::xmlexportdoklad(list, {}, dialog)) messages().error(e.message);
}

void FGrid::restoregrid(const QString& name, const QString& mode) {
    knih::restoregrid(*this, name, mode);
}

}  // namespace zelvar::knih
