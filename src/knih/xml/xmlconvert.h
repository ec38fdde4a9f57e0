// Value conversions the two XML wrappers share: date patterns (`DD`, `MM`, `RRRR`), the pair of
// logical words ("Y/N", "A/N", "true/false"), numbers read with a decimal point or comma and
// written without trailing zeros, and the removal of characters XML cannot hold.
#pragma once

#include <QString>
#include <optional>

#include "knih/core/date.h"
#include "knih/core/decimal.h"

namespace zelvar::knih::xmlconvert {

// `pattern` with DD, MM and RRRR replaced by the two-digit day, month and four-digit year;
// every other character is literal. An empty date gives an empty text.
QString formatDate(const Date& date, const QString& pattern);
// Reads a date written by `pattern`; an empty date for text that does not fit.
Date parseDate(const QString& text, const QString& pattern);

// The word for true (before the slash) or false (after it).
QString logicalWord(const QString& pair, bool value);

// Exact decimal text with a decimal point and no trailing zeros: 12.5, 1500, -0.25.
QString plainNumber(const Decimal& value);
// A number written with a decimal point or comma (blanks ignored); zero for anything else.
Decimal parseNumber(const QString& text);

// The text without characters that are not allowed in an XML document (control characters
// other than tab, line feed and carriage return), so any value yields well-formed XML.
QString xmlSafe(const QString& text);

}  // namespace zelvar::knih::xmlconvert

#include <pugixml.hpp>

namespace zelvar::knih::xmlconvert {

// Parses `text` (when not empty) or the file `path` into `doc`, with comments kept and the XML
// declaration kept; a file declaring windows-1250 is converted first. False with the parser's
// reason (or the missing file) in `reason`.
bool parseXml(pugi::xml_document& doc, const QString& path, const QString& text, QString* reason);

// The document as text (UTF-8 declaration kept when it has one), indented with tabs.
QString serialize(const pugi::xml_node& node);

}  // namespace zelvar::knih::xmlconvert
