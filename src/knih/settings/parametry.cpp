/*
 * Keeps the memos in a map under the pair (username, modul), so an empty memo that was saved comes
 * back empty and only a missing row gives nullopt.
 */
#include "knih/settings/parametry.h"

namespace zelvar::knih {

std::optional<QByteArray> InMemoryParametryStore::load(const QString& username,
                                                       const QString& modul) {
    auto it = rows.constFind({username, modul});
    if (it == rows.constEnd()) return std::nullopt;
    return *it;
}

void InMemoryParametryStore::save(const QString& username, const QString& modul,
                                  const QByteArray& parameters) {
    rows[{username, modul}] = parameters;
    ++saves;
}

}  // namespace zelvar::knih
