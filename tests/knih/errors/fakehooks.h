// Hooks of the error handler for tests: open tables, variables naming tables, which aliases
// have templates to build indexes from, and a record of every call.
#pragma once

#include <QMap>
#include <QSet>

#include "knih/core/appstate.h"
#include "knih/errors/errorhooks.h"

namespace zelvar::testing {

class FakeHooks : public knih::ErrorHandlerHooks {
public:
    QSet<QString> openTables;
    QMap<QString, QString> variables;  // variable name -> table name it holds
    QSet<QString> buildable;           // aliases whose indexes can be built (once each)
    bool alwaysBuilds = false;         // every build succeeds, again and again
    QMap<QString, QString> sqlIndex;   // unit -> alias list
    QStringList cursorInfo;
    QString current = QStringLiteral("fakvyst");
    bool setupOpen = false;
    int handleAfterReconnect = -1;
    bool repairs = false;
    QString station = QStringLiteral("PC01");

    QStringList built;  // every alias a build was asked for, in order
    QStringList fetched;
    QStringList repaired;
    int reconnects = 0;
    int endRuns = 0;

    bool buildViewIndexes(const QString& alias) override {
        built << alias;
        if (alwaysBuilds) return true;
        return buildable.remove(alias);
    }
    QStringList cursorInfoAliases() override { return cursorInfo; }
    std::optional<QString> sqlIndexAliasList(const QString& unit) override {
        if (!sqlIndex.contains(unit)) return std::nullopt;
        return sqlIndex.value(unit);
    }
    QString resolveAlias(const QString& name) override {
        if (openTables.contains(name)) return name;
        const QString table = variables.value(name);
        return openTables.contains(table) ? table : name;
    }
    QString currentAlias() override { return current; }
    bool sqlSetupOpen() override { return setupOpen; }
    void reconnect() override {
        ++reconnects;
        knih::appState().g_sqlhandle = handleAfterReconnect;
    }
    void endRun() override { ++endRuns; }
    void fetchAll(const QString& alias) override { fetched << alias; }
    bool repairFile(const QString& fileName) override {
        repaired << fileName;
        return repairs;
    }
    QString stationName() override { return station; }
};

}  // namespace zelvar::testing
