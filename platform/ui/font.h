// Fonts made from the platform's logical font description. Faces the system's configuration names
// are pinned to installed families by one substitution table, in production as in tests.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace ovui {

// The layer's default face (the common library's default font specification names it too).
inline constexpr const char* kDefaultFace = "MS Sans Serif";
inline constexpr int FW_NORMAL = 400, FW_BOLD = 700;
inline constexpr size_t kMaxFaceChars = 31;

struct FontSpec {
    std::string face;  // at most kMaxFaceChars characters; longer is cut
    // Negative: the character height in pixels; positive: the cell height; 0: the default size.
    int height = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;

    // A point size in tenths at 96 dpi: 100 (10 pt) gives -13.
    static FontSpec fromPointTenths(const std::string& face, int tenths, int weight = FW_NORMAL,
                                    bool italic = false, bool underline = false);
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct FontMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;  // height minus the character height
    int externalLeading = 0;
    int avgCharWidth = 0;
    int maxCharWidth = 0;
};

// DT_ flags of drawing and measuring text.
inline constexpr uint32_t DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                          DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20,
                          DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_RTLREADING = 0x20000;

// A shared handle: copies are the same font.
class Font {
public:
    struct Impl;
    Font();  // the default font
    explicit Font(const FontSpec& spec);
    ~Font();
    Font(const Font&);
    Font& operator=(const Font&);

    const FontSpec& spec() const;
    FontMetrics metrics() const;
    Size textExtent(const std::string& text) const;
    // The rectangle {0, 0, cx, cy} text needs when drawn within width with the DT_ flags.
    Rect calcRect(const std::string& text, int width, uint32_t flags) const;
    // The family the system really gave.
    std::string actualFace() const;

    const Impl& impl() const { return *m_impl; }

private:
    std::shared_ptr<const Impl> m_impl;
};

// Installed families plus the substituted faces.
std::vector<std::string> fontFamilies();

}  // namespace ovui
