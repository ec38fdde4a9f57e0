/*
 * Builds the contact list and the contact form on top of the generic list and edit windows: the
 * constructors name the table, the key field, the columns and the bound controls, and the base
 * classes work from these. The list opens on the number handed in by the caller when the table
 * holds it. The two windows are linked by name through `editWindow`, so `registerSmsBookWindows`
 * has to register both under the names used there.
 */
#include "knih/sms/smsbook.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "knih/grid/cgrid.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

// Numbers are compared without trailing spaces, so a padded "602123456   " still equals
// "602123456".
QString rtrim(QString s) {
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// `tag` is given the name of an index declared for the table, here `jmeno` or `cislo`, so a header
// sorts by that index.
GridColumn column(const QString& name, const QString& caption, const QString& source,
                  const QString& tag) {
    GridColumn c;
    c.name = name;
    c.caption = caption;
    c.controlSource = source;
    c.sortOnHeader = true;
    c.sortTag = tag;
    c.readOnly = true;
    return c;
}

}  // namespace

SmsBook::SmsBook(QWidget* parent) : FGrid(kSmsBookWindow, parent) {
    ftitle = QStringLiteral("Seznam SMS kontaktů");
    setWindowTitle(ftitle);
    p_source = kSmsBookTable;
    editWindow = kSmsBookEditWindow;
    keyField = QStringLiteral("cislo");
    Grid1->addColumn(column(QStringLiteral("ColumnJmeno"), QStringLiteral("Jméno"),
                            QStringLiteral("smscisla.jmeno"), QStringLiteral("jmeno")));
    Grid1->addColumn(column(QStringLiteral("ColumnCislo"), QStringLiteral("SMS číslo"),
                            QStringLiteral("smscisla.cislo"), QStringLiteral("cislo")));
    addSearchChoice(SearchChoice::name(QStringLiteral("Hledat jméno"), QStringLiteral("jmeno")));
    addSearchChoice(SearchChoice::name(QStringLiteral("Hledat číslo"), QStringLiteral("cislo")));
    // Base-class buttons this list does not use. The casts give the initialiser list one common
    // element type.
    for (QWidget* w : {static_cast<QWidget*>(Kopirovat), static_cast<QWidget*>(Filtr),
                       static_cast<QWidget*>(Tisk), static_cast<QWidget*>(Parametry),
                       static_cast<QWidget*>(Cobox2), static_cast<QWidget*>(Ostatni)})
        w->hide();
}

QList<DataEntry> SmsBook::dataEnvironment() const {
    return {{kSmsBookTable, QStringLiteral("qvrs"), kSmsBookTable, QStringLiteral("jmeno")}};
}

bool SmsBook::init(const WindowRequest& request) {
    // Always a modal picker, whatever mode the caller named.
    WindowRequest picker = request;
    picker.mode = OpenMode::Select;
    if (!FGrid::init(picker)) return false;
    Vybrat->show();
    // Argument 1 is the number to start from; an empty one, or one not in the list, puts the
    // cursor on the first row.
    const QString wanted = rtrim(request.arg(1));
    Cursor* src = listSource();
    if (src) {
        const bool found =
            !wanted.isEmpty() &&
            src->locate([&](const Cursor& row) { return rtrim(row.text(QStringLiteral("cislo"))) == wanted; });
        if (!found) src->first();
    }
    Grid1->syncToCursor();
    refreshButtons();
    return true;
}

SmsBookEdit::SmsBookEdit(QWidget* parent) : FEdit(kSmsBookEditWindow, parent) {
    ftitle = QStringLiteral("SMS kontakt");
    setWindowTitle(ftitle);
    ftable = kSmsBookTable;
    resize(380, 150);
    TxtJmeno = new QLineEdit(this);
    TxtJmeno->setObjectName(QStringLiteral("TxtJmeno"));
    // The limits of 30 and 15 characters match the widths of `jmeno` and `cislo` in the table.
    TxtJmeno->setMaxLength(30);
    TxtJmeno->setProperty("controlSource", QStringLiteral("jmeno"));
    TxtJmeno->setGeometry(110, 12, 240, 24);
    TxtCislo = new QLineEdit(this);
    TxtCislo->setObjectName(QStringLiteral("TxtCislo"));
    TxtCislo->setMaxLength(15);
    TxtCislo->setProperty("controlSource", QStringLiteral("cislo"));
    TxtCislo->setGeometry(110, 44, 140, 24);
    auto* l1 = new QLabel(QStringLiteral("Jméno"), this);
    l1->setGeometry(12, 12, 90, 24);
    auto* l2 = new QLabel(QStringLiteral("SMS číslo"), this);
    l2->setGeometry(12, 44, 90, 24);
    Dalsi->show();
}

bool SmsBookEdit::openRow(const QString& action, const WindowRequest&) {
    Cursor* t = table();
    if (!t) return false;
    // Adding appends the row first, so the bound fields then edit that new row; another action
    // keeps the row the cursor is on. A true result of `append` counts as failure and refuses the
    // opening.
    if (action == kActionPridat || action == kActionNew) {
        if (t->append()) return false;
    }
    TxtJmeno->setFocus();
    return true;
}

void registerSmsBookWindows() {
    WindowFactory& f = WindowFactory::instance();
    f.registerWindow(kSmsBookWindow, [](QWidget* p) { return new SmsBook(p); });
    f.registerWindow(kSmsBookEditWindow, [](QWidget* p) { return new SmsBookEdit(p); });
}

}  // namespace zelvar::knih
