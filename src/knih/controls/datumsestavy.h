// The report-date dialog `datumsestavy` (caption "Zadejte datum sestavy"): the date up to which
// a list report of documents is printed (`TxtDatum` with its picker button `CmdDatum`) and,
// when the first argument asks for it, which date decides (`CobTypDatum`: "Datum vystavení",
// "Datum zaúčtování", "Datum UZP"). The date and the kind travel in the caller's variables
// `p_datum` and `p_typ_datum`: properties of the object given as the second argument, else of
// the calling window. The kind is bound to `p_typ_datum` from the opening on and is
// remembered in the dialog's settings file of the company and workstation. Dále writes the
// date to `p_datum` and returns false; Zpět and Esc return true and leave `p_datum` alone. The
// result's object also carries both values.
#pragma once

#include <QLabel>
#include <QPointer>

#include "knih/controls/editdialog.h"

namespace zelvar::knih {

class Cobox;
class Txtbox;

class Datumsestavy : public EditDialog {
    Q_OBJECT
    Q_PROPERTY(int p_typ_datum MEMBER p_typ_datum)

public:
    explicit Datumsestavy(QWidget* parent = nullptr);

    int p_typ_datum = 1;  // the remembered kind, as the settings file keeps it
    Txtbox* txtDatum() const { return datum_; }
    Cobox* cobTypDatum() const { return typ_; }

protected:
    bool init(const WindowRequest& request) override;
    void ulozit() override;
    void zpet() override;

private:
    void pickDate();
    void bindKind();
    void finishWith(bool cancelled);

    QPointer<QObject> caller_;
    QLabel* lblTyp_;
    Txtbox* datum_;
    Cobox* typ_;
};

}  // namespace zelvar::knih
