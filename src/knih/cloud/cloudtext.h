// Small text rules of the cloud links: the cache-busting query value, the parts of a stored
// file's path, the file name of a download's Content-Disposition header and the values read
// from the services' JSON answers.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace zelvar::knih::cloud {

// "_" followed by nine upper-case letters or digits, fresh on every call.
QString randomQueryText();

// `url` with `random=<fresh text>` appended ("&" after a query already present, else "?").
QString withRandom(const QString& url);

// One folder or file name of a stored source document: keeps blank, point, comma, underscore,
// hyphen, digits and the letters of the Czech alphabet (either case); every other character,
// slashes, backslashes and quotes included, is dropped, and a name of dots only becomes empty,
// so the name never leaves its folder.
QString safePathComponent(const QString& name);

// The file name of a Content-Disposition header: the text after `filename=` up to the next
// ";" (empty when there is no ";"); of a name carrying folders only its last part counts, and
// that part is made safe by safePathComponent.
QString contentDispositionFileName(const QByteArray& header);

// Every value of a key `key` (at any depth; arrays in their order, the keys of one object by
// name) that is a string; `anyCase` compares the key without regard to case.
QStringList jsonStrings(const QJsonValue& value, const QString& key, bool anyCase = false);

// The answer's body parsed as JSON; a null value when it is not JSON.
QJsonValue parseJson(const QByteArray& body);

}  // namespace zelvar::knih::cloud
