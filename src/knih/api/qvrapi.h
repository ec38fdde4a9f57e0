// `qvrapi`: the automation API. Another program writes one request row into `apimethods`
// (identifier `guid`, `method`, `agenda`, `request`), starts the program with
// ZELVARAPI_<identifier> and, when the process has ended, reads the answer from `response`.
// The process asks nobody anything and shows nothing: every failure is logged (stderr and
// Data/Api.log) and, where a row was found, answered as a failed `Result`.
//
// Before a method runs the request must pass these checks, in order: the API is enabled
// (`api/enabled` of Data/ApiConfig.xml is "true"), the request is at most 1 MB, the method is
// one callers may run, `agenda` is the number of a company of the register, the request
// document parses, it names an API user of that company (`Parameters/apiUser`) with the
// user's key (`Parameters/apiKey`, checked against the Argon2id hash `pristupy.apiklic`), and
// the user's right allows the method. Every request that reaches a company writes one row of
// the company's audit log `akce`.
//
//   <Request><Parameters><apiUser>eshop</apiUser><apiKey>...</apiKey>
//     <Filter><subId>12345678</subId></Filter></Parameters></Request>
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "knih/core/services.h"
#include "knih/data/store.h"
#include "knih/xml/qvrappxml2016.h"

namespace zelvar::knih::api {

inline constexpr qsizetype kMaxRequestBytes = 1024 * 1024;

// Exit codes of the process: 0 when the answer was written into the row.
namespace apiexit {
constexpr int kAnswered = 0;
constexpr int kNoConfig = 2;      // Data/ApiConfig.xml missing or malformed
constexpr int kNoConnection = 3;  // the system database cannot be reached (SQL mode: ApiError.XML)
constexpr int kNoRequest = 4;     // no row with the identifier
constexpr int kWriteFailed = 5;   // the row could not be read or the answer not written
}  // namespace apiexit

// The request row.
struct ApiMethodsRow {
    QString GUID;
    QString Method;
    QString Agenda;
    QString Request;
    QString Response;
};

// Writes a line of the API's log: stderr and Data/Api.log of the program folder.
void apiLog(const QString& text);

// Messages of the headless process: nothing is shown, every text is logged, every question is
// answered with its negative button so that nothing goes on after a fault.
class HeadlessMessages : public Messages {
public:
    Answer messageBox(const MessageRequest& request) override;
    void notice(const QString&, NoticeWait, int) override {}
    void clearNotice() override {}
};

class Qvrapi {
public:
    // Whether company `agenda` is in the register: by default a row of `firmy` of the system
    // database with that `cislo`.
    using CompanyExists = std::function<bool(Store& system, int agenda)>;
    CompanyExists companyExists;

    Qvrapi();

    // Answers the request `identifier`; one of the apiexit codes.
    int do_(const QString& identifier);

    // The request document's `Parameters` elements; false (Response = the parser's reason)
    // when it does not parse.
    bool parameters();
    // The partners of the agenda filtered by Parameters/Filter.
    void getclients();
    // Answers failed until received invoices can be imported.
    void importisdoc();

    Qvrappxml2016 AppXML;
    QString p_apiguid;
    QString p_defaultagenda;
    ApiMethodsRow p_oapimethods;
    std::vector<pugi::xml_node> p_oparameters;

private:
    void serve();
    bool authenticate(const QString& method);
    QString levelOf(const QString& rightColumn) const;
    void audit(const QString& method);

    bool enabled_ = false;
    std::shared_ptr<Store> system_;
    std::shared_ptr<Store> company_;
    pugi::xml_document request_;
    QString user_;      // the API user's name as the request gave it
    QString userGuid_;  // the row of pristupy that the key opened
};

}  // namespace zelvar::knih::api
