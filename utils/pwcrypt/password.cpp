#include "utils/pwcrypt/password.h"

#include <cstdint>

#include "platform/core/profile.h"

namespace {

bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// What a one-way form may hold: a letter first, then letters, digits and underscores.
bool Acceptable(uint8_t b, bool first) {
    if (first) return IsLetter(b);
    return IsLetter(b) || IsDigit(b) || b == '_';
}

}  // namespace

const char* CPassword::BuiltInDefaultKey() { return "QStandardPin3019"; }

std::string CPassword::DefaultKey(const ov::Profile* configuration) {
    if (configuration) {
        std::string key = configuration->Get(kKeySection, kKeyName);
        if (!key.empty()) return key;
    }
    return BuiltInDefaultKey();
}

CPassword::CPassword(const char* key) : m_key(key ? key : BuiltInDefaultKey()) {}

CPassword::CPassword(const ov::Profile& configuration) : m_key(DefaultKey(&configuration)) {}

int CPassword::Encrypt(int oneWay) {
    if (m_scrambled) return 0;
    _mangle(oneWay ? oneWayScramble : scramble);
    m_oneWay = oneWay;
    m_scrambled = 1;
    return 1;
}

int CPassword::Decrypt() {
    if (!m_scrambled || m_oneWay) return 0;
    _mangle(unscramble);
    m_scrambled = 0;
    m_oneWay = 0;
    return 1;
}

void CPassword::_mangle(Mode mode) {
    const size_t keyLength = m_key.size();
    size_t cursor = 0;  // the key's end (keyLength) gives a step of 0 and starts the key over
    for (size_t i = 0; i < m_text.size(); ++i) {
        uint8_t step = 0;
        if (cursor < keyLength) {
            step = static_cast<uint8_t>(m_key[cursor]);
        } else {
            cursor = 0;
        }
        if (keyLength > 0) ++cursor;

        uint8_t b = static_cast<uint8_t>(m_text[i]);
        if (mode == oneWayScramble) {
            b = static_cast<uint8_t>(b + step);
            while (!Acceptable(b, i == 0)) {
                b = static_cast<uint8_t>(b + step);
                step = static_cast<uint8_t>(step + 1);
            }
        } else {
            if (mode == unscramble) step = static_cast<uint8_t>(-step);
            b = static_cast<uint8_t>(b + step);
            if (b == 0) b = step;  // keeps the scrambled form free of zero bytes
        }
        m_text[i] = static_cast<char>(b);
    }
}
