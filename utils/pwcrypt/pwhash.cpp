#include "utils/pwcrypt/pwhash.h"

#include <sodium.h>

namespace {

bool SodiumReady() { return sodium_init() >= 0; }

}  // namespace

bool OVHashPassword(std::string_view password, std::string& hash) {
    hash.clear();
    if (!SodiumReady()) return false;
    char text[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(text, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    hash = text;
    return true;
}

bool OVCheckPasswordHash(const std::string& hash, std::string_view password) {
    if (!OVIsPasswordHash(hash) || hash.size() >= crypto_pwhash_STRBYTES || !SodiumReady()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool OVIsPasswordHash(std::string_view stored) { return stored.substr(0, kOVPasswordHashPrefix.size()) == kOVPasswordHashPrefix; }

bool OVEqualInConstantTime(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}
