#include "shell/apientry.h"

#include <cstdio>

namespace zelvar::shell {

namespace {

class PlaceholderApiEntry : public ApiEntry {
public:
    void run(const QString& id) override {
        std::fprintf(stderr, "ZELVARAPI: požadavek %s nemá obsluhu\n", qUtf8Printable(id));
    }
};

}  // namespace

std::shared_ptr<ApiEntry> placeholderApiEntry() { return std::make_shared<PlaceholderApiEntry>(); }

}  // namespace zelvar::shell
