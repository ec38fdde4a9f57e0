/*
 * Shows an agenda's filter limits as check boxes with fields and passes the edited values to
 * SqlFiltrLogic, which does the querying and storing. init() must run first, because it finds the
 * set of open tables and creates the logic object. It then either finishes without showing choices
 * or fills the widgets from the stored ones. From there filtrrefresh() keeps fields in step with
 * their boxes, the pick methods fill fields from other windows, and aktivovat() reads everything
 * back and closes.
 */
#include "knih/views/sqlfiltr.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "knih/data/dataset.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// A text box whose content is kept in capitals, at most `width` characters.
QLineEdit* upperBox(QWidget* parent, const char* name, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(width);
    // textEdited fires for typing but not for setText(), so the handler does not call itself, and
    // code that fills the box must supply capitals on its own. setText() moves the cursor to the
    // end, hence the saved position: typing "x" in the middle of "AB" leaves the cursor after the
    // new "X".
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int at = e->cursorPosition();
        e->setText(upper);
        e->setCursorPosition(at);
    });
    return e;
}

QPushButton* pickButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedWidth(24);
    return b;
}

// The set of open tables of the list window that opened the dialog.
DataSet* callerSet(QWidget* parent, const WindowRequest& request) {
    if (request.args.size() > 3)
        if (auto* w = qobject_cast<FBase*>(request.args.at(3).object.data()))
            if (w->dataSession()) return w->dataSession();
    for (QWidget* w = parent; w; w = w->parentWidget())
        if (auto* f = qobject_cast<FBase*>(w))
            if (f->dataSession()) return f->dataSession();
    return nullptr;
}

}  // namespace

Sqlfiltr::Sqlfiltr(QWidget* parent) : FApp(QStringLiteral("sqlfiltr"), parent) {
    setWindowTitle(kSqlFiltrCaption);
    ftitle = kSqlFiltrCaption;

    // The object names of the boxes and fields are the same strings that ChoiceContainer uses for
    // the stored choices, so a rename has to be made in both places.
    chbDoklad_ = checkBox(this, "ChbDoklad0", QStringLiteral("Číselná řada"));
    txtDoklad_ = upperBox(this, "TxtDoklad", 3);
    cmdDoklad_ = pickButton(this, "CmdDoklad");
    chbDatum_ = checkBox(this, "ChbDatum0", QStringLiteral("Datum od"));
    txtDatum_ = new QLineEdit(this);
    txtDatum_->setObjectName(QStringLiteral("TxtDatum"));
    txtDatum_->setMaxLength(10);
    cmdDatum_ = pickButton(this, "CmdDatum");
    auto* katalog = new QLabel(QStringLiteral("Katalog"), this);
    katalog->setObjectName(QStringLiteral("LblKatalog"));
    chbSkupina_ = checkBox(this, "ChbSkupina0", QStringLiteral("Skupina"));
    txtSkupina_ = upperBox(this, "TxtSkupina", 10);
    cmdSkupina_ = pickButton(this, "CmdSkupina");
    chbKlic_ = checkBox(this, "ChbKlic0", QStringLiteral("Kat.číslo"));
    txtKlic_ = upperBox(this, "TxtKlic", 10);
    chbKod_ = checkBox(this, "ChbKod0", QStringLiteral("Kód"));
    txtKod_ = upperBox(this, "TxtKod", 20);
    auto* aktivovat = new QPushButton(QStringLiteral("&Aktivovat"), this);
    aktivovat->setObjectName(QStringLiteral("CmdAktivovat"));
    aktivovat->setDefault(true);
    auto* zpet = new QPushButton(QStringLiteral("&Zpět"), this);
    zpet->setObjectName(QStringLiteral("CmdZpet"));

    auto* grid = new QGridLayout;
    grid->addWidget(chbDoklad_, 0, 0);
    grid->addWidget(txtDoklad_, 0, 1);
    grid->addWidget(cmdDoklad_, 0, 2);
    grid->addWidget(chbDatum_, 1, 0);
    grid->addWidget(txtDatum_, 1, 1);
    grid->addWidget(cmdDatum_, 1, 2);
    grid->addWidget(katalog, 2, 0, 1, 3);
    grid->addWidget(chbSkupina_, 3, 0);
    grid->addWidget(txtSkupina_, 3, 1);
    grid->addWidget(cmdSkupina_, 3, 2);
    grid->addWidget(chbKlic_, 4, 0);
    grid->addWidget(txtKlic_, 4, 1);
    grid->addWidget(chbKod_, 5, 0);
    grid->addWidget(txtKod_, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(aktivovat);
    buttons->addWidget(zpet);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // toggled also fires when code changes a tick, so filtrrefresh() runs during showChoices() as
    // well as on a click.
    for (QCheckBox* c : {chbDoklad_, chbDatum_, chbSkupina_, chbKlic_, chbKod_})
        connect(c, &QCheckBox::toggled, this, &Sqlfiltr::filtrrefresh);
    connect(cmdDoklad_, &QPushButton::clicked, this, &Sqlfiltr::pickSeries);
    connect(cmdDatum_, &QPushButton::clicked, this, &Sqlfiltr::pickDate);
    connect(cmdSkupina_, &QPushButton::clicked, this, &Sqlfiltr::pickGroup);
    connect(aktivovat, &QPushButton::clicked, this, &Sqlfiltr::aktivovat);
    connect(zpet, &QPushButton::clicked, this, &QWidget::close);
}

Sqlfiltr::~Sqlfiltr() = default;

bool Sqlfiltr::init(const WindowRequest& request) {
    DataSet* set = callerSet(parentWidget(), request);
    if (!set) {
        // The logic keeps only a reference to the set. ownSet_ is declared before logic_, so it is
        // destroyed after it and the reference stays valid.
        ownSet_ = std::make_unique<DataSet>();
        set = ownSet_.get();
    }
    logic_ = std::make_unique<SqlFiltrLogic>(*set);
    const Value relation = request.args.size() > 2 ? request.args.at(2).value : Value{};
    // open() reads the stored choices for the agenda before it looks at the action, so they are
    // ready in logic_->choices for the Show case. False is returned only when the opening is
    // refused.
    switch (logic_->open(request.arg(0), request.arg(1), relation)) {
        case SqlFiltrLogic::Opening::Refused:
            return false;
        case SqlFiltrLogic::Opening::Applied:
            release();
            return true;
        case SqlFiltrLogic::Opening::Show:
            break;
    }
    // The boxes must be enabled or greyed before showChoices(), whose filtrrefresh() looks at that
    // state. For agenda "katalog" a stored tick in ChbDoklad0 stays visible, but the box is greyed
    // and its field and button are off.
    chbDoklad_->setEnabled(logic_->seriesEnabled());
    chbDatum_->setEnabled(logic_->seriesEnabled());
    for (QCheckBox* c : {chbSkupina_, chbKlic_, chbKod_}) c->setEnabled(logic_->catalogEnabled());
    showChoices(logic_->choices);
    return true;
}

void Sqlfiltr::filtrrefresh() {
    // A tick alone is not enough: a greyed box keeps its tick, yet its field must not accept
    // input. The button is null for the two limits that have no picker.
    auto pair = [](QCheckBox* c, QWidget* field, QWidget* button) {
        const bool on = c->isEnabled() && c->isChecked();
        field->setEnabled(on);
        if (button) button->setEnabled(on);
    };
    pair(chbDoklad_, txtDoklad_, cmdDoklad_);
    pair(chbDatum_, txtDatum_, cmdDatum_);
    pair(chbSkupina_, txtSkupina_, cmdSkupina_);
    pair(chbKlic_, txtKlic_, nullptr);
    pair(chbKod_, txtKod_, nullptr);
}

void Sqlfiltr::showChoices(const SqlFiltrChoices& c) {
    chbDoklad_->setChecked(c.doklad0);
    txtDoklad_->setText(c.doklad);
    chbDatum_->setChecked(c.datum0);
    txtDatum_->setText(c.datum.toText());
    chbSkupina_->setChecked(c.skupina0);
    txtSkupina_->setText(c.skupina);
    chbKlic_->setChecked(c.klic0);
    txtKlic_->setText(c.klic);
    chbKod_->setChecked(c.kod0);
    txtKod_->setText(c.kod);
    // Needed although toggled is connected: a box that already had the wanted state emits nothing.
    // With no box ticked, no signal would come and the fields would stay enabled as they were
    // built.
    filtrrefresh();
}

// Reads the ticks as they stand, including those of greyed boxes; the logic leaves these out when
// it builds the query. Date text that does not parse becomes a default Date, and the text fields
// come back trimmed, in capitals and cut to width.
SqlFiltrChoices Sqlfiltr::choices() const {
    SqlFiltrChoices c;
    c.doklad0 = chbDoklad_->isChecked();
    c.doklad = txtDoklad_->text();
    c.datum0 = chbDatum_->isChecked();
    c.datum = Date::parse(txtDatum_->text()).value_or(Date());
    c.skupina0 = chbSkupina_->isChecked();
    c.skupina = txtSkupina_->text();
    c.klic0 = chbKlic_->isChecked();
    c.klic = txtKlic_->text();
    c.kod0 = chbKod_->isChecked();
    c.kod = txtKod_->text();
    return c.normalised();
}

// The choices must reach the logic before its aktivovat(), which works from its own copy. The
// dialog closes whatever the result, since the logic shows the failure messages itself.
void Sqlfiltr::aktivovat() {
    logic_->choices = choices();
    logic_->aktivovat();
    close();
}

void Sqlfiltr::pickSeries() {
    const WindowResult r = WindowFactory::instance().open(
        QStringLiteral("cisrady"), {logic_->seriesPickerFilter(), txtDoklad_->text()}, this);
    // A result of another type or a blank one leaves the field as it was. A chosen "fv12" is cut
    // to "fv1" and entered as "FV1"; the capitals are made here because setText() bypasses the
    // handler in upperBox().
    if (typeOf(r.value) == ValueType::Text && !textOf(r.value).trimmed().isEmpty())
        txtDoklad_->setText(textOf(r.value).left(3).toUpper());
    txtDoklad_->setFocus();
}

void Sqlfiltr::pickDate() {
    // The calendar gets the date now in the field, or a default Date when the text does not parse.
    // Only a result of type Date replaces the text.
    const Date current = Date::parse(txtDatum_->text()).value_or(Date());
    const WindowResult r =
        WindowFactory::instance().open(QStringLiteral("kalendar"), {WindowArg(current)}, this);
    if (typeOf(r.value) == ValueType::Date) txtDatum_->setText(dateOf(r.value).toText());
    txtDatum_->setFocus();
}

void Sqlfiltr::pickGroup() {
    const WindowResult r =
        WindowFactory::instance().open(QStringLiteral("sklskupiny"), {txtSkupina_->text()}, this);
    // A blank or non-text result keeps the current group. Trimming comes before the cut to 10
    // characters, so leading spaces do not use up the width.
    if (typeOf(r.value) == ValueType::Text && !textOf(r.value).trimmed().isEmpty())
        txtSkupina_->setText(textOf(r.value).trimmed().toUpper().left(10));
    txtSkupina_->setFocus();
}

void registerSqlfiltr() {
    WindowFactory::instance().registerWindow(QStringLiteral("sqlfiltr"),
                                             [](QWidget* parent) { return new Sqlfiltr(parent); });
}

}  // namespace zelvar::knih
