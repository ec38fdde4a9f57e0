// The server views of one window's set of open tables with their fetch state: the parameters
// of the last query, the batches still waiting on the server and the FETCH_SIZE_FULL switch.
// The state is kept with the DataSet, so the view requery, the SQL filter and a grid asking
// for the next batch all work on the same view:
//
//   ServerViews views(set);
//   if (ServerView* v = views.view("fakvyst")) v->requery(params);
//   ... grid: views.view("fakvyst")->canFetchMore() / fetchMore()
//
// A view re-filled by other means (a select, emptied) has no more batches: forgetBatches().
#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "knih/data/dataset.h"
#include "knih/data/server/serverview.h"

namespace zelvar::knih {

class ServerViews {
public:
    explicit ServerViews(DataSet& set);

    // The view open under `alias`; null when the alias is not an open server view or its
    // server has no connection. A view closed and opened again is a new view.
    ServerView* view(const QString& alias);
    // FETCH_SIZE_FULL: the view takes all rows at once from now on.
    void setFetchAll(const QString& alias);
    bool fetchesAll(const QString& alias) const;
    // The view's rows were replaced by other means: no batch of an earlier query waits.
    void forgetBatches(const QString& alias);

private:
    struct Entry {
        std::shared_ptr<ServerView> view;
        std::shared_ptr<Store> server;
        bool fetchAll = false;
    };
    struct State {
        QHash<QString, Entry> entries;  // by alias, lower case
    };
    // Drops entries whose cursor the set closed or replaced.
    void prune();

    DataSet& set_;
    std::shared_ptr<State> state_;
};

}  // namespace zelvar::knih
