// What the bitmap sources share: row lengths and table sizes of a header, and the screen grid
// of tiling.
#pragma once
#include <cstdint>

#include "platform/ui/geometry.h"
#include "uiframe/dialogs/dib.h"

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

// Where tiles of size cx by cy start for a rectangle at (x, y) of wnd: the screen point truncated
// down to the grid, in wnd's client coordinates.
ovui::Point GridStart(const ovui::Window& wnd, int x, int y, int cx, int cy);

}  // namespace dib
