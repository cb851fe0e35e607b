// COVFontSpec: a font given as text, "face-size[-style]" (Arial-8-bold italic), where the style is
// "normal" or blank-separated words for the weight, italic and underline. The specification is
// parsed and checked here; the user interface makes a screen font of its description.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "common/object_base.h"

// What a screen font is made from: the platform's logical font description.
struct OVFontDescription {
    static constexpr size_t kMaxFaceChars = 31;

    int m_height = 0;  // tenths of a point
    int m_weight = 400;
    int m_italic = 0;
    int m_underline = 0;
    int m_charSet = 1;  // the platform's default character set
    std::string m_faceName;  // at most kMaxFaceChars characters
};

class COVFontSpec : public COVObjectBase {
public:
    static constexpr const char* kDefaultFace = "MS Sans Serif";

    COVFontSpec();
    ~COVFontSpec() override;

    // The default font: "MS Sans Serif", 10 points, regular, m_isDefault set.
    void SetDefault();
    // Parses a specification; 0, or 27102 (style word), 27103 (typeface), 27104 (specification),
    // 27105 (size) with the fields as far as they were set. Clears m_isDefault.
    uint16_t ParseSpec(const char* spec);
    // Parses spec, or sets the default font when it is empty or not valid.
    COVFontSpec& operator=(const char* spec);
    // Copies the face and the five values.
    COVFontSpec& operator=(const COVFontSpec& other);

    // The description of the screen font for this specification; 0 when desc is null.
    int CreateFont(OVFontDescription* desc) const;

    // The installed font families, visited in turn until visit returns true. The user interface
    // installs its source; without one every non-empty face counts as installed.
    using FamilyVisitor = std::function<bool(const std::string& family)>;
    using FamilySource = void (*)(const FamilyVisitor& visit);
    static void SetFamilySource(FamilySource source);

    std::string m_faceName = kDefaultFace;
    int m_pointSize = 10;
    int m_weight = 400;
    int m_italic = 0;
    int m_underline = 0;
    int m_isDefault = 1;

private:
    // True when a family of exactly that name is installed.
    int IsFontName(const std::string& face);

    // The class-wide search state, under m_criticalSection.
    static std::mutex m_criticalSection;
    static std::string s_searchName;
    static int s_found;
    std::unique_lock<std::mutex> m_lock;
};
