/*
 * Shows a layout as a tree of bands and objects with edit boxes for the selected object and the
 * page or label settings, and carries out the menu commands on it. Finished boxes go through
 * fromText() into document_, and showSelection() and buildPageForm() bring values back through
 * toText(). Top-level tree items and their children have the same numbers as the document's bands
 * and objects, which ties selection, search and editing together. Commands that replace or leave
 * the document ask saveChangesFirst(), apart from revert(), and a replacement goes through
 * setDocument().
 */
#include "knih/designer/ui/designerwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "knih/core/services.h"
#include "knih/designer/ui/screenmenus.h"
#include "knih/mail/sendmail.h"
#include "knih/report/ui/preview.h"
#include "knih/ui/windowhooks.h"

namespace zelvar::knih::designer {

namespace {

// Keys whose text fromText() turns into a number; a key of the layout missing here is stored as a
// string.
const QStringList kNumbers{
    "x",   "y",    "width", "height",       "font.size",   "columns",       "rows",          "left",
    "top", "hgap", "vgap",  "margins.left", "margins.top", "margins.right", "margins.bottom"};
const QStringList kSnapped{"x", "y", "width", "height"};
const QStringList kFlags{"font.bold", "font.italic", "font.underline"};

// Converts a box's text to the JSON value for its key. Blank text gives null, which removes the
// property. For a flag, everything except exactly "true" is false. Numbers accept a decimal comma,
// so "12,5" gives 12.5; text that is no number, such as "1.234,5", is kept as a string, so the
// typed value reaches the engine's check instead of vanishing.
QJsonValue fromText(const QString& key, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QJsonValue::Null;
    if (kFlags.contains(key)) return t == QLatin1String("true");
    if (kNumbers.contains(key)) {
        bool ok = false;
        const double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QJsonValue(d) : QJsonValue(t);
    }
    // Other texts keep their outer spaces, since a caption such as "Celkem: " may need them.
    return text;
}

// The reverse of fromText() for display. Null and undefined values give an empty text, so a
// property that is not set shows as an empty box.
QString toText(const QJsonValue& v) {
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) return QString::number(v.toDouble());
    return v.toString();
}

void showError(const QString& text) {
    messages().messageBox({text, kTitleError, MessageIcon::Exclamation, Buttons::Ok});
}

QString quoted(const QString& s) { return QStringLiteral("„%1“").arg(s); }

const QString kFilter =
    QStringLiteral("Tiskové sestavy (*%1 *%2)").arg(report::kReportSuffix, report::kLabelSuffix);

// Like the other ask functions, it calls the handler in designerPrompts() if one is set and shows
// a dialog otherwise. Cancelling gives nullopt, which callers keep apart from an accepted empty
// text.
std::optional<QString> askText(const QString& title, const QString& label, const QString& text) {
    if (designerPrompts().text) return designerPrompts().text(title, label, text);
    bool ok = false;
    const QString t = QInputDialog::getText(QApplication::activeWindow(), title, label,
                                            QLineEdit::Normal, text, &ok);
    return ok ? std::optional<QString>(t) : std::nullopt;
}

// Returns the index of the chosen item, or -1 when cancelled. The dialog returns just the text,
// and indexOf() finds its first occurrence, so the items should differ from one another.
int askItem(const QString& title, const QString& label, const QStringList& items, int current) {
    if (designerPrompts().item) return designerPrompts().item(title, label, items, current);
    bool ok = false;
    const QString t = QInputDialog::getItem(QApplication::activeWindow(), title, label, items,
                                            current, false, &ok);
    return ok ? int(items.indexOf(t)) : -1;
}

// An empty string means the user cancelled; the same holds for askSaveFile().
QString askOpenFile(const QString& title, const QString& start) {
    if (designerPrompts().openFile) return designerPrompts().openFile(title, start, kFilter);
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, start, kFilter);
}

QString askSaveFile(const QString& title, const QString& start) {
    if (designerPrompts().saveFile) return designerPrompts().saveFile(title, start, kFilter);
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, start, kFilter);
}

std::optional<std::pair<QString, QString>> askReplace(const QString& find, const QString& with) {
    if (designerPrompts().replace) return designerPrompts().replace(find, with);
    QDialog d(QApplication::activeWindow());
    d.setWindowTitle(QStringLiteral("Zaměnit"));
    auto* form = new QFormLayout(&d);
    auto* what = new QLineEdit(find, &d);
    auto* by = new QLineEdit(with, &d);
    form->addRow(QStringLiteral("Najít:"), what);
    form->addRow(QStringLiteral("Zaměnit za:"), by);
    auto* box = new QDialogButtonBox(&d);
    box->addButton(QStringLiteral("Zaměnit vše"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    form->addRow(box);
    QObject::connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    // The texts are copied out before the dialog on the stack goes and takes its child boxes with
    // it.
    return std::pair{what->text(), by->text()};
}

// Returns one flag per name in the same order, or nullopt when cancelled. Names beyond the end of
// `shown` start unchecked.
std::optional<QList<bool>> askPanels(const QStringList& names, const QList<bool>& shown) {
    if (designerPrompts().panels) return designerPrompts().panels(names, shown);
    QDialog d(QApplication::activeWindow());
    d.setWindowTitle(QStringLiteral("Panely nástrojů"));
    auto* layout = new QVBoxLayout(&d);
    QList<QCheckBox*> boxes;
    for (int i = 0; i < names.size(); ++i) {
        auto* c = new QCheckBox(names[i], &d);
        c->setChecked(shown.value(i));
        layout->addWidget(c);
        boxes << c;
    }
    auto* box = new QDialogButtonBox(&d);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    QObject::connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    QList<bool> out;
    for (QCheckBox* c : boxes) out << c->isChecked();
    return out;
}

}  // namespace

// One shared set of handlers, created on the first call and kept until the program ends. A handler
// set here therefore applies to later windows too, until it is reset.
DesignerPrompts& designerPrompts() {
    static DesignerPrompts prompts;
    return prompts;
}

// Builds the menu, the three panels and the buttons, then fills the tree and blocks closing of the
// main window until the destructor. The row source may be null; the preview button is then
// disabled.
DesignerWindow::DesignerWindow(LayoutDocument document, report::RowSource* rows,
                               report::ReportContext context, QWidget* parent)
    : QDialog(parent), document_(std::move(document)), rows_(rows), context_(std::move(context)) {
    setWindowTitle(QStringLiteral("Návrh sestavy %1").arg(document_.name()));
    auto* layout = new QVBoxLayout(this);
    // buildMenu() creates menu_, so it has to run before the layout takes the menu bar.
    buildMenu();
    layout->setMenuBar(menu_);

    auto* body = new QHBoxLayout;
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("panel:tree"));
    tree_->setHeaderLabel(QStringLiteral("Pásma a objekty"));
    body->addWidget(tree_, 1);

    objectPanel_ = new QGroupBox(QStringLiteral("Vlastnosti objektu"), this);
    objectPanel_->setObjectName(QStringLiteral("panel:object"));
    auto* form = new QFormLayout(objectPanel_);
    for (const QString& key : LayoutDocument::objectKeys()) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("object:") + key);
        objectEdits_.insert(key, edit);
        form->addRow(key, edit);
        // The key is captured by value because the handler outlives the loop. editingFinished
        // comes on Enter or when the box loses focus, not with each typed character.
        connect(edit, &QLineEdit::editingFinished, this, [this, key] { applyObjectEdit(key); });
    }
    body->addWidget(objectPanel_, 1);
    pagePanel_ = new QGroupBox(this);
    pagePanel_->setObjectName(QStringLiteral("panel:page"));
    pageForm_ = new QFormLayout(pagePanel_);
    buildPageForm();
    body->addWidget(pagePanel_, 1);
    layout->addLayout(body);

    auto* buttons = new QHBoxLayout;
    auto* previewButton = new QPushButton(QStringLiteral("Náhled"), this);
    previewButton->setObjectName(QStringLiteral("preview"));
    previewButton->setEnabled(rows_ != nullptr);
    auto* saveButton = new QPushButton(QStringLiteral("Uložit"), this);
    saveButton->setObjectName(QStringLiteral("save"));
    auto* saveAsButton = new QPushButton(QStringLiteral("Uložit jako..."), this);
    saveAsButton->setObjectName(QStringLiteral("saveAs"));
    auto* closeButton = new QPushButton(QStringLiteral("Zavřít"), this);
    buttons->addWidget(previewButton);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(saveAsButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(previewButton, &QPushButton::clicked, this, &DesignerWindow::preview);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(saveAsButton, &QPushButton::clicked, this, &DesignerWindow::askSaveAs);
    // reject() is virtual, so the button ends up in this class's version, which offers to save
    // first. Escape and the window frame's close button take the same way through QDialog.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { showSelection(); });

    fillTree();
    // The previous state is remembered, not assumed, so the destructor restores what it was before
    // this window opened.
    mainWasClosable_ = mainWindowClosable();
    setMainWindowClosable(false);
}

DesignerWindow::~DesignerWindow() {
    // A box losing the focus while the window goes must not reach the window's members.
    for (QLineEdit* e : objectEdits_) disconnect(e, nullptr, this, nullptr);
    for (QLineEdit* e : pageEdits_) disconnect(e, nullptr, this, nullptr);
    setMainWindowClosable(mainWasClosable_);
}

// Binds the commands to this window's methods. Closing, closing all and quitting all end in
// reject(), so they share the question about unsaved changes.
void DesignerWindow::buildMenu() {
    // `scrmenu`: the standard file, edit and view commands; it lives only with this window.
    menu_ = new QMenuBar(this);
    menu_->setObjectName(QStringLiteral("scrmenu"));
    FileCommands file;
    file.novy = [this] { novy(); };
    file.otevrit = [this] { otevrit(); };
    file.zavrit = [this] { reject(); };
    file.zavritVse = [this] { zavritVse(); };
    file.konec = [this] { reject(); };
    file.ulozit = [this] { save(); };
    file.ulozitJako = [this] { askSaveAs(); };
    file.vratit = [this] { revert(); };
    file.importovat = [this] { importovat(); };
    file.exportovat = [this] { exportovat(); };
    file.odeslat = [this] { odeslat(); };
    EditCommands edit;
    edit.najit = [this] { najit(); };
    edit.najitOpet = [this] { najitOpet(); };
    edit.zamenit = [this] { zamenit(); };
    edit.vlastnosti = [this] { vlastnosti(); };
    edit.panely = [this] { panely(); };
    scrmenu(*menu_, file, this, edit);
}

// Rebuilds the boxes because label and report layouts have different keys. The constructor calls
// it once and setDocument() after each change of document.
void DesignerWindow::buildPageForm() {
    for (QLineEdit* e : pageEdits_) {
        // Disconnected before removal: a focused box that is deleted can still report
        // editingFinished, and applyPageEdit() would then write the old text into the new
        // document.
        disconnect(e, nullptr, this, nullptr);
        // removeRow() also deletes the box and its label, so the pointers in pageEdits_ are stale
        // until the clear() below.
        pageForm_->removeRow(e);
    }
    pageEdits_.clear();
    const bool label = document_.kind() == report::LayoutKind::Label;
    pagePanel_->setTitle(label ? QStringLiteral("Štítky") : QStringLiteral("Stránka"));
    for (const QString& key : label ? LayoutDocument::labelKeys() : LayoutDocument::pageKeys()) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("page:") + key);
        edit->setText(toText(label ? document_.labelProperty(key) : document_.pageProperty(key)));
        pageEdits_.insert(key, edit);
        pageForm_->addRow(key, edit);
        connect(edit, &QLineEdit::editingFinished, this, [this, key] { applyPageEdit(key); });
    }
}

// Replaces the document and refreshes what depends on it. document_ has to be assigned first,
// because the calls below read from it. The search position is reset, since its numbers belong to
// the old document.
void DesignerWindow::setDocument(LayoutDocument document) {
    document_ = std::move(document);
    setWindowTitle(QStringLiteral("Návrh sestavy %1").arg(document_.name()));
    foundBand_ = foundObject_ = -1;
    fillTree();
    showSelection();
    buildPageForm();
}

// Takes over text still being typed. A menu command need not move the focus out of a box, so
// without this call the document would lack the last change. If no box of this window has the
// focus, nothing happens.
void DesignerWindow::commitFocusedEdit() {
    QWidget* w = QApplication::focusWidget();
    for (auto it = objectEdits_.begin(); it != objectEdits_.end(); ++it)
        if (it.value() == w) applyObjectEdit(it.key());
    for (auto it = pageEdits_.begin(); it != pageEdits_.end(); ++it)
        if (it.value() == w) applyPageEdit(it.key());
}

// Returns true when the caller may go on: nothing was changed, the changes were saved, or the user
// chose not to keep them. Cancelling gives false, and so does a failed save, so a layout the
// engine refuses is not lost by closing.
bool DesignerWindow::saveChangesFirst() {
    commitFocusedEdit();
    if (!document_.isModified()) return true;
    const Answer a = messages().messageBox(
        {QStringLiteral("Sestava %1 byla změněna. Uložit změny?").arg(quoted(document_.name())),
         kTitleQuestion, MessageIcon::Question, Buttons::YesNoCancel, 1});
    if (a == Answer::Yes) return save();
    return a == Answer::No;
}

// Creates the layout in the folder of the current document. The current document is replaced after
// the new file has been written; cancelling or an error leaves it open.
void DesignerWindow::novy() {
    if (!saveChangesFirst()) return;
    const int kind = askItem(QStringLiteral("Nová sestava"), QStringLiteral("Druh sestavy:"),
                             {QStringLiteral("Sestava"), QStringLiteral("Štítky")},
                             document_.kind() == report::LayoutKind::Label ? 1 : 0);
    if (kind < 0) return;
    const auto name =
        askText(QStringLiteral("Nová sestava"), QStringLiteral("Název sestavy:"), QString());
    if (!name) return;
    QString error;
    // The item index stands for the kind: 0 is a report, 1 is a label, in the order of the list
    // offered above.
    auto created = LayoutDocument::create(
        document_.folder(), *name,
        kind == 1 ? report::LayoutKind::Label : report::LayoutKind::Report, &error);
    if (!created) return showError(error);
    setDocument(std::move(*created));
}

// Offers the reports and then the labels of the folder, with the open layout preselected. `paths`
// runs parallel to `items`, so the chosen index gives the file.
void DesignerWindow::otevrit() {
    if (!saveChangesFirst()) return;
    QStringList items;
    QStringList paths;
    int current = 0;
    for (const auto kind : {report::LayoutKind::Report, report::LayoutKind::Label})
        for (const report::LayoutFile& f : report::layoutFiles(document_.folder(), kind)) {
            if (kind == document_.kind() &&
                f.name.compare(document_.name(), Qt::CaseInsensitive) == 0)
                current = int(items.size());
            // The addition keeps a label apart from a report of the same name; askItem() looks
            // items up by text and would otherwise return the report.
            items << (kind == report::LayoutKind::Label ? f.name + QStringLiteral(" (štítky)")
                                                        : f.name);
            paths << f.path;
        }
    const int i =
        askItem(QStringLiteral("Otevřít sestavu"), QStringLiteral("Sestava:"), items, current);
    // The upper bound also covers a prompt handler that returns an index outside the list.
    if (i < 0 || i >= paths.size()) return;
    QString error;
    auto opened = LayoutDocument::open(paths[i], &error);
    if (!opened) return showError(error);
    setDocument(std::move(*opened));
}

void DesignerWindow::zavritVse() { reject(); }

void DesignerWindow::reject() {
    if (saveChangesFirst()) QDialog::reject();
}

// Tries without overwriting first and asks when importLayout() reports through `exists` that a
// layout of that name is there. Another error goes straight to showError().
void DesignerWindow::importovat() {
    const QString source = askOpenFile(QStringLiteral("Import sestavy"), QDir::homePath());
    if (source.isEmpty()) return;
    bool exists = false;
    QString error = LayoutDocument::importLayout(source, document_.folder(), false, &exists);
    const QString file = QFileInfo(source).fileName();
    // The open layout must not be replaced on disk: the window would go on showing the old
    // content, and its next save would write that over the import. Comparing file names with their
    // endings keeps a label and a report of the same name apart.
    if (exists && file.compare(QFileInfo(document_.path()).fileName(), Qt::CaseInsensitive) == 0)
        return showError(
            QStringLiteral("Sestava %1 je otevřená v návrháři, import ji nemůže přepsat.")
                .arg(quoted(document_.name())));
    if (exists) {
        const Answer a = messages().messageBox({error + QStringLiteral(" Přepsat?"), kTitleQuestion,
                                                MessageIcon::Question, Buttons::YesNo, 2});
        if (a != Answer::Yes) return;
        error = LayoutDocument::importLayout(source, document_.folder(), true);
    }
    if (!error.isEmpty()) return showError(error);
    messages().info(QStringLiteral("Sestava %1 je importována do složky sestav.")
                        .arg(quoted(report::loadLayout(source).value().name)),
                    kTitleInfo);
}

// Exports the edited state, including changes not saved yet. The folder is remembered after a
// successful export and offered the next time.
void DesignerWindow::exportovat() {
    commitFocusedEdit();
    const QString folder = exportFolder_.isEmpty() ? QDir::homePath() : exportFolder_;
    const QString suffix = document_.kind() == report::LayoutKind::Label ? report::kLabelSuffix
                                                                         : report::kReportSuffix;
    const QString target = askSaveFile(QStringLiteral("Export sestavy"),
                                       QDir(folder).filePath(document_.name() + suffix));
    if (target.isEmpty()) return;
    if (const QString error = document_.exportTo(target); !error.isEmpty()) return showError(error);
    exportFolder_ = QFileInfo(target).absolutePath();
}

void DesignerWindow::odeslat() {
    // The file is what leaves, so the edits go into it first (or stay out, as the user says).
    if (!saveChangesFirst()) return;
    // After the answer "No" the file still holds the state last saved, and that is what gets
    // attached.
    const QString path = QFileInfo(document_.path()).absoluteFilePath();
    if (path.contains(QLatin1Char(';')))  // the dispatcher separates attachments by ";"
        return showError(QStringLiteral("Sestavu %1 nelze odeslat: cesta k ní obsahuje středník.")
                             .arg(quoted(document_.name())));
    mail::SendmailArgs args;
    args.p_edit = true;
    args.p_subject = QStringLiteral("Tisková sestava %1").arg(document_.name());
    args.p_attachpath = path;
    mail::sendmail(args);
}

// Searches from the top and remembers the text, which najitOpet() reuses and zamenit() offers as
// its default. The pending edit is committed first because the search reads the document, not the
// boxes.
void DesignerWindow::najit() {
    commitFocusedEdit();
    const auto text = askText(QStringLiteral("Najít"), QStringLiteral("Hledaný text:"), findText_);
    if (!text) return;
    findText_ = *text;
    findFrom(-1, -1);
}

// Continues after the last hit. Without a text to search for it acts as najit(), and after a
// failed search it starts again from the top.
void DesignerWindow::najitOpet() {
    if (findText_.isEmpty()) return najit();
    commitFocusedEdit();
    findFrom(foundBand_, foundObject_);
}

void DesignerWindow::findFrom(int band, int object) {
    const auto hit = document_.findText(findText_, band, object);
    if (!hit) {
        // The selection stays where it was; the next search starts from the top.
        foundBand_ = foundObject_ = -1;
        messages().messageBox(
            {kTextZapisNenalezen, kTitleWarning, MessageIcon::Information, Buttons::Ok});
        return;
    }
    foundBand_ = hit->band;
    foundObject_ = hit->object;
    // Selecting comes first: the change of selection fills the boxes through showSelection(), and
    // the text searched below must be that of the found object.
    selectObject(hit->band, hit->object);
    if (QLineEdit* e = objectEdits_.value(hit->key)) {
        e->setFocus();
        // The first occurrence in the box is marked. Repeating the search moves on to the next
        // object, so further occurrences in the same box are not visited one by one.
        const qsizetype at = e->text().indexOf(findText_, 0, Qt::CaseInsensitive);
        if (at >= 0) e->setSelection(int(at), int(findText_.size()));
    }
}

// Replaces in the whole layout, not just in the selected object. An empty search text gives 0
// replacements and thus the same message as a text that is not found.
void DesignerWindow::zamenit() {
    commitFocusedEdit();
    const auto texts = askReplace(findText_, replaceWith_);
    if (!texts) return;
    findText_ = texts->first;
    replaceWith_ = texts->second;
    const int n = document_.replaceText(findText_, replaceWith_);
    if (n == 0) {
        messages().messageBox(
            {kTextZapisNenalezen, kTitleWarning, MessageIcon::Information, Buttons::Ok});
        return;
    }
    // Reloads the boxes from the changed document. The tree needs no refresh, because its captions
    // come from names and types, which the replacement does not touch.
    showSelection();
    messages().info(QStringLiteral("Zaměněno výskytů: %1.").arg(n), kTitleInfo);
}

void DesignerWindow::vlastnosti() {
    const auto text =
        askText(QStringLiteral("Vlastnosti návrháře"),
                QStringLiteral("Krok mřížky v mm (0 = bez mřížky):"), QString::number(grid_));
    if (!text) return;
    bool ok = false;
    const double step =
        QString(text->trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !(step >= 0 && step <= 100))
        return showError(QStringLiteral("Krok mřížky musí být číslo od 0 do 100 mm."));
    // Affects later edits; positions and sizes already in the layout are not moved.
    grid_ = step;
}

// The order must match panel(), since panely() uses one index for both; the third name is also the
// title buildPageForm() gives the page panel.
QStringList DesignerWindow::panelNames(report::LayoutKind kind) {
    return {
        QStringLiteral("Pásma a objekty"), QStringLiteral("Vlastnosti objektu"),
        kind == report::LayoutKind::Label ? QStringLiteral("Štítky") : QStringLiteral("Stránka")};
}

// Gives a null pointer for an index outside the three panels.
QWidget* DesignerWindow::panel(int i) const {
    const QList<QWidget*> panels{tree_, objectPanel_, pagePanel_};
    return panels.value(i);
}

void DesignerWindow::panely() {
    const QStringList names = panelNames(document_.kind());
    QList<bool> shown;
    // isHidden() tells whether the panel itself was hidden; isVisible() would also be false
    // whenever its window is not shown.
    for (int i = 0; i < names.size(); ++i) shown << !panel(i)->isHidden();
    const auto chosen = askPanels(names, shown);
    if (!chosen) return;
    for (int i = 0; i < names.size(); ++i) {
        // A panel being hidden keeps no half-typed value.
        if (!chosen->value(i, true)) commitFocusedEdit();
        // A flag missing from a shorter answer counts as shown.
        panel(i)->setVisible(chosen->value(i, true));
    }
}

// Reads the file again and drops the edits made since the last save. The file is opened before the
// document is replaced, so if that fails, the edits stay.
void DesignerWindow::revert() {
    QString error;
    auto saved = LayoutDocument::open(document_.path(), &error);
    if (!saved) return showError(error);
    setDocument(std::move(*saved));
}

// Builds the items in the order of bands(). Sorting or filtering the tree would break the
// numbering that selectObject() and showSelection() rely on.
void DesignerWindow::fillTree() {
    tree_->clear();
    const auto bands = document_.bands();
    for (const BandNode& b : bands) {
        auto* item = new QTreeWidgetItem(tree_, {b.caption});
        for (const QString& o : b.objects) new QTreeWidgetItem(item, {o});
        item->setExpanded(true);
    }
}

// Numbers without a matching item leave the selection as it is.
void DesignerWindow::selectObject(int band, int object) {
    QTreeWidgetItem* b = tree_->topLevelItem(band);
    if (b && b->child(object)) tree_->setCurrentItem(b->child(object));
}

// Derives band_ and object_ from the tree. An object's item has a parent, a band's does not; with
// a band or nothing selected both are -1 and the boxes are emptied and disabled.
void DesignerWindow::showSelection() {
    band_ = object_ = -1;
    QTreeWidgetItem* item = tree_->currentItem();
    if (item && item->parent()) {
        band_ = tree_->indexOfTopLevelItem(item->parent());
        object_ = item->parent()->indexOfChild(item);
    }
    for (auto it = objectEdits_.begin(); it != objectEdits_.end(); ++it) {
        it.value()->setEnabled(object_ >= 0);
        it.value()->setText(
            object_ >= 0 ? toText(document_.objectProperty(band_, object_, it.key())) : QString());
    }
}

// Writes one box into the selected object, snapping positions and sizes to the grid first.
void DesignerWindow::applyObjectEdit(const QString& key) {
    // Disabling a focused box makes it report editingFinished although no object is selected any
    // more.
    if (object_ < 0) return;
    QJsonValue v = fromText(key, objectEdits_.value(key)->text());
    if (grid_ > 0 && kSnapped.contains(key) && v.isDouble()) {
        // Rounds to the nearest grid line, then to three decimals. With a grid of 2.5 the value 11
        // gives 4.4, rounded 4, so 10. With 0.1 the value 0.33 gives 3 steps, and the second
        // rounding turns 0.30000000000000004 into 0.3.
        const double snapped = std::round(std::round(v.toDouble() / grid_) * grid_ * 1000) / 1000;
        v = snapped;
        objectEdits_.value(key)->setText(toText(v));
    }
    // Leaving a box untouched must not mark the document as modified. Null and undefined compare
    // as different, so an empty box for a property that is not set needs the extra condition.
    if (document_.objectProperty(band_, object_, key) != v &&
        !(v.isNull() && document_.objectProperty(band_, object_, key).isUndefined()))
        document_.setObjectProperty(band_, object_, key, v);
}

void DesignerWindow::applyPageEdit(const QString& key) {
    const QJsonValue v = fromText(key, pageEdits_.value(key)->text());
    if (document_.kind() == report::LayoutKind::Label)
        document_.setLabelProperty(key, v);
    else
        document_.setPageProperty(key, v);
}

// The result tells saveChangesFirst() whether the command that asked may go on.
bool DesignerWindow::save() {
    const QString error = document_.save();
    if (!error.isEmpty()) showError(error);
    return error.isEmpty();
}

void DesignerWindow::askSaveAs() {
    const auto name =
        askText(QStringLiteral("Uložit jako"), QStringLiteral("Název sestavy:"), document_.name());
    if (name) saveAs(*name);
}

// Tries without overwriting first. The conditions below repeat the document's own checks to tell
// the refusal for an existing other layout from a bad name or a write error; just that refusal
// leads to the question, and "Yes" saves again with overwriting.
bool DesignerWindow::saveAs(const QString& name) {
    QString error = document_.saveAs(name);
    if (!error.isEmpty() && LayoutDocument::checkName(name).isEmpty() &&
        report::findLayout(document_.folder(), name, document_.kind()) &&
        name.compare(document_.name(), Qt::CaseInsensitive) != 0) {
        const Answer a = messages().messageBox({error + QStringLiteral(" Přepsat?"), kTitleQuestion,
                                                MessageIcon::Question, Buttons::YesNo, 2});
        if (a != Answer::Yes) return false;
        error = document_.saveAs(name, true);
    }
    if (!error.isEmpty()) {
        showError(error);
        return false;
    }
    // The document may have taken another name, possibly in the spelling of the file it replaced.
    setWindowTitle(QStringLiteral("Návrh sestavy %1").arg(document_.name()));
    return true;
}

// Renders the layout as edited, so unsaved changes are visible without touching the file. A layout
// the engine refuses or cannot render shows its message instead of a preview.
void DesignerWindow::preview() {
    if (!rows_) return;
    const auto layout = document_.validate();
    if (!layout) return showError(layout.error().message);
    auto doc = report::LayoutRenderer::render(layout.value(), *rows_, context_);
    if (!doc) return showError(doc.error().message);
    report::ReportPreview view(std::make_shared<const report::Document>(std::move(doc.value())),
                               this);
    view.exec();
}

}  // namespace zelvar::knih::designer
