// The automation entry: answers one request named on the command line (`ZELVARAPI_<id>`) and
// returns. The entry of the program runs headless: it replaces the message service with one
// that only logs, so no window or message box can appear, and its exit code tells the caller
// whether the answer was written (0) or why not (knih/api/qvrapi.h, apiexit).
#pragma once

#include <QString>
#include <memory>

namespace zelvar::shell {

class ApiEntry {
public:
    virtual ~ApiEntry() = default;
    // id: the identifier behind ZELVARAPI_, in upper case.
    virtual void run(const QString& id) = 0;
    // The process's exit code after run.
    virtual int exitCode() const { return 0; }
};

// The program's entry: the automation API of knih/api over the program's tables.
std::shared_ptr<ApiEntry> automationApiEntry();

}  // namespace zelvar::shell
