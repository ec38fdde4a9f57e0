/*
 * Builds the small windows of the company register: the filter form, two steps that run without a
 * form, the batch-posting ticks and the check of number series. The constructors lay out the
 * controls, and init then fills them or, for the two steps, does the whole work, sets the result
 * and releases the window. The filter form moves its values between the controls and FirmyFilter
 * through show and choices, and finish hands the condition back in the window result. The series
 * check borrows the data session of its parent window and cannot run without one.
 */
#include "admin/companies/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/companies/companyhooks.h"
#include "admin/companies/companyregister.h"
#include "admin/companies/companyupdate.h"
#include "admin/companies/kontrcisrady.h"
#include "knih/controls/txtbox.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/print/tisklogic.h"
#include "knih/settings/variables.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

// The parent widget owns the box. The object name given here is the same as the member name, so
// the control can also be found by name.
QCheckBox* check(QWidget* parent, const char* name, const QString& caption = {}) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}
// The validator belongs to the box and is deleted with it. It accepts whole numbers from 0 to max,
// but the box may also be left empty, which number() reads as 0.
QLineEdit* numberBox(QWidget* parent, const char* name, int max) {
    auto* t = new Txtbox(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setValidator(new QIntValidator(0, max, t));
    return t;
}
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}
// An ampersand in the caption marks the shortcut letter, so "&Uložit" reacts to Alt+U.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
// Empty or non-numeric text gives 0, so 0 stands for "not filled in" throughout the filter form.
int number(const QLineEdit* t) { return t->text().trimmed().toInt(); }
// The reverse of number(): 0 is shown as an empty box, so an unset bound looks the same after
// saving and loading.
QString numberText(int n) { return n ? QString::number(n) : QString(); }

}  // namespace

// --- firmyf ---------------------------------------------------------------------------------

Firmyf::Firmyf(QWidget* parent) : FBase(QStringLiteral("firmyf"), parent) {
    ftitle = QStringLiteral("Definice filtru firem");
    setWindowTitle(ftitle);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Negace"), this), 0, 3);
    ChbCislo = check(this, "ChbCislo", QStringLiteral("Číslo agendy"));
    TxtCisloOd = numberBox(this, "TxtCisloOd", 999999);
    TxtCisloDo = numberBox(this, "TxtCisloDo", 999999);
    ChbNegCislo = check(this, "ChbNegCislo");
    ChbNazev = check(this, "ChbNazev", QStringLiteral("Název"));
    TxtNazev = new Txtbox(this);
    TxtNazev->setObjectName(QStringLiteral("TxtNazev"));
    TxtNazev->setMaxLength(30);
    ChbNegNazev = check(this, "ChbNegNazev");
    ChbObdobi = check(this, "ChbObdobi", QStringLiteral("Období"));
    TxtObdobiOd = numberBox(this, "TxtObdobiOd", 9999);
    TxtObdobiDo = numberBox(this, "TxtObdobiDo", 9999);
    ChbNegObdobi = check(this, "ChbNegObdobi");
    ChbArchivace = check(this, "ChbArchivace", QStringLiteral("Archivace"));
    // The position of an entry is what the filter keeps (archivaceEntry), not its text. Reordering
    // the entries would change the meaning of a stored choice; the same holds for the two combos
    // below.
    CobArchivace = combo(this, "CobArchivace",
                         {QStringLiteral("Při ukončení programu zálohovat"),
                          QStringLiteral("Při ukončení programu nezálohovat")});
    ChbNegArchivace = check(this, "ChbNegArchivace");
    ChbTyp = check(this, "ChbTyp", QStringLiteral("Typ agendy"));
    CobTyp = combo(this, "CobTyp",
                   {QStringLiteral("Daňová evidence"), QStringLiteral("Podvojné účetnictví"),
                    QStringLiteral("Bez účetnictví")});
    ChbNegTyp = check(this, "ChbNegTyp");
    ChbAktualizace = check(this, "ChbAktualizace", QStringLiteral("Aktualizace"));
    CobAktualizace = combo(this, "CobAktualizace",
                           {QStringLiteral("Při každém upgrade programu"),
                            QStringLiteral("Pouze při vstupu do agendy")});
    ChbNegAktualizace = check(this, "ChbNegAktualizace");
    // Row 0 holds the heading of the negation column, so the criteria start at row 1.
    int r = 1;
    // Adds one criterion as a grid row: its switch in column 0, the input across columns 1 and 2,
    // the negation box in column 3. A second input makes the row a range with "Od" and "Do"
    // labels; nullptr gives a single input.
    auto line = [&](QCheckBox* on, QWidget* a, QWidget* b, QCheckBox* neg) {
        g->addWidget(on, r, 0);
        if (b) {
            auto* pair = new QHBoxLayout;
            pair->addWidget(new QLabel(QStringLiteral("Od"), this));
            pair->addWidget(a);
            pair->addWidget(new QLabel(QStringLiteral("Do"), this));
            pair->addWidget(b);
            g->addLayout(pair, r, 1, 1, 2);
        } else {
            g->addWidget(a, r, 1, 1, 2);
        }
        g->addWidget(neg, r, 3);
        // Uses toggled, which also fires when code changes the tick, so the inputs follow their
        // switch during show() too.
        connect(on, &QCheckBox::toggled, this, &Firmyf::refreshEnabled);
        ++r;
    };
    line(ChbCislo, TxtCisloOd, TxtCisloDo, ChbNegCislo);
    line(ChbNazev, TxtNazev, nullptr, ChbNegNazev);
    line(ChbObdobi, TxtObdobiOd, TxtObdobiDo, ChbNegObdobi);
    line(ChbArchivace, CobArchivace, nullptr, ChbNegArchivace);
    line(ChbTyp, CobTyp, nullptr, ChbNegTyp);
    line(ChbAktualizace, CobAktualizace, nullptr, ChbNegAktualizace);
    ChbTrvale = check(this, "ChbTrvale", QStringLiteral("Trvale zap."));
    // The six criteria have moved r to 7, so this box takes row 7 and the buttons row 8.
    g->addWidget(ChbTrvale, r++, 0);
    CmdAktivovat = button(this, "CmdAktivovat", QStringLiteral("&Aktivovat"));
    CmdVypnout = button(this, "CmdVypnout", QStringLiteral("&Vypnout"));
    CmdZpet = button(this, "CmdZpet", QStringLiteral("&Zpět"));
    g->addWidget(CmdAktivovat, r, 1);
    g->addWidget(CmdVypnout, r, 2);
    g->addWidget(CmdZpet, r, 3);
    // Leaving the lower bound copies it into an upper bound that is empty or 0: typing 12 with
    // nothing in "Do" gives the range 12 to 12. An upper bound of 20 already entered stays as it
    // is.
    connect(TxtCisloOd, &QLineEdit::editingFinished, this, [this] {
        if (TxtCisloDo->text().trimmed().isEmpty() || number(TxtCisloDo) == 0)
            TxtCisloDo->setText(TxtCisloOd->text());
    });
    connect(TxtObdobiOd, &QLineEdit::editingFinished, this, [this] {
        if (TxtObdobiDo->text().trimmed().isEmpty() || number(TxtObdobiDo) == 0)
            TxtObdobiDo->setText(TxtObdobiOd->text());
    });
    // Uses clicked rather than toggled, so the warning appears when the user ticks the box and not
    // when show() restores a stored tick.
    connect(ChbTrvale, &QCheckBox::clicked, this, [](bool on) {
        if (on) messages().info(kTextTrvaleZap, kTitleWarning);
    });
    connect(CmdAktivovat, &QPushButton::clicked, this, &Firmyf::aktivovat);
    connect(CmdVypnout, &QPushButton::clicked, this, &Firmyf::vypnout);
    // Going back also passes through finish, so the values in the form are saved even though no
    // condition is handed over.
    connect(CmdZpet, &QPushButton::clicked, this, [this] { finish(false, {}); });
}

bool Firmyf::init(const WindowRequest&) {
    show(FirmyFilter::load());
    return true;
}

// Fills the controls from a filter; it does not make the window visible as the QWidget method of
// that name does.
void Firmyf::show(const FirmyFilter& f) {
    ChbCislo->setChecked(f.cisloOn);
    ChbNegCislo->setChecked(f.cisloNeg);
    TxtCisloOd->setText(numberText(f.cisloOd));
    TxtCisloDo->setText(numberText(f.cisloDo));
    ChbNazev->setChecked(f.nazevOn);
    ChbNegNazev->setChecked(f.nazevNeg);
    TxtNazev->setText(f.nazev);
    ChbObdobi->setChecked(f.obdobiOn);
    ChbNegObdobi->setChecked(f.obdobiNeg);
    TxtObdobiOd->setText(numberText(f.obdobiOd));
    TxtObdobiDo->setText(numberText(f.obdobiDo));
    ChbArchivace->setChecked(f.archivaceOn);
    ChbNegArchivace->setChecked(f.archivaceNeg);
    CobArchivace->setCurrentIndex(f.archivaceEntry);
    ChbTyp->setChecked(f.typOn);
    ChbNegTyp->setChecked(f.typNeg);
    CobTyp->setCurrentIndex(f.typEntry);
    ChbAktualizace->setChecked(f.aktualizaceOn);
    ChbNegAktualizace->setChecked(f.aktualizaceNeg);
    CobAktualizace->setCurrentIndex(f.aktualizaceEntry);
    ChbTrvale->setChecked(f.trvale);
    // Needed in spite of the toggled signals: a box whose tick does not change emits none, so an
    // unticked criterion would keep its inputs enabled when the form is first filled.
    refreshEnabled();
}

// Disabling leaves the contents alone, so the inputs of an unticked criterion keep their values
// and come back when it is ticked again.
void Firmyf::refreshEnabled() {
    auto set = [](bool on, std::initializer_list<QWidget*> ws) {
        for (QWidget* w : ws) w->setEnabled(on);
    };
    set(ChbCislo->isChecked(), {TxtCisloOd, TxtCisloDo, ChbNegCislo});
    set(ChbNazev->isChecked(), {TxtNazev, ChbNegNazev});
    set(ChbObdobi->isChecked(), {TxtObdobiOd, TxtObdobiDo, ChbNegObdobi});
    set(ChbArchivace->isChecked(), {CobArchivace, ChbNegArchivace});
    set(ChbTyp->isChecked(), {CobTyp, ChbNegTyp});
    set(ChbAktualizace->isChecked(), {CobAktualizace, ChbNegAktualizace});
}

// Reads every control, including the disabled ones, so the values of an unticked criterion are
// saved as well. Both ranges go through leaveOd before the filter is used for the condition or for
// saving.
FirmyFilter Firmyf::choices() const {
    FirmyFilter f;
    f.cisloOn = ChbCislo->isChecked();
    f.cisloNeg = ChbNegCislo->isChecked();
    f.cisloOd = number(TxtCisloOd);
    f.cisloDo = number(TxtCisloDo);
    FirmyFilter::leaveOd(f.cisloOd, f.cisloDo);
    f.nazevOn = ChbNazev->isChecked();
    f.nazevNeg = ChbNegNazev->isChecked();
    f.nazev = TxtNazev->text();
    f.obdobiOn = ChbObdobi->isChecked();
    f.obdobiNeg = ChbNegObdobi->isChecked();
    f.obdobiOd = number(TxtObdobiOd);
    f.obdobiDo = number(TxtObdobiDo);
    FirmyFilter::leaveOd(f.obdobiOd, f.obdobiDo);
    f.archivaceOn = ChbArchivace->isChecked();
    f.archivaceNeg = ChbNegArchivace->isChecked();
    f.archivaceEntry = CobArchivace->currentIndex();
    f.typOn = ChbTyp->isChecked();
    f.typNeg = ChbNegTyp->isChecked();
    f.typEntry = CobTyp->currentIndex();
    f.aktualizaceOn = ChbAktualizace->isChecked();
    f.aktualizaceNeg = ChbNegAktualizace->isChecked();
    f.aktualizaceEntry = CobAktualizace->currentIndex();
    f.trvale = ChbTrvale->isChecked();
    return f;
}

// The condition is built from the controls as they stand; finish reads them a second time for
// saving.
void Firmyf::aktivovat() { finish(true, choices().condition()); }
// Hands over an empty condition on purpose: p_selfilter is then present in the result and replaces
// an earlier filter, whereas going back leaves the key out.
void Firmyf::vypnout() { finish(true, {}); }

// The common end of all three buttons. The values are saved first, then the result is completed
// and the window closed.
void Firmyf::finish(bool withFilter, const Condition& condition) {
    const FirmyFilter f = choices();
    try {
        f.save();
    } catch (const std::exception&) {
        // The dialog's values are a convenience; the filter applies all the same.
    }
    // Starts from the present result, so entries already in it survive and only the filter keys
    // are added or replaced.
    WindowResult r = result();
    if (withFilter) r.object.insert(QStringLiteral("p_selfilter"), textOf(toValue(condition)));
    // Set on every way out, so a changed permanent tick reaches the caller even after going back.
    r.object.insert(QStringLiteral("p_permanentfilter"), f.trvale);
    setResult(r);
    close();
}

// --- firmypristup, firmyaktualizace -----------------------------------------------------------

Firmypristup::Firmypristup(QWidget* parent) : FBase(QStringLiteral("firmypristup"), parent) {}

// Runs the agenda management hook for the current company number and passes its answer on as the
// window result. No controls are built; the result is set before the window is released.
bool Firmypristup::init(const WindowRequest&) {
    setResult(Value(companyHooks().spravaAgend(CompanyRegister::currentNumber())));
    release();
    return true;
}

Firmyaktualizace::Firmyaktualizace(QWidget* parent)
    : FBase(QStringLiteral("firmyaktualizace"), parent) {}

// The first argument is the company number, the next two are passed to firmyaktualizace unchanged.
bool Firmyaktualizace::init(const WindowRequest& request) {
    const Value first = request.args.isEmpty() ? Value() : request.args.at(0).value;
    // The number may arrive as a number or as text: " 12 " gives 12, and text that is not a whole
    // number gives 0.
    const int cislo = typeOf(first) == ValueType::Number
                          ? static_cast<int>(numberOf(first).toInt64())
                          : textOf(first).trimmed().toInt();
    setResult(Value(firmyaktualizace(cislo, request.arg(1), request.arg(2))));
    release();
    return true;
}

// --- param_global ---------------------------------------------------------------------------

ParamGlobalWindow::ParamGlobalWindow(QWidget* parent)
    : FBase(QStringLiteral("param_global"), parent) {
    ftitle = QStringLiteral("Parametry modulů");
    setWindowTitle(ftitle);
    auto* v = new QVBoxLayout(this);
    // A tick means posting in batches, so a ticked agenda is one whose code is left out of
    // g_onluct.
    v->addWidget(new QLabel(QStringLiteral("Účtovat dávkově (OFF line)"), this));
    ChbPok = check(this, "ChbPok", QStringLiteral("   Pokladna"));
    ChbBan = check(this, "ChbBan", QStringLiteral("   Banka"));
    ChbInd = check(this, "ChbInd", QStringLiteral("   Interní doklady"));
    ChbFak = check(this, "ChbFak", QStringLiteral("   Fakturace"));
    ChbSkl = check(this, "ChbSkl", QStringLiteral("   Sklady"));
    for (QCheckBox* c : {ChbPok, ChbBan, ChbInd, ChbFak, ChbSkl}) v->addWidget(c);
    auto* buttons = new QHBoxLayout;
    Ulozit = button(this, "Ulozit", QStringLiteral("&Uložit"));
    Zpet = button(this, "Zpet", QStringLiteral("&Zpět"));
    buttons->addWidget(Ulozit);
    buttons->addWidget(Zpet);
    v->addLayout(buttons);
    connect(Ulozit, &QPushButton::clicked, this, &ParamGlobalWindow::ulozit);
    connect(Zpet, &QPushButton::clicked, this, &QWidget::close);
}

// Reads the file at each opening; when it is missing, all boxes start unticked.
bool ParamGlobalWindow::init(const WindowRequest&) {
    const ParamGlobal p = ParamGlobal::load();
    ChbPok->setChecked(p.pok);
    ChbBan->setChecked(p.ban);
    ChbInd->setChecked(p.ind);
    ChbFak->setChecked(p.fak);
    ChbSkl->setChecked(p.skl);
    return true;
}

void ParamGlobalWindow::ulozit() {
    // The values are matched by position, so their order must follow the fields of ParamGlobal:
    // pok, ban, ind, fak, skl. All are bool, and the compiler would not notice two of them
    // swapped.
    const ParamGlobal p{ChbPok->isChecked(), ChbBan->isChecked(), ChbInd->isChecked(),
                        ChbFak->isChecked(), ChbSkl->isChecked()};
    try {
        p.save();
    } catch (const SettingsWriteError& e) {
        // The window stays open with the ticks intact, so the user can try again. g_onluct is
        // still the old list, because save() sets it only after a successful write.
        messages().info(QStringLiteral("Parametry modulů se nepodařilo uložit: ") +
                        QString::fromUtf8(e.what()));
        return;
    }
    close();
}

// --- kontrcisrady ---------------------------------------------------------------------------

Kontrcisrady::Kontrcisrady(QWidget* parent) : FBase(QStringLiteral("kontrcisrady"), parent) {
    ftitle = QStringLiteral("Kontrola spojitosti číselných řad");
    setWindowTitle(ftitle);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Zadejte datum, od kdy provést kontrolu"), this));
    TxtDatum = new Txtbox(this);
    TxtDatum->setObjectName(QStringLiteral("TxtDatum"));
    // The mask lets in digits only, with the dots fixed, but it does not check that the date
    // exists; 31.02.2024 fits it and is left to Date::parse.
    TxtDatum->setInputMask(QStringLiteral("99.99.9999"));
    v->addWidget(TxtDatum);
    auto* buttons = new QHBoxLayout;
    CmdOk = button(this, "CmdOk", QStringLiteral("&OK"));
    CmdZpet = button(this, "CmdZpet", QStringLiteral("&Zpět"));
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdZpet);
    v->addLayout(buttons);
    connect(CmdOk, &QPushButton::clicked, this, &Kontrcisrady::ok);
    connect(CmdZpet, &QPushButton::clicked, this, &QWidget::close);
}

// The first argument names the book to check and is brought to lower case. The date starts at 1
// January of the current year, so by default the whole year is covered.
bool Kontrcisrady::init(const WindowRequest& request) {
    alias_ = request.arg(0).trimmed().toLower();
    TxtDatum->setText(Date(clock().today().year(), 1, 1).toText());
    return true;
}

// Checks the date first, then the data session, and leaves the window open when either is missing
// so that the input can be corrected.
void Kontrcisrady::ok() {
    const auto od = Date::parse(TxtDatum->text());
    if (!od) {
        messages().info(QStringLiteral("Zadejte platné datum."));
        return;
    }
    // The book is read in the session of the window that opened this one. Without a parent, or
    // with one that is not an FBase, the cast gives null and the check ends with a message.
    FBase* caller = qobject_cast<FBase*>(parentWidget());
    DataSet* set = caller ? caller->dataSession() : nullptr;
    if (!set) {
        messages().info(QStringLiteral("Knihu dokladů ") + alias_ +
                        QStringLiteral(" nelze zkontrolovat."));
        return;
    }
    // The callback runs inside kontrcisrady, and only when gaps were found. c_info is closed as
    // soon as it returns, so the cursor pointer in table must not be kept any longer.
    kontrcisrady(*set, alias_, *od, [this](DataSet& s, const QString& heading) {
        print::ReportTable table;
        table.cursor = &s.cursor(QStringLiteral("c_info"));
        table.context.values.insert(QStringLiteral("p_nadpis"), Value(heading));
        // Needs a name: the object has to live until the print window's open call returns, and an
        // unnamed temporary would be destroyed at the end of its own statement.
        print::ScopedReportTable current(table);
        WindowFactory::instance().open(
            QStringLiteral("tisk"),
            {WindowArg(QStringLiteral("Protokol")), WindowArg(QStringLiteral("sestavy\\system\\"))},
            this);
    });
    // Closes after either result, since the outcome has already been reported by a message or by
    // the protocol.
    close();
}

}  // namespace zelvar::admin
