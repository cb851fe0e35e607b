// The clipboard: text in UTF-8 and registered format numbers, one per name whatever its case.
#pragma once
#include <cstdint>
#include <string>

namespace ovui {

inline constexpr uint16_t CF_TEXT = 1, CF_HDROP = 15;

class Clipboard {
public:
    static void setText(const std::string& text);
    static std::string getText();
    // A number from 0xC000 for the name (the same for every case of it); 0 for an empty name or
    // when the numbers are used up.
    static uint16_t registerFormat(const std::string& name);
    // The name a format was registered with; empty for others.
    static std::string formatName(uint16_t format);
    // The MIME type that carries a registered format: "application/x-orvane-data" for the
    // system's own "OrvaneData", else "application/x-" and the name lower-cased.
    static std::string mimeType(uint16_t format);
};

}  // namespace ovui
