/*
 * Keeps a device-independent bitmap as two byte blocks, the info header with its colour table or
 * masks, and the pixel rows. Loads from a path, from memory or from a resource holding BMP bytes
 * all lead to the file-object Load, while other resource images are decoded and packed anew. Each
 * load builds its result in local blocks and hands them to Replace at the very end, so a failed
 * load leaves the earlier image untouched. Replace, assignment and the writable address getters
 * all call Changed, since the contents may differ afterwards. The six-level palette at the end is
 * separate from any image.
 */
#include "uiframe/controls/dib.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/core/file_object.h"
#include "platform/core/resource.h"
#include "platform/core/text.h"
#include "platform/ui/system.h"
#include "uiframe/controls/dib_internal.h"

// Headers are copied between file bytes and BITMAPINFOHEADER with memcpy, which gives the right
// field values just on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "the packed form is little-endian");

OV_IMPLEMENT_SERIAL(COVDIB, ov::Object, 0)

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kCoreHeaderSize = 12;
constexpr int kTableEntries = 256;
// A block of this size has room for a full 256-entry table, so Load can read 1024 bytes behind the
// header whatever the image's depth.
constexpr size_t kFileHeaderBlock = kInfoHeaderSize + 4 * kTableEntries;  // 1064

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t DWord(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool IsFileDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

}  // namespace

namespace dib {

// Rows are padded to whole 32-bit units. Five pixels of 24 bits are 120 bits; (120 + 31) / 32 is 4
// units, so 16 bytes with one unused.
int64_t RowBytes(int64_t width, int bits) { return width <= 0 || bits <= 0 ? 0 : (width * bits + 31) / 32 * 4; }

// Widened before the sign is changed, because the lowest 32-bit height has no positive 32-bit
// counterpart.
int64_t AbsHeight(const BITMAPINFOHEADER& h) { return h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight); }

int64_t BitsSize(const BITMAPINFOHEADER& h) {
    // A stated biSizeImage is taken as it is, even when it is less than the rows need. Callers
    // that rely on whole uncompressed rows must take the larger of this and the computed size.
    if (h.biSizeImage) return h.biSizeImage;
    // A top-down image's height is negative; its rows take the same room.
    return AbsHeight(h) * RowBytes(h.biWidth, h.biBitCount);
}

int64_t TableEntries(const BITMAPINFOHEADER& h) {
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) return 0;
    // A biClrUsed of 0 means the full table for the depth: 2, 16 or 256 entries. Deeper images
    // count as having none, whatever the field says.
    return h.biClrUsed ? int64_t(h.biClrUsed) : int64_t(1) << h.biBitCount;
}

bool HasMasks(const BITMAPINFOHEADER& h) {
    return h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
}

bool IsBoundedPicture(const BITMAPINFOHEADER& h, uint64_t dataBytes) {
    const int64_t pixels = int64_t(h.biWidth < 0 ? 0 : h.biWidth) * AbsHeight(h);
    // Two limits apply: the pixel count itself, and four bytes per pixel measured against the
    // stored data. The second refuses a tiny file that declares a huge picture. Both factors are
    // widened to 64 bits before multiplying.
    return pixels <= kMaxPixels && uint64_t(pixels) * 4 <= uint64_t(kMaxExpansion) * dataBytes;
}

uint64_t DecodedData(const BITMAPINFOHEADER& h, uint64_t size) {
    // Bytes beyond the image's own size do not count, so padding at the end of a file cannot raise
    // the limit in IsBoundedPicture.
    return std::min<uint64_t>(size, uint64_t(BitsSize(h)));
}

}  // namespace dib

// ---- construction and the memory form

COVDIB::COVDIB() = default;
COVDIB::~COVDIB() = default;

COVDIB::COVDIB(const COVDIB& other) : ov::Object(other) { *this = other; }

COVDIB& COVDIB::operator=(const COVDIB& other) {
    // The target is cleared before anything is copied, so assigning an image to itself would lose
    // it without this test. An empty source leaves the target empty.
    if (this == &other) return *this;
    m_header.clear();
    m_bits.clear();
    m_bClrTab = false;
    m_nClrCount = m_nClrCapacity = 0;
    Changed();
    if (other.IsEmpty()) return *this;
    const BITMAPINFOHEADER h = other.Header();
    // The info size, and the three masks of a bit-field image, which are part of its header.
    size_t headerSize = size_t(GetInfoSize(&h)) + (dib::HasMasks(h) ? 12 : 0);
    // The header fields may ask for more than the source blocks hold, so both copies are cut to
    // the real block sizes.
    headerSize = std::min(headerSize, other.m_header.size());
    // The bits size; an uncompressed image's rows whole even when biSizeImage says less.
    int64_t bitsWanted = GetBitsSize(&h);
    if (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS)
        bitsWanted = std::max(bitsWanted, dib::AbsHeight(h) * dib::RowBytes(h.biWidth, h.biBitCount));
    const size_t bitsSize = std::min(size_t(bitsWanted), other.m_bits.size());
    m_header.assign(other.m_header.begin(), other.m_header.begin() + ptrdiff_t(headerSize));
    m_bits.assign(other.m_bits.begin(), other.m_bits.begin() + ptrdiff_t(bitsSize));
    if (other.m_bClrTab) {
        m_bClrTab = true;
        // Never more entries than the copied block holds.
        const int room = int((m_header.size() - kInfoHeaderSize) / 4);
        m_nClrCapacity = std::min(other.m_nClrCapacity, room);
        m_nClrCount = std::min(other.m_nClrCount, m_nClrCapacity);
    }
    return *this;
}

BITMAPINFOHEADER COVDIB::Header() const {
    BITMAPINFOHEADER h{};
    // Returns a copy, so changing it does not alter the image. A block too short for a header
    // gives all zeros.
    if (m_header.size() >= sizeof h) std::memcpy(&h, m_header.data(), sizeof h);
    return h;
}

int COVDIB::GetWidth() const { return m_header.empty() ? 0 : Header().biWidth; }
// Negative for a top-down image; use the absolute value when counting rows.
int COVDIB::GetHeight() const { return m_header.empty() ? 0 : Header().biHeight; }

int COVDIB::GetInfoSize(const BITMAPINFOHEADER* header) {
    if (!header) return 0;
    // The sum is made in 64 bits and capped at INT_MAX, because a large biClrUsed would not fit in
    // an int.
    return int(std::min<int64_t>(kInfoHeaderSize + 4 * dib::TableEntries(*header), INT_MAX));
}

int COVDIB::GetBitsSize(const BITMAPINFOHEADER* header) {
    return header ? int(std::min<int64_t>(dib::BitsSize(*header), INT_MAX)) : 0;
}

void COVDIB::Replace(std::vector<uint8_t> header, std::vector<uint8_t> bits, bool clrTab, int count, int capacity) {
    m_header = std::move(header);
    m_bits = std::move(bits);
    m_bClrTab = clrTab;
    m_nClrCount = count;
    m_nClrCapacity = capacity;
    Changed();
}

BITMAPINFO* COVDIB::GetBitmapInfoAddress() {
    // Reported before the pointer is handed out, as the caller may write through it. The pointer
    // lasts until the blocks are next replaced or assigned; read-only users should take the const
    // form, which reports nothing.
    Changed();
    return m_header.empty() ? nullptr : reinterpret_cast<BITMAPINFO*>(m_header.data());
}
const BITMAPINFO* COVDIB::GetBitmapInfoAddress() const {
    return m_header.empty() ? nullptr : reinterpret_cast<const BITMAPINFO*>(m_header.data());
}
uint8_t* COVDIB::GetBitsAddress() {
    Changed();
    return m_bits.empty() ? nullptr : m_bits.data();
}
const uint8_t* COVDIB::GetBitsAddress() const { return m_bits.empty() ? nullptr : m_bits.data(); }
RGBQUAD* COVDIB::GetClrTabAddress() {
    Changed();
    // The table begins right after the 40-byte header, so a block with nothing behind the header
    // gives null even when the flag is set.
    return m_bClrTab && m_header.size() > size_t(kInfoHeaderSize) ? reinterpret_cast<RGBQUAD*>(m_header.data() + kInfoHeaderSize) : nullptr;
}
const RGBQUAD* COVDIB::GetClrTabAddress() const {
    return m_bClrTab && m_header.size() > size_t(kInfoHeaderSize) ? reinterpret_cast<const RGBQUAD*>(m_header.data() + kInfoHeaderSize) : nullptr;
}
int COVDIB::GetClrTabSize() const { return m_nClrCount; }

int COVDIB::Create(int width, int height) {
    // Zero sides are accepted and give an image with a header and table but no pixel bytes, for
    // which GetBitsAddress returns null.
    if (width < 0 || height < 0 || width > ovui::Bitmap::kMaxSide || height > ovui::Bitmap::kMaxSide) return 0;
    std::vector<uint8_t> header(kFileHeaderBlock, 0);
    BITMAPINFOHEADER h{};
    h.biSize = kInfoHeaderSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 8;
    std::memcpy(header.data(), &h, sizeof h);
    for (int i = 0; i < kTableEntries; ++i) {
        uint8_t* e = header.data() + kInfoHeaderSize + 4 * i;
        // Equal components make entry i the grey level i, so the zeroed pixels start out black.
        e[0] = e[1] = e[2] = uint8_t(i);
    }
    std::vector<uint8_t> bits(size_t(dib::AbsHeight(h) * dib::RowBytes(width, 8)), 0);
    Replace(std::move(header), std::move(bits), true, 0, kTableEntries);
    return 1;
}

// ---- loads

int COVDIB::Load(ov::FileObject* file) {
    if (!file) return 0;
    // All later offsets are counted from this position, so a bitmap may lie inside a larger file.
    const uint64_t p = file->GetPosition();
    const uint64_t length = file->GetLength();
    const uint64_t avail = length > p ? length - p : 0;
    uint8_t fileHeader[kFileHeaderSize];
    if (file->Read(fileHeader, sizeof fileHeader) != sizeof fileHeader || Word(fileHeader) != 0x4D42) return 0;
    const uint64_t fileSize = DWord(fileHeader + 2);
    const uint64_t offBits = DWord(fileHeader + 10);

    uint8_t raw[kInfoHeaderSize] = {};
    const size_t got = file->Read(raw, sizeof raw);
    // A short read is not yet an error: a core-header file can be smaller than 40 bytes. Four
    // bytes are enough to learn which header follows.
    if (got < 4) return 0;
    const uint32_t headerSize = DWord(raw);
    BITMAPINFOHEADER h{};
    bool core = false;
    uint64_t tableAt = 0;
    if (headerSize == kCoreHeaderSize) {
        // The 12-byte core header: 16-bit width and height, planes and depth.
        uint8_t c[kCoreHeaderSize];
        // The first read went past the 12-byte header, so it is read again to leave the position
        // at the colour triples.
        if (!file->Seek(p + kFileHeaderSize) || file->Read(c, sizeof c) != sizeof c) return 0;
        core = true;
        h.biSize = kInfoHeaderSize;
        h.biWidth = Word(c + 4);
        h.biHeight = Word(c + 6);
        h.biPlanes = Word(c + 8);
        h.biBitCount = Word(c + 10);
        tableAt = p + kFileHeaderSize + kCoreHeaderSize;
    } else if (headerSize >= uint32_t(kInfoHeaderSize) && got == sizeof raw) {
        // The info header, or a later one that begins with it: its first 40 bytes. A colour
        // table follows the whole header; the masks of a bit-field image are its bytes 40 to 51
        // (after a 40-byte header, the first bytes behind it).
        std::memcpy(&h, raw, sizeof h);
        // Later headers are cut to their first 40 bytes, and the size field must say so. For an
        // 8-bit image with a 124-byte header the table is at p + 138, while the masks of a 32-bit
        // one are at p + 54.
        h.biSize = kInfoHeaderSize;
        tableAt = p + kFileHeaderSize + (h.biBitCount <= 8 ? headerSize : uint32_t(kInfoHeaderSize));
    } else {
        return 0;
    }

    // What the pixel readers and the painter's image can take, and what the file holds.
    if (!IsFileDepth(h.biBitCount) || h.biWidth <= 0 || h.biHeight == 0) return 0;
    if (h.biWidth > ovui::Bitmap::kMaxSide || dib::AbsHeight(h) > ovui::Bitmap::kMaxSide) return 0;
    if (h.biClrUsed > uint32_t(kTableEntries)) return 0;
    // The file's own size field bounds the pixels, and bytes after it are ignored. An 8-bit image
    // of 10 by 2 with a full table has offBits 1078 and size 1102, leaving 24 bytes for two rows
    // of 12.
    if (offBits > avail || fileSize > avail || fileSize < offBits) return 0;
    const uint64_t bitsSize = fileSize - offBits;
    uint64_t needed = uint64_t(GetBitsSize(&h));
    if (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS)
        needed = std::max<uint64_t>(needed, uint64_t(dib::AbsHeight(h) * dib::RowBytes(h.biWidth, h.biBitCount)));
    if (bitsSize < needed) return 0;
    if (!dib::IsBoundedPicture(h, dib::DecodedData(h, bitsSize))) return 0;
    const int count = h.biClrUsed ? int(h.biClrUsed) : h.biBitCount <= 8 ? 1 << h.biBitCount : 0;

    std::vector<uint8_t> header(kFileHeaderBlock, 0);
    std::memcpy(header.data(), &h, sizeof h);
    if (core) {
        uint8_t triples[3 * kTableEntries];
        // Core tables hold three bytes per entry and are widened to four here. The division drops
        // an incomplete last triple, and entries not read stay zero.
        const size_t n = file->Read(triples, size_t(3 * count)) / 3;
        for (size_t i = 0; i < n; ++i) {
            uint8_t* e = header.data() + kInfoHeaderSize + 4 * i;
            e[0] = triples[3 * i];
            e[1] = triples[3 * i + 1];
            e[2] = triples[3 * i + 2];
        }
    } else {
        if (!file->Seek(tableAt)) return 0;
        // Reads the full block size whatever the depth, so for a smaller table the rest is
        // whatever follows in the file; count tells how many entries belong to it. Masks land at
        // bytes 40 to 51, where the copy in operator= expects them.
        file->Read(header.data() + kInfoHeaderSize, 4 * kTableEntries);
    }

    std::vector<uint8_t> bits(static_cast<size_t>(bitsSize));
    if (!file->Seek(p + offBits) || file->Read(bits.data(), bits.size()) != bits.size()) return 0;
    Replace(std::move(header), std::move(bits), true, count, kTableEntries);
    return 1;
}

int COVDIB::Load(const void* data, int length) {
    if (!data || length <= 0) return 0;
    ov::MemoryFile file(data, size_t(length));
    return Load(&file);
}

int COVDIB::Load(const char* path) {
    if (!path) return 0;
    std::string error;
    std::unique_ptr<ov::DiskFile> file = ov::DiskFile::OpenRead(path, error);
    if (!file) return 0;
    return Load(file.get());
}

int COVDIB::Load(const ov::ResourceTable* module, const char* name) {
    if (!name || !*name) return 0;
    const ov::ImageResource* found = nullptr;
    if (!module) {
        found = ov::FindBitmapResource(std::string_view(name));
    } else if (!std::strpbrk(name, "/\\")) {
        for (const ov::ImageResource& r : module->bitmaps) {
            if (!r.name.empty() && ov::EqualsNoCase(r.name, name)) {
                found = &r;
                break;
            }
        }
    }
    return found ? LoadResourceBytes(found->bytes, found->size) : 0;
}

int COVDIB::Load(unsigned id) {
    // Checked before the cast to 16 bits, which would turn 65537 into 1 and load the wrong
    // resource.
    if (id == 0 || id > 0xFFFF) return 0;
    const ov::ImageResource* found = ov::FindBitmapResource(uint16_t(id));
    return found ? LoadResourceBytes(found->bytes, found->size) : 0;
}

// A resource holding BMP bytes loads as a file; any other image is decoded and packed as an
// 8-bit image with its colour table when it has one, else as a 24-bit one, rows bottom-up.
int COVDIB::LoadResourceBytes(const unsigned char* bytes, size_t size) {
    if (!bytes || size == 0) return 0;
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        if (size > size_t(INT_MAX)) return 0;
        return Load(static_cast<const void*>(bytes), int(size));
    }
    const ovui::Bitmap image = ovui::Bitmap::fromBytes(bytes, size);
    if (image.isNull()) return 0;
    const std::vector<ovui::Color> table = image.colorTable();
    // An image with more than 256 colours cannot be indexed by one byte and takes the 24-bit form.
    const bool indexed = !table.empty() && table.size() <= size_t(kTableEntries);
    BITMAPINFOHEADER h{};
    h.biSize = kInfoHeaderSize;
    h.biWidth = image.width();
    h.biHeight = image.height();
    h.biPlanes = 1;
    h.biBitCount = indexed ? 8 : 24;
    h.biClrUsed = indexed ? uint32_t(table.size()) : 0;
    std::vector<uint8_t> header(size_t(GetInfoSize(&h)), 0);
    std::memcpy(header.data(), &h, sizeof h);
    std::unordered_map<uint32_t, uint8_t> index;
    if (indexed) {
        for (size_t i = 0; i < table.size(); ++i) {
            uint8_t* e = header.data() + kInfoHeaderSize + 4 * i;
            e[0] = uint8_t(table[i].blue());
            e[1] = uint8_t(table[i].green());
            e[2] = uint8_t(table[i].red());
            // When two table entries have the same colour, emplace keeps the first, so pixels of
            // that colour get the lower index.
            index.emplace(table[i].value, uint8_t(i));
        }
    }
    const int64_t row = dib::RowBytes(h.biWidth, h.biBitCount);
    std::vector<uint8_t> bits(size_t(GetBitsSize(&h)), 0);
    for (int y = 0; y < h.biHeight; ++y) {
        // Row 0 of the decoded image is the top one and goes to the end of the block: with three
        // rows, y = 0 fills the third line.
        uint8_t* line = bits.data() + (h.biHeight - 1 - y) * row;
        for (int x = 0; x < h.biWidth; ++x) {
            const ovui::Color c = image.pixel(x, y);
            if (indexed) {
                auto it = index.find(c.value);
                // A pixel whose colour is not in the table falls back to entry 0.
                line[x] = it == index.end() ? 0 : it->second;
            } else {
                line[3 * x] = uint8_t(c.blue());
                line[3 * x + 1] = uint8_t(c.green());
                line[3 * x + 2] = uint8_t(c.red());
            }
        }
    }
    // Taken from the block's real size: 16 colours make 104 bytes and 16 entries, while the 24-bit
    // form has 40 bytes, so 0 entries and no table.
    const int entries = (int(header.size()) - kInfoHeaderSize) / 4;
    Replace(std::move(header), std::move(bits), entries > 0, entries, entries);
    return 1;
}

// ---- the palette device

int COVDIB::IsPaletteDevice() { return ovui::system().isPaletteDevice() ? 1 : 0; }

int COVDIB::GetPalette(const COVPalette*& out) {
    // Cleared first, so a caller on a device without a palette gets null along with the 0.
    out = nullptr;
    if (!IsPaletteDevice()) return 0;
    // Six levels of each primary, made on first use and kept.
    static const COVPalette palette = [] {
        COVPalette p;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) p.push_back(ovui::Color::rgb(r * 51, g * 51, b * 51));
        return p;
    }();
    out = &palette;
    return 1;
}
