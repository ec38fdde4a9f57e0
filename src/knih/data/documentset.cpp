/*
 * Saves or reverts several buffered cursors as one unit. `save` opens a transaction on each store
 * involved, lets the cursors write in the order they were added, and commits only after every
 * write succeeded.
 */
#include "knih/data/documentset.h"

#include <algorithm>
#include <memory>

namespace zelvar::knih {

// Keeps a bare pointer, so the cursor must outlive this set. Adding it again is ignored and keeps
// its first place.
DocumentSet& DocumentSet::add(Cursor& cursor) {
    if (std::find(cursors_.begin(), cursors_.end(), &cursor) == cursors_.end())
        cursors_.push_back(&cursor);
    return *this;
}

CommitResult DocumentSet::save() {
    std::vector<Store*> stores;
    for (Cursor* c : cursors_)
        for (Store* s : c->writeStores())
            if (std::find(stores.begin(), stores.end(), s) == stores.end()) stores.push_back(s);
    // One guard per distinct store: cursors sharing a store share its transaction.
    std::vector<std::unique_ptr<Transaction>> guards;
    for (Store* s : stores) {
        guards.push_back(std::make_unique<Transaction>(*s));
        if (!*guards.back()) return CommitResult::from(guards.back()->error(), 0);
    }
    for (Cursor* c : cursors_) {
        CommitResult r = c->writePending();
        if (!r.ok()) return r;  // the guards roll everything back
    }
    for (auto& g : guards)
        if (DbError e = g->commit()) return CommitResult::from(e, 0);
    return {};
}

void DocumentSet::revert() {
    for (Cursor* c : cursors_) c->revert();
}

bool DocumentSet::hasChanges() const {
    return std::any_of(cursors_.begin(), cursors_.end(),
                       [](const Cursor* c) { return c->hasChanges(); });
}

DbError DocumentSet::renumber(Cursor& items, const QString& field) {
    const qint64 keep = items.recno();
    int n = 0;
    for (items.first(); !items.atEnd(); items.next()) {
        const Decimal want(++n);
        // Rows already right are not touched: after deleting the third of five, 1, 2, 4, 5 changes
        // only the last two.
        if (items.number(field) == want) continue;
        if (DbError e = items.set(field, want)) return e;
    }
    if (keep != 0) items.goTo(keep);
    return {};
}

}  // namespace zelvar::knih
