// Text and telephone values. COVString is the value of text fields and the string class of the
// value family: it keeps a case rule that every assignment from text applies, writes numbers as
// their canonical decimal text, concatenates, matches patterns and sound codes, and offers byte
// (B...) and character (C..., whole UTF-8 characters) string operations. COVPhone splits what the
// user typed into country code, national number and layout mask, and displays it with the
// country's standard layout or the typed one.
#pragma once
#include <string>

#include "common/datum.h"

// The canonical decimal text of v with at most maxDecimals and at least minDecimals decimals,
// "." as the point, no exponent (the text every number value and COVString use).
std::string OVDecimalText(double v, int maxDecimals, int minDecimals);

class COVString : public COVDatum {
    OV_DECLARE_DYNCREATE(COVString)
public:
    // Case rules.
    static constexpr uint16_t kCaseNone = 0;
    static constexpr uint16_t kCaseUpper = 1;
    static constexpr uint16_t kCaseLower = 2;
    static constexpr uint16_t kCaseFirstUpper = 3;

    COVString();
    COVString(const COVString& other);
    COVString(const char* text);
    // Takes other's text under this string's own case rule (the copy constructor takes the rule).
    COVString& operator=(const COVString& other);

    operator const char*() const { return m_strText.c_str(); }
    operator std::string&() { return m_strText; }
    const std::string& GetText() const { return m_strText; }

    // Sets the text and applies the case rule.
    COVString& operator=(char c);
    COVString& operator=(const char* text);
    COVString& operator=(const std::string& text) { return *this = text.c_str(); }
    // "Y" for non-zero, "N" for 0.
    COVString& operator=(int v);
    // The decimal text of v with this string's decimals settings.
    COVString& operator=(double v);
    COVString& operator+=(char c);
    COVString& operator+=(const char* text);
    char operator[](int index) const { return BGetAt(index); }

    uint16_t Assign(const COVDatum& source) override;
    int CanAssign(const COVDatum& source) const override;
    int Compare(const COVDatum& other, int ignoreCase = 0) const override;
    uint16_t Copy(const COVDatum& source) override;
    void GetAsString(std::string& text) const override;
    uint16_t GetDataType() const override;
    int HasFormat() const override;
    void Init(int fromConstructor) override;
    int IsNull() const override;
    uint16_t Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                     int ignoreCase = 0, int divideByZeroGivesZero = 0) override;
    uint16_t SetAsString(const char* text) override;

    void SetUpperCase();
    void SetLowerCase();
    void SetFirstUpperCase();
    int IsUpperCase() const { return m_nCaseRule == kCaseUpper; }
    int IsLowerCase() const { return m_nCaseRule == kCaseLower; }
    uint16_t GetCaseRule() const { return m_nCaseRule; }
    void SetMaxDecimals(int decimals) { m_nMaxDecimals = decimals; }
    void SetMinDecimals(int decimals) { m_nMinDecimals = decimals; }
    // Upper-cases the first character and every character after a blank.
    static void MakeFirstUpper(std::string& text);
    // Replaces occurrences of find, left to right, never inside inserted text: the first only
    // for count 1, at most count of them above 1, all for count 0 or less. Returns how many.
    int Subst(const char* find, const char* replace, int count);

    // Byte operations.
    int BGetLength() const { return static_cast<int>(m_strText.size()); }
    int GetLength() const { return BGetLength(); }
    int IsEmpty() const { return m_strText.empty() ? 1 : 0; }
    void Empty();
    char BGetAt(int index) const;
    COVString BLeft(int count) const;
    COVString BRight(int count) const;
    COVString BMid(int start) const;
    COVString BMid(int start, int count) const;
    // Removes n bytes from the end (n > 0) or -n from the start (n < 0).
    COVString& BTruncate(int n);
    int BCompare(const char* s, int count) const;
    int BCompareNoCase(const char* s, int count) const;
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    int Find(char c) const;
    int Find(const char* s) const;
    int FindOneOf(const char* set) const;
    int FindNoneOf(const char* set) const;

    // Character operations.
    int CGetLength() const;
    COVString CGetAt(int index) const;
    COVString CLeft(int count) const;
    COVString CRight(int count) const;
    COVString CMid(int start) const;
    COVString CMid(int start, int count) const;
    int CCompare(const char* s, int count) const;
    int CCompareNoCase(const char* s, int count) const;
    int CFind(const char* s) const;
    int CFindOneOf(const char* set) const;
    int CFindNoneOf(const char* set) const;

    // The sound code: first letter's place times 1000 plus up to three consonant-group digits.
    int Soundex() const;

private:
    void ApplyCaseRule();
    int GetByteIndex(int charIndex) const;
    int GetCharIndex(int byteIndex) const;

    std::string m_strText;
    uint16_t m_nCaseRule = kCaseNone;
    int m_nMaxDecimals = 15;
    int m_nMinDecimals = 0;
};

COVString operator+(const COVString& s, char c);
COVString operator+(char c, const COVString& s);
COVString operator+(const COVString& s, const char* text);
COVString operator+(const char* text, const COVString& s);

class COVPhone : public COVDatum {
    OV_DECLARE_DYNCREATE(COVPhone)
public:
    COVPhone();
    COVPhone(const COVPhone& other);
    COVPhone& operator=(const COVPhone& other);
    COVPhone& operator=(const char* text);

    void GetCountryCode(std::string& code) const { code = m_strCountryCode; }
    void GetExtension(std::string& extension) const;
    void GetPhoneNumber(std::string& number) const;
    int IsLayoutKept() const { return m_bLayoutKept; }

    uint16_t Assign(const COVDatum& source) override;
    int CanAssign(const COVDatum& source) const override;
    int Compare(const COVDatum& other, int ignoreCase = 0) const override;
    void GetAsFormattedString(std::string& text, const char* format = nullptr) const override;
    // Country code (left out for "+1"), national number, and a line feed and the mask when the
    // typed layout is kept.
    void GetAsString(std::string& text) const override;
    uint16_t GetDataType() const override;
    int HasFormat() const override;
    void Init(int fromConstructor) override;
    int IsNull() const override;
    uint16_t Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                     int ignoreCase = 0, int divideByZeroGivesZero = 0) override;
    uint16_t SetAsFormattedString(const char* text, const char* format = nullptr) override;
    uint16_t SetAsString(const char* text) override;
    // The mask is set only by parsing.
    void SetFormat(const char* format) override;

private:
    // Keeps the significant characters of number and builds the mask of what was typed.
    void Extract(std::string& number, std::string& mask) const;
    void Extract(std::string& number) const;
    // Removes the country-code places and the extension part of a mask.
    void CleanFormat(std::string& mask, int codeLength) const;
    uint16_t FailDisplay();

    std::string m_strNumber;
    std::string m_strCountryCode;
    int m_bLayoutKept = 0;
};
