// Text and byte helpers of the general service object: XML attribute and element texts,
// query-string and URL encoding, hexadecimal and 32-bit byte forms, the e-mail address check,
// the allowed characters of file and column names, line ends and JSON escapes.
//
//   QString attrs = xmlvalue(" jmeno", nazev) + xmlvalue(" castka", Decimal("12.6"));
//   // ' jmeno="Alfa &amp; syn" castka="13"'
//   if (!mailkontrola(adresa)) ...
//   QString soubor = konvertvalidstring(g_firnazev, "FILENAME") + ".csv";
#pragma once

#include <QByteArray>
#include <QString>

#include "knih/core/value.h"

namespace zelvar::knih {

// The attribute text name="value" for an attribute list built by joining such texts (`name`
// carries its leading blank). Empty for an empty value (empty text, zero, empty date), for a
// logical or null value and for a name that is not an XML name. Text: ' and " and control
// characters removed, blanks trimmed, & and < escaped; a number rounded to a whole number; a date
// as 2024-01-31.
QString xmlvalue(const QString& name, const Value& value);
inline QString xmlvalue(const QString& name, const QString& value) {
    return xmlvalue(name, Value(value));
}
inline QString xmlvalue(const QString& name, const char* value) {
    return xmlvalue(name, Value(QString::fromUtf8(value)));
}

// The content of the first element `name` (any case) of `xml`, whose start tag holds
// `attributes` when given; the XML entities in it decoded. Empty when either tag is missing.
QString getxmlvari(const QString& name, const QString& xml, const QString& attributes = {});

// Query-string encoding: characters 0-9 : ; < = > ? @ A-Z, a-z and & stay; every other one
// becomes %XX of its Windows-1250 byte ("a b" -> "a%20b", "č" -> "%E8").
QString scriptkonverze(const QString& text);
// URL encoding: 0-9, A-Z, a-z and - _ . ~ ? & = stay; others %XX of their Windows-1250 byte.
QString urlencode(const QString& text);

// Two lower-case hexadecimal digits of 0 to 255; empty outside that range.
QString dechex(int number);
// The number modulo 2^32 as four bytes, lowest first (-1 -> ff ff ff ff).
QByteArray num2dword(qint64 number);
// The unsigned number of four bytes, lowest first; 0 when fewer are given.
quint32 ping_buf2dword(const QByteArray& bytes);

// True when the address is acceptable: local part, "@", domain, "." and extension, each not
// empty, of the letters A-Z, digits and . ! # $ % & ' * + / = ? ^ _ ` { | } ~ -; the local part
// does not begin with a dot.
bool mailkontrola(const QString& address);

// The text with every character outside the allowed set removed: the Czech alphabet in both
// cases; mode "FILENAME" adds digits, "-", "_", "." and the blank; a mode containing
// "PLUS_DIGITS" adds the digits ("COLUMNNAME", "COLUMNNAME_PLUS_DIGITS").
QString konvertvalidstring(const QString& text, const QString& mode);

// A carriage return before every line feed that has none.
QString lftocrlfconvert(const QString& text);

// The text of a JSON string with its escapes decoded ("P\u0159\u00edklad" -> "Příklad"),
// then kept to the characters of the locale's code page (1029 Czech and the other Central
// European ones: Windows-1250; others: Latin-1); characters outside it become "?". Text that
// is not a whole JSON string body has only its \uXXXX escapes decoded.
QString jsontoccp(const QString& text, int locale = 1029);

}  // namespace zelvar::knih
