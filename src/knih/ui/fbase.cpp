/*
 * Carries the life of a window and the services its forms share. A window is started once, by
 * `start`, `exec` or the first show, and finished once, whether it is closed, released, refused by
 * `init` or destroyed. Two process-wide lists hold raw pointers: the windows that exist, and those
 * activated, with the front one last; constructor, events and destructor maintain them. The lower
 * half passes settings, access and VAT calls to the services with the window's name, table and
 * controls filled in.
 */
#include "knih/ui/fbase.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/settings/zelvarcfg.h"
#include "knih/ui/cursorlookups.h"
#include "knih/ui/widgetsettings.h"
#include "knih/ui/windowhooks.h"
#include "knih/vat/vat.h"

namespace zelvar::knih {

namespace {

QList<FBase*>& liveWindows() {
    static QList<FBase*> windows;
    return windows;
}

QList<FBase*>& activated() {
    static QList<FBase*> order;
    return order;
}

const QString kLawCollectionKey = QStringLiteral("SBIRKA_ZAKONU_URL");

}  // namespace

FBase::FBase(const QString& name, QWidget* parent) : QWidget(parent, Qt::Window), name_(name) {
    setObjectName(name);
    // Qt deletes the window after an accepted close, so callers must not keep a plain pointer past
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString icon = QDir(appState().programDir).filePath(QStringLiteral("bitm/zelvar.ico"));
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));
    liveWindows().append(this);
}

FBase::~FBase() {
    // Covers a started window destroyed without a close; after a close `finish` returns at once.
    if (started_) finish();
    liveWindows().removeAll(this);
    activated().removeAll(this);
}

QList<FBase*> FBase::openWindows() { return liveWindows(); }
QList<FBase*> FBase::activationOrder() { return activated(); }

FBase* FBase::findOpen(const QString& name) {
    for (FBase* w : liveWindows()) {
        // A closed window stays in the list until its destructor runs, so finished ones are
        // skipped.
        if (!w->finished_ && w->windowName().compare(name, Qt::CaseInsensitive) == 0) return w;
    }
    return nullptr;
}

bool FBase::start(const WindowRequest& request) {
    if (started_) return true;
    // Set before `init`, so that a show from inside it does not start the window again. A refusal
    // by `init` runs `finish` straight away.
    started_ = true;
    request_ = request;
    if (request_.name.isEmpty()) request_.name = name_;
    Finit.Init();
    if (init(request_)) return true;
    finish();
    return false;
}

WindowResult FBase::exec() {
    if (!started_ && !start()) return result_;
    // `init` may have released the window already; the result is then ready and nothing is shown.
    if (released_ || finished_) {
        WindowResult out = result_;
        out.opened = true;
        return out;
    }
    WindowResult out;
    bool done = false;
    QEventLoop loop;
    // The result is copied while the window is still alive, since it may be deleted before the
    // loop returns.
    const QMetaObject::Connection c = connect(this, &FBase::closed, &loop, [&] {
        out = result_;
        done = true;
        loop.quit();
    });
    QPointer<FBase> self(this);
    runningModal_ = true;
    setWindowModality(Qt::ApplicationModal);
    show();
    // A window closed during `show` has set `done` already. Quitting a loop that is not yet
    // running has no effect, so entering it then would wait for a signal that has passed.
    if (!done) loop.exec(QEventLoop::DialogExec);
    // `self` is null when the window was deleted inside the loop; its members must not be touched
    // then.
    if (self) {
        runningModal_ = false;
        disconnect(c);
    }
    out.opened = true;
    out.window = nullptr;
    return out;
}

bool FBase::isModalWindow() const { return runningModal_ || windowModality() != Qt::NonModal; }

void FBase::release() {
    released_ = true;
    if (isVisible()) {
        // `closeEvent` sees `released_`, skips `queryUnload` and does the finishing; a hidden
        // window goes through the matching steps below.
        close();
        return;
    }
    finish();
    Q_EMIT closed();
    if (testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}

void FBase::finish() {
    if (finished_) return;
    // The flag is set before `Destroy`, so a nested call from there returns at once.
    finished_ = true;
    Finit.Destroy();
    activated().removeAll(this);
}

// --- Events ---

bool FBase::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        activated().removeAll(this);
        activated().append(this);
        gotFocus();
    }
    return QWidget::event(e);
}

void FBase::keyPressEvent(QKeyEvent* e) {
    // The keypad flag is masked out so that the exact comparisons below hold for keypad keys too.
    // Esc also closes with Shift held.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Escape && !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
        e->accept();
        close();
        return;
    }
    if (e->key() == Qt::Key_F4 && mods == Qt::AltModifier) {
        e->accept();
        runQuitProtocol();
        return;
    }
    if (e->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        e->accept();
        pressF1();
        return;
    }
    QWidget::keyPressEvent(e);
}

QMenu* FBase::filterMenu() {
    auto* menu = new QMenu(this);
    QAction* unselect = menu->addAction(kFiltrUnselectItem);
    connect(unselect, &QAction::triggered, this, [this] {
        // The target is looked up when the item is chosen, not when the menu is built; without an
        // active FBase it is this window.
        FBase* active = qobject_cast<FBase*>(QApplication::activeWindow());
        (active ? active : this)->filtrunselect();
    });
    return menu;
}

void FBase::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton && windowTitle().startsWith(QLatin1String("Filtr "))) {
        e->accept();
        QMenu* menu = filterMenu();
        menu->exec(e->globalPosition().toPoint());
        // The menu is a child of the window and would otherwise stay until the window goes.
        delete menu;
        return;
    }
    QWidget::mousePressEvent(e);
}

void FBase::showEvent(QShowEvent* e) {
    // A window shown without `start` is started here, with no request of its own. If that fails,
    // the close waits for the next turn of the event loop, because the show is still in progress.
    if (!started_ && !start()) {
        QTimer::singleShot(0, this, &QWidget::close);
    }
    if (!shownOnce_) {
        shownOnce_ = true;
        if (centreOnOpen()) centre();
    }
    QWidget::showEvent(e);
}

void FBase::closeEvent(QCloseEvent* e) {
    // A released window cannot be kept open by `queryUnload`. `finish` runs before `closed`, so
    // receivers meet a finished window that `findOpen` no longer returns.
    if (!released_ && !queryUnload()) {
        e->ignore();
        return;
    }
    e->accept();
    finish();
    Q_EMIT closed();
}

void FBase::centre() { centreWindow(this); }

QString FBase::helpTopic() const {
    // The first non-empty one wins: the explicit topic, the form title, the window caption, then
    // the default.
    if (!p_helpindex.isEmpty()) return p_helpindex;
    if (!ftitle.isEmpty()) return ftitle;
    if (!windowTitle().isEmpty()) return windowTitle();
    return kDefaultHelpTopic;
}

// Bound anew at each activation, so F1 follows the window in front and its current caption.
void FBase::gotFocus() { bindF1(helpTopic()); }

// --- Shared operations ---

bool FBase::formscontrol() {
    // Returns true when the order needs no change. Otherwise the windows are raised in the order
    // of `g_screenforms`, so the last name ends in front: with A, B, C it is C.
    AppState& state = appState();
    const QList<FBase*>& order = activated();
    FBase* front = order.isEmpty() ? nullptr : order.last();
    FBase* behind = order.size() > 1 ? order.at(order.size() - 2) : nullptr;
    if (!formscontrolNeedsReorder(state, front ? front->windowName() : QString(),
                                  behind && behind->isModalWindow()))
        return true;
    const int count = std::min<int>(state.g_screenformcount, state.g_screenforms.size());
    const QStringList names = state.g_screenforms.mid(0, count);
    for (const QString& name : names) {
        for (FBase* w : liveWindows()) {
            if (w->finished_ || w->windowName() != name) continue;
            w->raise();
            w->activateWindow();
            // The list is corrected here at once, since the activation event may come later.
            activated().removeAll(w);
            activated().append(w);
        }
    }
    appendTrace(state, traceLine(clock().now(), windowName(), QStringLiteral("FormsControl")));
    return false;
}

bool FBase::messageplus(const QString& letters, const Value&) const {
    return knih::messageplus(letters, appState().g_firmoduly);
}

void FBase::definicemenuexterniprocedury(QMenu* shortcut, const QString& module,
                                         const QString& button) {
    if (!shortcut) return;
    const QString m = module.isEmpty() ? windowName() : module;
    const QString b = button.isEmpty() ? QStringLiteral("Ostatni") : button;
    const std::vector<PluginMenuItem> items =
        pluginMenuItems(pluginFolder(appState().programDir, m, b));
    // Without plug-ins the menu stays as it was, with no stray separator.
    if (items.empty()) return;
    shortcut->addSeparator()->setData(kPluginSeparatorItem);
    const QString folder = appState().programDir;
    for (const PluginMenuItem& item : items) {
        QAction* a = shortcut->addAction(item.prompt);
        a->setData(item.item);
        // Copied for the lambda, since `items` is gone when the action is triggered.
        const QString program = item.program;
        connect(a, &QAction::triggered, this,
                [program, folder] { shell().runProcess(program, {}, folder); });
    }
}

void FBase::sazbydph(const Date& datumVystaveni, const Date& datumPlneni) {
    VatRates rates = vatRates();
    DataSet* set = dataSession();
    Cursor* current = set ? set->find(ftable) : nullptr;
    if (set) {
        // On an error the window keeps its former rates, as the members are assigned further down.
        // Without a data session just `p_dphzpuszaokr` is worked out from the dates, and the other
        // rates keep what `vatRates` gave.
        if (DbError e = knih::sazbydph(*set, rates, datumVystaveni, datumPlneni, current)) {
            messages().error(e.message);
            return;
        }
    } else {
        rates.p_dphzpuszaokr = dphzpuszaokr(sazbydphDate(datumVystaveni, datumPlneni));
    }
    p_dphzakladni = rates.p_dphzakladni;
    p_dphsnizena = rates.p_dphsnizena;
    p_dphsnizena2 = rates.p_dphsnizena2;
    p_dphzpuszaokr = rates.p_dphzpuszaokr;

    auto* label = findChild<QWidget*>(QStringLiteral("LblSazbaDPH"));
    QComboBox* choosers[3] = {findChild<QComboBox*>(QStringLiteral("CobSazbaDPH0")),
                              findChild<QComboBox*>(QStringLiteral("CobSazbaDPH1")),
                              findChild<QComboBox*>(QStringLiteral("CobSazbaDPH2"))};
    auto* cena0 = findChild<QWidget*>(QStringLiteral("TxtCena0"));
    // The choosers are touched only under `gf_platce` and when the window has the whole set of
    // controls. `isHidden` asks about the field itself, so it also answers before the window is on
    // screen.
    if (appState().gf_platce && label && choosers[0] && choosers[1] && choosers[2] && cena0 &&
        !cena0->isHidden()) {
        const Decimal cena1 = current ? current->number(QStringLiteral("cena1")) : Decimal();
        const Decimal cena3 = current ? current->number(QStringLiteral("cena3")) : Decimal();
        const SazbyDphChoosers c = sazbydphChoosers(rates, cena1, cena3, windowName());
        if (c.shown) {
            // The left edge is that of the first label found, or 20. With `left` 20 and `TxtCena1`
            // at 200 the width is 200 - 20 - 2 = 178; a narrower gap still gives 10.
            int left = 20;
            if (auto* l = findChild<QWidget*>(QStringLiteral("LblCena0")))
                left = l->x();
            else if (auto* o = findChild<QWidget*>(QStringLiteral("LblOsvobozeno")))
                left = o->x();
            auto* txtCena1 = findChild<QWidget*>(QStringLiteral("TxtCena1"));
            const int width = txtCena1 ? std::max(10, txtCena1->x() - left - 2) : label->width();
            label->move(left, label->y());
            label->resize(width, label->height());
            const QStringList* entries[3] = {&c.sazby0, &c.sazby1, &c.sazby2};
            for (int i = 0; i < 3; ++i) {
                QComboBox* box = choosers[i];
                // Filling must not look like a user's choice, so the box's signals are off until
                // it is set up.
                const QSignalBlocker quiet(box);
                box->clear();
                box->addItems(*entries[i]);
                box->setCurrentIndex(0);
                box->setEnabled(i == 1);
                box->setGeometry(left, box->y(), width, box->height());
                box->show();
            }
            label->show();
            if (c.selectSnizena2) {
                {
                    const QSignalBlocker quiet(choosers[1]);
                    choosers[1]->setCurrentIndex(1);
                }
                // The blocker's scope has ended, otherwise this signal would be swallowed.
                // `setCurrentIndex` does not emit `activated`, so it is emitted by hand when the
                // handler is to run.
                if (c.runChoiceHandler) Q_EMIT choosers[1]->activated(1);
            }
        } else if (!label->isHidden() || !choosers[1]->isHidden()) {
            label->hide();
            for (QComboBox* box : choosers) box->hide();
        }
    }
    if (auto* kh = findChild<QWidget*>(QStringLiteral("CmdKH"))) kh->update();
}

Value FBase::dokladdph(const QString& action, const QString& alias) const {
    DataSet* set = dataSession();
    Cursor* doklad = set ? set->find(alias.isEmpty() ? ftable : alias) : nullptr;
    if (!doklad) return Value();
    return knih::dokladdph(action, *doklad);
}

void FBase::sbirkazakonu(const QString& reference) {
    // The configuration gives its values in upper case; the site's addresses are lower case.
    QString base =
        knih::uzivatelconfig(kLawCollectionKey, 1, kLawCollectionBase).trimmed().toLower();
    // An address that is not https falls back to the built-in one. Trailing slashes are then cut
    // from whichever was taken.
    if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) base = kLawCollectionBase;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    shell().open(sbirkazakonuAddress(base, reference), {}, {}, false);
}

void FBase::identifikacepobocka(VariableSet& printVariables, const QString& issuer) {
    VariableSet workstation;
    // When the workstation's settings cannot be read, the print variables stay untouched.
    // Otherwise a missing branch code or issuer just leaves its optional empty, and
    // `applyBranchIdentification` is called with what was found.
    if (workstation.read(memstanice(QStringLiteral("uzivatel"))) != ReadResult::Read) return;
    QString code;
    if (const Variable* v = workstation.find(QStringLiteral("pm_pobocka")); v && !isArray(*v))
        code = textOf(std::get<Value>(*v)).trimmed();
    std::optional<BranchContacts> branch;
    if (!code.isEmpty()) branch = findPobocka(code.toUpper());
    std::optional<SellerContacts> seller;
    if (!issuer.trimmed().isEmpty()) seller = findSkljmeno(issuer.trimmed());
    applyBranchIdentification(printVariables, branch, seller);
}

std::optional<BranchContacts> FBase::findPobocka(const QString& upperCode) const {
    DataSet* set = dataSession();
    Cursor* pobocky = set ? set->find(QStringLiteral("pobocky")) : nullptr;
    return pobocky ? pobockaContacts(*pobocky, upperCode) : std::nullopt;
}

std::optional<SellerContacts> FBase::findSkljmeno(const QString& name) const {
    DataSet* set = dataSession();
    Cursor* skljmena = set ? set->find(QStringLiteral("skljmena")) : nullptr;
    return skljmena ? skljmenaContacts(*skljmena, name) : std::nullopt;
}

void FBase::kontrolaguid(const QString& alias) {
    std::unique_ptr<GuidRepairTable> table = guidRepairTable(alias);
    if (!table) return;
    if (appState().g_sqlverze || !table->hasGuidField()) return;
    repairGuids(*table, appState().g_sqlverze, [] { return generateGuid(); });
    // A list whose record source begins with "c_" runs `selgrid` after the repair, whether or not
    // a row was changed.
    if (isListWindow() && gridRecordSource().startsWith(QLatin1String("c_"), Qt::CaseInsensitive))
        selgrid();
}

// --- Settings ---

QString FBase::memstanice(const QString& name, const QString& extension,
                          const QString& path) const {
    // The adapters take a non-const window, hence the casts in these const methods. They live on
    // the stack for this one call and `WindowSettings` gets their addresses, so it must not
    // outlive them.
    WidgetContainer root(const_cast<FBase*>(this));
    WindowProperties props(const_cast<FBase*>(this));
    return WindowSettings(windowName(), &root, &props).memstanice(name, extension, path);
}

void FBase::savevariables(const QString& name, const QString& extension, const QString& path,
                          const QString& list, const QString& tag, QWidget* page) {
    WidgetContainer root(this);
    WindowProperties props(this);
    // With a page, its container under the root is passed, otherwise null.
    WindowSettings(windowName(), &root, &props)
        .savevariables(name, extension, path, list, tag, page ? root.containerFor(page) : nullptr);
}

void FBase::restorevariables(const QString& name, const QString& extension, const QString& path,
                             const QString& list, const QString& tag, QWidget* page) {
    WidgetContainer root(this);
    WindowProperties props(this);
    WindowSettings(windowName(), &root, &props)
        .restorevariables(name, extension, path, list, tag,
                          page ? root.containerFor(page) : nullptr);
}

void FBase::savevariablesall(const QString& name, const QString& extension, const QString& path,
                             const QString& list) {
    WidgetContainer root(this);
    WindowProperties props(this);
    WindowSettings(windowName(), &root, &props).savevariablesall(name, extension, path, list);
}

void FBase::restorevariablesall(const QString& name, const QString& extension, const QString& path,
                                const QString& list) {
    WidgetContainer root(this);
    WindowProperties props(this);
    WindowSettings(windowName(), &root, &props).restorevariablesall(name, extension, path, list);
}

Value FBase::getparametr(const QString& file, const QString& variable,
                         const std::optional<ParameterWindowCall>& initform,
                         const Value& defaultValue) const {
    WidgetContainer root(const_cast<FBase*>(this));
    WindowProperties props(const_cast<FBase*>(this));
    return WindowSettings(windowName(), &root, &props)
        .getparametr(file, variable, initform, defaultValue);
}

QString FBase::uzivatelconfig(const QString& key, int index, const QString& defaultValue) const {
    return knih::uzivatelconfig(key, index, defaultValue);
}

Value FBase::saverestorevariablesxml(const QString& action, const QString& list,
                                     const QString& module) {
    WidgetContainer root(this);
    WindowProperties props(this);
    return WindowSettings(windowName(), &root, &props)
        .saverestorevariablesxml(action, list, module);
}

Value FBase::saverestorevariablesxmlparent(const QString& action, const QString& list,
                                           const QString& module, QWidget* parent) {
    WidgetContainer root(this);
    WindowProperties props(this);
    return WindowSettings(windowName(), &root, &props)
        .saverestorevariablesxmlparent(action, list, module,
                                       parent ? root.containerFor(parent) : nullptr);
}

QString FBase::useraccess(const QString& module, bool nomessage, const Value& journal) {
    // The answer is also kept in `p_useraccess` and `p_denikaccess`, so a later call for another
    // module replaces what the window holds.
    const AccessResult r = AccessService(dataSession()).useraccess(module, nomessage, journal);
    r.applyTo(p_useraccess, p_denikaccess);
    return p_useraccess;
}

DbError FBase::zapisakce(const QString& action, const QString& text, const AuditSubject& subject) {
    // The service is built for each call, so it takes the data session current at that moment.
    return AccessService(dataSession()).zapisakce(action, text, subject);
}

bool FBase::uzaverkaobdobi(const Date& issue, const Date& tax, const Date& posting, bool nomessage,
                           const QString& module) {
    return AccessService(dataSession()).uzaverkaobdobi(issue, tax, posting, nomessage, module);
}

DbError FBase::zapiszmeny(const QString& table, const QString& key, bool deleted,
                          const Value& datetime, qint64 id) {
    return AccessService(dataSession()).zapiszmeny(table, key, deleted, datetime, id);
}

}  // namespace zelvar::knih
