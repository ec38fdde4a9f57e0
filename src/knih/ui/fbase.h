// The base window `fbase` every window of the program derives from (directly or through fapp,
// fgrid, fedit, fgridp): its properties and set-up member `Finit`, its keys (Esc closes, Alt+F4
// starts the quit protocol, F1 opens help at the window's topic), the shortcut menu of filter
// dialogs, the operations all windows share and the settings operations it hands to
// `WindowSettings`. A window is opened by the window registry, which starts it with its request
// (mode and arguments), shows it modally or not, and collects its result when it closes.
#pragma once

#include "knih/access/accessservice.h"
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <memory>
#include <optional>

#include "knih/core/decimal.h"
#include "knih/core/value.h"
#include "knih/settings/windowsettings.h"
#include "knih/ui/finit.h"
#include "knih/ui/logic/baseops.h"
#include "knih/ui/logic/windowargs.h"
#include "knih/ui/logic/windowlist.h"
#include "knih/vat/sazbydph.h"
#include "knih/xml/xml.h"

class QMenu;
class QTabWidget;

namespace zelvar::knih {

class DataSet;

// The shortcut menu item of filter dialogs.
inline const QString kFiltrUnselectItem = QStringLiteral("&Zrušit všechny označené volby");
// The help topic when a window names none.
inline const QString kDefaultHelpTopic = QStringLiteral("Aplikace ZELVAR");

class FBase : public QWidget {
    Q_OBJECT

public:
    // `name` is the window's name in the registry ("faktury").
    explicit FBase(const QString& name, QWidget* parent = nullptr);
    ~FBase() override;

    // Properties every window has; subclasses and windows set their own values.
    QString ftitle = QStringLiteral("Titul");  // help chapter, often also the caption
    QString ftable = QStringLiteral("none");   // the window's main table
    QString p_helpindex;                       // help topic before ftitle
    QString p_useraccess;                      // access level last computed for the window
    Value p_denikaccess;                       // the one book / warehouse the user is bound to
    Decimal p_dphzakladni = Decimal(20);       // basic VAT rate, percent
    Decimal p_dphsnizena = Decimal(15);        // reduced VAT rate, percent
    Decimal p_dphsnizena2 = Decimal(0);        // second reduced rate, 0 when none
    int p_dphzpuszaokr = 3;                    // VAT rounding mode
    QString p_sqlfiltrmem;                     // name under which a list keeps its SQL filter
    bool p_sqlfiltergrid = false;              // the list uses the grid-wide SQL filter
    bool p_sqlsuccessconnect = true;           // last refresh of the SQL views succeeded
    QVariantList p_initproperties;             // initial grid layout recorded by restoregrid
    QStringList p_sqlnorequerylist;            // views no other window may refresh
    QString backgroundPicture;                 // a window with a picture keeps its size at zoom

    FInit Finit{this};

    const QString& windowName() const { return name_; }

    // Runs Finit.Init and then the window's own `init`; false when the window refuses to open.
    // Showing a window that was not started starts it with an empty request.
    bool start(const WindowRequest& request = {});
    bool started() const { return started_; }
    const WindowRequest& request() const { return request_; }

    // Shows the window modally and returns its result when it closes.
    WindowResult exec();
    bool isModalWindow() const;
    void setResult(const Value& value) { result_.value = value; }
    void setResult(const WindowResult& result) { result_ = result; }
    const WindowResult& result() const { return result_; }
    // Ends a window that works without showing itself (INITULOZ and the like) or closes it.
    void release();
    bool released() const { return released_; }

    // Open framework windows in creation order, and in activation order (frontmost last).
    static QList<FBase*> openWindows();
    static QList<FBase*> activationOrder();
    static FBase* findOpen(const QString& name);

    // --- Shared operations ---
    // False when the caller's Activate must return at once (a modal window was put back on top).
    bool formscontrol();
    // True when any of the letters is an agenda letter of the open company; nothing is shown.
    bool messageplus(const QString& letters, const Value& nomessage = {}) const;
    // Adds the user's plug-in programs of Externi/<module>/<button> to `shortcut` (items
    // 100 separator, 101...); choosing one runs it as a process, the window staying active.
    void definicemenuexterniprocedury(QMenu* shortcut, const QString& module = {},
                                      const QString& button = {});
    // Opens the law in the law-collection web site in the default browser; the site's base
    // address is the configuration key SBIRKA_ZAKONU_URL (in lower case) when it names a secure
    // address.
    void sbirkazakonu(const QString& reference = {});
    XmlDocument xmlload(const QString& textOrFile) const { return knih::xmlload(textOrFile); }
    QString xmlvalue(const XmlDocument& doc, const QString& name) const {
        return knih::xmlvalue(doc, name);
    }
    // Replaces the company identification print variables the caller has just loaded from the
    // company file `uzivatel` by those of the workstation's branch (`pm_pobocka` of the
    // workstation file `uzivatel`) and of the issuer's seller row.
    void identifikacepobocka(VariableSet& printVariables, const QString& issuer = {});
    // Gives the rows of a local table whose `guid` is blank or shared new keys of their own,
    // commits the table and rebuilds a list over a work cursor.
    void kontrolaguid(const QString& alias);
    // Clears every marked choice of a filter dialog (its own override).
    virtual void filtrunselect() {}

    // --- VAT rates of the window's document (knih/vat) ---
    // `sazbydph`: loads the rates valid for the document's dates (the supply date, else the
    // date of issue, else today) into p_dphzakladni, p_dphsnizena, p_dphsnizena2 and sets
    // p_dphzpuszaokr; a one-stop-shop sale (`stat_oss` of the current table `ftable`) takes the
    // country's rates. No row found: the rates stay. The rate tables are read in the window's
    // set of tables; a window without one keeps its rates. On a VAT payer's document window
    // with the rate choosers CobSazbaDPH0/1/2 (label LblSazbaDPH) and a visible TxtCena0 the
    // choosers are placed and filled while a second reduced rate is in force and hidden
    // otherwise; a button CmdKH is refreshed.
    void sazbydph(const Date& datumVystaveni = {}, const Date& datumPlneni = {});
    // The window's rates as the VAT library takes them.
    VatRates vatRates() const {
        return VatRates{p_dphzakladni, p_dphsnizena, p_dphsnizena2, p_dphzpuszaokr};
    }
    // `dokladdph`: a sum or a test over the VAT slots of the current row of `alias` (empty: the
    // current table `ftable`) in the window's set of tables (see knih/vat/vat.h); null when
    // the table is not open.
    Value dokladdph(const QString& action, const QString& alias = {}) const;

    // --- Access levels, audit log, period locks, change log (see AccessService) ---
    // The user's level in `module`; sets `p_useraccess` and `p_denikaccess` when they change.
    QString useraccess(const QString& module = {}, bool nomessage = false,
                       const Value& journal = {});
    DbError zapisakce(const QString& action, const QString& text = {},
                      const AuditSubject& subject = {});
    bool uzaverkaobdobi(const Date& issue, const Date& tax = {}, const Date& posting = {},
                        bool nomessage = false, const QString& module = {});
    DbError zapiszmeny(const QString& table, const QString& key, bool deleted,
                       const Value& datetime = {}, qint64 id = 0);

    // --- Settings of the window's controls (see WindowSettings) ---
    QString memstanice(const QString& name = {}, const QString& extension = {},
                       const QString& path = {}) const;
    void savevariables(const QString& name = {}, const QString& extension = {},
                       const QString& path = {}, const QString& list = {}, const QString& tag = {},
                       QWidget* page = nullptr);
    void restorevariables(const QString& name = {}, const QString& extension = {},
                          const QString& path = {}, const QString& list = {},
                          const QString& tag = {}, QWidget* page = nullptr);
    void savevariablesall(const QString& name = {}, const QString& extension = {},
                          const QString& path = {}, const QString& list = {});
    void restorevariablesall(const QString& name = {}, const QString& extension = {},
                             const QString& path = {}, const QString& list = {});
    Value getparametr(const QString& file, const QString& variable,
                      const std::optional<ParameterWindowCall>& initform = std::nullopt,
                      const Value& defaultValue = Value(false)) const;
    QString uzivatelconfig(const QString& key, int index = 1,
                           const QString& defaultValue = {}) const;
    Value saverestorevariablesxml(const QString& action, const QString& list = {},
                                  const QString& module = {});
    // `parent`: the window, a page or the page frame `Pgfrm1`; null means this window.
    Value saverestorevariablesxmlparent(const QString& action, const QString& list,
                                        const QString& module, QWidget* parent);
    static void saverestoreparameters(const QString& action, ParameterObject& object,
                                      QString& textBox) {
        WindowSettings::saverestoreparameters(action, object, textBox);
    }

    // --- What subclasses tell the framework ---
    virtual bool isListWindow() const { return false; }  // fgrid, fgridp
    // The framework class the window derives from: "fgrid", "fgridp", "fedit", or "fbase" for
    // the others; the context menu's rules tell windows apart by it.
    virtual QString windowClass() const {
        return isListWindow() ? QStringLiteral("fgrid") : QStringLiteral("fbase");
    }
    virtual bool centreOnOpen() const { return true; }   // fapp: false
    // The window's private set of open tables, shared with its edit windows; null for a
    // window without tables of its own.
    virtual DataSet* dataSession() const { return nullptr; }
    virtual bool hasPrivateDataSession() const { return dataSession() != nullptr; }
    // The record source of the list's grid ("c_fakvyst").
    virtual QString gridRecordSource() const { return {}; }
    // Refreshes the named SQL view (the data path's requery).
    virtual void sql_requery(const QString& alias) {}
    // The current record as the closing trace line names it.
    virtual DestroyTraceInfo traceRecordInfo() const { return {}; }
    // Rebuilds a list window's grid (fgrid).
    virtual void selgrid() {}
    // Data-layer look-ups of `identifikacepobocka`: the branch of `pobocky` found by the upper-
    // cased code in `uppobocka`, the seller of `skljmena` found by name in `jmeno`, in the
    // window's set of tables; nullopt while the table is not open or nothing is found.
    virtual std::optional<BranchContacts> findPobocka(const QString& upperCode) const;
    virtual std::optional<SellerContacts> findSkljmeno(const QString& name) const;
    // The open table `alias` as `kontrolaguid` repairs it; null while the table is not open.
    virtual std::unique_ptr<GuidRepairTable> guidRepairTable(const QString& alias) {
        return nullptr;
    }

Q_SIGNALS:
    // The window closed; `result()` holds what it gives back.
    void closed();

protected:
    // The window's own initialisation, after Finit.Init; false refuses the opening.
    virtual bool init(const WindowRequest& request) { return true; }
    // Asked before the window closes; false keeps it open.
    virtual bool queryUnload() { return true; }
    // The window got the focus: binds F1 to its help topic.
    virtual void gotFocus();
    // The help topic F1 opens for this window.
    QString helpTopic() const;
    // Builds the shortcut menu of a filter dialog (a window whose caption begins "Filtr ").
    QMenu* filterMenu();

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void finish();
    void centre();

    QString name_;
    WindowRequest request_;
    WindowResult result_;
    bool started_ = false;
    bool finished_ = false;
    bool released_ = false;
    bool shownOnce_ = false;
    bool runningModal_ = false;
};

}  // namespace zelvar::knih
