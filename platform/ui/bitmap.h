// A device-independent bitmap: pixels in memory, copied by value.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace ovui {

class Bitmap {
public:
    struct Impl;
    // The largest width and height an image may have.
    static constexpr int kMaxSide = 8192;
    Bitmap();  // empty
    Bitmap(int cx, int cy, Color fill = Color::rgb(255, 255, 255));
    // Decoded from image file bytes or a regular file, within a size and memory cap; empty on
    // any failure.
    static Bitmap fromBytes(const void* data, size_t length);
    static Bitmap fromFile(const std::string& path);
    ~Bitmap();
    Bitmap(const Bitmap&);
    Bitmap& operator=(const Bitmap&);
    Bitmap(Bitmap&&) noexcept;
    Bitmap& operator=(Bitmap&&) noexcept;

    bool isNull() const;
    int width() const;
    int height() const;
    Size size() const { return {width(), height()}; }
    Color pixel(int x, int y) const;  // black outside
    void setPixel(int x, int y, Color c);
    // The palette of an image of 8 bits or fewer per pixel, else empty.
    std::vector<Color> colorTable() const;

    Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ovui
