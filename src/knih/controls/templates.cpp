/*
 * Builds the template windows in code and runs their record work through a cursor looked up by
 * alias in the shared data set. The list window fills its grid from the table's column definitions
 * in init(), then hands adding, changing and copying to a modal edit window over the same set and
 * alias. Both windows therefore act on one cursor, and its current row is how the list tells the
 * editor which record to work on. Deleting commits at once, while the editor commits its row on
 * saving and reverts it on closing unsaved.
 */
#include "knih/controls/templates.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "knih/controls/qvrtext.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/grid/cgrid.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {
constexpr double kGridFontSize = 8;
}  // namespace

// --- List template ---

ListTemplate::ListTemplate(DataSet* set, const QString& alias, const QString& title,
                           QWidget* parent)
    : FBase(QStringLiteral("listtemplate"), parent), set_(set) {
    ftable = alias;
    ftitle = title;
    auto* layout = new QVBoxLayout(this);
    hledej_ = new Cobox(this);
    hledej_->setObjectName(QStringLiteral("CobHledej"));
    hledej_->setEditable(true);
    layout->addWidget(hledej_);
    grid_ = new CGrid(this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setDataSet(set);
    grid_->setReadOnly(true);
    QFont font = grid_->font();
    font.setPointSizeF(kGridFontSize);
    grid_->setFont(font);
    grid_->horizontalHeader()->setFont(font);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // Object names are plain ASCII keys for button(); the captions hold Czech letters, which is
    // why they are decoded as UTF-8 below.
    const std::pair<const char*, const char*> names[] = {
        {"CmdZpet", "Zpět"},       {"CmdVybrat", "Vybrat"},       {"CmdPridat", "Přidat"},
        {"CmdOpravit", "Opravit"}, {"CmdKopirovat", "Kopírovat"}, {"CmdVymazat", "Vymazat"},
        {"CmdTisk", "Tisk"}};
    for (const auto& [name, caption] : names)
        buttons->addWidget(addButton(QString::fromLatin1(name), QString::fromUtf8(caption)));
    // Stays hidden until init() finds a true first argument.
    button(QStringLiteral("CmdVybrat"))->hide();
    connect(button(QStringLiteral("CmdZpet")), &QPushButton::clicked, this, &QWidget::close);
    connect(button(QStringLiteral("CmdVybrat")), &QPushButton::clicked, this, &QWidget::close);
    connect(button(QStringLiteral("CmdPridat")), &QPushButton::clicked, this,
            [this] { edit(QStringLiteral("NEW")); });
    connect(button(QStringLiteral("CmdOpravit")), &QPushButton::clicked, this,
            [this] { edit(QStringLiteral("EDI")); });
    connect(button(QStringLiteral("CmdKopirovat")), &QPushButton::clicked, this,
            [this] { edit(QStringLiteral("COP")); });
    connect(button(QStringLiteral("CmdVymazat")), &QPushButton::clicked, this,
            &ListTemplate::vymazat);
    // The text "ftable" is passed as it stands, not the value of the member with that name.
    connect(button(QStringLiteral("CmdTisk")), &QPushButton::clicked, this, [this] {
        WindowFactory::instance().open(QStringLiteral("sstisk"), {QStringLiteral("ftable")}, this);
    });
    resize(640, 420);
}

QPushButton* ListTemplate::addButton(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    return b;
}

QPushButton* ListTemplate::button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

// Looked up afresh on each call instead of being kept, so callers must check for null when there
// is no set or the alias is not found.
Cursor* ListTemplate::table() const { return set_ ? set_->find(ftable) : nullptr; }

bool ListTemplate::init(const WindowRequest& request) {
    // The type is tested before logicalOf() reads the value, so no argument, or a text such as
    // "true", leaves Vybrat hidden.
    const bool vybrat = !request.args.isEmpty() &&
                        typeOf(request.args.first().value) == ValueType::Logical &&
                        logicalOf(request.args.first().value);
    button(QStringLiteral("CmdVybrat"))->setVisible(vybrat);
    setWindowTitle(ftitle);
    hledej_->setEditText(QString());
    Cursor* t = table();
    if (!t) return false;
    t->first();
    QFont font = grid_->font();
    font.setPointSizeF(kGridFontSize);
    // One grid column per table column, with the field name serving as name, caption and source. A
    // table of three fields gives three read-only columns, and a new field appears without a
    // change here.
    for (const ColumnDef& c : t->table().columns()) {
        GridColumn column;
        column.name = c.name;
        column.caption = c.name;
        column.controlSource = c.name;
        column.font = font;
        column.readOnly = true;
        grid_->addColumn(column);
    }
    // Headers are not bold, except the first one.
    grid_->cursorModel()->setBoldColumn(0);
    grid_->setRecordSource(ftable);
    return true;
}

bool ListTemplate::event(QEvent* e) {
    const bool handled = FBase::event(e);
    // The base class handles the event first. Activation before the window has started is ignored,
    // because init() may not have given the grid its columns yet.
    if (e->type() == QEvent::WindowActivate && started()) {
        refresh();
        grid_->setFocus(Qt::OtherFocusReason);
    }
    return handled;
}

void ListTemplate::refresh() { grid_->refresh(); }

// Opens the editor on the list's current row and waits in exec() until it closes. If start()
// fails, exec() is skipped and the window is deleted here. The list is redrawn in either case,
// since the editor may have changed or added a row.
void ListTemplate::edit(const QString& action) {
    auto* window = new EditTemplate(set_, ftable, ftitle, this);
    if (window->start({QStringLiteral("edittemplate"), {action}, OpenMode::Plain}))
        window->exec();
    else
        delete window;
    refresh();
    grid_->setFocus(Qt::OtherFocusReason);
}

void ListTemplate::vymazat() {
    Cursor* t = table();
    // Past the last row, as in an empty table, there is nothing to delete, so the question is not
    // asked.
    if (!t || t->atEnd()) return;
    MessageRequest question{kVymazatQuestion, kVymazatTitle, MessageIcon::Question, Buttons::YesNo};
    if (messages().messageBox(question) != Answer::Yes) return;
    if (const DbError err = t->remove()) {
        messages().error(err.message);
        return;
    }
    // The deletion is buffered until this commit. If the commit fails, revert() drops the buffered
    // change before the error is shown, so the refresh below does not show the row as gone.
    const CommitResult saved = t->commit();
    if (!saved.ok()) {
        t->revert();
        messages().error(saved.error.message);
    }
    refresh();
}

// --- Edit template ---

EditTemplate::EditTemplate(DataSet* set, const QString& alias, const QString& title,
                           QWidget* parent)
    : EditDialog(QStringLiteral("edittemplate"), parent), set_(set) {
    ftable = alias;
    ftitle = title;
    cmdZpet()->setGeometry(10, 10, 90, 26);
    cmdUlozit()->setGeometry(110, 10, 90, 26);
    resize(220, 50);
}

Cursor* EditTemplate::table() const { return set_ ? set_->find(ftable) : nullptr; }

bool EditTemplate::init(const WindowRequest& request) {
    setWindowTitle(ftitle);
    Cursor* t = table();
    if (!t) return false;
    // The action is compared without regard to case; with other actions the cursor stays on the
    // row the list had selected.
    if (request.arg(0).compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0) {
        // A failed append reports its error and returns false, which makes ListTemplate::edit()
        // delete the window instead of showing it.
        if (const DbError err = t->append()) {
            messages().error(err.message);
            return false;
        }
    }
    return true;
}

// Plain Esc is consumed here even when Zpět is hidden or disabled, so the base dialog's own Esc
// handling does not run. Esc with Ctrl, Alt or Shift goes on to the base class.
void EditTemplate::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && !(e->modifiers() & ~Qt::KeypadModifier)) {
        e->accept();
        if (cmdZpet()->isVisible() && cmdZpet()->isEnabled()) cmdZpet()->click();
        return;
    }
    EditDialog::keyPressEvent(e);
}

void EditTemplate::ulozit() {
    Cursor* t = table();
    const CommitResult saved = t ? t->commitRow() : CommitResult{};
    // On a failed save the window stays open with saved_ still false: the user can correct the row
    // and try again, or leave and have it reverted.
    if (!saved.ok()) {
        messages().error(saved.error.message);
        return;
    }
    // Must be set before close(), because queryUnload() reverts the row while it is false.
    saved_ = true;
    close();
}

// Closing is not refused here; the result is true whether or not a row had to be reverted.
bool EditTemplate::queryUnload() {
    // Zpět, Esc and the close box leave nothing unsaved in the table's buffer.
    if (!saved_)
        if (Cursor* t = table()) t->revertRow();
    return true;
}

// --- Item-list template ---

ItemListTemplate::ItemListTemplate(QWidget* parent)
    : FBase(QStringLiteral("itemlisttemplate"), parent) {}

}  // namespace zelvar::knih
