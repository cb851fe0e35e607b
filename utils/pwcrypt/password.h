// Scrambles a text byte by byte under a key. The reversible form comes back with Decrypt; the
// one-way form is letters, digits and underscores starting with a letter, so it can stand in for
// a password and be compared with the one-way form of a newly typed one. Stored one-way forms are
// compared across deliverables, so every step of the scrambling is fixed.
#pragma once
#include <string>
#include <string_view>

namespace ov {
class Profile;
}

class CPassword {
public:
    // Where the client configuration may set the default key.
    static constexpr std::string_view kKeySection = "Orvane";
    static constexpr std::string_view kKeyName = "PasswordKey";

    // The built-in default key, used when the configuration sets none.
    static const char* BuiltInDefaultKey();
    // The default key: the configuration's [Orvane] PasswordKey when it is set and not empty,
    // else the built-in one. A null configuration gives the built-in key.
    static std::string DefaultKey(const ov::Profile* configuration);

    // A null key stands for the built-in default key.
    explicit CPassword(const char* key = BuiltInDefaultKey());
    // Under the default key of the given client configuration.
    explicit CPassword(const ov::Profile& configuration);
    CPassword(const CPassword& other) = default;
    CPassword& operator=(const CPassword& other) = default;
    ~CPassword() = default;

    // 0 when the text is already scrambled; otherwise scrambles it in place (one-way when oneWay
    // is non-zero) and returns 1.
    int Encrypt(int oneWay);
    // 0 when the text is not scrambled or was scrambled one-way; otherwise restores it and
    // returns 1.
    int Decrypt();

    const std::string& GetKey() const { return m_key; }
    int IsScrambled() const { return m_scrambled; }
    int IsOneWay() const { return m_oneWay; }

    // The caller puts the plain text here before Encrypt and reads the result from here.
    std::string m_text;

private:
    enum Mode { unscramble = 0, scramble = 1, oneWayScramble = 2 };
    void _mangle(Mode mode);

    std::string m_key;
    int m_scrambled = 0;
    int m_oneWay = 0;
};
