// The automation API as an outside caller drives it: a request row, the built program started
// as a separate process with ZELVARAPI_<id>, its exit code and the answer in the row.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "apifixture.h"
#include "knih/access/accesstables.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::knih::api {
namespace {

using testing::ApiFolder;
using zelvar::testing::ScopedFakes;

// Runs the program in `folder` with `action`; its exit code, -1 when it did not end in time.
int runProgram(const QString& folder, const QString& action) {
    QProcess p;
    p.setProgram(QString::fromUtf8(ZELVAR_EXECUTABLE));
    p.setArguments({action});
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("ZELVAR_AUTOSTART");
    p.setProcessEnvironment(env);
    p.start();
    if (!p.waitForStarted(10000)) return -1;
    // A process waiting for a user would never end by itself.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(ApiProcess, TheProgramAnswersARequestRowAndEnds) {
    ScopedFakes fakes;
    ApiFolder folder(fakes.programDir());
    folder.addUser(1, testing::kApiUser, testing::kApiKey, rightcode::kPlny);
    folder.insert(
        1, "adresy",
        {{"ico", Value(QString("1234567801"))}, {"adresa1", Value(QString("Alfa s.r.o."))}});
    const QString id = "C0FFEE00-1234-4567-89AB-CDEF01234567";
    folder.request(id, " getclients ", "", ApiFolder::clientsRequest());

    EXPECT_EQ(runProgram(fakes.programDir(), "ZELVARAPI_" + id.toLower()), 0);
    const QString response = folder.response(id);
    EXPECT_TRUE(response.contains("<Result status=\"success\">")) << response.toStdString();
    EXPECT_TRUE(response.contains("<name>Alfa s.r.o.</name>"));
}

TEST(ApiProcess, WithoutConfigurationTheProgramEndsWithAnErrorCodeAndALogLine) {
    ScopedFakes fakes;
    ApiFolder folder(fakes.programDir());
    const QString id = "C0FFEE00-1234-4567-89AB-CDEF01234568";
    folder.request(id, "getclients", "1", ApiFolder::clientsRequest());
    QFile::remove(fakes.path("Data/ApiConfig.xml"));

    EXPECT_EQ(runProgram(fakes.programDir(), "ZELVARAPI_" + id), 2);
    EXPECT_TRUE(folder.response(id).isEmpty());
    QFile log(fakes.path("Data/Api.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("ApiConfig.xml"));
}

}  // namespace
}  // namespace zelvar::knih::api
