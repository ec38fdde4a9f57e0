// A document working set: the cursors of one document (header, items, payment records, number
// series), each buffered, saved together in one transaction or reverted together. A failure in
// any of them (a conflict, a duplicate number, an overflow) leaves nothing written and every
// buffer as it was, so the user can correct and save again.
//   DocumentSet doc;
//   doc.add(set.cursor("fakvyst")).add(set.cursor("fvpoloz")).add(set.cursor("ciselnarada"));
//   CommitResult r = doc.save();
#pragma once

#include <vector>

#include "knih/data/cursor.h"

namespace zelvar::knih {

class DocumentSet {
public:
    // Cursors in the order they are written.
    DocumentSet& add(Cursor& cursor);
    CommitResult save();
    void revert();
    bool hasChanges() const;

    // Numbers `field` 1, 2, 3 ... over the rows of `items` in their current order (the item
    // order of a document after inserting or deleting an item).
    static DbError renumber(Cursor& items, const QString& field);

private:
    std::vector<Cursor*> cursors_;
};

}  // namespace zelvar::knih
