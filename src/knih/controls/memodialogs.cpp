/*
 * Builds two memo dialogs around an Edtbox, each filled in init through a MemoSource that looks up
 * the first argument in the parent widget. Zoommemo keeps its source as a member, because
 * queryUnload compares the box with it and writes the text back. Ssmemo only reads, so its source
 * is a local that ends with init.
 */
#include "knih/controls/memodialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "knih/controls/edtbox.h"
#include "knih/controls/logic/dialogrules.h"

namespace zelvar::knih {

namespace {
constexpr int kSsmemoMinimumHeight = 150;
constexpr int kGdprSize = 450;
}  // namespace

Zoommemo::Zoommemo(QWidget* parent) : EditDialog(QStringLiteral("zoommemo"), parent) {
    setWindowTitle(kZoommemoCaption);
    ftitle = kZoommemoCaption;
    edit_ = new Edtbox(this);
    edit_->setObjectName(QStringLiteral("Edtbox1"));
    edit_->setTakesTabs(true);
    // The inherited button takes the role of OK; the ampersand makes O its access key.
    cmdZpet()->setText(QStringLiteral("&OK"));
    cmdUlozit()->hide();
    cmdDalsi()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(cmdZpet(), 0, Qt::AlignHCenter);
    resize(560, 380);
}

Zoommemo::~Zoommemo() = default;

bool Zoommemo::init(const WindowRequest& request) {
    // The parent widget is the caller whose memo is edited; without a parent no memo is found and
    // the box starts empty.
    source_ = std::make_unique<MemoSource>(parentWidget(), request.arg(0));
    edit_->setValue(source_->text());
    if (!request.arg(1).isEmpty()) {
        setWindowTitle(request.arg(1));
        ftitle = request.arg(1);
    }
    edit_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool Zoommemo::queryUnload() {
    // The source is null until init has run. Comparing first means an unchanged memo is not
    // written back.
    if (source_ && source_->found() && source_->text() != edit_->value())
        source_->setText(edit_->value());
    return true;
}

Ssmemo::Ssmemo(QWidget* parent) : FApp(QStringLiteral("ssmemo"), parent) {
    setWindowTitle(kSsmemoCaption);
    edit_ = new Edtbox(this);
    edit_->setObjectName(QStringLiteral("Edtbox1"));
    edit_->setReadOnly(true);
    button_ = new QPushButton(kSsmemoButton, this);
    button_->setObjectName(QStringLiteral("CmdZpet"));
    connect(button_, &QPushButton::clicked, this, &QWidget::close);
    // The box follows the window's size; the button stays centred beneath it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    setMinimumHeight(kSsmemoMinimumHeight);
    resize(420, 300);
}

bool Ssmemo::init(const WindowRequest& request) {
    // Argument 1 is the title and argument 2 the button's caption; an empty one keeps the default.
    const QString caption = ssmemoCaption(request.arg(1));
    setWindowTitle(caption);
    ftitle = caption;
    if (!request.arg(2).isEmpty()) button_->setText(request.arg(2));
    MemoSource source(parentWidget(), request.arg(0));
    edit_->setValue(source.text());
    if (ssmemoLarge(caption)) {
        // Qt hides a visible window when its flags change, so this has to happen before the dialog
        // is shown.
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
        resize(kGdprSize, kGdprSize);
    }
    // With the focus here the space bar closes the viewer at once.
    button_->setFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace zelvar::knih
