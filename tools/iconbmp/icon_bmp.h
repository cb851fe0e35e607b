// iconbmp's conversion: a PNG picture of a desktop icon theme read (8 bits a channel, grey or
// colour, with or without alpha, not interlaced), and written as the 8-bit palette bitmap the
// toolbars draw: the picture's ink laid over the toolbar's face, the pixels the picture leaves
// clear in the face colour, which the toolbars take as transparent.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iconbmp {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Pixels top row first, four bytes each (red, green, blue, alpha).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Pictures larger than this are refused: the tool converts toolbar icons.
inline constexpr int kMaxSide = 256;

// The picture, or nullopt with error (not a PNG, a damaged chunk or stream, a kind this reader
// does not take).
std::optional<Image> ReadPng(std::string_view bytes, std::string& error);

struct BitmapOptions {
    Rgb face{192, 192, 192};   // the toolbar's transparent colour
    std::optional<Rgb> ink;    // every pixel's colour replaced (symbolic icons are one colour)
    uint8_t clearBelow = 32;   // an alpha below this leaves the face
};

// The bitmap file's bytes: a bottom-up 8-bit palette picture of the image's size, at most 256
// colours; the face is the colour of every clear pixel and of no other. Empty when the image has
// more colours than a palette holds.
std::string WriteBitmap(const Image& image, const BitmapOptions& options);

// "2e3436" or "#2e3436"; nullopt for anything else.
std::optional<Rgb> ParseRgb(std::string_view text);

// A name a picture may have in the repository and as a file: lower-case letters, digits and "-",
// beginning with a letter, at most 64 characters.
bool IsIconName(std::string_view name);

// The repository source of the category and its pictures' binary objects, one "<name>.bmp" file
// beside it each.
std::string CategorySource(const std::string& category, const std::vector<std::string>& names);

}  // namespace iconbmp
