// What the bitmap sources share: row lengths and table sizes of a header, and the screen grid
// of tiling.
#pragma once
#include <cstdint>

#include "platform/ui/geometry.h"
#include "uiframe/controls/dib.h"

namespace dib {

// The standard's padded row: ((width x bits + 31) / 32) x 4 bytes.
int64_t RowBytes(int64_t width, int bits);
int64_t AbsHeight(const BITMAPINFOHEADER& h);
// The pixel array's size: biSizeImage, else the height's rows.
int64_t BitsSize(const BITMAPINFOHEADER& h);
// Colour-table entries the header asks for: biClrUsed, else 2, 16 or 256 for 1, 4 and 8 bits.
int64_t TableEntries(const BITMAPINFOHEADER& h);
// A 16-bit or 32-bit image whose three colour masks follow the 40-byte header.
bool HasMasks(const BITMAPINFOHEADER& h);

// The bounds of a picture read from outside: at most kMaxPixels pixels, and its decoded image (4
// bytes a pixel) at most kMaxExpansion times the pixel data it is decoded from, so that a few
// bytes of runs cannot declare an image of hundreds of megabytes.
inline constexpr int64_t kMaxPixels = 64'000'000;
inline constexpr int64_t kMaxExpansion = 1024;
bool IsBoundedPicture(const BITMAPINFOHEADER& h, uint64_t dataBytes);
// The pixel data a decode reads of a bits block of size bytes.
uint64_t DecodedData(const BITMAPINFOHEADER& h, uint64_t size);

// Where tiles of size cx by cy start for a rectangle at (x, y) of wnd: the screen point truncated
// down to the grid, in wnd's client coordinates.
ovui::Point GridStart(const ovui::Window& wnd, int x, int y, int cx, int cy);

}  // namespace dib
