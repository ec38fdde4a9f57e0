/*
 * Builds a small window that names the window asked for and lists the mode and arguments of the
 * request. The constructor lays out empty labels, and init fills them, sets the result for leaving
 * without a choice and releases the window at once for a silent request.
 */
#include "knih/ui/stubwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvar::knih {

QString stubMessage(const QString& name) {
    return QStringLiteral("Okno ") + name + QStringLiteral(" bude doplněno.");
}

// The entry is kept as a copy because init reads it again after the constructor has returned.
StubWindow::StubWindow(const WindowEntry& entry, QWidget* parent)
    : FApp(entry.name, parent), entry_(entry) {
    setWindowTitle(entry.name);
    ftitle = entry.name;
    auto* layout = new QVBoxLayout(this);
    lblmessage_ = new QLabel(stubMessage(entry.name), this);
    lblmessage_->setObjectName(QStringLiteral("lblmessage"));
    lblmode_ = new QLabel(this);
    lblmode_->setObjectName(QStringLiteral("lblmode"));
    lblargs_ = new QLabel(this);
    lblargs_->setObjectName(QStringLiteral("lblargs"));
    lblargs_->setWordWrap(true);
    auto* zpet = new QPushButton(QStringLiteral("Zpět"), this);
    zpet->setObjectName(QStringLiteral("CmdZpet"));
    connect(zpet, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(lblmessage_);
    layout->addWidget(lblmode_);
    layout->addWidget(lblargs_);
    layout->addWidget(zpet, 0, Qt::AlignRight);
    resize(420, 160);
}

bool StubWindow::init(const WindowRequest& request) {
    const QString mode = openModeText(request.mode);
    lblmode_->setText(QStringLiteral("Režim: ") +
                      (mode.isEmpty() ? QStringLiteral("bez režimu") : mode));
    // The qualified name is needed: the member argumentsText() would hide the free function that
    // formats the arguments.
    lblargs_->setText(QStringLiteral("Argumenty: ") + (request.args.isEmpty()
                                                           ? QStringLiteral("žádné")
                                                           : knih::argumentsText(request.args)));
    // The result is set before release(), so a silent opening already has its value by then.
    setResult(entry_.cancelValue(request.mode));
    if (entry_.worksSilently(request.args)) release();
    return true;
}

QString StubWindow::messageText() const { return lblmessage_->text(); }
QString StubWindow::modeText() const { return lblmode_->text(); }
QString StubWindow::argumentsText() const { return lblargs_->text(); }

}  // namespace zelvar::knih
