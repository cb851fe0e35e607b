// Points, sizes, rectangles and colours with the window system's conventions: a rectangle's right
// and bottom are exclusive, coordinates are client or screen ones, a colour is the word 0x00BBGGRR
// that preferences store as its decimal value.
#pragma once
#include <cstdint>

namespace ovui {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    Size size() const { return {width(), height()}; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Rect intersect(const Rect& o) const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
    uint32_t value = 0;  // 0x00BBGGRR

    static constexpr Color rgb(int r, int g, int b) {
        return Color{uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16};
    }
    int red() const { return int(value & 0xFF); }
    int green() const { return int(value >> 8 & 0xFF); }
    int blue() const { return int(value >> 16 & 0xFF); }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace ovui
