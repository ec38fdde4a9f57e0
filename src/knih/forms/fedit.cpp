/*
 * Drives a window that edits one row of the table named by `ftable`, through controls bound to
 * fields by their `controlSource` property. `init` opens the row, collects the bound controls and
 * fills them; leaving a field writes a changed value back into the row, and saving first flushes
 * the fields, then checks them, then updates the table. Each binding remembers the value last
 * shown, which is how a user's change is told from a mere refresh. Closing passes through
 * `queryUnload`, which lets the window go only once `closing_` is set, so an ordinary close is
 * turned into `zpet` and its revert.
 */
#include "knih/forms/fedit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>

#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/forms/logic/feditlogic.h"
#include "knih/ui/widgetsettings.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

constexpr int kButtonTop = 10;
constexpr int kButtonLeft = 10;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;

// Buttons stand in a row by `slot`: slot 3 starts at 10 + 3 * (90 + 10) = 310 and ends at 400, a
// gap of 10 before slot 4.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& toolTip, int slot) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(toolTip);
    b->setGeometry(kButtonLeft + slot * (kButtonWidth + kButtonGap), kButtonTop, kButtonWidth,
                   kButtonHeight);
    return b;
}

// The caption with its access key marked: "Kontac&e", "Kontac&e +".
QString kontaceButtonText(const QString& caption) {
    QString text = caption;
    // Position 6 is the "e" of "Kontace", so a caption passed in must begin with that word;
    // whatever follows it is kept.
    text.insert(6, u'&');
    return text;
}

// Esc and PgDn without Shift, Ctrl, Alt or Meta.
bool plainKey(const QKeyEvent* e) { return (e->modifiers() & ~Qt::KeypadModifier) == 0; }

// `isHidden` tells whether the widget itself was hidden, so a button still counts as usable while
// its window is not yet on screen.
bool usable(const QWidget* w) { return w && !w->isHidden() && w->isEnabled(); }

}  // namespace

// A control bound to a field of the row, with the value it last showed or took.
struct FEdit::Bound {
    QPointer<QWidget> widget;
    ControlClass cls = ControlClass::other;
    BoundField source;
    Value shown;

    Value controlValue() const { return WidgetControl(widget, cls).value(); }
    void show(const Value& v) {
        WidgetControl(widget, cls).setValue(v);
        // Read back instead of copying `v`: the control may hold the value in another form, and
        // comparing with `v` would then report a change nobody made.
        shown = controlValue();
    }
};

FEdit::FEdit(const QString& name, QWidget* parent, DataSet* set) : FBase(name, parent), set_(set) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    ftable = QStringLiteral("hlavicka");
    ftitle = QStringLiteral("Záhlaví dokladu");
    p_sqlnorequerylist = QStringList{QString()};

    Shp1 = new QFrame(this);
    Shp1->setObjectName(QStringLiteral("Shp1"));
    Shp1->setFrameShape(QFrame::StyledPanel);
    Shp1->setGeometry(2, 2, 5 * (kButtonWidth + kButtonGap) + kButtonGap, kButtonHeight + 16);
    Zpet = makeButton(this, "Zpet", QStringLiteral("&Zpět"), kZpetToolTip, 0);
    Ulozit = makeButton(this, "Ulozit", QStringLiteral("&Uložit"), kUlozitToolTip, 1);
    Dalsi = makeButton(this, "Dalsi", QStringLiteral("D&alší"), kDalsiToolTip, 2);
    CmdDokumenty =
        makeButton(this, "CmdDokumenty", QStringLiteral("&Dokumenty"), kDokumentyToolTip, 3);
    Kontace = makeButton(this, "Kontace", kontaceButtonText(kKontaceCaption), QString(), 4);
    Kontace->hide();

    connect(Zpet, &QPushButton::clicked, this, [this] { zpet(); });
    connect(Ulozit, &QPushButton::clicked, this, [this] { ulozit(); });
    connect(Dalsi, &QPushButton::clicked, this, [this] { dalsi(); });
    connect(CmdDokumenty, &QPushButton::clicked, this, [this] { dokumenty(); });
    connect(Kontace, &QPushButton::clicked, this, [this] { kontace(); });
}

FEdit::~FEdit() = default;

// The set given to the constructor wins, then the first one found through a window among the
// request's arguments, then through the chain of parents. Each window asked searches in the same
// way, so a set can be reached over several windows. The `w != this` test keeps a window that is
// its own argument from calling itself without end. The result is null when nobody has a set.
DataSet* FEdit::dataSession() const {
    if (set_) return set_;
    for (const WindowArg& a : request().args)
        if (auto* w = qobject_cast<FBase*>(a.object.data()); w && w != this)
            if (DataSet* s = w->dataSession()) return s;
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* w = qobject_cast<FBase*>(p))
            if (DataSet* s = w->dataSession()) return s;
    return nullptr;
}

Cursor* FEdit::table() const {
    DataSet* set = dataSession();
    return set ? set->find(ftable) : nullptr;
}

DataSet& FEdit::dataSet() {
    DataSet* set = dataSession();
    Q_ASSERT(set);
    return *set;
}

QString FEdit::caption() const { return windowTitle(); }
void FEdit::setCaption(const QString& caption) { setWindowTitle(caption); }

// The opener is taken before closing and held in a QPointer, which turns null should it be
// destroyed meanwhile. Setting `closing_` first makes `queryUnload` agree, so the row is not
// reverted by way of `zpet`.
void FEdit::closeWithOpener() {
    QPointer<FBase> opener = qobject_cast<FBase*>(parentWidget());
    closing_ = true;
    close();
    if (opener) opener->close();
}

// --- Opening ---

bool FEdit::init(const WindowRequest& request) {
    akce = request.arg(0);
    CmdDokumenty->setVisible(dokumentyRecord().has_value());
    if (!openRow(akce, request)) return false;
    watchControls();
    refresh();
    return true;
}

// Can be called repeatedly, as after opening the next row or on show: a control already bound is
// skipped, and Qt does not install the same event filter twice. This picks up controls added since
// the last call. Widgets belonging to another window are left out.
void FEdit::watchControls() {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->window() != this) continue;
        w->installEventFilter(this);
        const QString source = w->property("controlSource").toString();
        if (source.isEmpty() || boundFor(w)) continue;
        const std::optional<ControlClass> cls = controlClassOf(w);
        if (!cls || *cls == ControlClass::other) continue;
        auto b = std::make_unique<Bound>();
        b->widget = w;
        b->cls = *cls;
        b->source = boundField(source, ftable);
        // A line edit reads its text in the type of its column.
        if (*cls == ControlClass::txtbox && !w->property("valueType").isValid()) {
            DataSet* set = dataSession();
            Cursor* c = set ? set->find(b->source.alias) : nullptr;
            if (const ColumnDef* col = c ? c->table().findColumn(b->source.field) : nullptr) {
                // A `valueType` the control already carries is respected; columns neither date nor
                // number leave it unset.
                if (col->type == ColumnType::Date) w->setProperty("valueType", QStringLiteral("D"));
                if (col->isNumber()) w->setProperty("valueType", QStringLiteral("N"));
            }
        }
        bound_.push_back(std::move(b));
    }
}

FEdit::Bound* FEdit::boundFor(QObject* control) {
    for (const auto& b : bound_)
        if (b->widget == control) return b.get();
    return nullptr;
}

// Overwrites what the controls show with the row's values, so typed text not yet stored through
// `leave` is lost. Controls that were destroyed, or whose cursor is not found, are passed over.
void FEdit::refresh() {
    DataSet* set = dataSession();
    for (const auto& b : bound_) {
        if (!b->widget) continue;
        Cursor* c = set ? set->find(b->source.alias) : nullptr;
        if (!c) continue;
        b->show(c->value(b->source.field));
    }
    if (Kontace) Kontace->setText(kontaceButtonText(kontaceCaption()));
}

// --- Leaving a field ---

bool FEdit::leave(Bound& b) {
    if (!b.widget) return true;
    const Value now = b.controlValue();
    if (now == b.shown) return true;
    DataSet* set = dataSession();
    Cursor* c = set ? set->find(b.source.alias) : nullptr;
    if (!c) return true;
    // The value is fitted to its column before the check, so `validField` sees exactly what would
    // be stored.
    const Value value = columnValue(c->table().findColumn(b.source.field), now);
    if (!validField(b.source.field, value)) {
        b.show(c->value(b.source.field));
        return false;
    }
    if (const DbError err = c->set(b.source.field, value)) {
        messages().error(err.message);
        b.show(c->value(b.source.field));
        return false;
    }
    // Remembers the control's value, not the converted one, since the next comparison is made
    // against the control.
    b.shown = now;
    return true;
}

bool FEdit::leaveField() {
    // The field with the focus first, as leaving it would; then any other a change reached
    // without focus (a value set by code, a picker).
    bool ok = true;
    if (Bound* focused = boundFor(QApplication::focusWidget())) ok = leave(*focused);
    // `leave` stands before `&& ok` so that it runs for each field even after a refusal. The
    // focused field is met again here but now counts as unchanged, and the earlier false survives.
    for (const auto& b : bound_) ok = leave(*b) && ok;
    return ok;
}

// --- Buttons ---

void FEdit::zpet() {
    if (Cursor* t = table()) t->revert();
    closing_ = true;
    close();
}

// Without a data set or table there is nothing to write, which counts as success, so such a window
// can still close through `ulozit`.
bool FEdit::saveRow() {
    if (!dataSession() || !table()) return true;
    return Qvrappf(*this).tableupdate();
}

// With `kModeDalsi`, in any letter case, the window stays open and goes on to a new row; any other
// mode closes it. A failed check or save leaves it open, and after a failed save the controls are
// refilled from the row.
void FEdit::ulozit(const QString& mode) {
    leaveField();
    if (const std::optional<EditFault> fault = checkFields()) {
        messages().warning(fault->text);
        if (fault->control) fault->control->setFocus();
        return;
    }
    if (!saveRow()) {
        refresh();
        return;
    }
    // The list that opened the window rebuilds itself when it is activated again.
    if (table()) appState().g_feditulozit = true;
    if (mode.compare(kModeDalsi, Qt::CaseInsensitive) != 0) {
        closeAfterSave();
        return;
    }
    akce = kActionNew;
    // `openRow` may change which controls exist, so they are collected before `refresh` fills
    // them. The refresh runs even when no new row was opened.
    if (openRow(akce, request())) watchControls();
    refresh();
}

void FEdit::closeAfterSave() {
    closing_ = true;
    close();
}

std::optional<DokumentyRecord> FEdit::dokumentyRecord() const {
    const std::optional<DokumentyTarget> target =
        dokumentyTarget(windowName(), property("p_source").toString());
    if (!target) return std::nullopt;
    Cursor* t = table();
    return DokumentyRecord{target->table, target->field,
                           t ? t->text(target->field).trimmed() : QString()};
}

void FEdit::dokumenty() {
    leaveField();
    const std::optional<DokumentyRecord> record = dokumentyRecord();
    if (!record) return;
    Cursor* t = table();
    // The old value decides, not the current one: a key just typed into a row whose stored key is
    // empty still counts as new.
    const bool isNew = !t || textOf(t->oldValue(record->field)).trimmed().isEmpty();
    const QString temporary =
        dokumentyTemporaryKey(p_dokumentytemporaryguid, isNew, [] { return generateGuid(); });
    WindowFactory::instance().open(QStringLiteral("Dokumenty"),
                                   {record->table, record->keyValue, temporary}, this);
}

void FEdit::setKontaceShown(bool shown) {
    // The wish is remembered separately from the outcome, because the button also stays hidden
    // when the modules offer no books.
    kontaceShown_ = shown;
    Kontace->setVisible(shown && kontaceBooks(appState().g_firmoduly) != KontaceBooks::None);
    Kontace->setText(kontaceButtonText(kontaceCaption()));
}

QString FEdit::kontaceCaption() const {
    const Cursor* t = table();
    return knih::kontaceCaption(t && hasKontace(kontaceBooks(appState().g_firmoduly), *t));
}

QWidget* FEdit::textField() const {
    const QString name = QStringLiteral("TxtText");
    for (QWidget* w : findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly)) return w;
    if (QTabWidget* frame = pageFrameOf(const_cast<FEdit*>(this)); frame && frame->count() > 0)
        return frame->widget(0)->findChild<QWidget*>(name);
    return nullptr;
}

// Fields are stored first so that the opened window finds the typed values in the row. Afterwards
// caption and text are read again, as that window may have changed them.
void FEdit::kontace() {
    leaveField();
    const QString window = kontaceWindow(kontaceBooks(appState().g_firmoduly));
    if (window.isEmpty()) return;
    WindowFactory::instance().open(window, {ftable}, this);
    Kontace->setText(kontaceButtonText(kontaceCaption()));
    if (QWidget* text = textField()) {
        if (Bound* b = boundFor(text)) {
            DataSet* set = dataSession();
            if (Cursor* c = set ? set->find(b->source.alias) : nullptr)
                b->show(c->value(b->source.field));
        }
        text->setFocus();
    }
}

// --- Events ---

bool FEdit::queryUnload() {
    if (closing_) return true;
    // The close box: Zpět's handler decides, once the close has been refused.
    if (!zpetQueued_) {
        zpetQueued_ = true;
        // Queued, so that `zpet` runs after the current close event has ended and not inside it.
        // `zpetQueued_` keeps repeated clicks on the close box from queuing it more than once.
        QMetaObject::invokeMethod(
            this,
            [this] {
                zpetQueued_ = false;
                zpet();
            },
            Qt::QueuedConnection);
    }
    return false;
}

bool FEdit::event(QEvent* e) {
    const bool handled = FBase::event(e);
    if (e->type() == QEvent::WindowActivate) activate();
    return handled;
}

void FEdit::activate() {
    if (!formscontrol()) return;
    if (!appState().g_sqlverze) return;
    blankSqlEmptyDates();
    noteNoRequery();
}

void FEdit::blankSqlEmptyDates() {
    const QDate sqlmindate = appState().g_sqlmindate;
    WidgetContainer root(this);
    std::vector<SettingsContainer*> containers{&root};
    // The window's own controls and those of its pages are held in separate containers, so both
    // are gathered before the walk.
    for (SettingsContainer* page : root.pages()) containers.push_back(page);
    for (SettingsContainer* container : containers) {
        for (SettingsControl* c : container->controls()) {
            if (!isSqlEmptyDate(c->value(), sqlmindate)) continue;
            c->setValue(Value{Date()});
            // Only the control shows it empty: the row keeps what it holds.
            if (Bound* b = boundFor(static_cast<WidgetControl*>(c)->widget()))
                b->shown = b->controlValue();
        }
    }
}

void FEdit::noteNoRequery() { addNoRequery(p_sqlnorequerylist, ftable); }

// Key presses go to the focused control first, which might use Esc or PgDn itself. They are caught
// here under the same conditions as in `keyPressEvent`, and returning true keeps the control from
// seeing them.
bool FEdit::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this) return FBase::eventFilter(watched, e);
    switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (plainKey(k) && ((k->key() == Qt::Key_Escape && usable(Zpet)) ||
                                (k->key() == Qt::Key_PageDown && usable(Dalsi)))) {
                keyPressEvent(k);
                return true;
            }
            break;
        }
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // Another window taking the focus (a picker, a message) does not leave the field.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                if (Bound* b = boundFor(w)) leave(*b);
            break;
        }
        default:
            break;
    }
    return FBase::eventFilter(watched, e);
}

void FEdit::keyPressEvent(QKeyEvent* e) {
    if (plainKey(e) && e->key() == Qt::Key_Escape && usable(Zpet)) {
        e->accept();
        Zpet->click();
        return;
    }
    if (plainKey(e) && e->key() == Qt::Key_PageDown && usable(Dalsi)) {
        e->accept();
        // `click` does not move the focus. Moving it first makes the edited field lose it, so its
        // value is stored by the event filter before the button acts.
        Dalsi->setFocus(Qt::TabFocusReason);
        Dalsi->click();
        return;
    }
    FBase::keyPressEvent(e);
}

void FEdit::resizeEvent(QResizeEvent* e) {
    FBase::resizeEvent(e);
    // `Finit.p_width` is the width at the last resize. While it is not above 0 there is nothing to
    // measure from, so the first resize only records the size; it must be updated after the
    // buttons have moved.
    const int previous = Finit.p_width;
    if (previous > 0 && previous != width()) {
        for (QPushButton* b : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            if (b->isHidden()) continue;
            b->move(followRightEdge(b->x(), b->width(), previous, width()), b->y());
        }
    }
    Finit.p_width = width();
    Finit.p_height = height();
}

void FEdit::showEvent(QShowEvent* e) {
    FBase::showEvent(e);
    watchControls();
}

}  // namespace zelvar::knih
