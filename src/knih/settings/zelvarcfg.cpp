#include "knih/settings/zelvarcfg.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

#include "knih/core/appstate.h"
#include "knih/core/cp1250.h"

namespace zelvar::knih {

namespace {

constexpr qsizetype kMaxLine = 5000;

// The file is edited by hand: UTF-8 (with or without a byte-order mark) when it is valid
// UTF-8, otherwise the Windows-1250 that the installations have always used.
QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) return fromCp1250(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

QStringList linesOf(const QString& text) {
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) lines << current;
    return lines;
}

// A value's comment starts at its first ";", or when it has none at its first "*"; the blanks
// before the cut stay ("ON * SHOP" gives "ON "). A value with neither is trimmed.
QString cutComment(const QString& value) {
    const qsizetype semicolon = value.indexOf(u';');
    if (semicolon >= 0) return value.left(semicolon);
    const qsizetype star = value.indexOf(u'*');
    if (star >= 0) return value.left(star);
    return value.trimmed();
}

// Text after the n-th ";" (n >= 1), or nullopt when the line has fewer.
std::optional<QString> afterNthSemicolon(const QString& line, int n) {
    qsizetype pos = -1;
    for (int i = 0; i < n; ++i) {
        pos = line.indexOf(u';', pos + 1);
        if (pos < 0) return std::nullopt;
    }
    return line.mid(pos + 1);
}

}  // namespace

// Reading of the line syntax: the text before the first ";" or "=" is the key and is compared
// trimmed ("ESHOP = ON" names ESHOP), and the value after the separator starts at its first
// non-blank character; then the comment cut applies. So "ESHOP = on * shop" gives "ON ",
// which callers compare with trailing blanks ignored. A line longer than 5000 characters is
// read up to its 5000th character; the rest of it is never taken for a line of its own.
QString uzivatelconfig(const QString& key, int index, const QString& defaultValue) {
    QString result = defaultValue;
    QFile f(QDir(appState().dataDir()).filePath(QStringLiteral("zelvar.cfg")));
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return result;
    const QString wanted = key.trimmed().toUpper();
    if (wanted.isEmpty()) return result;
    const bool agendaKey = wanted.startsWith(QLatin1String("USERNAME_AGENDA"));
    const int position = index < 1 ? 1 : index;

    for (QString line : linesOf(decode(f.readAll()))) {
        line = line.left(kMaxLine).trimmed().toUpper();
        const qsizetype semicolon = line.indexOf(u';');
        if (semicolon >= 0 && line.left(semicolon).trimmed() == wanted) {
            const auto value = afterNthSemicolon(line, position);
            return cutComment(value ? value->trimmed() : QString());
        }
        const qsizetype equals = line.indexOf(u'=');
        const QString name = equals >= 0 ? line.left(equals).trimmed() : QString();
        if (equals >= 0 && name == wanted) return cutComment(line.mid(equals + 1).trimmed());

        if (agendaKey) {
            if (name == QLatin1String("USERNAME_AGENDA_DEFAULT"))
                result = cutComment(line.mid(equals + 1).trimmed());
            else if (line.startsWith(QLatin1String("USERNAME_AGENDA")) && result.isEmpty())
                result = QStringLiteral("NONE");
        }
    }
    return result;
}

}  // namespace zelvar::knih
