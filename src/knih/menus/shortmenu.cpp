/*
 * Turns a right click into a QMenu and carries out the chosen entry. A click arrives through the
 * two hooks, the window and grid around the clicked widget are read into a ShortMenuContext, and
 * the widget-free rules turn that snapshot into items. Each triggered action goes through runItem,
 * which looks the window up again and either calls one of its members by name or opens a
 * registered window. Document export takes a second step, as its choices depend on the record
 * source and may appear in a submenu at the same position. The runner and the menu globals are
 * function-local statics shared by the whole process.
 */
#include "knih/menus/shortmenu.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "knih/controls/controlhooks.h"
#include "knih/core/appstate.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/grid/cgrid.h"
#include "knih/ui/fbase.h"
#include "knih/ui/logic/windowcatalog.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

// Holds the replaceable way of showing a menu. An empty function means none was set, and run then
// falls back to QMenu::exec.
ShortMenuRunner& runner() {
    static ShortMenuRunner r;
    return r;
}

QAction* run(QMenu& menu, const QPoint& at) {
    if (runner()) return runner()(menu, at);
    return menu.exec(at);
}

// The window class decides first, compared in lower case. Only a class other than the three named
// here is looked up in the window catalog by window name, which can still make it an Edit window.
MenuWindowKind kindOf(const FBase& w) {
    const QString c = w.windowClass().toLower();
    if (c == QLatin1String("fgrid")) return MenuWindowKind::List;
    if (c == QLatin1String("fgridp")) return MenuWindowKind::ItemList;
    if (c == QLatin1String("fedit")) return MenuWindowKind::Edit;
    if (const WindowEntry* e = findWindowEntry(w.windowName())) {
        if (e->kind == WindowKind::Edit) return MenuWindowKind::Edit;
    }
    return MenuWindowKind::Other;
}

// A clicked grid wins over the others in its window, so a click on a second grid acts on that one.
// Otherwise the child named Grid1 is preferred, then whichever CGrid findChild meets first.
// Without a window the result is null, which callers must check.
CGrid* gridOf(QWidget* from, FBase* w) {
    if (auto* g = qobject_cast<CGrid*>(from)) return g;
    if (!w) return nullptr;
    if (auto* g = w->findChild<CGrid*>(QStringLiteral("Grid1"))) return g;
    return w->findChild<CGrid*>();
}

// Opens an outside module or dialog by name, when the registry knows it.
void openModule(const QString& name, const WindowArgs& args, QWidget* parent) {
    WindowFactory& f = WindowFactory::instance();
    if (f.isKnown(name)) f.open(name, args, parent);
}

// Calls a parameterless slot or invokable member by its name. The string has to match the member's
// declared name exactly, as the compiler cannot check it.
void call(QObject* window, const char* member) {
    if (window) QMetaObject::invokeMethod(window, member);
}

// Copies from the widget that has the keyboard focus, which need not be the one that was clicked.
// Item views give the text of their current cell, the editors their selection.
void copyText() {
    QWidget* focus = QApplication::focusWidget();
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        text = line->selectedText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        text = plain->textCursor().selectedText();
    else if (auto* rich = qobject_cast<QTextEdit*>(focus))
        text = rich->textCursor().selectedText();
    else if (auto* view = qobject_cast<QAbstractItemView*>(focus))
        text = view->currentIndex().data().toString();
    // QTextCursor::selectedText separates paragraphs with U+2029, which other programs would not
    // show as a line break.
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    // With nothing selected the clipboard keeps its previous content.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

// Gives the trimmed `doklad` value of the row the source's cursor stands on. The result is empty
// without a grid or data set, for an unknown source, past the end, or when the source has no such
// field.
QString currentDocument(CGrid* grid, const QString& source) {
    if (!grid || !grid->dataSet()) return {};
    Cursor* c = grid->dataSet()->find(source);
    if (!c || c->atEnd() || !c->hasField(QStringLiteral("doklad"))) return {};
    return c->text(QStringLiteral("doklad")).trimmed();
}

void runExport(const ExportDocumentItem& item, FBase* w, CGrid* grid, const QString& source) {
    using A = ExportDocumentAction;
    switch (item.action) {
        case A::ExportIsdoc:
            openModule(QStringLiteral("ExportISDOC"), {QString(), item.argument}, w);
            break;
        case A::XmlExportDoklad:
            call(w, "xmlexportdoklad");
            break;
        case A::ImportOnline:
            openModule(QStringLiteral("ImportOnline"), {item.argument}, w);
            break;
        case A::CatalogOnline:
            call(w, "ostatni_exportonline");
            break;
        case A::CatalogCloud:
            call(w, "ostatni_exportjadro");
            break;
        case A::PrenosnyTerminal: {
            QString arg = item.argument;
            // Only the document export carries a number: with document 123 current the argument
            // becomes EXPORT_DOKLAD_123, while EXPORT_KATALOG passes unchanged.
            if (arg == QLatin1String("EXPORT_DOKLAD_")) arg += currentDocument(grid, source);
            openModule(QStringLiteral("PrenosnyTerminal"), {arg}, w);
            break;
        }
    }
}

// Reads the context afresh rather than taking it from the menu, so the choices follow the state at
// the moment the entry is triggered.
void exportDocuments(QWidget* from, const QPoint& at) {
    FBase* w = shortMenuWindow(from);
    CGrid* grid = gridOf(from, w);
    const ShortMenuContext ctx = shortMenuContext(from);
    const auto items = exportDocumentItems(ctx);
    // No choices means that this record source has just the XML export, which then runs at once.
    if (items.empty()) {
        call(w, "xmlexportdoklad");
        return;
    }
    QMenu sub;
    for (const ExportDocumentItem& item : items) {
        QAction* a = sub.addAction(
            withAccessKey(item.caption, item.key.isNull() ? item.caption.at(0) : item.key));
        // The lambda copies the item and the source name, so it does not depend on the loop
        // reference. The submenu is the connection's context, so the connection ends when the
        // submenu is destroyed.
        QObject::connect(a, &QAction::triggered, &sub,
                         [=, source = ctx.recordSource] { runExport(item, w, grid, source); });
    }
    run(sub, at);
}

// The window may be null here. The `call` helper ignores a null window, and the cases that read
// members of the window test it themselves.
void runItem(ShortMenuAction action, QWidget* from, const QPoint& at) {
    FBase* w = shortMenuWindow(from);
    switch (action) {
        case ShortMenuAction::None:
            break;
        case ShortMenuAction::CopyText:
            copyText();
            break;
        case ShortMenuAction::PasteItems:
            call(w, "vlozitpolozky");
            break;
        case ShortMenuAction::ExportList:
            call(w, "export_");
            break;
        case ShortMenuAction::ExportDocuments:
            exportDocuments(from, at);
            break;
        case ShortMenuAction::ImportDocuments:
            openModule(QStringLiteral("ImportSystemy"), {WindowArg(static_cast<QObject*>(w))}, w);
            break;
        case ShortMenuAction::UserModule:
            if (w) openModule(QStringLiteral("ExportSQLDotaz"), {w->windowName()}, w);
            break;
        case ShortMenuAction::ChangeColumnOrder:
            if (CGrid* g = gridOf(from, w)) g->changecolumnorder();
            break;
        case ShortMenuAction::RestoreGrid:
            if (w)
                QMetaObject::invokeMethod(w, "restoregrid", Q_ARG(QString, QString()),
                                          Q_ARG(QString, QStringLiteral("RESET")));
            break;
        case ShortMenuAction::Summary:
            call(w, "sumagrid");
            break;
        case ShortMenuAction::SqlFilter:
            if (!w) break;
            // A window with its own grid filter opens SQLFilterGrid with itself as the argument.
            // Otherwise sqlfiltr gets the remembered filter, an empty second argument and the
            // relation key, which is read as a Qt property and is an empty string where the window
            // has none.
            if (w->p_sqlfiltergrid)
                openModule(QStringLiteral("SQLFilterGrid"), {WindowArg(static_cast<QObject*>(w))},
                           w);
            else
                openModule(
                    QStringLiteral("sqlfiltr"),
                    {w->p_sqlfiltrmem, QString(), w->property("p_sqlfiltrrelaceklic").toString()},
                    w);
            break;
    }
}

}  // namespace

ShortMenuGlobals& shortMenuGlobals() {
    static ShortMenuGlobals g;
    return g;
}

FBase* shortMenuWindow(QWidget* from) {
    for (QWidget* w = from; w; w = w->parentWidget())
        if (auto* f = qobject_cast<FBase*>(w)) return f;
    return nullptr;
}

// Fills the snapshot in a fixed order: the record source must be known before the current row is
// looked up, and the window name before the module folder is checked.
ShortMenuContext shortMenuContext(QWidget* from) {
    ShortMenuContext c;
    c.sqlMode = appState().g_sqlverze;
    c.clipboardHasText = !QGuiApplication::clipboard()->text().isEmpty();
    c.terminals = shortMenuGlobals().g_prenosnyterminalstanic;
    c.cloudCore = shortMenuGlobals().p_dravuneparametry;
    FBase* w = shortMenuWindow(from);
    // Outside a framework window the defaults remain, and with them the rules enable no entry but
    // the text copy.
    if (!w) return c;
    c.kind = kindOf(*w);
    c.window = w->windowName();
    CGrid* grid = gridOf(from, w);
    c.recordSource = w->gridRecordSource();
    // The window's own record source has priority; the grid's is used when the window gives none.
    if (c.recordSource.isEmpty() && grid) c.recordSource = grid->recordSource();
    c.hasActiveColumn = grid && grid->currentIndex().isValid();
    if (grid && grid->dataSet())
        if (Cursor* cur = grid->dataSet()->find(c.recordSource)) c.hasCurrentRow = !cur->atEnd();
    c.hasInitialLayout = !w->p_initproperties.isEmpty();
    c.sqlfiltrmem = w->p_sqlfiltrmem;
    c.sqlfiltergrid = w->p_sqlfiltergrid;
    c.userModuleFolder = userModuleFolderExists(appState().dataDir(), c.window);
    return c;
}

// The menu has no parent, so the caller must delete it. Disabled items are added too, which keeps
// the layout the same in each window.
QMenu* buildShortMenu(QWidget* from, const QPoint& globalPos) {
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("shortmenu"));
    // The clicked widget can be destroyed while the menu is open. QPointer then becomes null and
    // the triggered action does nothing.
    QPointer<QWidget> source(from);
    for (const ShortMenuItem& item : shortmenuItems(shortMenuContext(from))) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(withAccessKey(item.caption, item.key));
        a->setShortcut(QKeySequence(item.shortcut));
        // Qt can hide shortcuts in context menus depending on the platform and style, so they are
        // requested explicitly.
        a->setShortcutVisibleInContextMenu(true);
        a->setEnabled(item.enabled);
        const ShortMenuAction action = item.action;
        QObject::connect(a, &QAction::triggered, menu, [source, action, globalPos] {
            if (source) runItem(action, source, globalPos);
        });
    }
    return menu;
}

void openShortMenu(QWidget* from, const QPoint& globalPos) {
    // The menu and its connections live until run returns, so a custom runner must not keep the
    // reference it receives.
    std::unique_ptr<QMenu> menu(buildShortMenu(from, globalPos));
    run(*menu, globalPos);
}

void setShortMenuRunner(ShortMenuRunner r) { runner() = std::move(r); }

// The two hook setters differ only in the case of one letter. The first serves controls and passes
// a widget pointer, the second serves grids and passes a reference.
void installShortMenu() {
    setShortMenuHook([](QWidget* control, const QPoint& at) { openShortMenu(control, at); });
    setShortmenuHook([](CGrid& grid, const QPoint& at) { openShortMenu(&grid, at); });
}

}  // namespace zelvar::knih
