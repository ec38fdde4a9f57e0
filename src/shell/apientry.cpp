#include "shell/apientry.h"

#include "knih/api/apitables.h"
#include "knih/api/qvrapi.h"
#include "knih/core/services.h"
#include "knih/data/schema.h"
#include "shell/programtables.h"
#include "shell/titleglobals.h"

namespace zelvar::shell {

namespace {

class AutomationApiEntry : public ApiEntry {
public:
    void run(const QString& id) override {
        // Nothing of this process may wait for a user.
        knih::services().messages = std::make_shared<knih::api::HeadlessMessages>();
        declareProgramTables();
        knih::api::declareApiTables(knih::appSchema());
        // The title window's INITAPI mode: the version globals and SQL mode, nothing shown.
        applyTitleGlobals();
        knih::api::Qvrapi api;
        code_ = api.do_(id);
    }
    int exitCode() const override { return code_; }

private:
    int code_ = 0;
};

}  // namespace

std::shared_ptr<ApiEntry> automationApiEntry() { return std::make_shared<AutomationApiEntry>(); }

}  // namespace zelvar::shell
