/*
 * Builds the common frame of the filing dialogs and gives uniform access to the input controls on
 * its pages. A derived dialog adds its pages, and the controls are then found by walking the
 * widget tree, so a new field joins in through its type and object name without being registered.
 * Both output buttons lead to the one virtual cmdTisk and differ only in the mode they pass.
 */
#include "knih/filing/filingdialog.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "knih/controls/cobox.h"
#include "knih/controls/edtbox.h"
#include "knih/controls/txtbox.h"
#include "knih/core/appstate.h"

namespace zelvar::knih {

namespace {

bool isValueWidget(const QWidget* w) {
    return qobject_cast<const Txtbox*>(w) || qobject_cast<const Edtbox*>(w) ||
           qobject_cast<const Cobox*>(w) || qobject_cast<const QSpinBox*>(w) ||
           qobject_cast<const QCheckBox*>(w);
}

}  // namespace

// --- Value controls ------------------------------------------------------------------------

Value FilingControl::value() const {
    if (auto* t = qobject_cast<Txtbox*>(widget)) return t->value();
    if (auto* e = qobject_cast<Edtbox*>(widget)) return e->value();
    // Lists are kept as a 1-based position: the first entry is 1, and an index of -1 becomes 0.
    if (auto* c = qobject_cast<Cobox*>(widget)) return Decimal(c->currentIndex() + 1);
    if (auto* s = qobject_cast<QSpinBox*>(widget)) return Decimal(s->value());
    if (auto* b = qobject_cast<QCheckBox*>(widget)) return Decimal(b->isChecked() ? 1 : 0);
    return {};
}

void FilingControl::setValue(const Value& v) const {
    if (auto* t = qobject_cast<Txtbox*>(widget)) {
        t->setValue(v);
    } else if (auto* e = qobject_cast<Edtbox*>(widget)) {
        e->setValue(textOf(v));
    } else if (auto* c = qobject_cast<Cobox*>(widget)) {
        const int n = int(numberOf(v).toInt64());
        // Out-of-range positions are pulled to the nearest entry: with three entries, 0 selects
        // the first and 9 the third. The inner max keeps the upper bound at 1 for an empty list,
        // because std::clamp needs bounds in order.
        c->setCurrentIndex(std::clamp(n, 1, std::max(1, c->count())) - 1);
    } else if (auto* s = qobject_cast<QSpinBox*>(widget)) {
        s->setValue(int(numberOf(v).toInt64()));
    } else if (auto* b = qobject_cast<QCheckBox*>(widget)) {
        b->setChecked(!numberOf(v).isZero());
    }
}

std::vector<FilingControl> filingControls(QWidget* page) {
    std::vector<FilingControl> out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // The name is what follows the three-letter prefix, so TxtDIC is listed as "DIC"; a
        // shorter object name would leave nothing to store the value under.
        if (!isValueWidget(w) || w->objectName().size() <= 3) continue;
        out.push_back({w, w->objectName().mid(3)});
    }
    return out;
}

FilingDialog::FilingDialog(const QString& name, QWidget* parent) : FApp(name, parent) {
    ftitle = QStringLiteral("Hlavní nabídka");
    ftable = QStringLiteral("none");
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* main = new QVBoxLayout(this);
    Pgfrm1 = new QTabWidget(this);
    Pgfrm1->setObjectName(QStringLiteral("Pgfrm1"));
    main->addWidget(Pgfrm1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    CmdZpet = new QPushButton(QStringLiteral("&Zpět"), this);
    CmdExport = new QPushButton(QStringLiteral("&Export XML"), this);
    CmdTisk = new QPushButton(QStringLiteral("&Tisk"), this);
    for (QPushButton* b : {CmdExport, CmdTisk, CmdZpet}) buttons->addWidget(b);
    main->addLayout(buttons);
    connect(CmdZpet, &QPushButton::clicked, this, [this] { close(); });
    // cmdTisk is pure virtual here, so it may run only from the click, once the derived dialog is
    // fully built.
    connect(CmdTisk, &QPushButton::clicked, this, [this] { cmdTisk(); });
    connect(CmdExport, &QPushButton::clicked, this, [this] { cmdTisk(QStringLiteral("EXPORT_XML")); });
}

QWidget* FilingDialog::addPage(const QString& caption) {
    auto* page = new QWidget;
    // Counted before the tab is added, so the first page is "Page1". The page has no parent until
    // addTab hands it to the frame.
    page->setObjectName(QStringLiteral("Page%1").arg(Pgfrm1->count() + 1));
    Pgfrm1->addTab(page, caption);
    return page;
}

std::vector<FilingControl> FilingDialog::allControls() const {
    std::vector<FilingControl> out;
    for (int i = 0; i < Pgfrm1->count(); ++i)
        for (const FilingControl& c : filingControls(Pgfrm1->widget(i))) out.push_back(c);
    return out;
}

QString FilingDialog::templatePath(const QString& name) {
    // Only composes the path; whether the template exists is left to the caller.
    return QDir(appState().dataDir())
        .filePath(QStringLiteral("InitOst/xml_šablony/") + name + QStringLiteral(".XML"));
}

}  // namespace zelvar::knih
