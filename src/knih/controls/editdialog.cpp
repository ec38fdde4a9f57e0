/*
 * Creates the buttons and routes clicks on Zpět and Uložit to virtual methods through lambdas, so
 * a derived dialog overrides zpet or ulozit and connects nothing itself. Další starts hidden and
 * gets no connection here; a dialog using it must connect it.
 */
#include "knih/controls/editdialog.h"

namespace zelvar::knih {

EditDialog::EditDialog(const QString& name, QWidget* parent) : FBase(name, parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    zpet_ = new QPushButton(QStringLiteral("&Zpět"), this);
    zpet_->setObjectName(QStringLiteral("CmdZpet"));
    ulozit_ = new QPushButton(QStringLiteral("&Uložit"), this);
    ulozit_->setObjectName(QStringLiteral("CmdUlozit"));
    dalsi_ = new QPushButton(QStringLiteral("&Další"), this);
    dalsi_->setObjectName(QStringLiteral("CmdDalsi"));
    dalsi_->hide();
    connect(zpet_, &QPushButton::clicked, this, [this] { zpet(); });
    connect(ulozit_, &QPushButton::clicked, this, [this] { ulozit(); });
}

}  // namespace zelvar::knih
