/*
 * Shows a small dialog for page range and copies, then renders one layout over the current report
 * table to preview or print it. The constructor builds and connects the widgets, init() resets
 * them for each request and takes the layout name, and both output buttons go through render() and
 * then close the window. The labels flag picks the kind of layout and switches off the printer
 * check and the page range. The number of copies and the chosen printer are shared with other code
 * through printProcess().
 */
#include "knih/print/ui/sstisk.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/print/ui/tisk.h"

namespace zelvar::knih::print {

namespace {

// Serves the page bounds and the copies alike, so none of them can be 0.
QSpinBox* fourDigits(QWidget* parent, int value) {
    auto* box = new QSpinBox(parent);
    box->setRange(1, 9999);
    box->setValue(value);
    return box;
}

}  // namespace

Sstisk::Sstisk(bool labels, QWidget* parent)
    : FApp(labels ? QStringLiteral("sslabel") : QStringLiteral("sstisk"), parent), labels_(labels) {
    ftitle = QStringLiteral("Nastavení tisku");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* rozsah = new QGroupBox(QStringLiteral("Rozsah tisku"), this);
    auto* r = new QGridLayout(rozsah);
    vse_ = new QRadioButton(QStringLiteral("Vše"), rozsah);
    stranky_ = new QRadioButton(QStringLiteral("Stránky"), rozsah);
    od_ = fourDigits(rozsah, 1);
    do_ = fourDigits(rozsah, 9999);
    od_->setObjectName(QStringLiteral("TxtOd"));
    do_->setObjectName(QStringLiteral("TxtDo"));
    r->addWidget(vse_, 0, 0);
    r->addWidget(stranky_, 1, 0);
    r->addWidget(new QLabel(QStringLiteral("Od"), rozsah), 1, 1);
    r->addWidget(od_, 1, 2);
    r->addWidget(new QLabel(QStringLiteral("Do"), rozsah), 1, 3);
    r->addWidget(do_, 1, 4);
    layout->addWidget(rozsah);

    auto* kopieFrame = new QGroupBox(QStringLiteral("Kopie"), this);
    auto* k = new QHBoxLayout(kopieFrame);
    k->addWidget(new QLabel(QStringLiteral("Počet kopií"), kopieFrame));
    kopie_ = fourDigits(kopieFrame, 1);
    kopie_->setObjectName(QStringLiteral("SpiKopie"));
    k->addWidget(kopie_);
    layout->addWidget(kopieFrame);

    auto* buttons = new QHBoxLayout;
    zpet_ = new QPushButton(QStringLiteral("&Zpět"), this);
    nahled_ = new QPushButton(QStringLiteral("&Náhled"), this);
    tisk_ = new QPushButton(QStringLiteral("&Tisk"), this);
    zpet_->setObjectName(QStringLiteral("CmdZpet"));
    nahled_->setObjectName(QStringLiteral("CmdNahled"));
    tisk_->setObjectName(QStringLiteral("CmdTisk"));
    buttons->addWidget(zpet_);
    buttons->addWidget(nahled_);
    buttons->addWidget(tisk_);
    layout->addLayout(buttons);

    connect(vse_, &QRadioButton::toggled, this, [this](bool all) {
        od_->setEnabled(!all);
        do_->setEnabled(!all);
    });
    connect(zpet_, &QPushButton::clicked, this, &QWidget::close);
    connect(nahled_, &QPushButton::clicked, this, &Sstisk::preview);
    connect(tisk_, &QPushButton::clicked, this, &Sstisk::print);
}

bool Sstisk::init(const WindowRequest& request) {
    // Only the report variant is refused without a printer; returning false comes before any field
    // is changed.
    if (!labels_ && printerList().printers().isEmpty()) {
        messages().warning(kTextNoPrinter, QStringLiteral("Upozornění"));
        return false;
    }
    layout_ = request.arg(0).trimmed();
    setWindowTitle(QStringLiteral("Nastavení tisku"));
    od_->setValue(1);
    do_->setValue(9999);
    // The shared count is reset together with the box, so copies from an earlier print do not
    // carry over.
    printProcess().kopie = 1;
    kopie_->setValue(1);
    vse_->setChecked(true);
    // setChecked() emits toggled only when the state changes, so the boxes are disabled here
    // whether or not the handler ran.
    od_->setEnabled(false);
    do_->setEnabled(false);
    return true;
}

QString Sstisk::printer() const {
    return printProcess().printer.isEmpty() ? printerList().defaultPrinter()
                                            : printProcess().printer;
}

// Each failure shows its own message and gives nullopt, so the callers only have to skip the
// output.
std::optional<report::Document> Sstisk::render() {
    const auto kind = labels_ ? report::LayoutKind::Label : report::LayoutKind::Report;
    const auto file = report::findLayout(
        QDir(appState().programDir).filePath(QStringLiteral("sestavy")), layout_, kind);
    if (!file) {
        messages().warning(kTextNoLayout);
        return std::nullopt;
    }
    auto doc = renderCurrent(file->path);
    if (!doc.ok()) {
        messages().info(doc.error().message);
        return std::nullopt;
    }
    return doc.value();
}

void Sstisk::preview() {
    // The document is copied into a shared pointer, so the preview does not depend on this local
    // value or on the dialog, which closes next.
    if (auto doc = render()) showPreview(std::make_shared<const report::Document>(*doc));
    close();
}

void Sstisk::print() {
    // Stored before rendering, so the shared count changes even when the layout cannot be
    // rendered.
    printProcess().kopie = kopie_->value();
    if (auto doc = render()) {
        report::PageRange range;
        // "Stránky" with 2 and 5 gives the range 2 to 5. With "Vše", and for labels whatever is
        // chosen, the range stays empty.
        if (!labels_ && stranky_->isChecked()) range = {od_->value(), do_->value()};
        if (PrintSink* sink = printSink())
            if (auto err = sink->print(*doc, printer(), range, kopie_->value()))
                messages().info(err.message);
    }
    // The dialog closes after an error message too; another attempt needs a new opening.
    close();
}

}  // namespace zelvar::knih::print
