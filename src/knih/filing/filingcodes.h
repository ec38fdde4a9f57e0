// The authority code lists the filing dialogs read: tax offices `fu` (with the numeric office
// code `c_ufo`), their territorial workplaces `fu_up`, the towns of the tax portal `epo_obec` and
// the districts of the social-security offices `is_okres`; declared here in their least form
// until the code-list area declares them with their windows.
#pragma once

#include <QPair>
#include <QString>
#include <optional>

#include "knih/data/schema.h"

namespace zelvar::knih {

void declareFilingCodeTables(Schema& schema);

// A code and its description.
using CodeEntry = QPair<QString, QString>;

class FilingCodeLists {
public:
    virtual ~FilingCodeLists() = default;
    // The tax office of exactly that code.
    virtual std::optional<CodeEntry> office(const QString& code) = 0;
    // Its numeric office code as text.
    virtual std::optional<QString> officeUfo(const QString& code) = 0;
    // The first office whose code begins with the two characters.
    virtual std::optional<CodeEntry> officeByPrefix(const QString& prefix) = 0;
    // The first workplace whose description agrees with the town (both trimmed and upper
    // case, compared over the length of the shorter).
    virtual std::optional<CodeEntry> workplaceForTown(const QString& town) = 0;
};

// Over the tables of the open company's data path.
class TableFilingCodeLists : public FilingCodeLists {
public:
    std::optional<CodeEntry> office(const QString& code) override;
    std::optional<QString> officeUfo(const QString& code) override;
    std::optional<CodeEntry> officeByPrefix(const QString& prefix) override;
    std::optional<CodeEntry> workplaceForTown(const QString& town) override;
};

}  // namespace zelvar::knih
