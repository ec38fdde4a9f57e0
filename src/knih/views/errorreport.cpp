#include "knih/views/errorreport.h"

#include "knih/errors/errorhandler.h"

namespace zelvar::knih {

namespace {
// The number of an error the program raises itself (ERROR "text").
constexpr int kProgramError = 1098;
}  // namespace

void reportToErrorHandler(const QString& message, const QString& program) {
    Failure f;
    f.errnum = kProgramError;
    f.message = message;
    f.program = program;
    errorHandler().errproc(f);
}

}  // namespace zelvar::knih
