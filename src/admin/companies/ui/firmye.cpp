/*
 * Moves one company between the controls of the editor and a FirmyeLogic object, which holds the
 * values and decides what may be edited and saved. openRow() creates the logic for the requested
 * action and fills the controls through show(); saveRow() collects them through take() and hands
 * over to ulozit(). The company number is also checked on its own when its box is left, with
 * cisloEntered_ as the last accepted value to return to.
 */
#include "admin/companies/ui/firmye.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "knih/controls/txtbox.h"
#include "knih/core/services.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {
const QString kTipAktualizace = QStringLiteral(
    "Zvolte zda provést okamžitou aktualizaci agendy po upgrade programu, nebo stačí "
    "aktualizovat až při vstupu do agendy (např. archivní data)");
}

Firmye::Firmye(QWidget* parent) : FEdit(QStringLiteral("firmye"), parent) {
    ftable = QStringLiteral("firmy");
    ftitle = QStringLiteral("Specifikace účtované firmy");
    setWindowTitle(ftitle);
    auto* grid = new QGridLayout;
    // Returns the label so that a caller can keep it; LblNazev needs this because show() changes
    // its text.
    auto row = [&](const QString& caption, QWidget* w, int r) {
        auto* l = new QLabel(caption, this);
        grid->addWidget(l, r, 0);
        grid->addWidget(w, r, 1);
        return l;
    };
    TxtCislo = new Txtbox(this);
    TxtCislo->setObjectName(QStringLiteral("TxtCislo"));
    TxtCislo->setValidator(new QIntValidator(0, 99999, TxtCislo));
    TxtCislo->setMaxLength(5);
    TxtNazev = new Txtbox(this);
    TxtNazev->setObjectName(QStringLiteral("TxtNazev"));
    TxtNazev->setMaxLength(30);
    CobTyp = new QComboBox(this);
    CobTyp->setObjectName(QStringLiteral("CobTyp"));
    CobArchivace = new QComboBox(this);
    CobArchivace->setObjectName(QStringLiteral("CobArchivace"));
    // The order of the entries is part of the logic: show() and take() treat index 0 as "yes" and
    // index 1 as "no", here and in CobAktualizace.
    CobArchivace->addItems({QStringLiteral("Při ukončení programu zálohovat"),
                            QStringLiteral("Při ukončení programu nezálohovat")});
    CobAktualizace = new QComboBox(this);
    CobAktualizace->setObjectName(QStringLiteral("CobAktualizace"));
    CobAktualizace->addItems({QStringLiteral("Při každém upgrade programu"),
                              QStringLiteral("Pouze při vstupu do agendy")});
    CobAktualizace->setToolTip(kTipAktualizace);
    TxtObdobi = new Txtbox(this);
    TxtObdobi->setObjectName(QStringLiteral("TxtObdobi"));
    TxtObdobi->setValidator(new QIntValidator(0, 9999, TxtObdobi));
    TxtDatZalohy = new Txtbox(this);
    TxtDatZalohy->setObjectName(QStringLiteral("TxtDatZalohy"));
    TxtDatZalohy->setReadOnly(true);
    row(QStringLiteral("Číslo"), TxtCislo, 0);
    LblNazev = row(QStringLiteral("Název"), TxtNazev, 1);
    row(QStringLiteral("Typ agendy"), CobTyp, 2);
    row(QStringLiteral("Archivace"), CobArchivace, 3);
    row(QStringLiteral("Aktualizace"), CobAktualizace, 4);
    row(QStringLiteral("Období"), TxtObdobi, 5);
    row(QStringLiteral("Datum zálohy"), TxtDatZalohy, 6);
    auto* box = new QWidget(this);
    box->setLayout(grid);
    box->setGeometry(10, 10, 420, 230);
    resize(440, 300);
    // The box with the fields ends at y = 10 + 230 = 240, so the buttons go to 250, inside the
    // window height of 300. A button the base class did not create is passed over.
    for (QPushButton* b : {Ulozit, Dalsi, Zpet})
        if (b) b->move(b->x(), 250);
    connect(TxtCislo, &QLineEdit::editingFinished, this, &Firmye::cisloLeft);
}

Firmye::~Firmye() = default;

// Returns false, and so refuses to open, for an unknown action, a missing table or a row the logic
// cannot open.
bool Firmye::openRow(const QString& action, const WindowRequest& request) {
    const auto a = firmyeAction(action);
    if (!a) return false;
    Cursor* t = table();
    if (!t) return false;
    // The session belongs to the window, so the shared pointer gets a deleter that does nothing; a
    // normal one would delete the session a second time. The register is kept for later calls,
    // while the logic is new for each row.
    if (!reg_)
        reg_ = std::make_unique<CompanyRegister>(
            std::shared_ptr<DataSet>(dataSession(), [](DataSet*) {}));
    logic_ = std::make_unique<FirmyeLogic>(*reg_, *a, request.arg(1).toInt());
    if (DbError e = logic_->open(t->recno())) {
        messages().info(e.message);
        return false;
    }
    show(*logic_);
    if (Dalsi) Dalsi->setEnabled(logic_->dalsiEnabled());
    TxtNazev->setFocus();
    return true;
}

// Fills the controls and is not QWidget::show(). The number shown becomes the first accepted value
// for cisloLeft(). CobTyp is cleared before it is filled, or its entries would pile up when
// another row is opened.
void Firmye::show(const FirmyeLogic& l) {
    TxtCislo->setText(QString::number(l.cislo));
    TxtCislo->setEnabled(l.cisloEnabled());
    cisloEntered_ = l.cislo;
    LblNazev->setText(l.nameCaption());
    TxtNazev->setText(l.nazev);
    CobTyp->clear();
    CobTyp->addItems(l.typeEntries());
    CobTyp->setCurrentIndex(l.typEntry);
    CobTyp->setEnabled(l.typeEnabled());
    CobArchivace->setCurrentIndex(l.zalohovat ? 0 : 1);
    CobAktualizace->setCurrentIndex(l.aktualizace ? 0 : 1);
    TxtObdobi->setText(l.obdobi ? QString::number(l.obdobi) : QString());
    TxtDatZalohy->setText(l.datZalohy.toText());
}

// The counterpart of show(), without the backup date, which is read-only. An empty period reads as
// 0, the value that show() displays as empty. A combo box without a selection gives -1, which is
// raised to 0.
void Firmye::take() {
    logic_->cislo = TxtCislo->text().trimmed().toInt();
    logic_->nazev = TxtNazev->text();
    logic_->typEntry = std::max(0, CobTyp->currentIndex());
    logic_->zalohovat = CobArchivace->currentIndex() == 0;
    logic_->aktualizace = CobAktualizace->currentIndex() == 0;
    logic_->obdobi = TxtObdobi->text().trimmed().toInt();
}

void Firmye::cisloLeft() {
    if (!logic_ || !TxtCislo->isEnabled()) return;
    const int entered = TxtCislo->text().trimmed().toInt();
    // A refused number is replaced by the last accepted one: with 12 accepted and 15 refused, the
    // box returns to 12. A refused 0 stays as 0. The focus goes back to the box in both cases.
    if (!logic_->validateCislo(entered, cisloEntered_)) {
        TxtCislo->setText(QString::number(entered == 0 ? 0 : cisloEntered_));
        TxtCislo->setFocus();
        return;
    }
    logic_->cislo = entered;
    cisloEntered_ = entered;
}

bool Firmye::saveRow() {
    if (!logic_) return false;
    take();
    const QString caption = windowTitle();
    // While saving, the logic can show its progress in the window title; an empty text restores
    // the title saved here.
    logic_->caption = [this, caption](const QString& c) {
        setWindowTitle(c.isEmpty() ? caption : c);
    };
    return logic_->ulozit();
}

void Firmye::zpet() {
    // logic_ is empty if openRow() gave up early, and the window must still be able to close.
    if (logic_) logic_->zpet();
    FEdit::zpet();
}

}  // namespace zelvar::admin
