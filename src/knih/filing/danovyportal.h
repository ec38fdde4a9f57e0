// The tax-portal filing dialog `danovyportal`, the base of the windows that print or file a tax
// return: who the taxpayer is, where it resides, which tax office and workplace the filing goes
// to, who signs, represents and compiles it. It remembers the values per company and host
// window, hands them to the host's `tisk` / `exportxml` as `p_` variables, and offers the
// common steps of an electronic filing: the template, the taxpayer record `VetaP`, and the
// hand-over to the tax portal, the local form filler or the web form filler.
#pragma once

#include <QMap>
#include <functional>
#include <memory>

#include "knih/core/value.h"
#include "knih/data/dataset.h"
#include "knih/docxml/httpclient.h"
#include "knih/filing/filingcodes.h"
#include "knih/filing/filingrules.h"
#include "knih/filing/filingxml.h"
#include "knih/filing/filingdialog.h"

class QPushButton;
class QTabWidget;
class QGridLayout;

namespace zelvar::knih {

class Cobox;
class Edtbox;
class Txtbox;

inline const QString kTextNoFormServer =
    QStringLiteral("Není dostupné připojení k serveru s definicí formuláře.");

class DanovyPortal : public FilingDialog {
    Q_OBJECT

public:
    explicit DanovyPortal(const QString& name = QStringLiteral("danovyportal"),
                          QWidget* parent = nullptr);
    ~DanovyPortal() override;

    QString p_oappxmlname;
    QString p_zfofile;
    QString p_webfiller;
    QString p_xmlname;
    QString p_kodufo;
    bool p_aktualizacemem = false;

    std::unique_ptr<FilingXml> AppXML;

    Cobox* CobTypSubjektu = nullptr;
    Txtbox *TxtDIC, *TxtPrijmeni, *TxtJmeno, *TxtTitul;
    Edtbox* EdtNazev = nullptr;
    Txtbox *TxtUlice, *TxtCisloPopisne, *TxtCisloOrientacni, *TxtObec, *TxtPsc;
    Txtbox *TxtFinancniUrad, *TxtKodFinancnihoUradu, *TxtUzemniPracoviste,
        *TxtKodUzemnihoPracoviste;
    QPushButton *CmdPsc, *CmdKodFinancnihoUradu, *CmdKodUzemnihoPracoviste;
    Cobox *CobZastupceTyp, *CobZastupceKod;
    Txtbox *TxtZastupceJmeno, *TxtZastupcePrijmeni, *TxtZastupceNarozeni, *TxtZastupceCislo,
        *TxtZastupceNazev, *TxtZastupceIC;
    QPushButton* CmdZastupceNarozeni;
    Txtbox *TxtOpravnenaPrijmeni, *TxtOpravnenaJmeno, *TxtOpravnenaPostaveni;
    Txtbox *TxtSestavilPrijmeni, *TxtSestavilJmeno, *TxtSestavilTitul, *TxtSestavilMail,
        *TxtSestavilTelefon;
    Txtbox* TxtDatum;
    QPushButton* CmdDatum;

    // The services the dialog uses; tests install their own.
    static std::function<std::unique_ptr<FilingCodeLists>()>& codeListsFactory();
    static std::function<std::unique_ptr<HttpClient>()>& httpFactory();
    // The folder of the installed Form Filler (empty: not installed).
    static std::function<QString()>& fillerInstallDir();

    // The hand-over variables while the host's `tisk` / `exportxml` runs.
    const QMap<QString, Value>& handover() const { return p_; }
    Value handoverValue(const QString& name) const { return p_.value(name); }

    void cmdTisk(const QString& mode = {}) override;

    void exportxmlinit(const QString& name, const QString& version);
    void exportxmlvetap();
    void exportxmlportal();
    void exportxmlfiller();
    bool exportwebfiller();
    void nastavtesthodnoty();

    // The one-row cursor `c_sestava` the host's layout prints over.
    DataSet* dataSession() const override { return &set_; }

    // The enabling rules of the two type lists.
    void typSubjektuChanged();
    void zastupceTypChanged();

protected:
    bool init(const WindowRequest& request) override;
    bool queryUnload() override;
    // The host's print or export from handover(); the base does nothing.
    virtual void tisk(const QString& mode) {}
    virtual void exportxml() {}

    QGridLayout* pageLayout(int page) const;

private:
    void pickOffice();
    void pickWorkplace();
    void pickPsc();
    void pickDateInto(Txtbox* box);
    void prefill(QMap<QString, Value>& pf, bool fileExists);
    QString settingsFile() const;

    QMap<QString, Value> p_;
    std::unique_ptr<FilingCodeLists> codes_;
    mutable DataSet set_;
};

}  // namespace zelvar::knih
