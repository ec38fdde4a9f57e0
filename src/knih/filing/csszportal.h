// The social-security portal filing dialog `csszportal`, the base of the payroll reports filed
// as XML on the social-security e-portal: the employer's identification, the district office
// (code from the code list and name) and the variable symbol, remembered for the company in
// `Parametry`; the hand-over of every value to the host's `tisk` as `p_` variables; the filing
// template and the saving of the finished filing with the offer to open the e-portal.
#pragma once

#include <QMap>
#include <functional>
#include <memory>
#include <optional>

#include "knih/core/value.h"
#include "knih/filing/filingxml.h"
#include "knih/filing/filingdialog.h"

class QPushButton;
class QTabWidget;

namespace zelvar::knih {

class Cobox;
class Edtbox;
class Txtbox;

// What the monthly social-insurance overview stored for the company.
struct CsszOverviewValues {
    QString nazevOssz;
    QString kodOssz;
    QString variabilniSymbol;
};

class CsszPortal : public FilingDialog {
    Q_OBJECT

public:
    explicit CsszPortal(const QString& name = QStringLiteral("csszportal"), QWidget* parent = nullptr);
    ~CsszPortal() override;

    // Control names without their prefix whose values are kept for the company; a host may
    // preset it, the class appends its own at opening.
    QString p_seznam;
    QString p_xmlname;

    Txtbox* TxtKodOSSZ = nullptr;
    QPushButton* CmdKodOSSZ = nullptr;
    Txtbox* TxtNazevOSSZ = nullptr;
    Cobox* CobTyp = nullptr;
    Txtbox* TxtFirmaICO = nullptr;
    Edtbox* EdtFirmaNazev = nullptr;
    Txtbox* txtVariabilniSymbol = nullptr;
    std::unique_ptr<FilingXml> AppXML;

    // The values the social-insurance overview stored for the open company (payroll installs
    // it; none until then).
    static std::function<std::optional<CsszOverviewValues>()>& overviewSource();

    const QMap<QString, Value>& handover() const { return p_; }
    void cmdTisk(const QString& mode = {}) override;
    void exportxmlinit(const QString& name, const QString& version = {});
    virtual void exportxmlvetap() {}
    void exportxmlportal(const QString& filename = {});

protected:
    bool init(const WindowRequest& request) override;
    bool queryUnload() override;
    virtual void tisk(const QString& mode) {}

private:
    void pickOffice();
    Txtbox* hostBox(const char* name) const;

    QMap<QString, Value> p_;
};

}  // namespace zelvar::knih
