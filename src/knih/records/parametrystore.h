// The company table `Parametry` (database `qvrs`) and the settings store over it: one row per
// (`username`, `modul`) with the XML document of a window's saved controls in `parameters`.
// The memo holds the document as text; the Windows-1250 bytes the settings exchange are
// converted at this boundary. Installed for the open company in `settingsHooks().parametry`.
#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

#include "knih/data/schema.h"
#include "knih/data/store.h"
#include "knih/settings/parametry.h"

namespace zelvar::knih {

// The declaration of `Parametry`; both keys are compared exactly (by code point).
TableDef parametryTable();
// Adds the tables of this library (`Parametry`) to `schema`.
void declareRecordsTables(Schema& schema);

class ParametryStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows of company `company`: its file Data/<n>/agenda.db in local mode, its server
// database in SQL mode (`g_sqlverze` when the store is made).
class CompanyParametryStore : public ParametryStore {
public:
    explicit CompanyParametryStore(QString company);
    ~CompanyParametryStore() override;

    // A company without the table (or without its file) has no rows yet. Any other failure
    // to read throws ParametryStoreError.
    std::optional<QByteArray> load(const QString& username, const QString& modul) override;
    // Update else insert, in one transaction; throws ParametryStoreError when not committed.
    void save(const QString& username, const QString& modul, const QByteArray& parameters) override;

private:
    Result<std::shared_ptr<Store>> store();

    QString company_;
    bool sqlMode_;
    std::shared_ptr<Store> local_;
};

// Installs the store of the open company (`gs_firma`) in settingsHooks().parametry, replacing
// the previous one; returns it.
std::shared_ptr<CompanyParametryStore> installParametryStore();

}  // namespace zelvar::knih
