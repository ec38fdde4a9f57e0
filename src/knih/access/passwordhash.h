// Passwords of the company's users: `koduj` turns a password into the stored text of `h`
// (Argon2id with a fresh random salt, in libsodium's self-describing form), and
// `verifyPassword` checks a typed password against such a text. Two `koduj` results for the
// same password differ, so passwords are only ever compared by verification.
#pragma once

#include <QString>
#include <optional>

namespace zelvar::knih {

// The stored form of `password`; nullopt when the hash could not be computed (out of memory).
std::optional<QString> koduj(const QString& password);

// True when `stored` (a result of `koduj`) was made from `password`; false for any other text,
// an empty one included.
bool verifyPassword(const QString& password, const QString& stored);

}  // namespace zelvar::knih
