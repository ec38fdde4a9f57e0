/*
 * Shows and edits user rights, asks for the login, displays a refused workstation access, lists
 * the workstations and sets the period locks. The windows hold little logic: they turn their
 * controls into plain structures such as UserForm and PeriodLocks, hand those to the services and
 * show the answer. The login and the workstation window return a logical value that is true when
 * access is blocked; both set it to true first, so it turns false only on a path that really
 * grants access. Both can also settle the matter in init() without being shown, and callers then
 * read result() instead of exec(). registerUsersWindows() has to run before a window is opened by
 * name or the gate needs its prompt.
 */
#include "admin/users/ui/userswindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/sqlcommand.h"
#include "knih/grid/cgrid.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

// Builds a read-only column. Passing a tag is what turns on sorting by a click on the header;
// without one both sort fields keep their defaults.
GridColumn fieldColumn(const QString& name, const QString& caption, const QString& source,
                       int width, const QString& tag = {}) {
    GridColumn c;
    c.name = name;
    c.caption = caption;
    c.controlSource = source;
    c.width = width;
    c.readOnly = true;
    if (!tag.isEmpty()) {
        c.sortOnHeader = true;
        c.sortTag = tag;
    }
    return c;
}

// Starts from a plain field column and lets `expression` compute the shown value. No tag is passed
// on, so computed columns such as "Admin." or "RDP" get no header sorting.
GridColumn expressionColumn(const QString& name, const QString& caption, const QString& source,
                            int width, ColumnExpression expression) {
    GridColumn c = fieldColumn(name, caption, source, width);
    c.expression = std::move(expression);
    return c;
}

// The parent owns the button. The object name is set separately from the caption, so code that
// looks the button up through Qt does not depend on the Czech text.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The numbers of the companies of the register, for the folders of workstation files.
QStringList companyNumbers() {
    // A data set of its own keeps the cursor `c_firmy` apart from those of the open window and
    // drops it on return. A result of 0 or less gives an empty list.
    DataSet set;
    QStringList out;
    if (sql_command(set, QStringLiteral("SELECT cislo FROM firmy"), {},
                    {.cursor = QStringLiteral("c_firmy")}) <= 0)
        return out;
    Cursor& c = set.cursor(QStringLiteral("c_firmy"));
    for (c.first(); !c.atEnd(); c.next()) out << c.number(QStringLiteral("cislo")).toString();
    return out;
}

}  // namespace

// --- pristupy --------------------------------------------------------------------------------

Pristupy::Pristupy(QWidget* parent) : FGrid(QStringLiteral("pristupy"), parent) {
    ftitle = QStringLiteral("Seznam přístupových práv");
    setWindowTitle(ftitle);
    p_source = QStringLiteral("pristupy");
    editWindow = QStringLiteral("pristupye");
    accessModule = QStringLiteral("administrator");
    Grid1->addColumn(fieldColumn(QStringLiteral("ColumnJmeno"), QStringLiteral("Jméno uživatele"),
                                 QStringLiteral("pristupy.j"), 240, QStringLiteral("j")));
    Grid1->addColumn(expressionColumn(QStringLiteral("ColumnAdmin"), QStringLiteral("Admin."),
                                      QStringLiteral("p0"), 60, [](const GridRow& r) {
                                          // The stored text is decoded first and compared as a
                                          // code, so "Ano" stands for full rights alone and each
                                          // other code reads "Ne".
                                          return Value(rightCode(r.text(QStringLiteral("p0"))) ==
                                                               rightcode::kPlny
                                                           ? QStringLiteral("Ano")
                                                           : QStringLiteral("Ne"));
                                      }));
    addSearchChoice(SearchChoice::name(QStringLiteral("Hledat jméno"), QStringLiteral("j")));
    // The casts are needed because the buttons and boxes have different classes and the braced
    // list must deduce one element type.
    for (QWidget* w : {static_cast<QWidget*>(Vybrat), static_cast<QWidget*>(Kopirovat),
                       static_cast<QWidget*>(Filtr), static_cast<QWidget*>(Tisk),
                       static_cast<QWidget*>(Parametry), static_cast<QWidget*>(Cobox2),
                       static_cast<QWidget*>(Ostatni)})
        w->hide();
}

QList<DataEntry> Pristupy::dataEnvironment() const {
    return {{QStringLiteral("pristupy"), QStringLiteral("qvrs"), QStringLiteral("pristupy"),
             QStringLiteral("j")}};
}

// The hint for an empty user table appears at most once per window. An activation while the window
// is still hidden does not use it up, but the first visible one does, even when the table already
// has rows.
void Pristupy::activate() {
    FGrid::activate();
    if (hintShown_ || !isVisible()) return;
    hintShown_ = true;
    if (Cursor* t = table(); t && t->count() == 0)
        messages().info(kTextPrvniSpusteni, kTitleWarning);
}

// Users works on the window's own data set, so the deletion and the list share one view of the
// table. When remove() returns false nothing is reloaded. Otherwise the position of the deleted
// row is gone, which is why the cursor is queried again and set to the first row before the window
// is activated.
void Pristupy::vymazat() {
    if (!selgotable().ok()) return;
    Cursor* t = table();
    if (!t) return;
    Users users(*dataSet());
    if (!users.remove(t->guid())) return;
    t->requery();
    t->first();
    activate();
}

// --- pristupye -------------------------------------------------------------------------------

Pristupye::Pristupye(QWidget* parent, DataSet* set)
    : FEdit(QStringLiteral("pristupye"), parent, set) {
    ftitle = QStringLiteral("Definice přístupových práv");
    setWindowTitle(ftitle);
    ftable = QStringLiteral("pristupy");
    // Without the close button in the title bar the user is led to the window's own buttons, and
    // leaving through Zpet runs the cleanup in zpet().
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    // The controls sit in a panel of their own; the edit window keeps its buttons placed.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel"));
    auto* grid = new QGridLayout(panel);
    int row = 0;
    auto label = [&](const QString& text, int r, int c) {
        grid->addWidget(new QLabel(text, panel), r, c);
    };
    TxtJmeno = new QLineEdit(panel);
    TxtJmeno->setObjectName(QStringLiteral("TxtJmeno"));
    // The same limit of 30 as in the login window; a longer name accepted here could not be typed
    // there.
    TxtJmeno->setMaxLength(30);
    label(QStringLiteral("Jméno"), row, 0);
    grid->addWidget(TxtJmeno, row++, 1, 1, 3);
    TxtHeslo = new QLineEdit(panel);
    TxtHeslo->setObjectName(QStringLiteral("TxtHeslo"));
    TxtHeslo->setMaxLength(kPasswordMaxLength);
    TxtHeslo->setEchoMode(QLineEdit::Password);
    label(QStringLiteral("Heslo"), row, 0);
    grid->addWidget(TxtHeslo, row++, 1, 1, 3);
    TxtApiKlic = new QLineEdit(panel);
    TxtApiKlic->setObjectName(QStringLiteral("TxtApiKlic"));
    TxtApiKlic->setMaxLength(kPasswordMaxLength);
    TxtApiKlic->setEchoMode(QLineEdit::Password);
    TxtApiKlic->setToolTip(QStringLiteral("Nový klíč pro automatizované rozhraní (API); prázdný ponechá uložený"));
    label(QStringLiteral("Klíč API"), row, 0);
    grid->addWidget(TxtApiKlic, row, 1, 1, 2);
    ChbZrusitApiKlic = new QCheckBox(QStringLiteral("Zrušit klíč API"), panel);
    ChbZrusitApiKlic->setObjectName(QStringLiteral("ChbZrusitApiKlic"));
    grid->addWidget(ChbZrusitApiKlic, row++, 3);

    int i = 0;
    const int first = row;
    // Fills two blocks of 13 rows side by side. Entry i = 12 lands in row first + 12 of the left
    // block, i = 13 in row first of the right one. The grid therefore has room for 26 rights; i =
    // 26 would land on the cell of i = 13.
    for (const RightColumn& rc : rightColumns()) {
        auto* cob = new QComboBox(panel);
        // Makes the object name from the column name with a capital first letter: column "p0"
        // becomes "CobP0".
        cob->setObjectName(QStringLiteral("Cob") + rc.column.toUpper().left(1) + rc.column.mid(1));
        cob->addItems(rc.entries);
        // The column name is the key by which form(), showForm() and adminChanged() find the combo
        // box again, so it must equal the key used in UserForm::positions.
        rights[rc.column] = cob;
        const int r = first + i % 13;
        const int c = i < 13 ? 0 : 2;
        label(rc.caption, r, c);
        grid->addWidget(cob, r, c + 1);
        ++i;
    }
    // Skips the whole block of 13 rows, however many rights were placed, so the restrictions below
    // do not overlap the combo boxes.
    row = first + 13;
    // Has to follow the loop, because the box for "p0" exists only after it. Column "p0" must be
    // among rightColumns(), otherwise the lookup gives a null pointer.
    connect(rights.value(QStringLiteral("p0")), &QComboBox::currentIndexChanged, this,
            [this] { adminChanged(); });

    // Builds one restriction line (check box, value, picker button) and stores the controls in the
    // members passed by reference. `row` is shared with the constructor, so each call takes the
    // next line of the grid.
    auto restriction = [&, panel](QCheckBox*& chb, QLineEdit*& txt, QPushButton*& cmd,
                                  const char* name, const QString& caption, int maxLength) {
        chb = new QCheckBox(caption, panel);
        chb->setObjectName(QStringLiteral("Chb") + QString::fromLatin1(name));
        txt = new QLineEdit(panel);
        txt->setObjectName(QStringLiteral("Txt") + QString::fromLatin1(name));
        txt->setMaxLength(maxLength);
        cmd =
            button(panel, QStringLiteral("Cmd") + QString::fromLatin1(name), QStringLiteral("..."));
        grid->addWidget(chb, row, 0);
        grid->addWidget(txt, row, 1);
        grid->addWidget(cmd, row++, 2);
        // The handlers run long after this lambda has returned, so they capture copies of the
        // pointers and not the reference parameters.
        QCheckBox* box = chb;
        QLineEdit* edit = txt;
        connect(chb, &QCheckBox::toggled, this, [this, box] { restrictionToggled(box); });
        connect(txt, &QLineEdit::editingFinished, this, [this, edit] { leaveRestriction(edit); });
        connect(cmd, &QPushButton::clicked, this, [this, edit] { pick(edit); });
    };
    restriction(ChbPokladna, TxtPokladna, CmdPokladna, "Pokladna", QStringLiteral("Pokladna číslo"),
                10);
    restriction(ChbBanka, TxtBanka, CmdBanka, "Banka", QStringLiteral("Banka číslo"), 10);
    restriction(ChbSklad, TxtSklad, CmdSklad, "Sklad", QStringLiteral("Sklad číslo"), 10);

    CmdZrusVse = button(panel, QStringLiteral("CmdZrusVse"), QStringLiteral("Zruš vše"));
    // Takes the form as it stands, clears the rights in the copy and shows it again. Going through
    // showForm() also brings the dependent controls into line; the table is not touched until the
    // row is saved.
    connect(CmdZrusVse, &QPushButton::clicked, this, [this] {
        UserForm f = form();
        clearAllRights(f);
        showForm(f);
    });
    CmdTerminal = button(panel, QStringLiteral("CmdTerminal"), QStringLiteral("Terminál"));
    CmdTerminal->setVisible(appState().g_sqlverze);
    connect(CmdTerminal, &QPushButton::clicked, this, [this] {
        WindowFactory::instance().open(QStringLiteral("PristupyTerminal"), {}, this);
    });
    grid->addWidget(CmdZrusVse, row, 0);
    grid->addWidget(CmdTerminal, row++, 1);
    // The panel is not in a layout of the window, so it is sized by hand from its contents. The
    // extra 48 pixels below it hold the row of buttons.
    const QSize size = panel->sizeHint();
    panel->setGeometry(0, 0, size.width(), size.height());
    setFixedSize(size.width(), size.height() + 48);
    // Places the buttons from right to left in steps of 90 pixels; each is 84 wide, which leaves a
    // gap of 6. For a width of 600, x starts at 588 and gives 498 for Zpet, 408 for Dalsi and 318
    // for Ulozit.
    int x = size.width() - 12;
    for (QPushButton* b : {Zpet, Dalsi, Ulozit}) {
        x -= 90;
        b->setGeometry(x, size.height() + 8, 84, 28);
    }
    Dalsi->show();
}

// Reads the controls into a UserForm without checking or saving. Positions of the rights count
// from 1 while combo box indexes count from 0, so the first entry becomes 1; showForm() does the
// reverse.
UserForm Pristupye::form() const {
    UserForm f;
    f.name = TxtJmeno->text().trimmed();
    f.password = TxtHeslo->text();
    f.apiKey = TxtApiKlic->text();
    f.clearApiKey = ChbZrusitApiKlic->isChecked();
    for (auto it = rights.begin(); it != rights.end(); ++it)
        f.positions[it.key()] = it.value()->currentIndex() + 1;
    // An unticked box gives 0, or an empty text for the store, whatever its field contains. For
    // the two numbers, text that is not a number also becomes 0, which showForm() then displays as
    // no restriction.
    f.pokladna = ChbPokladna->isChecked() ? TxtPokladna->text().trimmed().toLongLong() : 0;
    f.banka = ChbBanka->isChecked() ? TxtBanka->text().trimmed().toLongLong() : 0;
    f.sklad = ChbSklad->isChecked() ? TxtSklad->text().trimmed().toUpper() : QString();
    return f;
}

// The reverse of form(). Order matters: first the combo boxes with their signals blocked, then the
// rule for administrators, then the restrictions and their enabled state, so no handler runs on a
// half-filled form.
void Pristupye::showForm(const UserForm& f) {
    TxtJmeno->setText(f.name);
    TxtHeslo->setText(f.password);
    TxtApiKlic->setText(f.apiKey);
    ChbZrusitApiKlic->setChecked(f.clearApiKey);
    for (auto it = rights.begin(); it != rights.end(); ++it) {
        const QSignalBlocker b(it.value());
        // A right missing from the form counts as position 1. With three entries, position 3
        // selects index 2, while 0 or 5 lies outside the list and falls back to index 0, the first
        // entry.
        const int position = f.positions.value(it.key(), 1);
        it.value()->setCurrentIndex(position >= 1 && position <= it.value()->count() ? position - 1
                                                                                     : 0);
    }
    // Blocking the signals also silenced the handler of "p0", so the rule it applies to "p4" is
    // carried out here once, after all boxes have their values.
    adminChanged();
    auto show = [](QCheckBox* chb, QLineEdit* txt, const QString& value, bool on) {
        const QSignalBlocker b(chb);
        chb->setChecked(on);
        txt->setText(value);
    };
    show(ChbPokladna, TxtPokladna, QString::number(f.pokladna), f.pokladna != 0);
    show(ChbBanka, TxtBanka, QString::number(f.banka), f.banka != 0);
    show(ChbSklad, TxtSklad, f.sklad, !f.sklad.isEmpty());
    // The check boxes were set with signals blocked, so the fields and picker buttons are enabled
    // or disabled here explicitly. For an unticked box this also resets the field to "0" or to
    // empty text.
    for (QCheckBox* chb : {ChbPokladna, ChbBanka, ChbSklad}) restrictionToggled(chb);
}

// While "p0" stands on its second entry (index 1, position 2 in UserForm), "p4" is forced to its
// own second entry and locked. Leaving that entry unlocks "p4" again but keeps the forced value;
// the earlier choice is not restored.
void Pristupye::adminChanged() {
    QComboBox* admin = rights.value(QStringLiteral("p0"));
    QComboBox* agendy = rights.value(QStringLiteral("p4"));
    if (admin->currentIndex() == 1) agendy->setCurrentIndex(1);
    agendy->setEnabled(admin->currentIndex() != 1);
}

// One handler serves the three restrictions and finds the matching controls by comparing the
// pointer; a box that is neither of the first two is taken for the store. Unticking overwrites the
// value, so ticking the box again starts from "0" or empty and not from the previous number.
void Pristupye::restrictionToggled(QCheckBox* box) {
    QLineEdit* txt = box == ChbPokladna ? TxtPokladna : box == ChbBanka ? TxtBanka : TxtSklad;
    QPushButton* cmd = box == ChbPokladna ? CmdPokladna : box == ChbBanka ? CmdBanka : CmdSklad;
    txt->setEnabled(box->isChecked());
    cmd->setEnabled(box->isChecked());
    if (!box->isChecked()) txt->setText(box == ChbSklad ? QString() : QStringLiteral("0"));
}

// Checks a typed number or store code when the field is left. Empty text, 0 and text that is not a
// number are not looked up.
void Pristupye::leaveRestriction(QLineEdit* box) {
    if (!box->isEnabled() || !dataSession()) return;
    Users users(*dataSession());
    // Has three states: found, not found and unknown. Only a definite "not found" clears the
    // field; if the lookup gives no answer, the typed value stays.
    std::optional<bool> known;
    if (box == TxtSklad) {
        if (box->text().trimmed().isEmpty()) return;
        known = users.skladExists(box->text());
    } else {
        const qint64 n = box->text().trimmed().toLongLong();
        if (n == 0) return;
        known = box == TxtPokladna ? users.pokladnaExists(n) : users.bankaExists(n);
    }
    // A value naming nothing is cleared and the picker opens.
    if (known && !*known) {
        // Cleared before the picker opens, so leaving the picker without a choice does not bring
        // the unknown value back.
        box->setText(box == TxtSklad ? QString() : QStringLiteral("0"));
        pick(box);
    }
}

// Opens the picker that belongs to the field, with the present value passed along, and copies the
// choice back. The store list takes the code as text; the cash desk and bank lists take a number,
// with 0 for an unreadable field.
void Pristupye::pick(QLineEdit* box) {
    WindowResult r;
    if (box == TxtSklad)
        r = WindowFactory::instance().open(QStringLiteral("sklady"), {true, box->text().trimmed()},
                                           this);
    else
        r = WindowFactory::instance().open(
            box == TxtPokladna ? QStringLiteral("pepokladnasez") : QStringLiteral("pebankasez"),
            {QStringLiteral("SELECT"), Decimal(int64_t(box->text().trimmed().toLongLong()))}, this);
    // The pickers may answer with a number or a text, so both are brought to text first. An empty
    // answer or "0" leaves the field as it is.
    const QString chosen = typeOf(r.value) == ValueType::Number ? numberOf(r.value).toString()
                                                                : textOf(r.value).trimmed();
    if (!chosen.isEmpty() && chosen != QLatin1String("0")) box->setText(chosen);
}

// Prepares the form for a new or an existing user and returns false when there is no table or the
// new row cannot be appended.
bool Pristupye::openRow(const QString& action, const WindowRequest&) {
    Cursor* t = table();
    if (!t) return false;
    isNew_ = action == kActionPridat || action == kActionNew;
    UserForm f;
    if (isNew_) {
        Users users(*dataSession());
        auto empty = users.isEmpty();
        // Must be read before append(), because the new row would make the table look occupied.
        // When the question itself fails, the user is not treated as the first one, so saveRow()
        // will not log anybody in.
        firstUser_ = empty && empty.value();
        if (t->append()) return false;
        f = newUserForm(firstUser_);
    } else {
        firstUser_ = false;
        f = userFormOf(*t);
    }
    f.password.clear();  // the stored password is never shown
    showForm(f);
    TxtJmeno->setFocus();
    return true;
}

// Validates what is on screen, not what is in the row. A new user is passed with an empty guid
// although openRow() has already appended a row that has one.
std::optional<EditFault> Pristupye::checkFields() {
    Users users(*dataSession());
    const std::optional<UserFault> fault =
        users.check(form(), isNew_ ? QString() : table()->guid());
    if (!fault) return std::nullopt;
    // Chooses where the focus belongs: a fault in "heslo" or "p0" points to its own control, any
    // other to the name. The casts give the branches of the conditional a common type.
    QWidget* control = fault->field == QLatin1String("heslo") ? static_cast<QWidget*>(TxtHeslo)
                       : fault->field == QLatin1String("p0")  ? rights.value(QStringLiteral("p0"))
                                                              : static_cast<QWidget*>(TxtJmeno);
    return EditFault{fault->text, control};
}

// Works in two steps: Users::write() puts the form into the row, then the base class saves that
// row. If either fails, the function returns false, and the login of the first user and the reset
// of `isNew_` below are skipped.
bool Pristupye::saveRow() {
    Users users(*dataSession());
    const UserForm f = form();
    if (DbError e = users.write(f)) {
        messages().info(e.message, kTitleWarning);
        return false;
    }
    const QString guid = table()->guid();
    if (!FEdit::saveRow()) return false;
    // Whoever creates the first administrator works on as that user: from now on the company
    // has rights, and nobody logged in would have none.
    MainWindowProps& z = appState().zelvar;
    // Applies only while nobody is logged in. `p_heslo` receives the user's guid, not the password
    // typed; once it is filled, a further save in this window no longer changes who is logged in.
    if (firstUser_ && z.p_heslo.isEmpty()) {
        z.p_heslo = guid;
        z.p_uzivatel = f.name;
    }
    // The typed password does not stay in the control after the save. With `isNew_` off, a later
    // zpet() keeps the terminal rights and checkFields() passes the guid of the row.
    TxtHeslo->clear();
    isNew_ = false;
    return true;
}

// The DELETE comes before the base zpet(), while the appended row is still the current one and its
// guid can be read. It is skipped for existing users, outside the SQL edition and when the schema
// has no such table.
void Pristupye::zpet() {
    // A new user's portable-terminal rights go with the user that was never saved.
    if (isNew_ && appState().g_sqlverze && appSchema().find(QStringLiteral("esopravneni")))
        if (Cursor* t = table())
            sql_command(*dataSession(),
                        QStringLiteral("DELETE FROM esopravneni WHERE pristup_guid = ?"),
                        {Value(t->guid())});
    FEdit::zpet();
}

// --- pristuptest -----------------------------------------------------------------------------

Pristuptest::Pristuptest(QWidget* parent) : EditDialog(QStringLiteral("pristuptest"), parent) {
    ftitle = QStringLiteral("Zadání hesla");
    setWindowTitle(ftitle);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Jméno uživatele"), this), 0, 0);
    TxtJmeno = new QLineEdit(this);
    TxtJmeno->setObjectName(QStringLiteral("TxtJmeno"));
    TxtJmeno->setMaxLength(30);
    grid->addWidget(TxtJmeno, 0, 1);
    LblHeslo = new QLabel(QStringLiteral("Zadejte uživatelské heslo"), this);
    LblHeslo->setObjectName(QStringLiteral("LblHeslo"));
    grid->addWidget(LblHeslo, 1, 0);
    TxtHeslo = new QLineEdit(this);
    TxtHeslo->setObjectName(QStringLiteral("TxtHeslo"));
    TxtHeslo->setMaxLength(kPasswordMaxLength);
    TxtHeslo->setEchoMode(QLineEdit::Password);
    grid->addWidget(TxtHeslo, 1, 1);
    CmdOk = button(this, QStringLiteral("CmdOk"), QStringLiteral("OK"));
    CmdFirma = button(this, QStringLiteral("CmdFirma"), QStringLiteral("Firma"));
    // The base class brings its own save button; CmdOk takes its place here because a login saves
    // nothing.
    cmdUlozit()->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdFirma);
    buttons->addWidget(cmdZpet());
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(CmdOk, &QPushButton::clicked, this, [this] { ok(); });
    connect(CmdFirma, &QPushButton::clicked, this, [this] { firma(); });
    // Return in the password field logs in, Return in the name field moves on to the password, so
    // the login can be completed from the keyboard.
    connect(TxtHeslo, &QLineEdit::returnPressed, this, [this] { ok(); });
    connect(TxtJmeno, &QLineEdit::returnPressed, TxtHeslo, [this] { TxtHeslo->setFocus(); });
}

// Decides whether the window is needed at all. There are three outcomes: the question fails and
// access stays blocked; no login is required and access is granted without showing anything; or a
// login is required and the window opens. In the first two the function returns false and the
// caller has to read the result.
bool Pristuptest::init(const WindowRequest& request) {
    p_modul = request.arg(0);
    const bool change = request.args.size() > 1 && logicalOf(request.args.at(1).value);
    setResult(true);
    auto required = login_.loginRequired();
    if (!required) {
        messages().info(kTextLoginFailed, kTitleWarning);
        return false;
    }
    // Without a login requirement access is granted, and logout() is called so that a user from an
    // earlier company is not carried over.
    if (!required.value()) {
        LoginService::logout(txtstatus);
        setResult(false);
        return false;
    }
    // The company button appears only if the caller permits a change and there is at least one
    // company to choose.
    CmdFirma->setVisible(change && LoginService::pocetfirem() >= 1);
    TxtJmeno->setText(appState().zelvar.p_uzivatel);
    (TxtJmeno->text().isEmpty() ? TxtJmeno : TxtHeslo)->setFocus();
    return true;
}

// Only LoggedIn changes the result and closes the window; after each other status the window stays
// open with the result still blocked. Wrong keeps the name and empties the password, Empty moves
// the focus to the first field left blank.
void Pristuptest::ok() {
    const LoginAttempt a = login_.ok(TxtJmeno->text(), TxtHeslo->text(), txtstatus);
    switch (a.status) {
        case LoginStatus::LoggedIn:
            setResult(false);
            close();
            return;
        case LoginStatus::Wrong:
            TxtHeslo->clear();
            TxtHeslo->setFocus();
            return;
        case LoginStatus::Empty:
            (TxtJmeno->text().trimmed().isEmpty() ? TxtJmeno : TxtHeslo)->setFocus();
            return;
        case LoginStatus::Failed:
            TxtHeslo->clear();
            return;
    }
}

// The choice of company may change whose users apply, so the question from init() is asked again
// afterwards. A company that needs no login closes the window at once with access granted.
void Pristuptest::firma() {
    WindowFactory::instance().open(QStringLiteral("firmy"), {QStringLiteral("SELECT_HESLO")}, this);
    auto required = login_.loginRequired();
    if (!required) {
        // The users of the company now current cannot be read: nobody logs in there.
        messages().info(kTextLoginFailed, kTitleWarning);
        return;
    }
    if (!required.value()) {
        LoginService::logout(txtstatus);
        setResult(false);
        close();
        return;
    }
    // What was typed so far was meant for the users of the previous company; the name is kept.
    TxtHeslo->clear();
    TxtHeslo->setFocus();
}

// Giving up counts as blocked, the same value init() started with.
void Pristuptest::zpet() {
    setResult(true);
    close();
}

// Runs the login window and returns true when access was not granted. With `company` "2" while "1"
// is current, the login runs against "2" and `gs_firma` is "1" again on return, whatever the
// result. With an empty `company` nothing is put back, so a change made through CmdFirma stays in
// force.
bool heslotest(const QString& company, bool companyChange, QString* txtstatus, QWidget* parent) {
    const QString before = appState().gs_firma;
    if (!company.trimmed().isEmpty()) appState().gs_firma = company.trimmed();
    Pristuptest dialog(parent);
    dialog.txtstatus = txtstatus;
    WindowRequest request;
    request.name = QStringLiteral("pristuptest");
    request.args = {QString(), companyChange};
    bool cancelled = true;
    // start() returns false when init() settled the matter without showing the window; the answer
    // is then already in result() and exec() must not be called.
    if (dialog.start(request))
        cancelled = logicalOf(dialog.exec().value);
    else
        cancelled = logicalOf(dialog.result().value);
    // A company given for the time of the login only; the caller switches to it itself.
    if (!company.trimmed().isEmpty()) appState().gs_firma = before;
    return cancelled;
}

// --- stanicetest -----------------------------------------------------------------------------

Stanicetest::Stanicetest(QWidget* parent) : EditDialog(QStringLiteral("stanicetest"), parent) {
    ftitle = QStringLiteral("Upozornění");
    setWindowTitle(ftitle);
    auto* grid = new QGridLayout(this);
    LblDuvod = new QLabel(this);
    LblDuvod->setObjectName(QStringLiteral("LblDuvod"));
    LblStanice = new QLabel(this);
    LblStanice->setObjectName(QStringLiteral("LblStanice"));
    grid->addWidget(LblDuvod, 0, 0, 1, 3, Qt::AlignCenter);
    grid->addWidget(LblStanice, 1, 0, 1, 3, Qt::AlignCenter);
    cmdUlozit()->hide();
    cmdZpet()->setToolTip(QStringLiteral("Ukončení pokusu o přístup k programu "));
    CmdOdemknout = button(this, QStringLiteral("CmdOdemknout"), QStringLiteral("Odemknout"));
    CmdOdemknout->setToolTip(QStringLiteral("Nouzové odemknutí neregulérních blokací programu"));
    CmdOpakovat = button(this, QStringLiteral("CmdOpakovat"), QStringLiteral("Opakovat"));
    CmdOpakovat->setToolTip(QStringLiteral("Opakování pokusu o přístup k programu"));
    grid->addWidget(cmdZpet(), 2, 0);
    grid->addWidget(CmdOdemknout, 2, 1);
    grid->addWidget(CmdOpakovat, 2, 2);
    connect(CmdOdemknout, &QPushButton::clicked, this, [this] { odemknout(); });
    connect(CmdOpakovat, &QPushButton::clicked, this, [this] { opakovat(); });
}

// Call this before start(), since init() otherwise creates a gate of its own. The window only
// borrows the pointer, so the gate has to live as long as the window does.
void Stanicetest::setGate(StationGate* gate) { gate_ = gate; }

// With a gate handed over, the attempt has already been made and refused, so init() shows that
// refusal without trying again. A gate created here is owned by the window and makes its first
// attempt now.
bool Stanicetest::init(const WindowRequest& request) {
    setResult(true);
    if (!gate_) {
        // Opened by name: the call's own gate, tried once; nothing to show when it passes.
        own_ = std::make_unique<StationGate>(
            request.arg(0), request.arg(1), request.arg(2),
            request.args.size() > 3 && logicalOf(request.args.at(3).value));
        gate_ = own_.get();
        if (!gate_->attempt().refusal) {
            setResult(false);
            return false;
        }
    }
    showRefusal();
    return true;
}

// Reads the refusal anew each time, because a further attempt can fail for another reason or
// because of another workstation. A blocker "PC2" is shown as "(PC2)"; an unknown one leaves the
// second line empty instead of showing empty brackets.
void Stanicetest::showRefusal() {
    const auto& r = gate_->refusal();
    LblDuvod->setText(r ? r->reason : QString());
    LblStanice->setText(r && !r->blocker.isEmpty()
                            ? QStringLiteral("(") + r->blocker + QStringLiteral(")")
                            : QString());
}

// Repeats the attempt on the same gate, so what the gate remembers from earlier attempts still
// holds.
void Stanicetest::opakovat() {
    if (!gate_->attempt().refusal) {
        setResult(false);
        close();
        return;
    }
    showRefusal();
    // Moves the focus off the button just pressed, so pressing the space bar again gives up
    // instead of repeating the attempt.
    cmdZpet()->setFocus();
}

// Works like opakovat(), but the unlock can refuse for reasons of its own, such as a missing
// right. That new reason replaces the original one on screen.
void Stanicetest::odemknout() {
    if (!gate_->unlock().refusal) {
        setResult(false);
        close();
        return;
    }
    showRefusal();
    cmdZpet()->setFocus();
}

void Stanicetest::zpet() {
    setResult(true);
    close();
}

// --- stanice ---------------------------------------------------------------------------------

Stanice::Stanice(QWidget* parent) : FGrid(QStringLiteral("stanice"), parent) {
    ftitle = QStringLiteral("Seznam pracovních stanic");
    setWindowTitle(ftitle);
    p_source = QStringLiteral("stanice");
    Grid1->addColumn(fieldColumn(QStringLiteral("ColumnCislo"), QStringLiteral("Číslo"),
                                 QStringLiteral("stanice.cislo"), 50, QStringLiteral("cislo")));
    Grid1->addColumn(fieldColumn(QStringLiteral("ColumnJmeno"), QStringLiteral("Jméno stanice"),
                                 QStringLiteral("stanice.jmeno"), 130, QStringLiteral("jmeno")));
    Grid1->addColumn(expressionColumn(QStringLiteral("ColumnFirma"), QStringLiteral("Agenda"),
                                      QStringLiteral("firma"), 60, [](const GridRow& r) {
                                          // A company of 0 means that the program is not running
                                          // there and is shown as an empty cell.
                                          const Decimal f = r.number(QStringLiteral("firma"));
                                          return Value(f.isZero() ? QString() : f.toString());
                                      }));
    Grid1->addColumn(fieldColumn(QStringLiteral("ColumnStart"), QStringLiteral("Spuštění"),
                                 QStringLiteral("stanice.dat_start"), 130));
    Grid1->addColumn(fieldColumn(QStringLiteral("ColumnEnd"), QStringLiteral("Ukončení"),
                                 QStringLiteral("stanice.dat_end"), 130));
    Grid1->addColumn(expressionColumn(QStringLiteral("ColumnRdp"), QStringLiteral("RDP"),
                                      QStringLiteral("rdp"), 40, [](const GridRow& r) {
                                          return Value(logicalOf(r.value(QStringLiteral("rdp")))
                                                           ? QStringLiteral("Ano")
                                                           : QStringLiteral("Ne"));
                                      }));
    SearchChoice number =
        SearchChoice::key(QStringLiteral("Hledat číslo"), QStringLiteral("cislo"));
    number.inputMask = QStringLiteral("999999");
    addSearchChoice(number);
    SearchChoice name = SearchChoice::name(QStringLiteral("Hledat jméno"), QStringLiteral("jmeno"));
    name.format = QStringLiteral("!");
    addSearchChoice(name);
    // Rows arise when a workstation starts, not by hand, so adding, editing and copying are hidden
    // along with the other unused buttons. Deleting stays available through vymazat().
    for (QWidget* w : {static_cast<QWidget*>(Vybrat), static_cast<QWidget*>(Pridat),
                       static_cast<QWidget*>(Opravit), static_cast<QWidget*>(Kopirovat),
                       static_cast<QWidget*>(Filtr), static_cast<QWidget*>(Tisk),
                       static_cast<QWidget*>(Parametry), static_cast<QWidget*>(Cobox2),
                       static_cast<QWidget*>(Ostatni), static_cast<QWidget*>(Napoveda)})
        w->hide();
    // The timer is only prepared here; openList() starts it, so a window that was constructed but
    // not opened does not query the table every 5 seconds.
    TimRefresh = new QTimer(this);
    TimRefresh->setObjectName(QStringLiteral("TimRefresh"));
    TimRefresh->setInterval(5000);
    connect(TimRefresh, &QTimer::timeout, this, [this] { refreshStations(); });
}

QList<DataEntry> Stanice::dataEnvironment() const {
    return {{QStringLiteral("stanice"), QStringLiteral("qvrsys"), QStringLiteral("stanice"),
             QStringLiteral("cislo")}};
}

bool Stanice::openList(const WindowRequest&) {
    updateCaption();
    TimRefresh->start();
    return true;
}

// Counts the rows whose company equals the current one: for company 2 and rows with 2, 0 and 2 the
// title ends in "(aktivní v agendě: 2)". The loop moves the cursor that the grid also uses, so the
// position is noted first and restored afterwards.
void Stanice::updateCaption() {
    int active = 0;
    if (Cursor* t = table()) {
        const qint64 here = t->recno();
        const Decimal company = Decimal::parse(appState().gs_firma).value_or(Decimal());
        for (t->first(); !t->atEnd(); t->next())
            if (t->number(QStringLiteral("firma")) == company) ++active;
        if (here > 0) t->goTo(here);
    }
    // The title is set only when the count differs from the last one shown, which spares a
    // needless update at each tick of the timer.
    if (active == active_) return;
    active_ = active;
    setWindowTitle(ftitle + QStringLiteral(" (aktivní v agendě: ") + QString::number(active) +
                   QStringLiteral(")"));
}

void Stanice::refreshStations() {
    Cursor* t = table();
    if (!t) return;
    // In SQL mode the list shows the rows read at opening.
    if (t->kind() != Cursor::Kind::View) {
        // The record number is taken before the requery, which loses the position. If that row has
        // been deleted in the meantime, goTo() fails and the list goes to its first row.
        const qint64 here = t->recno();
        t->requery();
        if (!t->goTo(here)) t->first();
        Grid1->refresh();
    }
    updateCaption();
}

// The confirmation and the tests of rights happen inside deleteStation(); false leaves the list as
// it is. The company numbers are read before that call, so also when the user then declines.
void Stanice::vymazat() {
    Cursor* t = table();
    if (!t || !hasCurrentRow()) return;
    if (!deleteStation(t->number(QStringLiteral("cislo")).toInt64(), companyNumbers())) return;
    refreshStations();
}

// --- qvrobdobi -------------------------------------------------------------------------------

DateSpin::DateSpin(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setInputMethodHints(Qt::ImhDate);
}

// Text that is not a valid date gives an empty Date, so callers have to expect one while the user
// is still typing.
Date DateSpin::date() const { return Date::parse(text().trimmed()).value_or(Date()); }

void DateSpin::setDate(const Date& date) { lineEdit()->setText(date.toText()); }

// One step of the arrows moves the date through spinMonth() and not by a day. With no valid date
// in the field the arrows do nothing.
void DateSpin::stepBy(int steps) {
    const Date d = date();
    if (!d.isEmpty()) setDate(spinMonth(d, steps));
}

// The base class knows no value or range for this text field, so the arrows must be declared
// usable here. There is no earliest or latest date; only a disabled field stops them.
QAbstractSpinBox::StepEnabled DateSpin::stepEnabled() const {
    return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

Qvrobdobi::Qvrobdobi(QWidget* parent) : EditDialog(QStringLiteral("qvrobdobi"), parent) {
    ftitle = QStringLiteral("Uzamčení období");
    setWindowTitle(ftitle);
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Builds one line of check box, date and calendar button and stores the controls in the
    // members passed by reference; `row` moves on with each call.
    auto group = [&](QCheckBox*& chb, DateSpin*& date, QPushButton*& cmd, const char* name,
                     const QString& caption) {
        chb = new QCheckBox(caption, this);
        chb->setObjectName(QStringLiteral("Chb") + QString::fromLatin1(name));
        date = new DateSpin(this);
        date->setObjectName(QStringLiteral("TxtDatum") + QString::fromLatin1(name));
        cmd = button(this, QStringLiteral("CmdDatum") + QString::fromLatin1(name),
                     QStringLiteral("..."));
        grid->addWidget(chb, row, 0);
        grid->addWidget(date, row, 1);
        grid->addWidget(cmd, row++, 2);
        DateSpin* box = date;
        connect(chb, &QCheckBox::toggled, this, [this] { enableGroups(); });
        connect(cmd, &QPushButton::clicked, this, [this, box] {
            const WindowResult r =
                WindowFactory::instance().open(QStringLiteral("kalendar"), {box->date()}, this);
            // Only a filled date is taken over. Closing the calendar without a choice keeps the
            // date already in the field.
            if (typeOf(r.value) == ValueType::Date && !dateOf(r.value).isEmpty())
                box->setDate(dateOf(r.value));
        });
    };
    group(ChbUcetnictvi, TxtDatum, CmdDatum, "Ucetnictvi",
          QStringLiteral("Uzamknout účetnictví ke dni"));
    group(ChbSklad, TxtDatumSklad, CmdDatumSklad, "Sklad",
          QStringLiteral("Uzamknout sklady ke dni"));
    group(ChbMzdy, TxtDatumMzdy, CmdDatumMzdy, "Mzdy", QStringLiteral("Uzamknout mzdy ke dni"));
    // The helper named these two "TxtDatumUcetnictvi" and "CmdDatumUcetnictvi"; they are renamed
    // to match their members, as the other two groups already do.
    TxtDatum->setObjectName(QStringLiteral("TxtDatum"));
    CmdDatum->setObjectName(QStringLiteral("CmdDatum"));
    cmdUlozit()->setText(QStringLiteral("OK"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUlozit());
    buttons->addWidget(cmdZpet());
    grid->addLayout(buttons, row, 0, 1, 3);
}

// Without any right to "uzaverka" the window does not open. Damaged settings do not prevent
// opening: the user gets a message and the default values, and can save new ones.
bool Qvrobdobi::init(const WindowRequest&) {
    if (useraccess(QStringLiteral("uzaverka")) == kLevelZadny) return false;
    bool damaged = false;
    const PeriodLocks l = loadPeriodLocks(clock().today(), &damaged);
    if (damaged)
        messages().info(QStringLiteral("Nastavení uzamčení období nelze načíst, zobrazují se "
                                       "výchozí hodnoty."),
                        kTitleWarning);
    ChbUcetnictvi->setChecked(l.pf_uzamceno);
    TxtDatum->setDate(l.pf_datum);
    ChbSklad->setChecked(l.pf_uzamcenosklad);
    TxtDatumSklad->setDate(l.pf_datumsklad);
    ChbMzdy->setChecked(l.pf_uzamcenomzdy);
    TxtDatumMzdy->setDate(l.pf_datummzdy);
    // setChecked() emits its signal only when the state changes. A box that was unticked and stays
    // so would leave its date enabled, hence this direct call.
    enableGroups();
    return true;
}

// Disables the date of an unticked group but does not erase it, so ticking the box again brings
// back the same date.
void Qvrobdobi::enableGroups() {
    auto enable = [](QCheckBox* chb, DateSpin* date, QPushButton* cmd) {
        date->setEnabled(chb->isChecked());
        cmd->setEnabled(chb->isChecked());
    };
    enable(ChbUcetnictvi, TxtDatum, CmdDatum);
    enable(ChbSklad, TxtDatumSklad, CmdDatumSklad);
    enable(ChbMzdy, TxtDatumMzdy, CmdDatumMzdy);
}

// The dates are read for unticked groups too, so a switched-off lock keeps its date in the saved
// settings.
PeriodLocks Qvrobdobi::locks() const {
    PeriodLocks l;
    l.pf_uzamceno = ChbUcetnictvi->isChecked();
    l.pf_datum = TxtDatum->date();
    l.pf_uzamcenosklad = ChbSklad->isChecked();
    l.pf_datumsklad = TxtDatumSklad->date();
    l.pf_uzamcenomzdy = ChbMzdy->isChecked();
    l.pf_datummzdy = TxtDatumMzdy->date();
    return l;
}

// If saving fails, the message carries the error text and the window stays open with everything
// entered, so the user can try again or leave.
void Qvrobdobi::ulozit() {
    QString error;
    if (!savePeriodLocks(locks(), &error)) {
        messages().info(kTextUzamceniObdobiChyba + error, kTitleWarning);
        return;
    }
    close();
}

// --- registry --------------------------------------------------------------------------------

void registerUsersWindows() {
    WindowFactory& f = WindowFactory::instance();
    f.registerWindow(QStringLiteral("pristupy"), [](QWidget* p) { return new Pristupy(p); });
    f.registerWindow(QStringLiteral("pristupye"), [](QWidget* p) { return new Pristupye(p); });
    f.registerWindow(QStringLiteral("pristuptest"), [](QWidget* p) { return new Pristuptest(p); });
    f.registerWindow(QStringLiteral("stanicetest"), [](QWidget* p) { return new Stanicetest(p); });
    f.registerWindow(QStringLiteral("stanice"), [](QWidget* p) { return new Stanice(p); });
    f.registerWindow(QStringLiteral("qvrobdobi"), [](QWidget* p) { return new Qvrobdobi(p); });
    // Starts from a copy of the present hooks and replaces only the prompt, so a reindex hook
    // installed earlier survives.
    StationHooks hooks = stationHooks();
    // Called when an action is refused. The window lives just for this call and borrows the
    // caller's gate, which must be set before start(); the value returned is true when the user
    // gave up.
    hooks.prompt = [](StationGate& gate) {
        Stanicetest window;
        window.setGate(&gate);
        if (!window.start()) return logicalOf(window.result().value);
        return logicalOf(window.exec().value);
    };
    setStationHooks(hooks);
}

}  // namespace zelvar::admin
