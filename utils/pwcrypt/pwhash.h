// Salted, slow hashes of passwords that are stored to be checked later: Argon2id through
// libsodium, kept in libsodium's text form, which carries its salt and cost with it
// ("$argon2id$v=19$m=<memory>,t=<passes>,p=<lanes>$<salt>$<hash>", fewer than 128 characters).
// Unlike the scrambled forms of password.h, nothing of the password can be worked out from it
// a byte at a time.
#pragma once
#include <string>
#include <string_view>

// What every hash's text begins with.
inline constexpr std::string_view kOVPasswordHashPrefix = "$argon2id$";

// The hash of password at the cost meant for interactive logons; false (the library cannot
// start, or no memory) with hash empty.
bool OVHashPassword(std::string_view password, std::string& hash);
// Whether password is the one hashed into hash; false for a text that is no such hash.
bool OVCheckPasswordHash(const std::string& hash, std::string_view password);
// Whether stored has the hash's text form.
bool OVIsPasswordHash(std::string_view stored);
// Whether a and b are equal, in a time that depends on their lengths only.
bool OVEqualInConstantTime(std::string_view a, std::string_view b);
