// A reader of dBase III tables and their .dbt memo files, written from the published layout
// independently of the writer: the tests read back what the export wrote.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace zelvar::testing {

struct DbfField {
    QString name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
};

struct DbfTable {
    unsigned char version = 0;
    int year = 0, month = 0, day = 0;  // of the last change
    unsigned char languageDriver = 0;
    int headerLength = 0;
    int recordLength = 0;
    QList<DbfField> fields;
    // Per record, per field: the field's text (memo fields: the memo's text), as Unicode.
    QList<QStringList> records;
    QList<bool> deleted;
    bool endMark = false;  // 0x1A after the last record
};

// nullopt when the file is not a whole table (its reason in `error`).
std::optional<DbfTable> readDbf(const QString& path, QString* error = nullptr);

}  // namespace zelvar::testing
