/*
 * Runs the company list over the register cursor "firmy" and turns its buttons into calls to the
 * logic classes or the editor window "firmye". init() fixes the mode and creates the register and
 * the logic first, because openList() and the handlers use them without a check. Handlers for one
 * existing company start with currentId(), which moves the table to the chosen row, and those that
 * may change the register end with afterAction(). The condition in selfilter is shared by the
 * list, the print and the bulk actions through shown(), and queryUnload() stores it for the next
 * opening.
 */
#include "admin/companies/ui/firmy.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "admin/companies/companytables.h"
#include "admin/companies/companyupdate.h"
#include "admin/companies/firmyelogic.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/forms/gridlayout.h"
#include "knih/print/tisklogic.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

// sortTag and sortOrder are two ways to make a header sortable: passing either one turns on
// sortOnHeader, and with both null the header does not sort. The constructor passes "cislo" as a
// tag and "firmy.obdobi" as an order expression, while "ColumnAktualizace" has neither. The cells
// are read-only because companies are changed in the editor window.
void addColumn(CGrid* grid, const char* name, const char* caption, const char* source,
               const char* sortTag, int width, ColumnExpression expression = {},
               const char* sortOrder = nullptr) {
    GridColumn c;
    c.name = QString::fromUtf8(name);
    c.caption = QString::fromUtf8(caption);
    c.controlSource = QString::fromUtf8(source);
    c.width = width;
    c.readOnly = true;
    c.expression = std::move(expression);
    c.sortOnHeader = sortTag != nullptr || sortOrder != nullptr;
    c.sortTag = QString::fromUtf8(sortTag ? sortTag : "");
    c.sortOrder = QString::fromUtf8(sortOrder ? sortOrder : "");
    grid->addColumn(c);
}

Value anoNe(const GridRow& row, const char* field) {
    return logicalOf(row.value(QString::fromLatin1(field))) ? QStringLiteral("Ano")
                                                            : QStringLiteral("Ne");
}

}  // namespace

Firmy::Firmy(QWidget* parent) : FGrid(QStringLiteral("firmy"), parent) {
    ftitle = QStringLiteral("Účtované firmy");
    setWindowTitle(ftitle);
    ftable = QStringLiteral("firmy");
    p_source = QStringLiteral("firmy");
    keyField = QStringLiteral("cislo");
    editWindow = QStringLiteral("firmye");
    addColumn(Grid1, "ColumnCislo", "Číslo", "cislo", "cislo", 50);
    addColumn(Grid1, "ColumnNazev", "Název", "nazev", "nazev", 220);
    addColumn(Grid1, "ColumnTypuc", "Účetnictví", "typuc", "typuc", 90,
              [](const GridRow& r) { return Value(typucText(r.text(QStringLiteral("typuc")))); });
    // A zero period is shown as an empty cell, so 0 gives no text and 2024 gives "2024". Sorting
    // goes by firmy.obdobi itself, not by this text.
    addColumn(
        Grid1, "ColumnObdobi", "Období", "obdobi", nullptr, 55,
        [](const GridRow& r) {
            const Decimal y = r.number(QStringLiteral("obdobi"));
            return Value(y.isZero() ? QString() : QString::number(y.toInt64()));
        },
        "firmy.obdobi");
    addColumn(Grid1, "ColumnDatZalohy", "Dat.zálohy", "dat_zalohy", nullptr, 80, {},
              "firmy.dat_zalohy");
    addColumn(
        Grid1, "ColumnZalohovat", "Zál.", "zalohovat", nullptr, 40,
        [](const GridRow& r) { return anoNe(r, "zalohovat"); }, "firmy.zalohovat");
    addColumn(Grid1, "ColumnAktualizace", "Akt.", "aktualizace", nullptr, 40,
              [](const GridRow& r) { return anoNe(r, "aktualizace"); });
    SearchChoice cislo;
    cislo.caption = QStringLiteral("Číslo");
    cislo.inputMask = QStringLiteral("999999");
    // Text that is not a whole number gives an empty Condition rather than a search for company 0;
    // "12 " is trimmed and searches for number 12.
    cislo.filter = [](const QString& t) {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        return ok ? Condition::equals(QStringLiteral("cislo"), Decimal(n)) : Condition();
    };
    addSearchChoice(cislo);
    addSearchChoice(SearchChoice::name(QStringLiteral("Název"), QStringLiteral("nazev")));
    Txtbox1->setMaxLength(30);
    Parametry->hide();
    Cobox2->hide();
    Napoveda->hide();
    Identifikace = new QPushButton(QStringLiteral("&Identifikace"), this);
    Identifikace->setObjectName(QStringLiteral("Identifikace"));
    Identifikace->setGeometry(Ostatni->geometry().translated(Ostatni->width() + 4, 0));
    connect(Identifikace, &QPushButton::clicked, this, &Firmy::identifikace);
    connect(Grid1, &CGrid::currentRecordChanged, this, [this] { refreshIdentifikace(); });
    // Sorting by number, name or accounting type also moves that column to the first place.
    connect(Grid1->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) {
                // The signal gives the logical index, which stays with a column when it is moved,
                // while moveSection() wants visual positions. With "Název" already moved to the
                // front, "Číslo" still has logical index 0 but stands at visual position 1, so a
                // double click on it must move 1 to 0.
                const QString name = Grid1->column(section).name;
                if (name == QLatin1String("ColumnCislo") || name == QLatin1String("ColumnNazev") ||
                    name == QLatin1String("ColumnTypuc"))
                    Grid1->horizontalHeader()->moveSection(
                        Grid1->horizontalHeader()->visualIndex(section), 0);
            });
}

Firmy::~Firmy() = default;

QList<DataEntry> Firmy::dataEnvironment() const {
    return {{QStringLiteral("firmy"), QStringLiteral("qvrsys"), QStringLiteral("firmy"),
             QStringLiteral("cislo")}};
}

// Decides between the list and the silent year transfer. The first argument gives the mode, and a
// call without arguments passes an empty Value for it. The logic is built over *reg_, so the
// register has to exist before it.
bool Firmy::init(const WindowRequest& request) {
    mode_ = admin::firmyMode(request.args.isEmpty() ? Value() : request.args.at(0).value);
    reg_ = std::make_unique<CompanyRegister>(dataSet());
    logic_ = std::make_unique<FirmyLogic>(*reg_, mode_);
    if (mode_ == FirmyMode::CopPrevod) {
        // The year transfer: the copy of the current company, no list.
        QList<DataEntry> e = dataEnvironment();
        // This path does not reach FGrid::init(), so it opens the tables itself.
        if (DbError err = dataSet()->open(e, windowName())) {
            messages().error(err.message);
            return false;
        }
        const auto current = reg_->current();
        if (!current) return false;
        // The editor works on the row where the cursor stands, so the cursor has to be on the
        // current company before openEditor(). Argument 1 carries the year.
        reg_->cursor().goTo(current->id);
        openEditor(QStringLiteral("COP_PREVOD"), request.arg(1).toInt());
        // The number is read again after the editor closes, from whatever row the cursor stands on
        // then. If that is company 12, gs_firma becomes "12" and the program goes on in that
        // company; a number of zero leaves gs_firma as it was.
        const int now = static_cast<int>(reg_->cursor().number(QStringLiteral("cislo")).toInt64());
        if (now > 0) appState().gs_firma = QString::number(now);
        // False is returned after a successful transfer too, which keeps the list window from
        // opening.
        return false;
    }
    if (!logic_->openingAllowed()) return false;
    return FGrid::init(request);
}

// Prepares the list in order: buttons for the user's rights and the mode, then stored settings,
// restriction, filter and sorting, and last the starting row. The row comes after the filter
// because it is searched among the rows that the filter leaves.
bool Firmy::openList(const WindowRequest& request) {
    management_ = logic_->managementButtons();
    for (QPushButton* b : {Pridat, Opravit, Vymazat, Kopirovat, Ostatni})
        b->setVisible(management_);
    Vybrat->setVisible(isSelectMode(mode_));
    if (isSelectMode(mode_)) setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    settings_ = FirmySettings::load();
    // hledsel counts from 1 and the combo box from 0, so a stored 2 selects index 1, "Název".
    // queryUnload() adds the 1 back.
    Cobox1->setCurrentIndex(settings_.hledsel - 1);
    selrelation = logic_->relation();
    // The stored condition is put back just when it was marked permanent; otherwise the list
    // starts unfiltered although the settings still hold a condition.
    if (settings_.permanentfilter && !settings_.selfilter.isNone()) {
        selfilter = settings_.selfilter;
        Filtr->setText(kCaptionFiltrPlus);
    }
    if (settings_.selorder.contains(QLatin1String("nazev")))
        dataSet()->cursor(QStringLiteral("firmy")).setOrder(QStringLiteral("nazev"));
    else if (settings_.selorder.contains(QLatin1String("typuc")))
        dataSet()->cursor(QStringLiteral("firmy")).setOrder(QStringLiteral("typuc"));
    // The default number positions the list; the current company when none is given.
    bool ok = false;
    const int wanted = request.arg(2).toInt(&ok);
    // A missing, non-numeric, zero or negative argument falls back to the current company.
    const int number = ok && wanted > 0 ? wanted : CompanyRegister::currentNumber();
    const auto row = logic_->initialRow(logic_->shownRows(selfilter), number);
    if (row) dataSet()->cursor(QStringLiteral("firmy")).goTo(*row);
    knih::restoregrid(*this);
    return true;
}

// The base class handles the event first, so the button is judged by the state the window has
// afterwards.
bool Firmy::event(QEvent* e) {
    const bool r = FGrid::event(e);
    if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) refreshIdentifikace();
    return r;
}

void Firmy::activate() {
    FGrid::activate();
    refreshIdentifikace();
}

// An empty list or a missing source counts as "not the current company" and disables the button.
// The window "uzivatel" is opened without a company number, so the button must not be offered on
// another row.
void Firmy::refreshIdentifikace() {
    Cursor* src = listSource();
    const bool current =
        src && hasCurrentRow() &&
        src->number(QStringLiteral("cislo")).toInt64() == CompanyRegister::currentNumber();
    Identifikace->setEnabled(current);
}

bool Firmy::queryUnload() {
    settings_.hledsel = Cobox1->currentIndex() + 1;
    // An empty order is stored as "cislo", which openList() matches with neither "nazev" nor
    // "typuc" and so leaves the order alone.
    settings_.selorder = selorder().isEmpty() ? QStringLiteral("cislo") : selorder();
    settings_.selfilter = selfilter;
    try {
        knih::savegrid(*this);
        settings_.save();
    } catch (const std::exception&) {
        // Settings of the list are a convenience; the list closes all the same.
    }
    return FGrid::queryUnload();
}

// Does more than read: selgotable() first moves the table to the row chosen in the grid, and the
// handlers rely on that position afterwards. A result of 0 means there is nothing to act on.
qint64 Firmy::currentId() {
    if (!selgotable().ok()) return 0;
    Cursor* t = table();
    return t ? t->recno() : 0;
}

std::vector<CompanyRow> Firmy::shown() { return logic_->shownRows(selfilter); }

void Firmy::vybrat() {
    if (!isSelectMode(mode_)) return;
    const qint64 id = currentId();
    if (id <= 0) return;
    const Choice c = logic_->vybrat(id);
    // On a refusal the list stays open and takes the focus back, so another company can be chosen.
    if (c == Choice::Refused) {
        selactivate();
        return;
    }
    // Picker modes give the row back; a switch gives nothing back.
    vyber = c == Choice::Returned;
    // vyber has to be set before close(), since the closing window gives its result according to
    // it.
    close();
}

// The year is passed on when it is not zero; the editor reads a missing second argument as 0.
// Passing this as the opener ties the editor to the list's row.
void Firmy::openEditor(const QString& action, int year) {
    WindowArgs args{WindowArg(action)};
    if (year) args << WindowArg(year);
    WindowFactory::instance().open(QStringLiteral("firmye"), args, this);
}

void Firmy::afterAction() {
    selactivate();
    activate();
}

void Firmy::pridat() {
    if (!management_) return;  // keys reach the handlers of hidden buttons too
    // The result is not tested here, unlike in currentId(), so a company can be added to an empty
    // list as well.
    selgotable();
    openEditor(QStringLiteral("NEW"));
    afterAction();
}

void Firmy::opravit(const QString&) {
    if (!management_) return;  // keys reach the handlers of hidden buttons too
    if (currentId() <= 0) return;
    openEditor(QStringLiteral("EDI"));
    afterAction();
}

void Firmy::kopirovat() {
    if (!management_) return;  // keys reach the handlers of hidden buttons too
    const qint64 id = currentId();
    if (id <= 0) return;
    // currentId() has already put this cursor on the chosen row, so the question names the company
    // that the editor will copy.
    Cursor& f = dataSet()->cursor(QStringLiteral("firmy"));
    const QString text = QStringLiteral("Zkopírovat firmu č.") +
                         QString::number(f.number(QStringLiteral("cislo")).toInt64()) +
                         QStringLiteral(" \"") + f.text(QStringLiteral("nazev")).trimmed() +
                         QStringLiteral("\" ?");
    if (messages().messageBox({text, kTitleQuestion, MessageIcon::Question, Buttons::YesNo}) !=
        Answer::Yes)
        return;
    openEditor(QStringLiteral("COP"));
    afterAction();
}

void Firmy::vymazat() {
    if (!management_) return;  // keys reach the handlers of hidden buttons too
    const qint64 id = currentId();
    if (id <= 0) return;
    // The outcome is not looked at; the list is refreshed whether or not the company was deleted.
    vymazatFirmu(*reg_, id);
    afterAction();
}

// Shows the filter window and takes over its condition. Leaving with "Zpět" gives no p_selfilter,
// so the present filter stays. Text that cannot be turned into a condition counts as no filter.
void Firmy::filtr() {
    Filtr->setText(kCaptionFiltr);
    const WindowResult r = WindowFactory::instance().open(QStringLiteral("firmyf"), {}, this);
    if (r.object.contains(QStringLiteral("p_selfilter"))) {
        const Condition c =
            fromValue(Value(r.object.value(QStringLiteral("p_selfilter")).toString()))
                .value_or(Condition());
        // The grid is rebuilt just for a changed condition. selfilter has to be set before
        // selgrid(), which builds the list from it.
        if (!(c == selfilter)) {
            settings_.permanentfilter =
                r.object.value(QStringLiteral("p_permanentfilter")).toBool();
            selfilter = c;
            selgrid();
        }
    }
    // The caption was reset before the window opened, so it is set again on every way out,
    // including "Zpět".
    Filtr->setText(selfilter.isNone() ? kCaptionFiltr : kCaptionFiltrPlus);
}

void Firmy::tisk() {
    auto c = logic_->tiskSeznam(shown());
    if (!c) {
        messages().info(c.error().message);
        return;
    }
    {
        // The inner block ends the registration of the report table before its cursor "c_seznam"
        // is closed below; the print window must find the table registered while it is open.
        print::ReportTable table;
        table.cursor = c.value();
        print::ScopedReportTable current(table);
        WindowFactory::instance().open(QStringLiteral("tisk"),
                                       {WindowArg(QStringLiteral("Seznam účtovaných firem")),
                                        WindowArg(QStringLiteral("sestavy\\seznamy\\"))},
                                       this);
    }
    dataSet()->close(QStringLiteral("c_seznam"));
}

// Builds a new menu at each call, so the restore item depends on obnovaOffered() at that moment.
// The caller disposes of the menu. The bulk actions take shown() when they are clicked and
// therefore leave companies hidden by the filter alone.
QMenu* Firmy::ostatniMenu() {
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("&Zrušení nastavení aktualizací agend"), this, [this] {
        logic_->zrusitAktualizace(shown());
        afterAction();
    });
    menu->addAction(QStringLiteral("&Nastavení automatického zálohování"), this, [this] {
        logic_->nastavitZalohovani(shown(), true);
        afterAction();
    });
    menu->addAction(QStringLiteral("Z&rušení nastavení automatického zálohování"), this, [this] {
        logic_->nastavitZalohovani(shown(), false);
        afterAction();
    });
    menu->addAction(QStringLiteral("&Aktualizace všech zobrazených agend"), this, [this] {
        const QString caption = windowTitle();
        // The update reports progress as window titles, and an empty text brings back the caption
        // saved before the start. The caption is also set after the call, whatever the last report
        // was.
        aktualizaceVsech(shown(), companyHooks(), [this, caption](const QString& c) {
            setWindowTitle(c.isEmpty() ? caption : c);
        });
        setWindowTitle(caption);
        afterAction();
    });
    if (logic_->obnovaOffered()) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("&Obnova seznamu firem ze seznamu před aktualizací"), this,
                        [this] {
                            logic_->obnovaSeznamu();
                            afterAction();
                        });
    }
    return menu;
}

void Firmy::ostatni() {
    if (!management_) return;  // keys reach the handlers of hidden buttons too
    QMenu* menu = ostatniMenu();
    menu->exec(QCursor::pos());
    // exec() waits until the menu is closed. Without the deletion each click would leave one more
    // menu owned by the window.
    menu->deleteLater();
}

void Firmy::identifikace() { WindowFactory::instance().open(QStringLiteral("uzivatel"), {}, this); }

}  // namespace zelvar::admin
