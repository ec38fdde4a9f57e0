// A data folder for the users, login and workstation tests: the system file with `stanice`,
// company 2 with the tables of users and the audit log, users added with a password hash.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>

#include "admin/users/stationtables.h"
#include "fakes.h"
#include "knih/access/accessservice.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::testing {

using namespace zelvar::knih;

inline void declareUsersTestTables() {
    static bool done = false;
    if (done) return;
    done = true;
    declareAccessTables(appSchema());
    admin::declareStationTables(appSchema());
    // Tasks name their owner and addressee by the user's key.
    if (!appSchema().find(QStringLiteral("ukoly")))
        appSchema().add(TableDef(QStringLiteral("ukoly"), QStringLiteral("qvrs"))
                            .c(QStringLiteral("v"), 36)
                            .c(QStringLiteral("k"), 36)
                            .c(QStringLiteral("text"), 50));
    if (!appSchema().find(QStringLiteral("firmy")))
        appSchema().add(TableDef(QStringLiteral("firmy"), QStringLiteral("qvrsys"))
                            .n(QStringLiteral("cislo"), 5, 0)
                            .c(QStringLiteral("nazev"), 50));
}

class UsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        declareUsersTestTables();
        appState().gs_firma = QStringLiteral("2");
        appState().zelvar.exists = true;
        appState().zelvar.p_jmenostanice = QStringLiteral("PC-A");
        ASSERT_FALSE(createSystem());
        for (const char* c : {"2", "3"}) ASSERT_FALSE(createCompany(QString::fromLatin1(c)));
    }

    // A user with every right `code` (administrator when 255); returns the row's guid.
    static QString addUser(const QString& name, const QString& password, int admin = 255,
                           int rights = 255) {
        DataSet set;
        auto c = set.use(QStringLiteral("pristupy"));
        EXPECT_TRUE(c);
        if (!c) return {};
        QList<std::pair<QString, Value>> f{{QStringLiteral("j"), name},
                                           {QStringLiteral("h"), *koduj(password)},
                                           {QStringLiteral("p0"), rightCharacter(admin)}};
        for (int i = 100; i <= 118; ++i)
            f.append({QStringLiteral("p%1").arg(i), rightCharacter(rights)});
        EXPECT_FALSE(c.value()->appendRow(f));
        const QString guid = c.value()->guid();
        EXPECT_TRUE(c.value()->commit().ok());
        return guid;
    }

    static qint64 count(const QString& sql, const QList<Value>& values = {}) {
        DataSet set;
        return sql_command(set, sql, values, {.cursor = QStringLiteral("c_count")});
    }

    ScopedFakes fakes;
};

// Holds a workstation's liveness mark the way its running program does, through a lock of its
// own open file (released when the object goes, as when that program ends).
class ForeignMark {
public:
    explicit ForeignMark(const QString& station) {
        const QString path =
            QDir(appState().dataDir())
                .filePath(QStringLiteral("stanice/") + station.toLower() + QStringLiteral(".run"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0666);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    ~ForeignMark() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace zelvar::testing
