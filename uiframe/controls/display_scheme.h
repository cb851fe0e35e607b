// COVDisplayScheme: one named colour scheme of the client (follow the system colours, 3-D dialog
// controls, 34 colours of the lists, forms and bars), its built-in colours and its place in the
// user's preferences: "CurrentScheme", or a saved scheme in "Schemes" under its name.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/object.h"

class COVModel;

using COLORREF = uint32_t;  // 0x00BBGGRR

// The built-in scheme names: a stored name equal to one of them (in any case) is built in.
inline constexpr uint16_t OVSTR_SCHEME_ORIGINAL = 22543, OVSTR_SCHEME_CLASSIC = 22544, OVSTR_SCHEME_STANDARD = 22545,
                          OVSTR_SCHEME_SYSTEM = 22546;

class COVDisplayScheme : public ov::Object {
public:
    static constexpr int kColorCount = 34;

    // Empty name, not built in, system colours and 3-D controls on, every colour 0.
    COVDisplayScheme();
    ~COVDisplayScheme() override;
    COVDisplayScheme(const COVDisplayScheme&) = delete;

    // The two switches and the colours; name, name id and built-in stay.
    void CopyScheme(const COVDisplayScheme* other);
    COVDisplayScheme& operator=(const COVDisplayScheme& other);
    // Non-zero: the table for displays that are not palette devices; zero: the palette-device
    // table. System colours off, 3-D controls on.
    void ResetDefaultColors(int notPalette);
    // The derivation from the system colours as they are now. System colours and 3-D controls on.
    void ResetSystemColors();
    // The named saved scheme, or with a null name the current one; nothing without it. A switch
    // or colour whose text holds no decimal number that fits 32 bits keeps its value.
    void GetPhysDefPrefs(COVModel* model, const char* name);
    // Written as the named saved scheme, or the current one; the preferences marked changed.
    void SetPhysDefPrefs(COVModel* model, const char* name);

    // The preference key of colour index.
    static const char* ColorKey(int index);

    std::string m_strName;
    int m_nNameId = 0;
    int m_bBuiltIn = 0;
    int m_bSystemColors = 1;
    int m_b3DControls = 1;
    COLORREF m_colors[kColorCount] = {};
};
