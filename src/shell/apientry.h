// The automation entry: answers one request named on the command line (`ZELVARAPI_<id>`) and
// returns. The request handlers belong to the automation area; until it is built the entry
// only reports the request it was given.
#pragma once

#include <QString>
#include <memory>

namespace zelvar::shell {

class ApiEntry {
public:
    virtual ~ApiEntry() = default;
    // id: the identifier behind ZELVARAPI_, in upper case.
    virtual void run(const QString& id) = 0;
};

// The placeholder entry: writes the request to stderr and answers nothing.
std::shared_ptr<ApiEntry> placeholderApiEntry();

}  // namespace zelvar::shell
