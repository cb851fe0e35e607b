// Bitmaps of the dialogs and controls. COVDIB keeps one device-independent bitmap in the packed
// memory form of the platform's standard (a 40-byte info header, its colour table, the pixel
// array): read from BMP images (a path, a file object, a memory block) and bitmap resources,
// created blank, turned into its black-and-white, embossed grey or enlarged variant, and drawn
// through a painter from an image made once per change. COVBitmap holds one prepared image and
// draws it plainly, with a transparent colour or tiled.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/bitmap.h"

namespace ov {
class FileObject;
struct ResourceTable;
}  // namespace ov

class COVBitmapDef;
class COVModel;

namespace ovui {
class Painter;
class Window;
}  // namespace ovui

// The standard's header and colour-table entry, byte for byte.
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // negative: the rows run from the top
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

inline constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

class COVBitmap;

// The colour the pack's pictures leave out when buttons and boxes draw them: light grey.
inline constexpr ovui::Color kPictureTransparent = ovui::Color::rgb(192, 192, 192);

// The shared halftone palette of a palette device.
using COVPalette = std::vector<ovui::Color>;

class COVDIB : public ov::Object {
    OV_DECLARE_SERIAL(COVDIB)

public:
    COVDIB();
    COVDIB(const COVDIB& other);
    COVDIB& operator=(const COVDIB& other);
    ~COVDIB() override;

    // 0 without a header.
    int GetWidth() const;
    int GetHeight() const;

    // Every int result is 1 for success and 0 for failure; a failure leaves the image as it was.
    // In slot order (derived image classes rely on it):
    // A blank 8-bit image, every pixel index 0 of a grey ramp; 0 for a side that is negative or
    // above ovui::Bitmap::kMaxSide.
    virtual int Create(int width, int height);
    // A bitmap resource by name: of module's table, or with a null module of the first entered
    // table that holds it.
    virtual int Load(const ov::ResourceTable* module, const char* name);
    // A bitmap resource by id, from the first entered table that holds it.
    virtual int Load(unsigned id);
    // A BMP image held in memory (read in place, never kept).
    virtual int Load(const void* data, int length);
    // A BMP file.
    virtual int Load(const char* path);
    // A BMP image at the file's position.
    virtual int Load(ov::FileObject* file);
    virtual void Draw(ovui::Painter& dc, int x, int y);
    // The whole image stretched into the rectangle.
    virtual void Draw(ovui::Painter& dc, int x, int y, int width, int height);
    // At its own size, the pixels of the transparent colour left out.
    virtual void DrawTransparent(ovui::Painter& dc, int x, int y, ovui::Color transparent);
    // Copies aligned to a grid fixed to the screen, so tiled windows line up; only inside the
    // rectangle (client coordinates of wnd).
    virtual void Tile(ovui::Window* wnd, ovui::Painter& dc, const ovui::Rect& rect);
    virtual void Tile(ovui::Window* wnd, ovui::Painter& dc, int x, int y, int width, int height);

    // A new device bitmap of the image; out is null on failure (an empty image).
    int CreateBitmap(std::unique_ptr<COVBitmap>& out);
    // The variants, in place (8-bit, the colours in order of first use).
    int ConvertToBnW(ovui::Color transparent);
    int ConvertToGray(ovui::Color face);
    int ZoomBitmap(int factor);

    static int IsPaletteDevice();
    // 1 and the shared palette on a palette device, else 0 and null.
    static int GetPalette(const COVPalette*& out);

    // The blocks as the standard lays them out. Writing through them is allowed: the image the
    // painter draws is made again afterwards.
    BITMAPINFO* GetBitmapInfoAddress();
    const BITMAPINFO* GetBitmapInfoAddress() const;
    uint8_t* GetBitsAddress();
    const uint8_t* GetBitsAddress() const;
    RGBQUAD* GetClrTabAddress();  // null when the image has no colour table
    const RGBQUAD* GetClrTabAddress() const;
    int GetClrTabSize() const;  // the entries in use

    // The sizes of the two blocks (0 when absent) and the entries the header block has room for.
    size_t GetHeaderBlockSize() const { return m_header.size(); }
    size_t GetBitsBlockSize() const { return m_bits.size(); }
    int GetClrTabCapacity() const { return m_nClrCapacity; }

protected:
    // The header block's size: the header and its colour table.
    static int GetInfoSize(const BITMAPINFOHEADER* header);
    // The pixel array's size.
    static int GetBitsSize(const BITMAPINFOHEADER* header);
    // The colour-table index of a pixel of a 4-bit or 8-bit image (0 when it cannot be read).
    int GetPixelValue(int x, int y, unsigned& value) const;
    int SetPixelValue(int x, int y, unsigned value);
    // The colour of a pixel (black when it cannot be read).
    int GetPixelColor(int x, int y, ovui::Color& color) const;
    // Writes the first entry of that colour, appended when the table has room.
    int SetPixelColor(int x, int y, ovui::Color color);
    // The variants made pixel by pixel through the two functions above (byPixel), or through the
    // colour table, each entry mapped once: the same result.
    int MakeBnW(ovui::Color transparent, bool byPixel);
    int MakeGray(ovui::Color face, bool byPixel);
    int MakeZoom(int factor, bool byPixel);

private:
    bool IsEmpty() const { return m_header.empty() || m_bits.empty(); }
    BITMAPINFOHEADER Header() const;
    // Takes the new blocks in place of the old.
    void Replace(std::vector<uint8_t> header, std::vector<uint8_t> bits, bool clrTab, int count, int capacity);
    int LoadResourceBytes(const unsigned char* bytes, size_t size);
    // The image the painter draws, made when the DIB changed since it was last made.
    const ovui::Bitmap& Image();
    void Changed() { m_imageMade = false; }
    // True when (x, y) of a 4-bit or 8-bit image lies in the pixel array: its byte offset.
    bool PixelOffset(int x, int y, size_t& offset, int& bits) const;
    // The table index SetPixelColor writes for the colour in an image of that depth, the entry
    // appended when there is room; -1 when there is none.
    int TableIndex(ovui::Color color, int bits);
    // Every pixel's colour through map into out, a blank image factor times as wide and high,
    // each pixel as a factor by factor block.
    using ColorMap = std::function<ovui::Color(ovui::Color)>;
    void MapByPixel(COVDIB& out, const ColorMap& map, int factor) const;
    // The same with each colour-table entry mapped and looked up in out once.
    void MapByTable(COVDIB& out, const ColorMap& map, int factor) const;
    // The grey variant's emboss on out's pixels.
    static void EmbossByPixel(COVDIB& out, ovui::Color face, ovui::Color shadow, ovui::Color highlight);
    static void EmbossByIndex(COVDIB& out, ovui::Color face, ovui::Color shadow, ovui::Color highlight);

    std::vector<uint8_t> m_header;  // the info header and its colour table
    std::vector<uint8_t> m_bits;
    bool m_bClrTab = false;  // the colour table starts just behind the header
    int m_nClrCount = 0;
    int m_nClrCapacity = 0;
    ovui::Bitmap m_image;
    bool m_imageMade = false;
};

// One prepared image, drawn at its own size.
class COVBitmap {
public:
    COVBitmap() = default;
    explicit COVBitmap(ovui::Bitmap image) : m_image(std::move(image)) {}

    // The bitmap resource of that id in place of the image; 0 when none decodes.
    int LoadBitmap(unsigned id);
    void Attach(ovui::Bitmap image) { m_image = std::move(image); }
    const ovui::Bitmap& GetImage() const { return m_image; }
    bool IsNull() const { return m_image.isNull(); }
    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }

    void Draw(ovui::Painter& dc, int x, int y) const;
    void DrawTransparent(ovui::Painter& dc, int x, int y, ovui::Color transparent) const;
    // The screen grid of COVDIB::Tile without a clip: a copy is cut where it would reach below
    // 0 or past the rectangle's right or bottom edge; copies that start left of or above the
    // rectangle (at 0 or beyond) are drawn whole.
    void Tile(ovui::Window* wnd, ovui::Painter& dc, int x, int y, int width, int height) const;
    void Tile(ovui::Window* wnd, ovui::Painter& dc, const ovui::Rect& rect) const;

private:
    ovui::Bitmap m_image;
};

// The picture of a repository bitmap, which the caller owns; null without a model or data, or
// when the data does not load.
COVDIB* OVPictureOfBitmapDef(COVModel* model, COVBitmapDef* bitmap);
