/*
 * Compares texts in Czech order and makes that order and a Unicode lower-case function available
 * to SQLite. Code points come from a UTF-16 or UTF-8 source, next turns them into weights, taking
 * CH as one element, and compareSources goes through both texts by primary weight first and by
 * accent in a second pass. Both public comparisons share that code, so lists sorted in memory
 * agree with those sorted by the database. Weights below U+0250 come from a table built once.
 */
#include "knih/data/collation.h"

#include <sqlite3.h>

#include <QChar>
#include <array>

namespace zelvar::knih {

namespace {

// Primary weights: 0 ends a text; blanks, then punctuation and symbols, then digits, then
// letters (four slots per Latin letter, so Č can follow C and CH can follow H), then the rest.
constexpr int kBlank = 1;
// Symbols end at 201 (10 + 128 + 63), digits run from 250 to 259 and letters from 300 to 401, so
// the groups do not overlap.
constexpr int kSymbolBase = 10;
constexpr int kDigitBase = 250;
constexpr int kLetterBase = 300;
constexpr int kOtherBase = 1000;

struct Weight {
    int primary = 0;
    int secondary = 0;  // accent, 0 = none
};

// With slot 0 for the letter itself, c is 308, č 309 and d 312; h is 328, CH 329 and i 332.
int letterWeight(char16_t lowerAscii, int slot) {
    return kLetterBase + 4 * (lowerAscii - u'a') + slot;
}

// Weights of the code points up to U+024F, worked out once from Unicode decompositions.
struct Table {
    std::array<Weight, 0x250> w;
    Table() {
        for (char32_t cp = 0; cp < 0x250; ++cp) w[cp] = compute(cp);
    }
    static Weight compute(char32_t cp) {
        const QChar c(static_cast<char16_t>(cp));
        // Code point 0 counts as a blank too, since the primary weight 0 is kept for the end of
        // the text.
        if (cp <= 0x20 || cp == 0xA0) return {kBlank, 0};
        if (cp >= u'0' && cp <= u'9') return {kDigitBase + int(cp - u'0'), 0};
        const char16_t lower = QChar::toLower(static_cast<char16_t>(cp));
        if (lower >= u'a' && lower <= u'z') return {letterWeight(lower, 0), 0};
        // Letters of their own in the Czech alphabet.
        switch (lower) {
            case u'č':
                return {letterWeight(u'c', 1), 0};
            case u'ř':
                return {letterWeight(u'r', 1), 0};
            case u'š':
                return {letterWeight(u's', 1), 0};
            case u'ž':
                return {letterWeight(u'z', 1), 0};
            default:
                break;
        }
        if (cp < 0x80) return {kSymbolBase + int(cp), 0};
        // Accented letters: the base letter with the accent as the second level.
        if (c.decompositionTag() == QChar::Canonical) {
            // The lower-case form is decomposed, so Ď and ď get the same weights: those of d, with
            // the code of the caron as accent.
            const QString d = QChar(lower).decomposition();
            if (d.size() >= 2) {
                const char16_t base = d.at(0).unicode();
                if (base >= u'a' && base <= u'z')
                    return {letterWeight(base, 0), int(d.at(1).unicode())};
            }
        }
        if (lower == u'ß') return {letterWeight(u's', 0), 1};
        if (c.isLetterOrNumber()) return {kOtherBase + int(cp), 0};
        return {kSymbolBase + 128 + int(cp & 0x3F), 0};
    }
};

const Table& table() {
    static const Table t;
    return t;
}

Weight weightOf(char32_t cp) {
    if (cp < 0x250) return table().w[cp];
    return {kOtherBase + int(cp), 0};
}

// Code points of a UTF-16 text.
struct Utf16Source {
    const QChar* p;
    const QChar* end;
    bool done() const { return p >= end; }
    char32_t get() {
        const char16_t u = (p++)->unicode();
        if (QChar::isHighSurrogate(u) && p < end && p->isLowSurrogate())
            return QChar::surrogateToUcs4(u, (p++)->unicode());
        return u;
    }
    char32_t peek() const { return p < end ? p->unicode() : 0; }
};

// Code points of a UTF-8 text (malformed bytes count as themselves).
struct Utf8Source {
    const unsigned char* p;
    const unsigned char* end;
    bool done() const { return p >= end; }
    char32_t get() {
        const unsigned char b = *p++;
        if (b < 0x80) return b;
        // `extra` is the number of continuation bytes the lead byte announces. For č (C4 8D) it is
        // 1: cp starts as 4 and becomes (4 << 6) | 0x0D = 0x10D. The loop stops at the end of the
        // text or at a byte that is no continuation.
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t cp = b & (0x3F >> extra);
        if (extra == 0) return b;
        for (; extra > 0 && p < end && (*p & 0xC0) == 0x80; --extra) cp = (cp << 6) | (*p++ & 0x3F);
        return cp;
    }
    char32_t peek() const { return p < end ? *p : 0; }
};

// Next collation element: CH (either case) is one letter.
template <class Source>
Weight next(Source& s) {
    if (s.done()) return {0, 0};
    const char32_t cp = s.get();
    // Peeking at one code unit or byte is enough, because h and H are single ones in both
    // encodings.
    if ((cp == u'c' || cp == u'C') && (s.peek() == u'h' || s.peek() == u'H')) {
        s.get();
        return {letterWeight(u'h', 1), 0};
    }
    return weightOf(cp);
}

template <class Source>
int compareSources(Source a, Source b) {
    // Unread copies for the second pass. That pass is reached only with equal primary weights, so
    // both texts have the same number of elements and end together.
    const Source a2 = a, b2 = b;
    // First level: letters.
    for (;;) {
        const Weight x = next(a), y = next(b);
        if (x.primary != y.primary) return x.primary < y.primary ? -1 : 1;
        if (x.primary == 0) break;
    }
    // Second level: accents, from the left.
    a = a2;
    b = b2;
    for (;;) {
        const Weight x = next(a), y = next(b);
        if (x.secondary != y.secondary) return x.secondary < y.secondary ? -1 : 1;
        if (x.primary == 0) return 0;
    }
}

void sqliteLower(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // sqlite3_value_text comes first: it may convert the value to UTF-8, and sqlite3_value_bytes
    // then gives the length of that form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const QByteArray lower =
        QString::fromUtf8(text, sqlite3_value_bytes(arguments[0])).toLower().toUtf8();
    // SQLITE_TRANSIENT has SQLite copy the bytes, as `lower` is gone on return.
    sqlite3_result_text(context, lower.constData(), int(lower.size()), SQLITE_TRANSIENT);
}

int sqliteCompare(void*, int aLength, const void* a, int bLength, const void* b) {
    return czechCompareUtf8(static_cast<const char*>(a), aLength, static_cast<const char*>(b),
                            bLength);
}

}  // namespace

int czechCompare(const QString& a, const QString& b) {
    return compareSources(Utf16Source{a.constData(), a.constData() + a.size()},
                          Utf16Source{b.constData(), b.constData() + b.size()});
}

int czechCompareUtf8(const char* a, int aLength, const char* b, int bLength) {
    auto ua = reinterpret_cast<const unsigned char*>(a);
    auto ub = reinterpret_cast<const unsigned char*>(b);
    return compareSources(Utf8Source{ua, ua + aLength}, Utf8Source{ub, ub + bLength});
}

bool registerCzechCollation(sqlite3* handle) {
    if (!handle) return false;
    (void)table();
    // The weights are ready before SQLite makes its first comparison.
    return sqlite3_create_collation_v2(handle, "czech", SQLITE_UTF8, nullptr, &sqliteCompare,
                                       nullptr) == SQLITE_OK;
}

bool registerTextFunctions(sqlite3* handle) {
    if (!handle) return false;
    return sqlite3_create_function_v2(handle, "unicode_lower", 1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &sqliteLower,
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace zelvar::knih
