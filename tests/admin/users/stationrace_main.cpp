// One workstation asking for a lock, started twice at once by the race test: waits until the
// file "go" appears in the program folder, asks once and prints "WON" or the refusal. With a
// fifth argument it works in SQL mode, in that schema of the test server (ZELVAR_PG_*).
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

#include "admin/users/stationservice.h"
#include "admin/users/stationtables.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "pgserver.h"

int main(int argc, char** argv) {
    using namespace zelvar;
    QCoreApplication app(argc, argv);
    if (argc < 5) return 2;
    knih::installDefaultServices();
    admin::declareStationTables(knih::appSchema());
    knih::appState().programDir = QString::fromLocal8Bit(argv[1]);
    std::shared_ptr<knih::OdbcStore> server;
    if (argc > 5) {
        auto s = knih::OdbcStore::open(knih::pgSettings(), qEnvironmentVariable("ZELVAR_PG_DB"));
        if (!s) return 3;
        server = s.value();
        if (!server->exec(QStringLiteral("SET search_path TO ") + QString::fromLatin1(argv[5])))
            return 3;
        knih::appState().g_sqlverze = true;
        knih::appState().g_sqlmindate = QDate(1900, 1, 1);
        knih::setServerStores(
            [&](knih::DatabaseKind, const QString&) -> std::shared_ptr<knih::Store> {
                return server;
            });
    }
    const QString go = knih::appState().programDir + QStringLiteral("/go");
    while (!QFile::exists(go)) QThread::usleep(200);
    admin::StationGate gate(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromLocal8Bit(argv[4]), false);
    const admin::StationOutcome out = gate.attempt();
    std::printf("%s\n", out.refusal ? out.refusal->reason.toUtf8().constData() : "WON");
    knih::setServerStores({});
    return 0;
}
