// The print and mail flags of the document tables in the open company, read and set through
// the window's set of tables: the flag is written with a single-column update of the one row,
// so a concurrent change of the document's other fields is kept.
#pragma once

#include "knih/print/tisklogic.h"

namespace zelvar::knih {
class DataSet;
}

namespace zelvar::knih::print {

class SqlDocumentFlags : public DocumentFlags {
public:
    explicit SqlDocumentFlags(DataSet& set) : set_(set) {}
    std::optional<bool> flag(const QString& table, const QString& doklad,
                             const QString& column) override;
    DbError setFlag(const QString& table, const QString& doklad, const QString& column) override;

private:
    DataSet& set_;
};

}  // namespace zelvar::knih::print
