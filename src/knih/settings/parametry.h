// The company table `Parametry`: one row per (workstation name or empty for the company,
// window or module name) holding the XML document of a window's saved control values. The
// data layer provides the store of the open company; tests use the in-memory one.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace zelvar::knih {

class ParametryStore {
public:
    virtual ~ParametryStore() = default;
    // The memo `parameters` of the row (`username`, `modul`) — the XML document in
    // Windows-1250 as its declaration says, possibly empty — or nullopt when there is no row.
    // Both keys are compared exactly.
    virtual std::optional<QByteArray> load(const QString& username, const QString& modul) = 0;
    // Updates the row's memo, or inserts the row when none was updated, in one committed
    // transaction. Throws when the change cannot be committed.
    virtual void save(const QString& username, const QString& modul,
                      const QByteArray& parameters) = 0;
};

class InMemoryParametryStore : public ParametryStore {
public:
    std::optional<QByteArray> load(const QString& username, const QString& modul) override;
    void save(const QString& username, const QString& modul, const QByteArray& parameters) override;

    QMap<std::pair<QString, QString>, QByteArray> rows;
    int saves = 0;
};

}  // namespace zelvar::knih
