// The register of companies `firmy` read headlessly: its rows, one company by number, the
// current company (`gs_firma`), the folder of a company, and the first company of an empty
// register.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "knih/core/date.h"
#include "knih/data/dataset.h"
#include "knih/data/error.h"

namespace zelvar::admin {

// One row of `firmy`.
struct CompanyRow {
    qint64 id = 0;  // record number
    int cislo = 0;
    QString nazev;
    QString typuc;
    bool zalohovat = false;
    knih::Date dat_zalohy;
    bool aktualizace = false;
    int obdobi = 0;
    bool lblupdate = false;
    QString guid;
    QString subjekt_guid;
};

// Reads one row at the cursor's position.
CompanyRow companyRowAt(const knih::Cursor& firmy);

class CompanyRegister {
public:
    // Works in `set` (a window's set of open tables) or in a set of its own.
    explicit CompanyRegister(std::shared_ptr<knih::DataSet> set = {});

    // Opens `firmy` (alias "firmy") when not open yet.
    knih::DbError open();
    knih::Cursor& cursor();
    knih::DataSet& dataSet() { return *set_; }
    std::shared_ptr<knih::DataSet> sharedSet() { return set_; }

    // Every row, ordered by number.
    std::vector<CompanyRow> companies();
    std::optional<CompanyRow> find(int cislo);
    // The row of the current company `gs_firma`.
    std::optional<CompanyRow> current();

    // An empty register gets company 1 "ZELVAR" of single-entry type; true when it was added.
    knih::Result<bool> ensureFirstCompany();

    // The number of the current company.
    static int currentNumber();
    // Data/<n> under the program folder.
    static QString companyFolder(int cislo);

private:
    std::shared_ptr<knih::DataSet> set_;
};

}  // namespace zelvar::admin
