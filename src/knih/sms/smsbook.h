// The SMS phone book: the per-company list of names with mobile numbers `smscisla`, from which
// the SMS window takes its recipients. The list `sendsmscisla` always works as a modal picker
// giving back the chosen number; `sendsmscislae` adds ("pridat") or edits a contact.
#pragma once

#include "knih/forms/fedit.h"
#include "knih/forms/fgrid.h"
#include "knih/sms/smstables.h"

class QLineEdit;

namespace zelvar::knih {

inline const QString kSmsBookWindow = QStringLiteral("sendsmscisla");
inline const QString kSmsBookEditWindow = QStringLiteral("sendsmscislae");

class SmsBook : public FGrid {
    Q_OBJECT

public:
    explicit SmsBook(QWidget* parent = nullptr);

protected:
    QList<DataEntry> dataEnvironment() const override;
    bool init(const WindowRequest& request) override;
};

class SmsBookEdit : public FEdit {
    Q_OBJECT

public:
    explicit SmsBookEdit(QWidget* parent = nullptr);

    QLineEdit* TxtJmeno = nullptr;
    QLineEdit* TxtCislo = nullptr;

protected:
    bool openRow(const QString& action, const WindowRequest& request) override;
};

void registerSmsBookWindows();

}  // namespace zelvar::knih
