/*
 * Keeps one fetch-state object per open server view, in a map attached to the DataSet, so separate
 * ServerViews objects on one set share it. view() first drops entries whose cursor has changed,
 * then finds or creates one. The other modifying methods go through view(), so they act on the
 * current cursor.
 */
#include "knih/views/serverviews.h"

namespace zelvar::knih {

namespace {
const QString kAttachmentKey = QStringLiteral("zelvar.views.serverviews");
}

ServerViews::ServerViews(DataSet& set) : set_(set) {
    // The cast is unchecked, so this key must hold nothing but a State.
    state_ = std::static_pointer_cast<State>(
        set.attachment(kAttachmentKey, [] { return std::make_shared<State>(); }));
}

void ServerViews::prune() {
    for (auto it = state_->entries.begin(); it != state_->entries.end();) {
        if (set_.cursorPtr(it.key()) != it->view->cursorPtr())
            it = state_->entries.erase(it);
        else
            ++it;
    }
}

ServerView* ServerViews::view(const QString& alias) {
    prune();
    const QString key = alias.trimmed().toLower();
    std::shared_ptr<Cursor> cursor = set_.cursorPtr(key);
    if (!cursor || cursor->kind() != Cursor::Kind::View) return nullptr;
    auto it = state_->entries.find(key);
    if (it != state_->entries.end()) return it->view.get();
    std::shared_ptr<Store> server = set_.server(databaseKind(cursor->table().stem()));
    if (!server) return nullptr;
    Entry e;
    e.view = std::make_shared<ServerView>(cursor, server);
    e.server = server;
    // The map owns the view; the returned pointer does not survive prune() dropping the entry or
    // forgetBatches() replacing the view.
    return state_->entries.insert(key, e)->view.get();
}

void ServerViews::setFetchAll(const QString& alias) {
    if (ServerView* v = view(alias)) {
        v->setFetchAll(true);
        // view() has just ensured the entry exists; the flag is kept here too, for forgetBatches()
        // to carry over.
        state_->entries[alias.trimmed().toLower()].fetchAll = true;
    }
}

bool ServerViews::fetchesAll(const QString& alias) const {
    auto it = state_->entries.constFind(alias.trimmed().toLower());
    return it != state_->entries.constEnd() && it->fetchAll;
}

void ServerViews::forgetBatches(const QString& alias) {
    if (!view(alias)) return;
    Entry& e = state_->entries[alias.trimmed().toLower()];
    auto fresh = std::make_shared<ServerView>(e.view->cursorPtr(), e.server);
    fresh->setFetchAll(e.fetchAll);
    e.view = fresh;
}

}  // namespace zelvar::knih
