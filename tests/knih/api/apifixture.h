// A program folder for the automation API: the system file with the request table and the
// company register, company files with users and partners, and Data/ApiConfig.xml.
#pragma once

#include <QString>
#include <memory>

#include "fakes.h"
#include "knih/core/value.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::knih::api::testing {

inline const QString kApiUser = QStringLiteral("eshop");
inline const QString kApiKey = QStringLiteral("k3y-Správný-123");

class ApiFolder {
public:
    // Builds Data/qvrsys.db and Data/<n>/agenda.db of every company in `companies` (all in
    // the register) under `programDir`, and an enabled configuration.
    explicit ApiFolder(const QString& programDir, QList<int> companies = {1});

    void writeConfig(const QByteArray& xml) const;
    // A user of company `company` with the API key `key` (empty: none) and the address-book
    // right `p108` (a level code).
    void addUser(int company, const QString& name, const QString& key, int p108) const;
    void insert(int company, const QString& table,
                const QList<std::pair<QString, Value>>& fields) const;  // company 0: qvrsys
    // The same into any store (a server's).
    static void insertInto(Store& store, const QString& table,
                           const QList<std::pair<QString, Value>>& fields);
    // A request row; its identifier as given.
    void request(const QString& guid, const QString& method, const QString& agenda,
                 const QString& request) const;
    QString response(const QString& guid) const;
    // The request document of getclients with the right key and `filter` inside Filter.
    static QString clientsRequest(const QString& filter = {}, const QString& user = kApiUser,
                                  const QString& key = kApiKey);
    int auditRows(int company) const;

    std::shared_ptr<SqliteStore> store(int company) const;

private:
    QString dir_;
};

}  // namespace zelvar::knih::api::testing
