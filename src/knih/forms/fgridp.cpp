/*
 * Builds the item list window and carries its button, key and drop events to the handlers that act
 * on the items. The window finds the tables through its arguments or parents on each call and
 * holds no cursor of its own, so the position in the source `p_source` is what grid, buttons and
 * operations share. An operation reads that state, calls a function of the same set and alias, and
 * ends in afterChange(), which reports an error and re-activates the list. Resizing works in steps
 * from the size last stored in `Finit`.
 */
#include "knih/forms/fgridp.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QUrl>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/forms/fgrid.h"
#include "knih/forms/gridlayout.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

// The designed layout: the grid at the left, the buttons in a column at its right, the item
// kind chooser beneath them.
constexpr int kWidth = 700;
constexpr int kHeight = 360;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 26;
constexpr int kButtonStep = 30;
// 700 - 8 - 100 = 592; the grid is sized from the same value, 592 - 16 = 576 wide, which leaves a
// gap of 8 before the buttons.
constexpr int kButtonLeft = kWidth - kMargin - kButtonWidth;

const QString kWindowImportSystemy = QStringLiteral("ImportSystemy");

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QString& toolTip, int slot) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(toolTip);
    b->setAutoDefault(false);
    // The slot counts rows from the top: slot 2 lies at 8 + 2 * 30 = 68.
    b->setGeometry(kButtonLeft, kMargin + slot * kButtonStep, kButtonWidth, kButtonHeight);
    return b;
}

// isHidden() tells only whether the button itself was hidden, so it still counts as usable while
// its window is not on screen; isVisible() would fail there.
bool usable(const QPushButton* b) { return b && !b->isHidden() && b->isEnabled(); }

// One chooser serves all windows of the class; while it is empty, vlozitpolozky() shows
// pasteMenu() instead.
PasteTargetChooser& pasteChooser() {
    static PasteTargetChooser chooser;
    return chooser;
}

std::optional<PasteTarget> pasteMenu(QWidget* over) {
    QMenu menu(over);
    for (const PasteMenuEntry& e : pasteMenuEntries()) {
        QString caption = e.caption;
        // The mnemonic mark goes before the first occurrence of the key, whatever its case; a
        // caption without that key gets the mark at its front.
        const qsizetype at = caption.indexOf(e.key, 0, Qt::CaseInsensitive);
        caption.insert(at < 0 ? 0 : at, QLatin1Char('&'));
        menu.addAction(caption)->setData(int(e.target));
    }
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen) return std::nullopt;
    return static_cast<PasteTarget>(chosen->data().toInt());
}

}  // namespace

FGridp::FGridp(const QString& name, QWidget* parent) : FBase(name, parent) {
    ftable = QStringLiteral("polozka");
    ftitle = QStringLiteral("Položky dokladu");
    setWindowTitle(ftitle);
    resize(kWidth, kHeight);

    Grid1 = new CGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setGeometry(kMargin, kMargin, kButtonLeft - 2 * kMargin, kHeight - 2 * kMargin);
    Grid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Grid1->setAcceptDrops(true);
    Grid1->viewport()->setAcceptDrops(true);

    Zpet = makeButton(this, QStringLiteral("Zpět"), QStringLiteral("&Zpět"), kTipPolozkyZpet, 0);
    Pridat =
        makeButton(this, QStringLiteral("Přidat"), QStringLiteral("&Přidat"), kTipPolozkyPridat, 1);
    Opravit = makeButton(this, QStringLiteral("Opravit"), QStringLiteral("&Opravit"),
                         kTipPolozkyOpravit, 2);
    Vymazat = makeButton(this, QStringLiteral("Vymazat"), QStringLiteral("&Vymazat"),
                         kTipPolozkyVymazat, 3);
    Kopirovat = makeButton(this, QStringLiteral("Kopírovat"), QStringLiteral("&Kopírovat"),
                           kTipPolozkyKopirovat, 4);
    Cobox2 = new QComboBox(this);
    Cobox2->setObjectName(QStringLiteral("Cobox2"));
    Cobox2->setToolTip(kTipPolozkyCobox2);
    Cobox2->setGeometry(kButtonLeft, kMargin + 5 * kButtonStep, kButtonWidth, kButtonHeight);
    Ostatni = makeButton(this, QStringLiteral("Ostatní"), QStringLiteral("O&statní"),
                         kTipPolozkyOstatni, 6);
    Ostatni->hide();

    // The lambdas call the virtual handlers at click time, so a subclass's override runs although
    // the connection is made in this constructor.
    connect(Zpet, &QPushButton::clicked, this, [this] { zpet(); });
    connect(Pridat, &QPushButton::clicked, this, [this] { pridat(); });
    connect(Opravit, &QPushButton::clicked, this, [this] { opravit(); });
    connect(Vymazat, &QPushButton::clicked, this, [this] { vymazat(); });
    connect(Kopirovat, &QPushButton::clicked, this, [this] { kopirovat(); });
    connect(Ostatni, &QPushButton::clicked, this, [this] { ostatni(); });
    connect(Grid1, &CGrid::currentRecordChanged, this, [this] { refreshButtons(); });
    // A double click is turned into a plain Return, so that picking with `vyber` and editing
    // otherwise are decided in mykeybgrid() alone.
    connect(Grid1, &QAbstractItemView::doubleClicked, this, [this] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        mykeybgrid(&enter);
    });
    Grid1->setKeyHandler([this](QKeyEvent* e) { return mykeybgrid(e); });
    // Drops on an item view arrive at its viewport, not at the view, so eventFilter() has to watch
    // the viewport.
    Grid1->viewport()->installEventFilter(this);
}

FGridp::~FGridp() {
    // The grid reads the document's cursors: it goes first.
    delete Grid1;
    Grid1 = nullptr;
}

// Window arguments win over the parent chain, and the window itself is skipped so that it can't be
// its own opener.
FBase* FGridp::opener() const {
    for (const WindowArg& a : request().args)
        if (auto* w = qobject_cast<FBase*>(a.object.data()); w && w != this) return w;
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* w = qobject_cast<FBase*>(p)) return w;
    return nullptr;
}

// Unlike opener(), this passes over a window that has no set and goes on searching, so the two may
// settle on different windows.
DataSet* FGridp::dataSession() const {
    for (const WindowArg& a : request().args)
        if (auto* w = qobject_cast<FBase*>(a.object.data()); w && w != this)
            if (DataSet* s = w->dataSession()) return s;
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* w = qobject_cast<FBase*>(p))
            if (DataSet* s = w->dataSession()) return s;
    return nullptr;
}

Cursor* FGridp::items() const {
    DataSet* set = dataSession();
    return set && !p_source.isEmpty() ? set->find(p_source) : nullptr;
}

// An open source is not enough: a cursor at its end or with record number 0 has no item to work
// on.
bool FGridp::hasCurrentItem() const {
    Cursor* c = items();
    return c && !c->atEnd() && c->recno() != 0;
}

bool FGridp::init(const WindowRequest& request) {
    // The set goes in before the source, whose alias belongs to it. A source that isn't open yet
    // is left unbound here, and activate() binds it later.
    Grid1->setDataSet(dataSession());
    if (items()) Grid1->setRecordSource(p_source);
    refreshButtons();
    return true;
}

bool FGridp::event(QEvent* e) {
    const bool handled = FBase::event(e);
    if (e->type() == QEvent::WindowActivate) activate();
    return handled;
}

void FGridp::activate() {
    // When this is false nothing below happens: no refresh, no change of focus, no update of the
    // buttons.
    if (!formscontrol()) return;
    if (Cursor* c = items()) {
        if (Grid1->recordSource() != p_source) Grid1->setRecordSource(p_source);
        // The cursor leaves the end position before the grid is refreshed and synchronized, so
        // that a row is current if the source has one.
        if (c->atEnd()) c->first();
        Grid1->refresh();
        Grid1->syncToCursor();
    }
    Grid1->setFocus(Qt::OtherFocusReason);
    refreshButtons();
}

void FGridp::refreshButtons() {
    const bool current = hasCurrentItem();
    // Zpet and Pridat are left out on purpose: an empty list must still let the user leave or add
    // the first item. The keys follow too, as mykeybgrid() tests the same enabled state.
    for (QPushButton* b : {Opravit, Vymazat, Kopirovat, Ostatni}) b->setEnabled(current);
}

void FGridp::zpet() { close(); }

bool FGridp::mykeybgrid(QKeyEvent* e) {
    // Enter on the numeric keypad carries KeypadModifier; without masking it out, that key would
    // be refused as a modified one.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) return false;
    const int key = e->key();
    // The grid lets the key go for a moment so that it reaches the button.
    auto press = [this](QPushButton* b) {
        Grid1->setEnabled(false);
        // click() runs the handler before it returns, so the grid stays disabled for as long as
        // the handler works.
        b->click();
        if (Grid1) Grid1->setEnabled(true);
        return true;
    };
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Picking has no button of its own, so vybrat() is called directly, and the state of
        // Opravit does not matter.
        if (vyber) {
            Grid1->setEnabled(false);
            vybrat();
            if (Grid1) Grid1->setEnabled(true);
            return true;
        }
        if (usable(Opravit)) return press(Opravit);
        return false;
    }
    if (key == Qt::Key_F3 && usable(Vymazat)) return press(Vymazat);
    if (key == Qt::Key_Space && usable(Pridat)) return press(Pridat);
    return false;
}

// Re-activates after a failure as well, so that grid and buttons match the items as they are now.
void FGridp::afterChange(const DbError& error) {
    if (error) messages().error(error.message);
    activate();
}

// An unknown choice does nothing and does not re-activate the list; a subclass can handle its own
// choices and pass the others here.
void FGridp::myostatni_menu(const QString& choice) {
    DataSet* set = dataSession();
    if (!set || !items()) return;
    if (choice == kMenuRadkovani)
        afterChange(radkovani(*set, p_source));
    else if (choice == kMenuTriditDatum)
        afterChange(tridit_datum(*set, p_source));
}

void FGridp::kumulace() {
    DataSet* set = dataSession();
    if (!set || !items()) return;
    if (!messages().ask(kTextKumulaceDotaz)) {
        activate();
        return;
    }
    // The qualifier is needed because the member of the same name hides the namespace function.
    // Only the error of the result is used.
    auto done = knih::kumulace(*set, p_source);
    afterChange(done ? DbError() : done.error());
}

Cursor* FGridp::documentHeader() const {
    FBase* w = opener();
    DataSet* set = dataSession();
    // The header is looked up in the set this list works in, under the table name of the opening
    // window.
    Cursor* header = w && set ? set->find(w->ftable) : nullptr;
    return header && !header->atEnd() ? header : nullptr;
}

std::pair<Date, Date> FGridp::documentDates() const {
    Cursor* header = documentHeader();
    if (!header) return {};
    auto date = [header](const char* field) {
        const QString f = QString::fromLatin1(field);
        // A header without the field yields an empty date, so either date can be missing on its
        // own.
        return header->hasField(f) ? header->date(f) : Date();
    };
    return {date("dat_vyst"), date("dat_uzp")};
}

void FGridp::ostatni_zmenasazbydph() {
    DataSet* set = dataSession();
    Cursor* c = items();
    if (!set || !c || !hasCurrentItem()) return;
    const Decimal stara = c->number(QStringLiteral("sazba_dph"));
    // The rates in force at the document's date (and for its one-stop-shop country), so that
    // a document of an earlier period keeps its period's rates.
    VatRates rates = vatRates();
    const auto [vystaveni, plneni] = documentDates();
    if (DbError e = knih::sazbydph(*set, rates, vystaveni, plneni, documentHeader())) {
        messages().error(e.message);
        return;
    }
    // The window's rates are replaced only once sazbydph() has succeeded; they keep the new values
    // even if the question below is cancelled.
    p_dphzakladni = rates.p_dphzakladni;
    p_dphsnizena = rates.p_dphsnizena;
    p_dphsnizena2 = rates.p_dphsnizena2;
    p_dphzpuszaokr = rates.p_dphzpuszaokr;
    const WindowResult asked = WindowFactory::instance().open(
        kWindowInput,
        {WindowArg(stara), WindowArg(QString()), WindowArg(kMaskSazba),
         WindowArg(kPromptZmenaSazby), WindowArg(kCaptionZmenaSazby)},
        this);
    if (typeOf(asked.value) != ValueType::Number) return;  // cancelled
    auto done = zmenasazbydph(*set, p_source, rates, stara, numberOf(asked.value));
    afterChange(done ? DbError() : done.error());
}

void FGridp::setPasteTargetChooser(PasteTargetChooser chooser) {
    pasteChooser() = std::move(chooser);
}

void FGridp::vlozitpolozky() {
    DataSet* set = dataSession();
    if (!set || !items()) return;
    // The text is taken before the target is asked for, so a later change of the clipboard does
    // not affect what is inserted.
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        messages().info(kTextNeniKopieTextu, kTitleUpozorneniPolozky);
        return;
    }
    const std::optional<PasteTarget> target =
        pasteChooser() ? pasteChooser()(Grid1) : pasteMenu(Grid1);
    if (!target) return;
    auto done = knih::vlozitpolozky(*set, p_source, text, *target, appState().gf_platce);
    afterChange(done ? DbError() : done.error());
}

void FGridp::restoregrid(const QString& name, const QString& mode) {
    knih::restoregrid(*this, name, mode);
}

bool FGridp::eventFilter(QObject* watched, QEvent* e) {
    // The null test comes first because the destructor clears Grid1. Returning true keeps a
    // handled drop from the viewport; other events go on to the base class.
    if (Grid1 && watched == Grid1->viewport() && gridDrop(e)) return true;
    return FBase::eventFilter(watched, e);
}

bool FGridp::gridDrop(QEvent* e) { return dropFileOnList(*this, e); }

void FGridp::resizeEvent(QResizeEvent* e) {
    FBase::resizeEvent(e);
    // The first resize with no stored size only records the starting size and moves nothing.
    if (Finit.p_width <= 0 || Finit.p_height <= 0) {
        Finit.p_width = width();
        Finit.p_height = height();
        return;
    }
    std::vector<ItemListControl> controls;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Dialogs and menus opened over this window are its direct children as well, but they are
        // windows of their own and must not be moved. The grid is passed separately.
        if (w == Grid1 || w->isWindow()) continue;
        controls.push_back({w->objectName(), w->geometry(), !w->isHidden()});
    }
    const ItemListResize out = resizeItemList(QSize(Finit.p_width, Finit.p_height), size(),
                                              Grid1->geometry(), controls, minimumSize());
    // Results are matched to widgets by object name, so direct children need distinct, non-empty
    // names.
    for (const ItemListControl& c : out.moved)
        if (QWidget* w = findChild<QWidget*>(c.name, Qt::FindDirectChildrenOnly))
            w->setGeometry(c.rect);
    Grid1->setGeometry(out.grid);
    // The geometries just set belong to this size. After 700 to 760, a change to 800 must be
    // computed from 760, or the first 60 would enter the sum twice.
    Finit.p_width = width();
    Finit.p_height = height();
    // Raising the minimum above the current size makes Qt resize the window again, so `Finit` must
    // already hold the current size here.
    if (out.minimum != minimumSize()) setMinimumSize(out.minimum);
}

}  // namespace zelvar::knih
