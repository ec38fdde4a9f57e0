// Text rules shared by several areas: file names made from user or record text.
#pragma once

#include <QString>

namespace zelvar::knih {

// Keeps only the letters of the Czech alphabet (with or without diacritics, either case),
// digits, blank, period, underscore and hyphen; every other character is dropped, so the
// result cannot name another folder. "Faktury/2024: přehled" gives "Faktury2024 přehled".
QString validfilename(const QString& name);

// The text without its trailing blanks (stored texts keep no padding).
QString rtrimmed(const QString& text);

}  // namespace zelvar::knih
