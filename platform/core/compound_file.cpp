#include "platform/core/compound_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/core/file.h"

namespace ov {

namespace {

constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kMiniCutoff = 4096;
constexpr uint32_t kHeaderSize = 512;
constexpr uint32_t kEntrySize = 128;
constexpr uint32_t kEntriesPerSector = kSectorSize / kEntrySize;
constexpr uint32_t kIdsPerSector = kSectorSize / 4;
constexpr uint32_t kHeaderDifat = 109;
constexpr size_t kMaxNameUnits = 31;
constexpr uint64_t kMaxStreamSize = 0x80000000;  // the largest stream a version 3 file can describe

constexpr uint8_t kTypeStorage = 1;
constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;

const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint16_t Get16(const char* p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}
uint32_t Get32(const char* p) {
    return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) | static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}
void Put16(char* p, uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}
void Put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// Strict: overlong forms, surrogates and values past U+10FFFF are refused.
bool Utf8ToUtf16(std::string_view s, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 0xE) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            cp = c & 0x07;
            len = 4;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return true;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Simple upper-case mapping of the Latin, Greek and Cyrillic letters; other units are unchanged.
char16_t FoldUpper(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c < 0xE0) return c;
    if (c <= 0xFE) return c == 0xF7 ? c : static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    auto pairLower = [](char16_t ch, bool upperEven) {
        bool even = (ch & 1) == 0;
        return even == upperEven ? ch : static_cast<char16_t>(ch - 1);
    };
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return pairLower(c, true);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return pairLower(c, false);
    if (c == 0x3C2) return 0x3A3;
    if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    return c;
}

int CompareWide(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = FoldUpper(a[i]), y = FoldUpper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The sectors of a chain in a table (the FAT or the mini FAT) of tableSize entries, whose entries
// below valid name real sectors; next(sector, value) gives an entry, false with the error when it
// cannot be read. want is the number of sectors a stream needs, or SIZE_MAX for "up to the end of
// chain". A chain never holds more distinct sectors than there are, so a longer walk is a cycle.
template <typename Next>
bool FollowChain(Next&& next, size_t tableSize, uint32_t valid, uint32_t start, size_t want,
                 std::vector<uint32_t>& out, std::string& error) {
    out.clear();
    valid = static_cast<uint32_t>(std::min<size_t>(valid, tableSize));
    const bool toEnd = want == SIZE_MAX;
    const size_t bound = std::min<size_t>(want, valid);
    out.reserve(bound);
    // The end of chain and the other markers are not below valid either.
    uint32_t cur = start;
    bool ascending = true;
    while (out.size() < bound && cur < valid) {
        out.push_back(cur);
        uint32_t following = 0;
        if (!next(cur, following)) return false;
        ascending &= following > cur;
        cur = following;
    }
    if (out.size() < want) {
        if (cur == kEndOfChain && toEnd) return true;
        if (cur == kEndOfChain) {
            error = "the sector chain ends before the stream does";
        } else if (cur >= valid) {
            error = "the sector chain holds a sector number out of range (" + std::to_string(cur) + ")";
        } else {
            error = "the sector chain runs in a cycle";
        }
        return false;
    }
    // A chain of ascending sectors (as writers lay streams out) repeats none.
    if (!ascending) {
        std::vector<uint32_t> sorted = out;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            error = "the sector chain runs in a cycle";
            return false;
        }
    }
    return true;
}

// The length of the chain FollowChain would find when its sectors follow one another in the
// table (entries below valid name real sectors), found without listing them; else 0. want as there.
size_t RunLength(const uint32_t* ids, size_t tableSize, uint32_t valid, uint32_t start, size_t want) {
    const size_t limit = std::min<size_t>(valid, tableSize);
    if (want == 0 || start >= limit) return 0;
    // Eight entries at a time, compared with their followers' numbers four side by side.
    typedef uint32_t Four __attribute__((vector_size(16)));
    const Four four = {4, 4, 4, 4};
    auto differ = [ids, four](uint32_t at, const Four& follow) {
        Four low, high;
        std::memcpy(&low, ids + at, sizeof low);
        std::memcpy(&high, ids + at + 4, sizeof high);
        return (low ^ follow) | (high ^ (follow + four));
    };
    Four follow = Four{1, 2, 3, 4} + start;
    if (want == SIZE_MAX) {
        uint32_t at = start;
        for (; limit - at > 8; at += 8, follow += four + four) {
            const Four differs = differ(at, follow);
            uint64_t words[2];
            std::memcpy(words, &differs, sizeof words);
            if ((words[0] | words[1]) != 0) break;
        }
        while (at + 1 < limit && ids[at] == at + 1) ++at;
        return ids[at] == kEndOfChain ? at - start + 1 : 0;
    }
    if (want > limit - start) return 0;
    Four differs = {};
    const uint32_t last = static_cast<uint32_t>(start + want - 1);
    uint32_t at = start;
    for (; last - at >= 8; at += 8, follow += four + four) differs |= differ(at, follow);
    uint32_t different = differs[0] | differs[1] | differs[2] | differs[3];
    for (; at < last; ++at) different |= ids[at] ^ (at + 1);
    return different == 0 ? want : 0;
}

bool FollowChain(const uint32_t* ids, size_t tableSize, uint32_t valid, uint32_t start, size_t want,
                 std::vector<uint32_t>& out, std::string& error) {
    if (const size_t n = RunLength(ids, tableSize, valid, start, want)) {
        out.resize(n);
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint32_t>(start + i);
        return true;
    }
    return FollowChain([ids](uint32_t at, uint32_t& value) {
        value = ids[at];
        return true;
    }, tableSize, valid, start, want, out, error);
}

// True when the sectors follow one another.
bool Consecutive(const std::vector<uint32_t>& sectors) {
    for (size_t i = 1; i < sectors.size(); ++i)
        if (sectors[i] != sectors[i - 1] + 1) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reader

class CompoundFile::Source {
public:
    virtual ~Source() = default;
    // Reads exactly n bytes at offset; false when they are not all in the file.
    virtual bool ReadAt(uint64_t offset, size_t n, char* dst) const = 0;
    uint64_t size = 0;
    const char* data = nullptr;  // the whole file, when it is held in memory
    bool mapped = false;         // data is a mapping of the file: a page's first read costs a fault
    // Bytes of data about to be read: a mapping maps their pages at once (far cheaper than a
    // fault for each run of them). Only a hint.
    virtual void WillRead(uint64_t, uint64_t) const {}

    // The sector numbers in sectors (kIdsPerSector each) as they are in the file, when it is held in
    // memory, the sectors follow one another and lie in the file; else null.
    const uint32_t* IdsInPlace(const std::vector<uint32_t>& sectors) const {
        if constexpr (std::endian::native != std::endian::little) return nullptr;
        if (!data || sectors.empty() || !Consecutive(sectors) ||
            kHeaderSize + (uint64_t(sectors.back()) + 1) * kSectorSize > size)
            return nullptr;
        // Sectors start at multiples of 512 from the file's start, which is aligned.
        return reinterpret_cast<const uint32_t*>(data + kHeaderSize + uint64_t(sectors.front()) * kSectorSize);
    }
};

struct CompoundFile::Node {
    std::u16string name;
    uint8_t type = 0;
    uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    uint32_t start = kEndOfChain;
    uint32_t size = 0;
    uint32_t parent = kNoStream;  // the storage whose sibling tree reached it (the root: itself)
    // A storage whose sibling tree is a search tree in the format's order: 1, 0, or -1 not known yet.
    mutable std::atomic<int8_t> ordered{-1};
};

// The directory entries read so far, each read once when a lookup first reaches it.
struct CompoundFile::Nodes {
    std::mutex mutex;
    std::unordered_map<uint32_t, Node> byId;  // nodes stay in place as others are added
};

struct CompoundFile::MiniFat {
    std::vector<uint32_t> sectors;    // its chain
    const uint32_t* inPlace = nullptr;  // all of it in the file's bytes held in memory, else read:
    std::mutex mutex;
    std::vector<std::unique_ptr<uint32_t[]>> loaded;  // each sector's kIdsPerSector once read
};

namespace {

class MemorySource : public CompoundFile::Source {
public:
    explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)) {
        size = m_bytes.size();
        data = m_bytes.data();
    }
    bool ReadAt(uint64_t offset, size_t n, char* dst) const override {
        if (offset > size || n > size - offset) return false;
        std::memcpy(dst, m_bytes.data() + offset, n);
        return true;
    }

private:
    std::string m_bytes;
};

class FileSource : public CompoundFile::Source {
public:
    explicit FileSource(int fd) : m_fd(fd) {}
    ~FileSource() override { close(m_fd); }
    bool ReadAt(uint64_t offset, size_t n, char* dst) const override {
        if (offset > size || n > size - offset) return false;
        while (n > 0) {
            ssize_t got = pread(m_fd, dst, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            dst += got;
            offset += static_cast<uint64_t>(got);
            n -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    int m_fd;
};

// A file also mapped read-only, for the long runs read in place; small reads (the directory's
// entries, the records) are positioned reads, which touch no page of the mapping.
class MappedSource : public FileSource {
public:
    MappedSource(int fd, void* map, uint64_t length) : FileSource(fd), m_map(map) {
        size = length;
        data = static_cast<const char*>(map);
        mapped = true;
    }
    ~MappedSource() override { munmap(m_map, size); }
    void WillRead(uint64_t offset, uint64_t n) const override {
#ifdef MADV_POPULATE_READ
        static const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        const uint64_t from = offset / page * page;
        const auto length = static_cast<size_t>(std::min(offset + n, size) - from);
        madvise(static_cast<char*>(m_map) + from, length, MADV_POPULATE_READ);
#endif
    }

private:
    void* m_map;
};

}  // namespace

CompoundFile::CompoundFile() : m_miniFat(std::make_unique<MiniFat>()), m_nodes(std::make_unique<Nodes>()) {}
CompoundFile::~CompoundFile() = default;

std::unique_ptr<CompoundFile> CompoundFile::Open(const std::string& path, std::string& error) {
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size, error);
    if (fd < 0) return nullptr;
    std::unique_ptr<CompoundFile> file(new CompoundFile());
    // Mapped where it can be (an empty file cannot), else read by positioned reads.
    void* map = size > 0 && size <= SIZE_MAX ? mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0)
                                             : MAP_FAILED;
    if (map != MAP_FAILED) {
        file->m_source = std::make_unique<MappedSource>(fd, map, size);
    } else {
        auto source = std::make_unique<FileSource>(fd);
        source->size = size;
        file->m_source = std::move(source);
    }
    if (!file->Load(error)) {
        error = path + ": " + error;
        return nullptr;
    }
    return file;
}

std::unique_ptr<CompoundFile> CompoundFile::OpenBytes(std::string bytes, std::string& error) {
    std::unique_ptr<CompoundFile> file(new CompoundFile());
    file->m_source = std::make_unique<MemorySource>(std::move(bytes));
    if (!file->Load(error)) return nullptr;
    return file;
}

bool CompoundFile::ReadSector(uint32_t sector, uint32_t offset, size_t n, char* dst) const {
    return m_source->ReadAt(kHeaderSize + uint64_t(sector) * kSectorSize + offset, n, dst);
}

// The sector numbers that sectors[first, first + count) hold, into ids (kIdsPerSector each); runs
// of consecutive sectors are read at once. False with the first sector that is not below limit or
// not in the file.
bool CompoundFile::ReadIds(const std::vector<uint32_t>& sectors, size_t first, size_t count, uint32_t limit,
                           uint32_t* ids, uint32_t& bad) const {
    constexpr size_t kRunSectors = 256;
    for (size_t i = first; i < first + count;) {
        size_t n = 1;
        if (sectors[i] < limit)
            while (n < kRunSectors && i + n < first + count && sectors[i + n] < limit &&
                   sectors[i + n] == sectors[i + n - 1] + 1)
                ++n;
        char* dst = reinterpret_cast<char*>(ids + (i - first) * kIdsPerSector);
        if (sectors[i] >= limit || !ReadSector(sectors[i], 0, n * kSectorSize, dst)) {
            // The run's first sector that cannot be read.
            for (size_t k = 0; k < n; ++k)
                if (sectors[i + k] >= limit || !ReadSector(sectors[i + k], 0, kSectorSize, dst + k * kSectorSize)) {
                    bad = sectors[i + k];
                    return false;
                }
        }
        i += n;
    }
    if constexpr (std::endian::native != std::endian::little) {
        for (size_t k = 0; k < count * kIdsPerSector; ++k) ids[k] = Get32(reinterpret_cast<const char*>(ids + k));
    }
    return true;
}

bool CompoundFile::Load(std::string& error) {
    char header[kHeaderSize];
    if (!m_source->ReadAt(0, kHeaderSize, header)) {
        error = "not a compound file: shorter than its header";
        return false;
    }
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0) {
        error = "not a compound file: bad signature";
        return false;
    }
    if (Get16(header + 28) != 0xFFFE) {
        error = "bad byte-order mark";
        return false;
    }
    if (Get16(header + 26) != 3) {
        error = "unsupported compound file version " + std::to_string(Get16(header + 26));
        return false;
    }
    if (Get16(header + 30) != 9) {
        error = "bad sector shift " + std::to_string(Get16(header + 30));
        return false;
    }
    if (Get16(header + 32) != 6) {
        error = "bad mini sector shift " + std::to_string(Get16(header + 32));
        return false;
    }
    if (Get32(header + 56) != kMiniCutoff) {
        error = "bad mini stream cutoff " + std::to_string(Get32(header + 56));
        return false;
    }

    // A trailing partial sector still counts: a stream may end inside it.
    uint64_t sectors = CeilDiv(m_source->size - kHeaderSize, kSectorSize);
    auto sectorCount = static_cast<uint32_t>(std::min<uint64_t>(sectors, kMaxRegSect));

    // FAT sectors, from the header's DIFAT and then the DIFAT chain. Only as many as can describe
    // the sectors the file has are loaded.
    uint32_t fatSectorsTotal = Get32(header + 44);
    if (fatSectorsTotal == 0) {
        error = "the file has no FAT";
        return false;
    }
    auto fatSectorsUsed = static_cast<uint32_t>(std::min<uint64_t>(fatSectorsTotal, CeilDiv(sectorCount, kIdsPerSector)));
    std::vector<uint32_t> fatSectors;
    fatSectors.reserve(fatSectorsUsed);
    for (uint32_t i = 0; i < kHeaderDifat && fatSectors.size() < fatSectorsUsed; ++i)
        fatSectors.push_back(Get32(header + 76 + 4 * i));
    uint32_t difat = Get32(header + 68);
    char buf[kSectorSize];
    uint32_t bad = 0;
    while (fatSectors.size() < fatSectorsUsed) {
        // Each DIFAT sector adds 127 entries, so this loop ends even when the chain is a cycle.
        if (difat >= sectorCount) {
            error = "the DIFAT ends before every FAT sector is listed";
            return false;
        }
        if (!ReadSector(difat, 0, kSectorSize, buf)) {
            error = "the file is truncated (DIFAT sector " + std::to_string(difat) + ")";
            return false;
        }
        for (uint32_t i = 0; i + 1 < kIdsPerSector && fatSectors.size() < fatSectorsUsed; ++i)
            fatSectors.push_back(Get32(buf + 4 * i));
        difat = Get32(buf + 4 * (kIdsPerSector - 1));
    }
    m_fatSize = size_t(fatSectorsUsed) * kIdsPerSector;
    // A file of its header alone has no sector a FAT could lie in: none listed.
    m_fat = !fatSectors.empty() && fatSectors.back() < sectorCount ? m_source->IdsInPlace(fatSectors) : nullptr;
    if (m_fat) m_source->WillRead(kHeaderSize + uint64_t(fatSectors.front()) * kSectorSize, m_fatSize * 4);
    if (!m_fat) {
        m_fatCopy.resize(m_fatSize);
        if (!ReadIds(fatSectors, 0, fatSectors.size(), sectorCount, m_fatCopy.data(), bad)) {
            error = "FAT sector number out of range (" + std::to_string(bad) + ")";
            return false;
        }
        m_fat = m_fatCopy.data();
    }
    m_sectorLimit = static_cast<uint32_t>(std::min<size_t>(sectorCount, m_fatSize));

    if (!FollowSectors(Get32(header + 48), SIZE_MAX, m_directory, error)) {
        error = "directory: " + error;
        return false;
    }
    if (m_directory.count == 0) {
        error = "the directory is empty";
        return false;
    }
    // The directory is read entry by entry as lookups reach them; the root's entry now.
    m_entryCount = static_cast<uint32_t>(std::min<size_t>(m_directory.count * kEntriesPerSector, kNoStream));
    Node* rootNode = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_nodes->mutex);
        rootNode = ReadNode(0, error);
    }
    if (!rootNode) return false;
    if (rootNode->type != kTypeRoot) {
        error = "the first directory entry is not the root";
        return false;
    }
    rootNode->parent = 0;

    if (Get32(header + 64) != 0) {
        std::vector<uint32_t> chain;
        if (!FollowChain(m_fat, m_fatSize, m_sectorLimit, Get32(header + 60), SIZE_MAX, chain, error)) {
            error = "mini FAT: " + error;
            return false;
        }
        // Its sectors are read as chains reach them; that they are in the file is checked now.
        for (uint32_t sector : chain)
            if (kHeaderSize + (uint64_t(sector) + 1) * kSectorSize > m_source->size) {
                error = "the file is truncated (mini FAT sector " + std::to_string(sector) + ")";
                return false;
            }
        // A chain reaches a few of them: in a mapping each would cost a fault, a read far less.
        m_miniFat->sectors = chain;
        m_miniFat->inPlace = m_source->mapped ? nullptr : m_source->IdsInPlace(chain);
        if (!m_miniFat->inPlace) m_miniFat->loaded.resize(chain.size());
    }

    const Node& root = *rootNode;
    if (root.size > 0) {
        uint64_t want = CeilDiv(root.size, kSectorSize);
        if (want > m_sectorLimit) {
            error = "the mini stream is larger than the file";
            return false;
        }
        if (!FollowSectors(root.start, want, m_miniStream, error)) {
            error = "mini stream: " + error;
            return false;
        }
        m_miniSectorCount = static_cast<uint32_t>(CeilDiv(root.size, kMiniSectorSize));
    }
    return true;
}

// FollowChain in the FAT, a chain of sectors that follow one another kept as its first.
bool CompoundFile::FollowSectors(uint32_t start, size_t want, Sectors& out, std::string& error) const {
    out = Sectors();
    if (const size_t n = RunLength(m_fat, m_fatSize, m_sectorLimit, start, want)) {
        out.first = start;
        out.count = n;
        return true;
    }
    // Any other chain, and the errors, as FollowChain finds them.
    const bool followed = FollowChain(m_fat, m_fatSize, m_sectorLimit, start, want, out.listed, error);
    out.count = out.listed.size();
    return followed;
}

// The entry of id, read from its directory sector and kept; null with the error when the sector
// cannot be read. The caller holds the nodes' lock.
CompoundFile::Node* CompoundFile::ReadNode(uint32_t id, std::string& error) const {
    auto found = m_nodes->byId.find(id);
    if (found != m_nodes->byId.end()) return &found->second;
    char e[kEntrySize];
    const uint32_t sector = m_directory[id / kEntriesPerSector];
    if (!ReadSector(sector, (id % kEntriesPerSector) * kEntrySize, kEntrySize, e)) {
        error = "the file is truncated (directory sector " + std::to_string(sector) + ")";
        return nullptr;
    }
    Node& n = m_nodes->byId[id];
    size_t units = std::min<size_t>(Get16(e + 64) / 2, kMaxNameUnits + 1);
    for (size_t u = 0; u < units; ++u) {
        auto ch = static_cast<char16_t>(Get16(e + 2 * u));
        if (ch == 0) break;
        n.name.push_back(ch);
    }
    n.type = static_cast<uint8_t>(e[66]);
    n.left = Get32(e + 68);
    n.right = Get32(e + 72);
    n.child = Get32(e + 76);
    n.start = Get32(e + 116);
    n.size = Get32(e + 120);  // the high half is not used in version 3 and may hold garbage
    return &n;
}

// The entry of id reached in storage's sibling tree, checked: the id is in range, names a
// storage or a stream, and no other storage's tree reached it before.
const CompoundFile::Node* CompoundFile::ReachNode(uint32_t id, uint32_t storage, std::string& error) const {
    if (id >= m_entryCount) {
        error = "directory entry id out of range (" + std::to_string(id) + ")";
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_nodes->mutex);
    Node* n = ReadNode(id, error);
    if (!n) return nullptr;
    if (n->type != kTypeStorage && n->type != kTypeStream) {
        error = "directory entry " + std::to_string(id) + " has a bad type";
        return nullptr;
    }
    if (n->parent == kNoStream) n->parent = storage;
    if (n->parent != storage) {
        error = "directory entry " + std::to_string(id) + " is reached twice";
        return nullptr;
    }
    return n;
}

// A storage (or the root) that a lookup reached.
const CompoundFile::Node* CompoundFile::StorageNode(uint32_t id) const {
    std::lock_guard<std::mutex> lock(m_nodes->mutex);
    auto found = m_nodes->byId.find(id);
    if (found == m_nodes->byId.end()) return nullptr;
    const Node& n = found->second;
    if (n.parent == kNoStream || (n.type != kTypeStorage && n.type != kTypeRoot)) return nullptr;
    return &n;
}

CompoundFile::Entry CompoundFile::MakeEntry(uint32_t id, const Node& n) {
    Entry e;
    e.name = Utf16ToUtf8(n.name);
    e.isStorage = n.type != kTypeStream;
    e.size = n.type == kTypeStream ? n.size : 0;
    e.id = id;
    return e;
}

// Every child of a storage in the sibling tree's order, each checked once: an entry met twice
// (a cycle) fails. visit returns false to stop. Notes whether the tree is in the format's order.
template <typename Visit>
bool CompoundFile::WalkChildren(const Node& parent, uint32_t storage, Visit&& visit, std::string& error) const {
    std::vector<bool> seen(m_entryCount);
    std::vector<std::pair<uint32_t, const Node*>> stack;
    const Node* prev = nullptr;
    bool ordered = true;
    for (uint32_t cur = parent.child; cur != kNoStream || !stack.empty();) {
        while (cur != kNoStream) {
            const Node* n = ReachNode(cur, storage, error);
            if (!n) return false;
            if (seen[cur]) {
                error = "directory entry " + std::to_string(cur) + " is reached twice";
                return false;
            }
            seen[cur] = true;
            stack.emplace_back(cur, n);
            cur = n->left;
        }
        const auto [id, n] = stack.back();
        stack.pop_back();
        if (prev && CompareWide(prev->name, n->name) >= 0) ordered = false;
        prev = n;
        if (!visit(id, *n)) return true;
        cur = n->right;
    }
    parent.ordered = ordered ? 1 : 0;
    return true;
}

bool CompoundFile::Find(uint32_t storage, std::string_view name, Entry& out) const {
    std::string error;
    return Find(storage, name, out, error);
}

bool CompoundFile::Find(uint32_t storage, std::string_view name, Entry& out, std::string& error) const {
    error.clear();
    const Node* parent = StorageNode(storage);
    std::u16string wide;
    if (!parent || !Utf8ToUtf16(name, wide) || wide.size() > kMaxNameUnits) return false;
    const int ordered = parent->ordered;
    if (ordered != 0) {
        // A search tree holds at most one name equal to the wanted one under the format's order;
        // a walk down it is no longer than the entries there are.
        uint32_t steps = 0;
        for (uint32_t cur = parent->child; cur != kNoStream;) {
            if (++steps > m_entryCount) {
                error = "directory entry " + std::to_string(cur) + " is reached twice";
                return false;
            }
            const Node* n = ReachNode(cur, storage, error);
            if (!n) return false;
            int c = CompareWide(wide, n->name);
            if (c == 0) {
                if (n->name != wide) break;
                out = MakeEntry(cur, *n);
                return true;
            }
            cur = c < 0 ? n->left : n->right;
        }
        if (ordered == 1) return false;
    }
    // Another writer's order (another case folding), or an order not known yet: every child.
    bool found = false;
    const bool walked = WalkChildren(*parent, storage, [&](uint32_t id, const Node& n) {
        if (n.name != wide) return true;
        out = MakeEntry(id, n);
        found = true;
        return false;
    }, error);
    return walked && found;
}

std::vector<CompoundFile::Entry> CompoundFile::Children(uint32_t storage) const {
    std::vector<Entry> out;
    std::string error;
    Children(storage, out, error);
    return out;
}

bool CompoundFile::Children(uint32_t storage, std::vector<Entry>& out, std::string& error) const {
    out.clear();
    error.clear();
    const Node* parent = StorageNode(storage);
    if (!parent) return true;
    const bool walked = WalkChildren(*parent, storage, [&](uint32_t id, const Node& n) {
        out.push_back(MakeEntry(id, n));
        return true;
    }, error);
    if (!walked) out.clear();
    return walked;
}

bool CompoundFile::StreamChain(const Node& node, std::vector<uint32_t>& chain, bool& mini, std::string& error) const {
    chain.clear();
    mini = node.size < kMiniCutoff;
    if (node.size == 0) return true;
    if (mini) {
        uint64_t want = CeilDiv(node.size, kMiniSectorSize);
        if (want > m_miniSectorCount) {
            error = "the stream is larger than the mini stream";
            return false;
        }
        MiniFat& table = *m_miniFat;
        if (table.inPlace)
            return FollowChain(table.inPlace, table.sectors.size() * kIdsPerSector, m_miniSectorCount, node.start,
                               want, chain, error);
        std::lock_guard<std::mutex> lock(table.mutex);
        auto next = [&](uint32_t at, uint32_t& value) {
            std::unique_ptr<uint32_t[]>& ids = table.loaded[at / kIdsPerSector];
            if (!ids) {
                auto read = std::make_unique_for_overwrite<uint32_t[]>(kIdsPerSector);
                uint32_t bad = 0;
                if (!ReadIds(table.sectors, at / kIdsPerSector, 1, m_sectorLimit, read.get(), bad)) {
                    error = "the file is truncated (mini FAT sector " + std::to_string(bad) + ")";
                    return false;
                }
                ids = std::move(read);
            }
            value = ids[at % kIdsPerSector];
            return true;
        };
        return FollowChain(next, table.sectors.size() * kIdsPerSector, m_miniSectorCount, node.start, want, chain,
                           error);
    }
    uint64_t want = CeilDiv(node.size, kSectorSize);
    if (want > m_sectorLimit) {
        error = "the stream is larger than the file";
        return false;
    }
    return FollowChain(m_fat, m_fatSize, m_sectorLimit, node.start, want, chain, error);
}

bool CompoundFile::ReadRange(const Node& node, uint64_t offset, size_t count, std::string& bytes,
                             std::string& error) const {
    bytes.clear();
    std::vector<uint32_t> chain;
    bool mini = false;
    if (!StreamChain(node, chain, mini, error)) return false;
    if (offset >= node.size) return true;
    // The chain covers the size, and the size is bounded by the file: the buffer is too.
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, node.size - offset));
    bytes.resize(n);
    char* dst = bytes.data();
    uint64_t pos = offset;
    size_t done = 0;
    while (done < n) {
        bool ok;
        size_t take;
        if (mini) {
            // Where a mini sector lies in the file.
            auto inFile = [this](uint32_t sector) {
                const uint64_t at = uint64_t(sector) * kMiniSectorSize;  // inside the mini stream
                return kHeaderSize + uint64_t(m_miniStream[at / kSectorSize]) * kSectorSize + at % kSectorSize;
            };
            size_t index = pos / kMiniSectorSize;
            auto within = static_cast<uint32_t>(pos % kMiniSectorSize);
            take = std::min<size_t>(kMiniSectorSize - within, n - done);
            const uint64_t from = inFile(chain[index]) + within;
            // Runs of mini sectors that follow one another in the file are read at once.
            for (uint64_t next = from - within + kMiniSectorSize;
                 take < n - done && index + 1 < chain.size() && inFile(chain[index + 1]) == next;
                 ++index, next += kMiniSectorSize)
                take = std::min<size_t>(take + kMiniSectorSize, n - done);
            ok = m_source->ReadAt(from, take, dst + done);
        } else {
            size_t index = pos / kSectorSize;
            auto within = static_cast<uint32_t>(pos % kSectorSize);
            take = std::min<size_t>(kSectorSize - within, n - done);
            // Runs of consecutive sectors are read at once.
            size_t last = index;
            while (take < n - done && last + 1 < chain.size() && chain[last + 1] == chain[last] + 1) {
                ++last;
                take = std::min<size_t>(take + kSectorSize, n - done);
            }
            ok = ReadSector(chain[index], within, take, dst + done);
        }
        if (!ok) {
            bytes.clear();
            error = "the file is truncated";
            return false;
        }
        done += take;
        pos += take;
    }
    return true;
}

bool CompoundFile::ReadStream(uint32_t id, std::string& bytes, std::string& error) const {
    return ReadStream(id, 0, SIZE_MAX, bytes, error);
}

// A stream that a lookup reached; null with the error when id is none.
const CompoundFile::Node* CompoundFile::StreamNode(uint32_t id, std::string& error) const {
    {
        std::lock_guard<std::mutex> lock(m_nodes->mutex);
        auto it = m_nodes->byId.find(id);
        if (it != m_nodes->byId.end() && it->second.parent != kNoStream && it->second.type == kTypeStream)
            return &it->second;
    }
    error = "directory entry " + std::to_string(id) + " is not a stream";
    return nullptr;
}

bool CompoundFile::ReadStream(uint32_t id, uint64_t offset, size_t count, std::string& bytes,
                              std::string& error) const {
    bytes.clear();
    const Node* node = StreamNode(id, error);
    if (!node) return false;
    if (!ReadRange(*node, offset, count, bytes, error)) {
        error = "stream " + Utf16ToUtf8(node->name) + ": " + error;
        return false;
    }
    return true;
}

bool CompoundFile::ReadStream(uint32_t id, std::string_view& view, std::string& holder, std::string& error) const {
    view = {};
    holder.clear();
    const Node* node = StreamNode(id, error);
    if (!node) return false;
    // In place when its sectors follow one another (so its chain is whole) to the end of its bytes.
    if (m_source->data && node->size >= kMiniCutoff &&
        RunLength(m_fat, m_fatSize, m_sectorLimit, node->start, CeilDiv(node->size, kSectorSize)) != 0) {
        const uint64_t at = kHeaderSize + uint64_t(node->start) * kSectorSize;
        if (at + node->size <= m_source->size) {
            view = std::string_view(m_source->data + at, node->size);
            return true;
        }
    }
    // Any other stream, and the errors, as a copy finds them.
    if (!ReadRange(*node, 0, SIZE_MAX, holder, error)) {
        error = "stream " + Utf16ToUtf8(node->name) + ": " + error;
        return false;
    }
    view = holder;
    return true;
}

void CompoundFile::WillRead(std::string_view bytes) const {
    const auto data = reinterpret_cast<uintptr_t>(m_source->data);
    const auto at = reinterpret_cast<uintptr_t>(bytes.data());
    if (!data || bytes.empty() || at < data || at - data > m_source->size) return;
    if (bytes.size() <= m_source->size - (at - data)) m_source->WillRead(at - data, bytes.size());
}

int CompareCompoundNames(std::string_view a, std::string_view b) {
    std::u16string wa, wb;
    bool okA = Utf8ToUtf16(a, wa), okB = Utf8ToUtf16(b, wb);
    if (okA != okB) return okA ? -1 : 1;
    if (!okA) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return CompareWide(wa, wb);
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

struct WideLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const { return CompareWide(a, b) < 0; }
};

}  // namespace

struct CompoundFileWriter::Item {
    std::u16string name;
    bool storage = false;
    std::string bytes;
    std::map<std::u16string, uint32_t, WideLess> children;  // in the format's order
};

CompoundFileWriter::CompoundFileWriter() {
    Item root;
    root.name = u"Root Entry";
    root.storage = true;
    m_items.push_back(std::move(root));
}

CompoundFileWriter::~CompoundFileWriter() = default;

bool CompoundFileWriter::CheckNewChild(uint32_t parent, std::string_view name, std::u16string& wide,
                                       std::string& error) const {
    if (parent >= m_items.size() || !m_items[parent].storage) {
        error = "no storage with id " + std::to_string(parent);
        return false;
    }
    if (!Utf8ToUtf16(name, wide)) {
        error = "a name is not valid UTF-8";
        return false;
    }
    if (wide.empty() || wide.size() > kMaxNameUnits) {
        error = "the name \"" + std::string(name) + "\" is empty or longer than 31 UTF-16 units";
        return false;
    }
    if (wide.find_first_of(u"/\\:!") != std::u16string::npos || wide.find(u'\0') != std::u16string::npos) {
        error = "the name \"" + std::string(name) + "\" holds a character names cannot hold";
        return false;
    }
    if (m_items[parent].children.count(wide) != 0) {
        error = "the storage already holds an element named like \"" + std::string(name) + "\"";
        return false;
    }
    return true;
}

std::optional<uint32_t> CompoundFileWriter::AddStorage(uint32_t parent, std::string_view name, std::string& error) {
    std::u16string wide;
    if (!CheckNewChild(parent, name, wide, error)) return std::nullopt;
    auto id = static_cast<uint32_t>(m_items.size());
    Item item;
    item.name = wide;
    item.storage = true;
    m_items.push_back(std::move(item));
    m_items[parent].children.emplace(std::move(wide), id);
    return id;
}

bool CompoundFileWriter::AddStream(uint32_t parent, std::string_view name, std::string bytes, std::string& error) {
    std::u16string wide;
    if (!CheckNewChild(parent, name, wide, error)) return false;
    if (bytes.size() > kMaxStreamSize) {
        error = "the stream \"" + std::string(name) + "\" is larger than 2 GB";
        return false;
    }
    auto id = static_cast<uint32_t>(m_items.size());
    Item item;
    item.name = wide;
    item.bytes = std::move(bytes);
    m_items.push_back(std::move(item));
    m_items[parent].children.emplace(std::move(wide), id);
    return true;
}

namespace {

struct OutEntry {
    uint32_t item = 0;
    uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    bool red = false;
    uint32_t start = kEndOfChain;
    uint32_t size = 0;
};

// Links ids[lo, hi) into a balanced search tree and returns its root. Its leaves lie on the last
// two levels; the nodes of the last level are red unless that level is full, which makes every
// path to a leaf pass the same number of black nodes.
uint32_t LinkBalanced(std::vector<OutEntry>& entries, uint32_t first, size_t lo, size_t hi, int depth, int redDepth) {
    if (lo >= hi) return kNoStream;
    size_t mid = lo + (hi - lo) / 2;
    OutEntry& e = entries[first + mid];
    uint32_t left = LinkBalanced(entries, first, lo, mid, depth + 1, redDepth);
    uint32_t right = LinkBalanced(entries, first, mid + 1, hi, depth + 1, redDepth);
    e.left = left;
    e.right = right;
    e.red = depth == redDepth;
    return first + static_cast<uint32_t>(mid);
}

void Chain(std::vector<uint32_t>& fat, uint32_t start, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i)
        fat[start + i] = i + 1 < count ? static_cast<uint32_t>(start + i + 1) : kEndOfChain;
}

}  // namespace

bool CompoundFileWriter::ToBytes(std::string& out, std::string& error) const {
    out.clear();
    // File ids breadth-first: the root, then each storage's children together, in name order.
    std::vector<OutEntry> entries(1);
    for (size_t next = 0; next < entries.size(); ++next) {
        const Item& item = m_items[entries[next].item];
        if (!item.storage || item.children.empty()) continue;
        auto first = static_cast<uint32_t>(entries.size());
        for (const auto& [name, id] : item.children) {
            OutEntry e;
            e.item = id;
            entries.push_back(e);
        }
        size_t k = item.children.size();
        int levels = 0;  // depth of the deepest node
        while ((size_t(2) << levels) <= k) ++levels;
        bool full = k + 1 == (size_t(1) << (levels + 1));
        entries[next].child = LinkBalanced(entries, first, 0, k, 0, full ? -1 : levels);
    }

    // Sectors: large streams, the mini stream, the directory, the mini FAT, then the FAT and DIFAT.
    uint64_t sector = 0, miniSectors = 0;
    for (OutEntry& e : entries) {
        const Item& item = m_items[e.item];
        if (item.storage || item.bytes.size() < kMiniCutoff) continue;
        e.size = static_cast<uint32_t>(item.bytes.size());
        e.start = static_cast<uint32_t>(sector);
        sector += CeilDiv(item.bytes.size(), kSectorSize);
    }
    for (size_t i = 1; i < entries.size(); ++i) {
        OutEntry& e = entries[i];
        const Item& item = m_items[e.item];
        if (item.storage || item.bytes.size() >= kMiniCutoff || item.bytes.empty()) continue;
        e.size = static_cast<uint32_t>(item.bytes.size());
        e.start = static_cast<uint32_t>(miniSectors);
        miniSectors += CeilDiv(item.bytes.size(), kMiniSectorSize);
    }
    uint64_t miniStreamSectors = CeilDiv(miniSectors * kMiniSectorSize, kSectorSize);
    uint64_t miniStreamStart = sector;
    sector += miniStreamSectors;
    uint64_t dirStart = sector, dirSectors = CeilDiv(entries.size(), kEntriesPerSector);
    sector += dirSectors;
    uint64_t miniFatStart = sector, miniFatSectors = CeilDiv(miniSectors, kIdsPerSector);
    sector += miniFatSectors;
    uint64_t fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > kHeaderDifat ? CeilDiv(fatSectors - kHeaderDifat, kIdsPerSector - 1) : 0;
        uint64_t need = CeilDiv(sector + fatSectors + difatSectors, kIdsPerSector);
        if (need <= fatSectors) break;
        fatSectors = need;
    }
    uint64_t fatStart = sector, difatStart = sector + fatSectors;
    uint64_t total = difatStart + difatSectors;
    if (total > kMaxRegSect || miniSectors * kMiniSectorSize > kMaxStreamSize) {
        error = "the compound file would be too large";
        return false;
    }

    std::vector<uint32_t> fat(fatSectors * kIdsPerSector, kFreeSect);
    for (const OutEntry& e : entries)
        if (e.size >= kMiniCutoff) Chain(fat, e.start, CeilDiv(e.size, kSectorSize));
    Chain(fat, static_cast<uint32_t>(miniStreamStart), miniStreamSectors);
    Chain(fat, static_cast<uint32_t>(dirStart), dirSectors);
    Chain(fat, static_cast<uint32_t>(miniFatStart), miniFatSectors);
    for (uint64_t i = 0; i < fatSectors; ++i) fat[fatStart + i] = kFatSect;
    for (uint64_t i = 0; i < difatSectors; ++i) fat[difatStart + i] = kDifSect;
    std::vector<uint32_t> miniFat(miniFatSectors * kIdsPerSector, kFreeSect);
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].size > 0 && entries[i].size < kMiniCutoff)
            Chain(miniFat, entries[i].start, CeilDiv(entries[i].size, kMiniSectorSize));

    out.assign(kHeaderSize + total * kSectorSize, '\0');
    auto at = [&](uint64_t s) { return out.data() + kHeaderSize + s * kSectorSize; };

    char* h = out.data();
    std::memcpy(h, kSignature, sizeof kSignature);
    Put16(h + 24, 0x003E);
    Put16(h + 26, 3);
    Put16(h + 28, 0xFFFE);
    Put16(h + 30, 9);
    Put16(h + 32, 6);
    Put32(h + 44, static_cast<uint32_t>(fatSectors));
    Put32(h + 48, static_cast<uint32_t>(dirStart));
    Put32(h + 56, kMiniCutoff);
    Put32(h + 60, miniFatSectors ? static_cast<uint32_t>(miniFatStart) : kEndOfChain);
    Put32(h + 64, static_cast<uint32_t>(miniFatSectors));
    Put32(h + 68, difatSectors ? static_cast<uint32_t>(difatStart) : kEndOfChain);
    Put32(h + 72, static_cast<uint32_t>(difatSectors));
    for (uint32_t i = 0; i < kHeaderDifat; ++i)
        Put32(h + 76 + 4 * i, i < fatSectors ? static_cast<uint32_t>(fatStart + i) : kFreeSect);

    for (size_t i = 1; i < entries.size(); ++i) {
        const OutEntry& e = entries[i];
        const std::string& bytes = m_items[e.item].bytes;
        if (e.size >= kMiniCutoff)
            std::memcpy(at(e.start), bytes.data(), bytes.size());
        else if (e.size > 0)
            std::memcpy(at(miniStreamStart) + uint64_t(e.start) * kMiniSectorSize, bytes.data(), bytes.size());
    }
    entries[0].start = miniSectors ? static_cast<uint32_t>(miniStreamStart) : kEndOfChain;
    entries[0].size = static_cast<uint32_t>(miniSectors * kMiniSectorSize);

    for (size_t i = 0; i < dirSectors * kEntriesPerSector; ++i) {
        char* d = at(dirStart) + i * kEntrySize;
        if (i >= entries.size()) {
            Put32(d + 68, kNoStream);
            Put32(d + 72, kNoStream);
            Put32(d + 76, kNoStream);
            continue;
        }
        const OutEntry& e = entries[i];
        const Item& item = m_items[e.item];
        for (size_t u = 0; u < item.name.size(); ++u) Put16(d + 2 * u, item.name[u]);
        Put16(d + 64, static_cast<uint16_t>(2 * (item.name.size() + 1)));
        d[66] = static_cast<char>(i == 0 ? kTypeRoot : item.storage ? kTypeStorage : kTypeStream);
        d[67] = e.red ? 0 : 1;
        Put32(d + 68, e.left);
        Put32(d + 72, e.right);
        Put32(d + 76, e.child);
        Put32(d + 116, i == 0 || !item.storage ? e.start : 0);
        Put32(d + 120, e.size);
    }

    for (size_t i = 0; i < miniFat.size(); ++i) Put32(at(miniFatStart) + 4 * i, miniFat[i]);
    for (size_t i = 0; i < fat.size(); ++i) Put32(at(fatStart) + 4 * i, fat[i]);
    for (uint64_t d = 0; d < difatSectors; ++d) {
        char* p = at(difatStart + d);
        for (uint32_t i = 0; i + 1 < kIdsPerSector; ++i) {
            uint64_t n = kHeaderDifat + d * (kIdsPerSector - 1) + i;
            Put32(p + 4 * i, n < fatSectors ? static_cast<uint32_t>(fatStart + n) : kFreeSect);
        }
        Put32(p + 4 * (kIdsPerSector - 1), d + 1 < difatSectors ? static_cast<uint32_t>(difatStart + d + 1) : kEndOfChain);
    }
    return true;
}

bool CompoundFileWriter::Save(const std::string& path, std::string& error) const {
    std::string bytes;
    return ToBytes(bytes, error) && WriteFileBytes(path, bytes, error);
}

}  // namespace ov
