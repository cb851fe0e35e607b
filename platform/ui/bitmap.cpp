/*
 * Keeps each bitmap as a Qt image inside its private Impl. Both loaders set up an image reader and
 * hand it to one decoder, which answers an empty bitmap when anything fails; copies duplicate the
 * Impl and moves swap it. Pixel access goes straight to that image.
 */
#include "platform/ui/bitmap.h"

#include <QBuffer>
#include <QImageReader>

#include <filesystem>

#include "platform/ui/ui_internal.h"

namespace ovui {

Bitmap::Bitmap() : m_impl(std::make_unique<Impl>()) {}

Bitmap::Bitmap(int cx, int cy, Color fill) : Bitmap() {
    if (cx <= 0 || cy <= 0) return;
    m_impl->image = QImage(cx, cy, QImage::Format_RGB32);
    m_impl->image.fill(toQColor(fill));
}

namespace {

constexpr int kMaxSide = Bitmap::kMaxSide;
constexpr int kAllocationLimitMB = 256;

// The size from the header is tested first, so an oversized picture is turned away before its
// pixels are decoded. Some formats tell no size beforehand, hence the second test on the decoded
// image.
Bitmap decode(QImageReader& reader) {
    Bitmap b;
    QImageReader::setAllocationLimit(kAllocationLimitMB);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide)) return b;
    QImage img;
    if (!reader.read(&img) || img.isNull() || img.width() > kMaxSide || img.height() > kMaxSide) return b;
    // Images of 8 bits or fewer keep their colour table; the others become 32-bit.
    if (img.depth() > 8 && img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    b.impl().image = std::move(img);
    return b;
}

}  // namespace

Bitmap Bitmap::fromBytes(const void* data, size_t length) {
    if (!data || length == 0 || length > size_t(64) << 20) return Bitmap();
    // No copy is made here: the array only points at the caller's memory, which is enough because
    // decoding ends before this returns.
    QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(length));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decode(reader);
}

Bitmap Bitmap::fromFile(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return Bitmap();
    QImageReader reader(QString::fromStdString(path));
    return decode(reader);
}

Bitmap::~Bitmap() = default;
Bitmap::Bitmap(const Bitmap& o) : m_impl(std::make_unique<Impl>(*o.m_impl)) {}
Bitmap& Bitmap::operator=(const Bitmap& o) {
    if (this != &o) *m_impl = *o.m_impl;
    return *this;
}
// Swapping with a fresh Impl leaves the source an empty bitmap that still works; impl() and the
// accessors dereference m_impl without a test.
Bitmap::Bitmap(Bitmap&& o) noexcept : m_impl(std::make_unique<Impl>()) { std::swap(m_impl, o.m_impl); }
Bitmap& Bitmap::operator=(Bitmap&& o) noexcept {
    std::swap(m_impl, o.m_impl);
    return *this;
}

bool Bitmap::isNull() const { return m_impl->image.isNull(); }
int Bitmap::width() const { return m_impl->image.width(); }
int Bitmap::height() const { return m_impl->image.height(); }

Color Bitmap::pixel(int x, int y) const {
    const QImage& img = m_impl->image;
    if (!img.valid(x, y)) return Color{0};
    return fromQRgb(img.pixel(x, y));
}

void Bitmap::setPixel(int x, int y, Color c) {
    QImage& img = m_impl->image;
    if (!img.valid(x, y)) return;
    // A palette image stores indexes, so setPixel there would take the colour for an index.
    // Converting first costs the image its palette: colorTable() is empty from then on.
    if (img.depth() <= 8) img = img.convertToFormat(QImage::Format_RGB32);
    img.setPixel(x, y, qRgb(c.red(), c.green(), c.blue()));
}

std::vector<Color> Bitmap::colorTable() const {
    std::vector<Color> out;
    if (m_impl->image.depth() > 8) return out;
    for (QRgb c : m_impl->image.colorTable()) out.push_back(fromQRgb(c));
    return out;
}

}  // namespace ovui
