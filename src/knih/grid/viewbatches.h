// The batches of a server view as a grid's source of further rows: the grid asks for the next
// batch when it scrolls to the end of the rows fetched so far.
#pragma once

#include <memory>

#include "knih/data/server/serverview.h"
#include "knih/grid/cursormodel.h"

namespace zelvar::knih {

inline BatchSource batchesOf(const std::shared_ptr<ServerView>& view) {
    std::weak_ptr<ServerView> weak = view;
    return {[weak] {
                const auto v = weak.lock();
                return v && v->canFetchMore();
            },
            [weak]() -> Result<qint64> {
                const auto v = weak.lock();
                if (!v) return qint64(0);
                return v->fetchMore();
            }};
}

}  // namespace zelvar::knih
