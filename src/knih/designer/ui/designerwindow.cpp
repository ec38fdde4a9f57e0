#include "knih/designer/ui/designerwindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "knih/core/services.h"
#include "knih/designer/ui/screenmenus.h"
#include "knih/report/ui/preview.h"
#include "knih/ui/windowhooks.h"

namespace zelvar::knih::designer {

namespace {

const QStringList kNumbers{
    "x",   "y",    "width", "height",       "font.size",   "columns",       "rows",          "left",
    "top", "hgap", "vgap",  "margins.left", "margins.top", "margins.right", "margins.bottom"};
const QStringList kFlags{"font.bold", "font.italic", "font.underline"};

QJsonValue fromText(const QString& key, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QJsonValue::Null;
    if (kFlags.contains(key)) return t == QLatin1String("true");
    if (kNumbers.contains(key)) {
        bool ok = false;
        const double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QJsonValue(d) : QJsonValue(t);
    }
    return text;
}

QString toText(const QJsonValue& v) {
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) return QString::number(v.toDouble());
    return v.toString();
}

void showError(const QString& text) {
    messages().messageBox({text, kTitleError, MessageIcon::Exclamation, Buttons::Ok});
}

}  // namespace

DesignerWindow::DesignerWindow(LayoutDocument document, report::RowSource* rows,
                               report::ReportContext context, QWidget* parent)
    : QDialog(parent), document_(std::move(document)), rows_(rows), context_(std::move(context)) {
    setWindowTitle(QStringLiteral("Návrh sestavy %1").arg(document_.name()));
    auto* layout = new QVBoxLayout(this);
    buildMenu();
    layout->setMenuBar(menu_);

    auto* body = new QHBoxLayout;
    tree_ = new QTreeWidget(this);
    tree_->setHeaderLabel(QStringLiteral("Pásma a objekty"));
    body->addWidget(tree_, 1);

    auto* form = new QFormLayout;
    for (const QString& key : LayoutDocument::objectKeys()) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("object:") + key);
        objectEdits_.insert(key, edit);
        form->addRow(key, edit);
        connect(edit, &QLineEdit::editingFinished, this, [this, key] { applyObjectEdit(key); });
    }
    const QStringList pageKeys = document_.kind() == report::LayoutKind::Label
                                     ? LayoutDocument::labelKeys()
                                     : LayoutDocument::pageKeys();
    for (const QString& key : pageKeys) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("page:") + key);
        const QJsonValue v = document_.kind() == report::LayoutKind::Label
                                 ? document_.labelProperty(key)
                                 : document_.pageProperty(key);
        edit->setText(toText(v));
        pageEdits_.insert(key, edit);
        form->addRow(key, edit);
        connect(edit, &QLineEdit::editingFinished, this, [this, key] { applyPageEdit(key); });
    }
    body->addLayout(form, 1);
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
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { showSelection(); });

    fillTree();
    mainWasClosable_ = mainWindowClosable();
    setMainWindowClosable(false);
}

DesignerWindow::~DesignerWindow() {
    // A box losing the focus while the window goes must not reach the window's members.
    for (QLineEdit* e : objectEdits_) disconnect(e, nullptr, this, nullptr);
    for (QLineEdit* e : pageEdits_) disconnect(e, nullptr, this, nullptr);
    setMainWindowClosable(mainWasClosable_);
}

void DesignerWindow::buildMenu() {
    // `scrmenu`: the standard file, edit and view commands; it lives only with this window.
    menu_ = new QMenuBar(this);
    menu_->setObjectName(QStringLiteral("scrmenu"));
    FileCommands file;
    file.zavrit = [this] { reject(); };
    file.zavritVse = [this] { reject(); };
    file.konec = [this] { reject(); };
    file.ulozit = [this] { save(); };
    file.ulozitJako = [this] { askSaveAs(); };
    file.vratit = [this] { revert(); };
    scrmenu(*menu_, file, this);
}

void DesignerWindow::revert() {
    QString error;
    auto saved = LayoutDocument::open(document_.path(), &error);
    if (!saved) return showError(error);
    document_ = std::move(*saved);
    fillTree();
    showSelection();
    const bool label = document_.kind() == report::LayoutKind::Label;
    for (auto it = pageEdits_.begin(); it != pageEdits_.end(); ++it)
        it.value()->setText(
            toText(label ? document_.labelProperty(it.key()) : document_.pageProperty(it.key())));
}

void DesignerWindow::fillTree() {
    tree_->clear();
    const auto bands = document_.bands();
    for (const BandNode& b : bands) {
        auto* item = new QTreeWidgetItem(tree_, {b.caption});
        for (const QString& o : b.objects) new QTreeWidgetItem(item, {o});
        item->setExpanded(true);
    }
}

void DesignerWindow::selectObject(int band, int object) {
    QTreeWidgetItem* b = tree_->topLevelItem(band);
    if (b && b->child(object)) tree_->setCurrentItem(b->child(object));
}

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

void DesignerWindow::applyObjectEdit(const QString& key) {
    if (object_ < 0) return;
    const QJsonValue v = fromText(key, objectEdits_.value(key)->text());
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

bool DesignerWindow::save() {
    const QString error = document_.save();
    if (!error.isEmpty()) showError(error);
    return error.isEmpty();
}

void DesignerWindow::askSaveAs() {
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Uložit jako"), QStringLiteral("Název sestavy:"),
                              QLineEdit::Normal, document_.name(), &ok);
    if (ok) saveAs(name);
}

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
    setWindowTitle(QStringLiteral("Návrh sestavy %1").arg(document_.name()));
    return true;
}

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
