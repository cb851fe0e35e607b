/*
 * Keeps a repository in one compound file: header streams hold the shared symbol texts, object
 * names, types and table lists, and each type's storage holds one stream per object, named by the
 * object's number and normally made of 16-bit symbol numbers. Opening loads the headers first and
 * checks the later ones against the earlier. A read-only file stays open and is read on demand
 * through views of its bytes, while update mode copies its contents into memory and writes a whole
 * new file at Close. One object is open at a time: OpenObj and the GetNext calls read it,
 * CreateObj and WriteProp build it, and both directions share one buffer.
 */
#include "datamgr/repository/cdf.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/string_utils.h"
#include "platform/core/archive.h"
#include "platform/core/compound_file.h"
#include "platform/core/file.h"
#include "platform/core/text.h"

namespace {

constexpr uint16_t kErrCompileSize = 26969;
constexpr uint16_t kErrCreate = 26970;
constexpr uint16_t kErrOpen = 26971;
constexpr uint16_t kErrRecord = 26972;
constexpr uint16_t kErrObject = 26973;
constexpr uint16_t kErrVersion = 26974;

// OpenObj flushes when this interval has passed and more than kFlushAfterObjects objects have been
// opened since the last flush; one condition alone is not enough.
constexpr uint32_t kFlushInterval = 5000;  // milliseconds
constexpr int kFlushAfterObjects = 20;
constexpr size_t kMaxSymbols = 65536;      // symbol numbers are 16-bit

const char kSymbols[] = "Symbols";
const char kObjectNames[] = "ObjectNames";
const char kTypes[] = "Types";
const char kDenormTables[] = "DenormTables";
const char kExtensionTables[] = "ExtensionTables";
const char kVersion[] = "Version";
const char kFullCompile[] = "Full Compile";
const char kIncrCompile[] = "Last Incr. Compile";
// These names are used in two places: LoadModel leaves the streams out of what it carries over,
// because WriteFile builds them anew, and IsValidTypeName refuses a type whose storage would
// collide with one of them.
const char* const kHeaderStreams[] = {kSymbols, kObjectNames, kTypes, kDenormTables,
                                      kExtensionTables, kVersion, kFullCompile, kIncrCompile};

// The inner map of a type in "Types": object number in decimal -> null object.
class CdfObjectMap : public ov::Object {
public:
    static const ov::RuntimeClass ov_runtimeClass;
    const ov::RuntimeClass* GetRuntimeClass() const override { return &ov_runtimeClass; }
    static ov::Object* CreateObject() { return new CdfObjectMap; }

    // Writing emits the decimal keys, each with a null object; reading turns the keys straight
    // into numbers without making strings. An entry with a short key is a length byte, the digits
    // and two zero bytes, so "42" takes five bytes: 2, '4', '2', 0, 0. Bad keys are noted, not
    // refused here, since the type's name and the number of objects are known only to LoadHeaders.
    void Serialize(ov::Archive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteCount(keys.size());
            for (const std::string& key : keys) {
                ar.WriteString(key);
                ar.WriteObject(nullptr);
            }
            return;
        }
        size_t count = ar.ReadCount();
        // An entry takes at least one byte, so a larger count must be damage. The test comes
        // before the resize, which would otherwise reserve memory for whatever number the stream
        // claims.
        if (count > ar.remaining()) ar.Fail("map count larger than its stream");
        // At most one number a byte: room for them all, given back at the end.
        if (ar.ok()) numbers.resize(count);
        uint32_t* out = numbers.data();
        size_t i = 0;
        // Keys of one to eight digits with their null values, as the writer writes them, read
        // eight bytes at a time; anything else, and the last few bytes, key by key below.
        const std::string_view rest = ar.Rest();
        const char* p = rest.data();
        const char* const end = p + rest.size();
        int64_t previous = -1;
        bool inOrder = true;
        // By a key's length: the '0's before its digits to make eight, and its least number
        // without a leading zero.
        static constexpr uint64_t kPad[9] = {0,
                                             0x0030303030303030ull,
                                             0x0000303030303030ull,
                                             0x0000003030303030ull,
                                             0x0000000030303030ull,
                                             0x0000000000303030ull,
                                             0x0000000000003030ull,
                                             0x0000000000000030ull,
                                             0};
        static constexpr uint32_t kLeast[9] = {0, 0, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        // Eleven bytes are the longest entry handled here: one for the length, eight digits and
        // two for the null value. With that many left, both the eight-byte load at p + 1 and the
        // two-byte load after the key stay inside the stream, whatever n is.
        for (; i < count && end - p >= 11; ++i) {
            const size_t n = static_cast<unsigned char>(p[0]);
            // The subtraction is unsigned, so a length of 0 wraps to a huge value and one
            // comparison turns away both empty keys and keys longer than eight digits.
            if (n - 1 >= 8) break;
            uint16_t value;
            // The value is only compared with zero, so the machine's byte order does not matter
            // for this load.
            std::memcpy(&value, p + n + 1, sizeof value);
            if (value != 0) break;
            uint64_t w;
            std::memcpy(&w, p + 1, sizeof w);
            // The arithmetic below expects the first digit in the lowest byte, which is how a
            // little-endian load delivers it.
            if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
            // The key's digits as the last n of eight.
            w = w << (64 - 8 * n) | kPad[n];
            // Tests eight characters at once. A digit has the high half 3 both before and after 6
            // is added: '9' is 0x39 and becomes 0x3F, while ':' is 0x3A and becomes 0x40. Any
            // other character leaves a half that differs from 3, and the entry goes to the slower
            // loop.
            if (((w & 0xF0F0F0F0F0F0F0F0ull) | (((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
                0x3333333333333333ull)
                break;
            // Joins neighbouring digits in three steps, doubling the width each time. 2561 is 10 *
            // 256 + 1, so a digit times ten is added to the one after it; the next two factors do
            // the same with 100 and 10000. The key 12345678 becomes 12, 34, 56, 78, then 1234 and
            // 5678, then 12345678.
            w = (w & 0x0F0F0F0F0F0F0F0Full) * 2561 >> 8;
            w = (w & 0x00FF00FF00FF00FFull) * 6553601 >> 16;
            const auto number = static_cast<uint32_t>((w & 0x0000FFFF0000FFFFull) * 42949672960001ull >> 32);
            // The key "007" has length 3 and value 7, below the 100 that a three-digit number
            // needs at least. The single digit "0" passes because the least number for length 1 is
            // 0.
            if (number < kLeast[n]) break;  // a leading zero
            // The comparison is strict, so a repeated number clears the flag just as a smaller one
            // does. The starting value of -1 lets a first key of 0 count as ascending.
            inOrder &= number > previous;
            previous = number;
            *out++ = number;
            p += n + 3;
        }
        // The loop above read through its own pointer; the archive has to be moved over the same
        // bytes before it reads the remaining entries.
        ar.Skip(static_cast<size_t>(p - rest.data()));
        for (; i < count && ar.ok(); ++i) {
            const std::string_view key = ar.ReadStringView();
            // A null object is stored as a zero word, so anything else means that the entry
            // carries a value, which this map does not allow.
            if (ar.ReadWord() != 0) ar.Fail("object map holds a value");
            // Decimal without leading zeros, at most 10 digits.
            bool decimal = !key.empty() && key.size() <= 10 && (key.size() == 1 || key[0] != '0');
            uint64_t v = 0;
            for (char c : key) {
                // Unsigned again: a character below '0' wraps to a large number, so the one test
                // against 10 covers both sides. Ten digits fit in 64 bits, and a longer key has
                // already been marked as not decimal, so a wrapped v cannot make it pass.
                const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned('0');
                decimal &= digit < 10;
                v = v * 10 + digit;
            }
            // The number is stored even for a bad key, so that firstBad is also its position in
            // numbers. LoadHeaders relies on that to find which entry, bad key or number out of
            // range, comes first.
            if ((!decimal || v > UINT32_MAX) && firstBad == SIZE_MAX) {
                firstBad = i;
                badKey = key;
            }
            const auto number = static_cast<uint32_t>(v);
            inOrder &= number > previous;
            previous = number;
            *out++ = number;
        }
        // Drops the room kept for entries that were not reached, as happens when the archive fails
        // partway.
        numbers.resize(static_cast<size_t>(out - numbers.data()));
        ascending = inOrder;
    }

    std::vector<std::string> keys;  // written
    // Read: the keys' numbers in the stream's order, whether each is above the one before, and
    // the first key that is not a decimal number below 2^32 (its text a view of the archive's bytes).
    std::vector<uint32_t> numbers;
    bool ascending = true;
    size_t firstBad = SIZE_MAX;
    std::string_view badKey;
};

// The extension table names of a base table.
class CdfStringArray : public ov::Object {
public:
    static const ov::RuntimeClass ov_runtimeClass;
    const ov::RuntimeClass* GetRuntimeClass() const override { return &ov_runtimeClass; }
    static ov::Object* CreateObject() { return new CdfStringArray; }

    void Serialize(ov::Archive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteCount(values.size());
            for (const std::string& v : values) ar.WriteString(v);
            return;
        }
        size_t count = ar.ReadCount();
        // Each string takes at least its length byte, so a count above the bytes left is damage
        // and is reported before any string is read.
        if (count > ar.remaining()) ar.Fail("array count larger than its stream");
        for (size_t i = 0; i < count && ar.ok(); ++i) values.push_back(ar.ReadString());
    }

    CStringArray values;
};

// The class names are the archive's, so they differ from the C++ names.
const ov::RuntimeClass CdfObjectMap::ov_runtimeClass = {
    "CMapStringToOb", static_cast<int>(sizeof(CdfObjectMap)), 0, &CdfObjectMap::CreateObject,
    &ov::Object::ov_runtimeClass};
const ov::RuntimeClass CdfStringArray::ov_runtimeClass = {
    "CStringArray", static_cast<int>(sizeof(CdfStringArray)), 0, &CdfStringArray::CreateObject,
    &ov::Object::ov_runtimeClass};
const ov::ClassRegistrar s_objectMapClass(&CdfObjectMap::ov_runtimeClass);
const ov::ClassRegistrar s_stringArrayClass(&CdfStringArray::ov_runtimeClass);

// Shared by all COVCdf objects of the process; null means that no other error object is supplied.
COVCdf::MTErrorObjHook s_cdfErrorObjHook = nullptr;

uint32_t GetU32(const char* bytes) {
    // Put together byte by byte, lowest first, so the result depends neither on the alignment of
    // the address nor on the machine's byte order.
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t GetU32(std::string_view bytes, size_t at) { return GetU32(bytes.data() + at); }

// Whether one of count little-endian 32-bit numbers at p is limit or more, eight at a time.
bool AnyAtLeast(const char* p, size_t count, uint32_t limit) {
    // A vector comparison sets all bits of a lane that meets the limit, and the results are
    // gathered with OR, so there is no early exit. The plain loop at the end takes the last one to
    // seven numbers, or the whole table on a big-endian machine, where the raw loads would have
    // their bytes reversed.
    size_t i = 0;
    uint32_t above = 0;
    if constexpr (std::endian::native == std::endian::little) {
        typedef uint32_t Four __attribute__((vector_size(16)));
        const Four least = {limit, limit, limit, limit};
        Four any = {};
        for (; count - i >= 8; i += 8) {
            Four low, high;
            std::memcpy(&low, p + 4 * i, sizeof low);
            std::memcpy(&high, p + 4 * i + 16, sizeof high);
            any |= (low >= least) | (high >= least);
        }
        above = any[0] | any[1] | any[2] | any[3];
    }
    for (; i < count; ++i) above |= GetU32(p + 4 * i) >= limit;
    return above != 0;
}

void PutU32(std::string& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
}

// A zero-terminated text field of size bytes; the last byte is always zero.
void GetText(const std::string& bytes, size_t at, char* field, size_t size) {
    // Copies the full field without looking at the length of bytes; LoadRecords checks that the
    // record has its full size before it decodes one.
    std::memcpy(field, bytes.data() + at, size);
    field[size - 1] = '\0';
}

void PutText(std::string& bytes, const char* field, size_t size) {
    // The search stops one short of the field's size, which leaves room for at least one zero.
    // "abc" in a field of eight becomes three characters and five zeros, so the fields after it
    // keep their fixed offsets.
    size_t n = strnlen(field, size - 1);
    bytes.append(field, n);
    bytes.append(size - n, '\0');
}

// Copies text into a record field, cut at a character boundary to fit.
void SetText(char* field, size_t size, const std::string& text) {
    size_t n = text.size();
    if (n > size - 1) {
        // text[n] is the first byte that would be cut off. If it continues a UTF-8 character, the
        // cut moves back to that character's first byte. With a field of four, "ab" followed by a
        // two-byte character is four bytes long: n starts at 3, falls to 2, and "ab" remains.
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), n);
}

// The order and widths of the fields must match the offsets in DecodeVersion: 0, 4, 132 and 260.
// The size comes from the constant and not from the record, so a record whose m_recordSize was
// left unset, as Create leaves it, is still written correctly.
std::string EncodeVersion(const COVCdfVersionInfo& v) {
    std::string b;
    PutU32(b, kCdfVersionInfoSize);
    PutText(b, v.m_firstText, sizeof v.m_firstText);
    PutText(b, v.m_versionText, sizeof v.m_versionText);
    PutU32(b, v.m_formatVersion);
    return b;
}

// Reads at fixed offsets up to byte 264 and trusts the caller to have checked the length;
// LoadRecords does so first.
void DecodeVersion(const std::string& b, COVCdfVersionInfo& v) {
    v.m_recordSize = GetU32(b, 0);
    GetText(b, 4, v.m_firstText, sizeof v.m_firstText);
    GetText(b, 132, v.m_versionText, sizeof v.m_versionText);
    v.m_formatVersion = GetU32(b, 260);
}

std::string EncodeCompile(const COVCdfCompileInfo& c) {
    std::string b;
    PutU32(b, kCdfCompileInfoSize);
    PutU32(b, c.m_compileTime);
    PutText(b, c.m_text1, sizeof c.m_text1);
    PutText(b, c.m_text2, sizeof c.m_text2);
    PutText(b, c.m_text3, sizeof c.m_text3);
    PutText(b, c.m_text4, sizeof c.m_text4);
    PutText(b, c.m_text5, sizeof c.m_text5);
    PutText(b, c.m_text6, sizeof c.m_text6);
    return b;
}

void DecodeCompile(const std::string& b, COVCdfCompileInfo& c) {
    c.m_recordSize = GetU32(b, 0);
    c.m_compileTime = GetU32(b, 4);
    GetText(b, 8, c.m_text1, sizeof c.m_text1);
    GetText(b, 136, c.m_text2, sizeof c.m_text2);
    GetText(b, 140, c.m_text3, sizeof c.m_text3);
    GetText(b, 172, c.m_text4, sizeof c.m_text4);
    GetText(b, 300, c.m_text5, sizeof c.m_text5);
    GetText(b, 332, c.m_text6, sizeof c.m_text6);
}

std::string ArchiveBytes(const std::vector<uint8_t>& out) {
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

// A name's hash: its bytes sixteen at a time, each pair of words mixed in by the two halves of
// their 128-bit product (the low bits of a plain product see only the low bits of the bytes).
[[gnu::always_inline]] inline uint64_t CdfNameHash(std::string_view name) {
    auto mix = [](uint64_t a, uint64_t b) {
        const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
        return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
    };
    auto word = [](const char* p) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    constexpr uint64_t kOdd1 = 0x9E3779B97F4A7C15ull, kOdd2 = 0xD6E8FEB86659FD93ull;
    const char* p = name.data();
    const char* const end = p + name.size();
    size_t n = name.size();
    // The length goes into the starting value because short names are padded with zero bits:
    // without it "a" and "a" followed by a zero byte would give the same words. The result depends
    // on the machine's byte order, which is harmless since the index is rebuilt at each Open and
    // not stored in the file.
    uint64_t h = kOdd1 ^ n, a = 0, b = 0;
    if (n > 16) {
        for (; n > 16; p += 16, n -= 16) h = mix(word(p) ^ h, word(p + 8) ^ kOdd2);
        a = word(end - 16);  // the last sixteen bytes, overlapping those before
        b = word(end - 8);
    } else if (n >= 8) {
        // For 8 to 16 bytes the first and the last word cover the whole name, overlapping when it
        // is shorter than 16. At exactly 8 both are the same word.
        a = word(p);
        b = word(end - 8);
    } else {
        std::memcpy(&a, p, n);
    }
    return mix(a ^ kOdd2 ^ h, b ^ kOdd1);
}

// A slot of the names' index holds the number + 1 in the bits below the table's size (the table
// holds more slots than names) and, above them, the same bits of the name's hash,
// compared before the names. A later name of the same text takes the slot.
template <typename Name>
[[gnu::always_inline]] inline void IndexCdfName(uint32_t* slots, uint32_t mask, const Name& names, uint32_t number,
                                                std::string_view name, uint64_t hash) {
    // With 64 slots the mask is 63: name number 5 is held as 6 in the low six bits, and the upper
    // 26 bits come from the hash. Storing number + 1 leaves 0 free to mean an empty slot. A
    // collision moves on to the next slot, and the walk ends because NameSlots keeps at least a
    // third of the slots empty.
    const uint32_t tag = static_cast<uint32_t>(hash >> 32) & ~mask;
    for (uint32_t at = static_cast<uint32_t>(hash) & mask;; at = (at + 1) & mask) {
        const uint32_t slot = slots[at];
        if (slot == 0 || ((slot & ~mask) == tag && names((slot & mask) - 1) == name)) {
            slots[at] = tag | (number + 1);
            return;
        }
    }
}

// Slots for an index of count names: a power of two, at most two thirds of them used.
size_t NameSlots(size_t count) {
    // For 100 names, 64 and 128 slots are too few (128 and 256 are below 300), so 256 are used.
    // Callers take size - 1 as a mask, which needs the power of two.
    size_t slots = 64;
    while (slots * 2 < count * 3) slots <<= 1;
    return slots;
}

uint32_t SteadyTicks() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Cutting to 32 bits makes the count wrap after about 49 days; OpenObj compares by unsigned
    // difference, which stays right across one wrap.
    return static_cast<uint32_t>(ms.count());
}

// A type name that can name a storage beside the header streams and the other types.
bool IsValidTypeName(const std::string& name, const std::map<std::string, std::map<std::string, std::string>>& storages) {
    if (name.empty() || !ov::IsValidUtf8(name)) return false;
    // Counts the length in UTF-16 units, in which compound files store their names: a character of
    // four UTF-8 bytes takes two units there. The format allows 31 units beside the terminating
    // zero and forbids the four characters tested below.
    size_t units = 0;
    for (size_t i = 0; i < name.size(); i = ov::NextChar(name, i))
        units += ov::CharLength(name, i) == 4 ? 2 : 1;
    if (units > 31 || name.find_first_of("/\\:!") != std::string::npos) return false;
    for (const char* header : kHeaderStreams)
        if (ov::CompareCompoundNames(name, header) == 0) return false;
    // The comparison is the one for compound file names, so two types that differ as strings can
    // still collide as storages. The type itself is passed over, or a second object could not be
    // added to it.
    for (const auto& [other, streams] : storages)
        if (other != name && ov::CompareCompoundNames(other, name) == 0) return false;
    return true;
}

}  // namespace

COVCdf::COVCdf() : m_pBuffer(new uint8_t[kBufferSize]()), m_ticks(SteadyTicks) {}

// A writer destroyed without Close writes nothing, like a transacted file that is never committed.
COVCdf::~COVCdf() {
    if (m_bReadOnly) Close();
}

// Returns 1 and sets target when the hook supplies an error object other than this one. Otherwise
// target keeps its value and the result is 0.
int COVCdf::GetMTErrorObj(COVObjectBase*& target) {
    if (!s_cdfErrorObjHook) return 0;
    COVObjectBase* obj = s_cdfErrorObjHook();
    if (!obj || obj == this) return 0;
    target = obj;
    return 1;
}

void COVCdf::SetMTErrorObjHook(MTErrorObjHook hook) { s_cdfErrorObjHook = hook; }

// An empty source brings back the steady clock, so m_ticks can be called without a test.
void COVCdf::SetTickSource(TickSource ticks) { m_ticks = ticks ? std::move(ticks) : TickSource(SteadyTicks); }

// The references are offsets into m_nameStream or positions in m_otherNames, whose views may point
// into m_objectNameBytes or m_addedNames. They are dropped together because none is usable without
// the others.
void COVCdf::ClearNames() {
    m_nameRefs.clear();
    m_otherNames.clear();
    m_nameStream = {};
    m_objectNameBytes.clear();
    m_addedNames.clear();
    m_nameSlots.clear();
}

// Goes back to the state with nothing open and writes nothing, so in update mode any changes are
// lost; OpenCompile uses this to give up a file. The file name, the read-only mode and the flush
// setting are kept. m_detail is cleared, so a caller that wants to report it must save it first.
void COVCdf::Reset() {
    m_bObjOpen = 0;
    m_bFileOpen = 0;
    m_bObjReadMode = 1;
    m_bufPos = 0;
    m_bufFill = 0;
    m_currentType.clear();
    m_denormTables.clear();
    m_enumObjStarted = false;
    m_enumTypeStarted = false;
    m_extensionTables.clear();
    m_openedSinceFlush = 0;
    m_nSymbolCount = 0;
    ClearNames();
    m_pFullCompile.reset();
    m_pIncrCompile.reset();
    m_root.reset();
    m_symbolTexts.clear();
    m_symbolStream = {};
    m_pVersion.reset();
    m_symbolList.clear();
    m_symbolTable = nullptr;
    m_symbolNumbers.clear();
    m_types.clear();
    m_objName.clear();
    m_objStatus = 0;
    m_typeOpen = false;
    m_storages.clear();
    m_otherStreams.clear();
    m_pModelStream = nullptr;
    m_detail.clear();
}

// --- Reading ---------------------------------------------------------------------------------

uint16_t COVCdf::OpenRoot() {
    std::string error;
    ++m_rootOpens;
    m_root = ov::CompoundFile::Open(m_fileName, error);
    if (!m_root) {
        m_detail = error;
        return Fail(kErrOpen, {m_fileName});
    }
    return 0;
}

bool COVCdf::ReadRootStream(const char* name, bool& present, std::string& bytes) {
    std::string_view view;
    return ReadRootStream(name, present, view, bytes, false);
}

// inPlace: view may show the bytes in the open file (read-only mode keeps it open), else in holder.
bool COVCdf::ReadRootStream(const char* name, bool& present, std::string_view& view, std::string& holder,
                            bool inPlace) {
    ov::CompoundFile::Entry entry;
    std::string error;
    // An element that is missing, or is a storage, is not an error: the function returns true with
    // present false and leaves the verdict to the caller. False is returned only when the lookup
    // or the read itself went wrong.
    present = m_root && m_root->Find(m_root->Root(), name, entry, error) && !entry.isStorage;
    view = {};
    holder.clear();
    if (!error.empty()) {
        m_detail = std::string(name) + ": " + error;
        return false;
    }
    if (!present) return true;
    const bool read =
        inPlace ? m_root->ReadStream(entry.id, view, holder, error) : m_root->ReadStream(entry.id, holder, error);
    if (!read) {
        m_detail = std::string(name) + ": " + error;
        return false;
    }
    // Taken after the read, since filling holder may move its buffer.
    if (!inPlace) view = holder;
    return true;
}

// The stream is a text size, the texts each ending in zero, a table size and the table of 32-bit
// offsets. For the texts "NULL" and "Y" that is 7, seven bytes of text, 8, and the offsets 0 and
// 5: 23 bytes, in which symbol 1 is "Y".
uint16_t COVCdf::LoadSymbols(std::string_view b) {
    auto damaged = [&](const char* why) {
        m_detail = std::string("Symbols: ") + why;
        return Fail(kErrOpen, {m_fileName});
    };
    if (b.size() < 4) return damaged("no text size");
    uint64_t textSize = GetU32(b, 0);
    // The order of the tests matters. The first makes sure that textSize does not exceed the bytes
    // after the first number, so the subtraction in the second cannot wrap.
    if (textSize > b.size() - 4 || b.size() - 4 - textSize < 4) return damaged("text area larger than the stream");
    uint64_t tableSize = GetU32(b, 4 + textSize);
    size_t tableAt = 8 + textSize;
    if (tableSize > b.size() - tableAt) return damaged("offset table larger than the stream");
    if (tableSize % 4 != 0) return damaged("offset table size is not a multiple of 4");
    if (tableSize / 4 > kMaxSymbols) return damaged("more symbols than 16-bit numbers can address");
    // Every text must end with a zero inside the area: the area's last byte is one.
    if (tableSize > 0 && (textSize == 0 || b[4 + textSize - 1] != '\0')) return damaged("text area not terminated");
    // The texts and their offsets stay in the stream's bytes; the texts are read as records
    // name them, the offsets now.
    m_root->WillRead(b.substr(tableAt, tableSize));
    // An offset below textSize, together with the zero at the end of the area, guarantees that the
    // text starting there ends inside the area. This one pass is what lets later reads take a text
    // without checking its offset again.
    if (AnyAtLeast(b.data() + tableAt, tableSize / 4, static_cast<uint32_t>(textSize)))
        return damaged("symbol offset outside the text area");
    // Set after the last check, so a damaged table leaves no symbols behind and m_nSymbolCount
    // stays 0.
    m_symbolStream = b;
    m_symbolTable = b.data() + tableAt;
    m_nSymbolCount = static_cast<int>(tableSize / 4);
    return 0;
}

uint16_t COVCdf::LoadHeaders() {
    auto failed = [&](const char* stream, const std::string& why) {
        m_detail = std::string(stream) + ": " + why;
        return Fail(kErrOpen, {m_fileName});
    };
    bool present = false;
    std::string bytes;
    std::string_view view;
    // In read-only mode the file stays open: the header streams are read where they are.
    const bool inPlace = m_bReadOnly != 0;
    if (!ReadRootStream(kSymbols, present, view, m_symbolTexts, inPlace)) return Fail(kErrOpen, {m_fileName});
    if (!present) return failed(kSymbols, "missing");
    if (uint16_t status = LoadSymbols(view)) return status;

    // Objects read from the archives stay alive until their stream is read: a back reference
    // returns a pointer to one of them, which is refused (the writer never shares values).
    // bulk may read the first entries itself and returns how many it read.
    auto readStreamInto = [&](const char* name, std::string& into, auto&& body, auto&& bulk) -> uint16_t {
        if (!ReadRootStream(name, present, view, into, inPlace)) return Fail(kErrOpen, {m_fileName});
        if (!present) return failed(name, "missing");
        // A stream without bytes counts as an empty list: there is not even a count to read.
        if (view.empty()) return 0;
        m_root->WillRead(view);  // read whole below
        ov::Archive ar(view);
        std::vector<std::unique_ptr<ov::Object>> owned;
        auto take = [&](ov::Object* obj) -> ov::Object* {
            if (!obj) return nullptr;
            for (const auto& o : owned)
                if (o.get() == obj) {
                    ar.Fail("shared value");
                    return nullptr;
                }
            owned.emplace_back(obj);
            return obj;
        };
        size_t count = ar.ReadCount();
        if (count > ar.remaining()) ar.Fail("count larger than the stream");
        // bulk may stop anywhere between two entries; the loop continues from the position it
        // returns, so the archive must stand at that entry.
        size_t i = ar.ok() ? bulk(ar, count) : 0;
        for (; i < count && ar.ok(); ++i) body(ar, take);
        if (!ar.ok()) return failed(name, ar.error());
        return 0;
    };
    auto entryByEntry = [](ov::Archive&, size_t) { return size_t(0); };
    auto readStream = [&](const char* name, auto&& body) { return readStreamInto(name, bytes, body, entryByEntry); };

    // The names stay in the stream's bytes, indexed as they are read.
    auto names = [&](ov::Archive& ar, auto&) {
        const std::string_view name = ar.ReadStringView();
        if (!ar.ok()) return;
        // In place when the byte before it is its length.
        if (name.size() < 0xFF && static_cast<unsigned char>(name.data()[-1]) == name.size()) {
            // The offset leads to the first character, and the length is found in the byte before
            // it, so a name costs four bytes here and no string.
            m_nameRefs.push_back(static_cast<uint32_t>(name.data() - m_nameStream.data()));
        } else {
            // The kOtherName bit tells an index into m_otherNames from an offset into the stream.
            // It is needed for names whose length does not fit in the single byte.
            m_nameRefs.push_back(kOtherName | static_cast<uint32_t>(m_otherNames.size()));
            m_otherNames.push_back(name);
        }
        // Must follow the push, since the index finds the name's text through its entry in
        // m_nameRefs.
        IndexObjectName(static_cast<uint32_t>(m_nameRefs.size() - 1));
    };
    // Names shorter than 255 bytes, as the writer writes them, in one pass; the others, and
    // damage, name by name. The index has room for all the stream says it holds.
    auto shortNames = [&](ov::Archive& ar, size_t count) {
        // Set before the first name is read, here or one by one, because the references are
        // offsets from the start of this view.
        m_nameStream = view;
        m_nameRefs.resize(count);
        m_nameSlots.assign(NameSlots(count), 0);
        uint32_t* const refs = m_nameRefs.data();
        uint32_t* const table = m_nameSlots.data();
        const auto mask = static_cast<uint32_t>(m_nameSlots.size() - 1);
        auto known = [this](uint32_t number) { return ObjectName(number); };
        const std::string_view rest = ar.Rest();
        const char* p = rest.data();
        // Names that lie in the stream whatever their length byte: the last 255 bytes are left
        // to the others.
        const char* const before = p + (rest.size() > 255 ? rest.size() - 255 : 0);
        uint32_t number = 0;
        // While p is before the limit at least 256 bytes are left, and a name handled here takes
        // at most 255 with its length byte, so no check per name is needed.
        for (; number < count && p < before; ++number) {
            const size_t n = static_cast<unsigned char>(*p);
            if (n == 0xFF) break;
            const std::string_view name(p + 1, n);
            refs[number] = static_cast<uint32_t>(p + 1 - view.data());
            IndexCdfName(table, mask, known, number, name, CdfNameHash(name));
            p += n + 1;
        }
        // Cut to the names read here, so that those read one by one are appended with the next
        // numbers. The index was sized for the full count and does not have to grow for them.
        m_nameRefs.resize(number);
        ar.Skip(static_cast<size_t>(p - rest.data()));
        return size_t(number);
    };
    // The names get their own holder and not the shared bytes: in update mode they remain views of
    // it after this function returns, and the next stream would overwrite bytes.
    uint16_t status = readStreamInto(kObjectNames, m_objectNameBytes, names, shortNames);
    if (status) return status;

    // Has to come after the object names, whose count is the limit for the object numbers checked
    // here.
    status = readStream(kTypes, [&](ov::Archive& ar, auto& take) {
        std::string type = ar.ReadString();
        auto* map = static_cast<CdfObjectMap*>(take(ar.ReadObject(&CdfObjectMap::ov_runtimeClass)));
        if (!ar.ok()) return;
        // A type listed twice ends up with the numbers of its later entry.
        std::vector<uint32_t>& numbers = m_types[type];
        numbers.clear();
        if (!map || map->numbers.empty()) return;
        // The first key that is not a decimal number below the names' count fails.
        const size_t limit = m_nameRefs.size();
        // Finding the largest number is enough to accept the list: if it is below the limit, so
        // are the others. An ascending list gives it without a search.
        const uint32_t largest =
            map->ascending ? map->numbers.back() : *std::max_element(map->numbers.begin(), map->numbers.end());
        if (map->firstBad != SIZE_MAX || largest >= limit) {
            // Reached only when something is wrong; walks the list in stream order so that the
            // message names the first offending key. A bad key is shown as its original text,
            // since its number may have wrapped.
            for (size_t i = 0; i < map->numbers.size(); ++i) {
                if (i != map->firstBad && map->numbers[i] < limit) continue;
                const std::string key = i == map->firstBad ? std::string(map->badKey) : std::to_string(map->numbers[i]);
                ar.Fail("object number " + key + " of type " + type + " names no object");
                return;
            }
        }
        numbers = std::move(map->numbers);
        // The writer lists them in order; another order is sorted, a repeated number kept once.
        if (!map->ascending) {
            // The order is more than tidiness: EnumObjects, CreateObj and DeleteBLOB search these
            // lists by halving, which needs them ascending and without repeats.
            std::sort(numbers.begin(), numbers.end());
            numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        }
    });
    if (status) return status;

    status = readStream(kDenormTables, [&](ov::Archive& ar, auto&) {
        std::string table = ar.ReadString();
        // The writer stores a null object after each table name, which reads back as a zero word.
        if (ar.ReadWord() != 0) ar.Fail("table map holds a value");
        if (ar.ok()) m_denormTables.insert(table);
    });
    if (status) return status;

    return readStream(kExtensionTables, [&](ov::Archive& ar, auto& take) {
        std::string base = ar.ReadString();
        auto* names = static_cast<CdfStringArray*>(take(ar.ReadObject(&CdfStringArray::ov_runtimeClass)));
        // A null array is taken as an empty list of extension tables.
        if (ar.ok()) m_extensionTables[base] = names ? names->values : CStringArray{};
    });
}

uint16_t COVCdf::LoadRecords() {
    bool present = false;
    std::string bytes;
    if (!ReadRootStream(kVersion, present, bytes)) return Fail(kErrRecord);
    // A record of another size is reported as a wrong version and not as damage, since its layout
    // cannot be the one DecodeVersion knows. A record that states the right size but is cut short
    // is damage.
    if (!present || bytes.size() < 4 || GetU32(bytes, 0) != kCdfVersionInfoSize) return Fail(kErrVersion);
    if (bytes.size() < kCdfVersionInfoSize) return Fail(kErrRecord);
    auto version = std::make_unique<COVCdfVersionInfo>();
    DecodeVersion(bytes, *version);
    if (version->m_formatVersion != kCdfFormatVersion) return Fail(kErrVersion);
    m_pVersion = std::move(version);

    for (const char* name : {kFullCompile, kIncrCompile}) {
        if (!ReadRootStream(name, present, bytes)) return Fail(kErrRecord);
        // Both compile records are optional, unlike the version: a missing one leaves its pointer
        // null, and the Get functions then return 0.
        if (!present) continue;
        if (bytes.size() < 4) return Fail(kErrRecord);
        if (GetU32(bytes, 0) != kCdfCompileInfoSize) return Fail(kErrCompileSize);
        if (bytes.size() < kCdfCompileInfoSize) return Fail(kErrRecord);
        auto info = std::make_unique<COVCdfCompileInfo>();
        DecodeCompile(bytes, *info);
        (name == kFullCompile ? m_pFullCompile : m_pIncrCompile) = std::move(info);
    }
    return 0;
}

// Update mode: every element of the file into memory, for the writer to write back at Close.
uint16_t COVCdf::LoadModel() {
    std::string error;
    // A damaged directory fails here: the writer would write back only part of the file.
    std::vector<ov::CompoundFile::Entry> top, inType;
    if (!m_root->Children(m_root->Root(), top, error)) {
        m_detail = error;
        return Fail(kErrOpen, {m_fileName});
    }
    for (const ov::CompoundFile::Entry& e : top) {
        if (!e.isStorage) {
            bool header = false;
            // Streams that are neither a header nor part of a type go to m_otherStreams and are
            // written back unchanged, so content unknown to this class survives an update.
            for (const char* h : kHeaderStreams) header = header || e.name == h;
            if (header) continue;
            if (m_otherStreams.count(e.name)) {
                m_detail = e.name + ": two streams of that name";
                return Fail(kErrOpen, {m_fileName});
            }
            std::string& bytes = m_otherStreams[e.name];
            if (!m_root->ReadStream(e.id, bytes, error)) {
                m_detail = e.name + ": " + error;
                return Fail(kErrOpen, {m_fileName});
            }
            continue;
        }
        // Two elements of one name are a damaged directory too: the reader finds one of them, the
        // writer would keep another.
        if (m_storages.count(e.name)) {
            m_detail = e.name + ": two storages of that name";
            return Fail(kErrOpen, {m_fileName});
        }
        auto& streams = m_storages[e.name];
        if (!m_root->Children(e.id, inType, error)) {
            m_detail = e.name + ": " + error;
            return Fail(kErrOpen, {m_fileName});
        }
        for (const ov::CompoundFile::Entry& s : inType) {
            // m_storages has one level of streams for a type and no place for a deeper storage, so
            // the file is refused rather than written back without it.
            if (s.isStorage) {
                m_detail = e.name + "/" + s.name + ": a storage inside a type storage";
                return Fail(kErrOpen, {m_fileName});
            }
            if (streams.count(s.name)) {
                m_detail = e.name + "/" + s.name + ": two streams of that name";
                return Fail(kErrOpen, {m_fileName});
            }
            if (!m_root->ReadStream(s.id, streams[s.name], error)) {
                m_detail = e.name + "/" + s.name + ": " + error;
                return Fail(kErrOpen, {m_fileName});
            }
        }
    }
    // The contents are in memory by now, so the file can be let go before Close saves under the
    // same name.
    m_root.reset();
    return 0;
}

uint16_t COVCdf::Open(const std::string& fileName, int readOnly) {
    // For a file open for writing this saves the pending changes; its status is not passed on
    // here.
    if (m_bFileOpen) Close();
    Reset();
    m_fileName = fileName;
    m_openedSinceFlush = 0;
    m_bReadOnly = readOnly ? 1 : 0;

    uint16_t status = OpenRoot();
    if (!status) status = LoadHeaders();
    if (!status) {
        // Set before the records are loaded, but a failure in any later step ends in Reset, which
        // clears it again.
        m_bFileOpen = 1;
        m_bObjReadMode = 1;
        status = FlushStorage();
    }
    if (!status) {
        if (!m_bReadOnly) {
            m_symbolNumbers.rehash(GetNearPrime(static_cast<unsigned>(m_nSymbolCount * 1.2)));
            for (int i = 0; i < m_nSymbolCount; ++i) {
                // Symbols are copied in number order, so a symbol's place in m_symbolList is its
                // number. If two have the same text, emplace keeps the first: both numbers can
                // still be read, and new records use the lower one.
                m_symbolList.emplace_back(StreamSymbol(static_cast<uint16_t>(i)));
                m_symbolNumbers.emplace(m_symbolList.back(), static_cast<uint16_t>(i));
            }
            // The loop above reads from these bytes, so they can go only after it.
            m_symbolTexts.clear();
            m_symbolStream = {};
            m_symbolTable = nullptr;
        }
        status = LoadRecords();
    }
    // Last, because LoadModel closes m_root, from which the headers and the records are read.
    if (!status && !m_bReadOnly) status = LoadModel();
    if (status) {
        // Reset clears the detail, which the caller still needs to learn why the file was refused.
        std::string detail = m_detail;
        std::string name = m_fileName;
        Reset();
        m_detail = detail;
        m_fileName = name;
        return status;
    }
    ClearErrorMsg();
    return 0;
}

// The file stays open: its streams are read on demand, so reopening would drop nothing, and a
// file replaced in the meantime would be read with the headers of the one it replaced.
uint16_t COVCdf::FlushStorage() {
    // In update mode nothing is done, so an object that is being written stays open. In read-only
    // mode the forgotten type makes the next OpenObj look up its storage again.
    if (!m_bReadOnly) return 0;
    CloseObj();
    m_typeOpen = false;
    m_currentType.clear();
    return 0;
}

uint16_t COVCdf::EnableFlushing() {
    // The setting outlives Reset, so it can be turned on before a file is opened.
    m_bFlushEnabled = 1;
    return m_bFileOpen ? FlushStorage() : 0;
}

// The index holds numbers, the names stay where they are; a later name of the same text wins.

void COVCdf::IndexObjectNames() {
    // Starts from empty slots and adds the names in number order, which is what makes the highest
    // number win for a repeated name.
    m_nameSlots.assign(NameSlots(m_nameRefs.size()), 0);
    const auto mask = static_cast<uint32_t>(m_nameSlots.size() - 1);
    uint32_t* const table = m_nameSlots.data();
    auto names = [this](uint32_t number) { return ObjectName(number); };
    for (size_t i = 0; i < m_nameRefs.size(); ++i) {
        const std::string_view name = ObjectName(static_cast<uint32_t>(i));
        IndexCdfName(table, mask, names, static_cast<uint32_t>(i), name, CdfNameHash(name));
    }
}

void COVCdf::IndexObjectName(uint32_t number) {
    auto names = [this](uint32_t n) { return ObjectName(n); };
    // The table must already have a free slot and m_nameRefs the entry; ObjectNumber and
    // LoadHeaders see to both before calling.
    const std::string_view name = ObjectName(number);
    IndexCdfName(m_nameSlots.data(), static_cast<uint32_t>(m_nameSlots.size() - 1), names, number, name,
                 CdfNameHash(name));
}

bool COVCdf::FindObjectNumber(std::string_view objName, uint32_t& number) const {
    // No names were indexed, for example after an empty stream; without slots there would be no
    // valid mask.
    if (m_nameSlots.empty()) return false;
    const uint64_t hash = CdfNameHash(objName);
    const auto mask = static_cast<uint32_t>(m_nameSlots.size() - 1);
    const uint32_t tag = static_cast<uint32_t>(hash >> 32) & ~mask;
    // An empty slot ends the search, because a name is stored in the first free slot on its path.
    // This holds as long as single names are not taken out of the table; DeleteBLOB leaves the
    // name in place for that reason too.
    for (uint32_t at = static_cast<uint32_t>(hash) & mask; m_nameSlots[at] != 0; at = (at + 1) & mask) {
        const uint32_t slot = m_nameSlots[at];
        if ((slot & ~mask) == tag && ObjectName((slot & mask) - 1) == objName) {
            number = (slot & mask) - 1;
            return true;
        }
    }
    return false;
}

uint32_t COVCdf::ObjectNumber(const std::string& objName) {
    // Looks the name up and, if it is new, gives it the next number, which is its position in
    // m_nameRefs. Positions do not change while the file is open, so streams named by number stay
    // valid.
    uint32_t number = 0;
    if (FindObjectNumber(objName, number)) return number;
    number = static_cast<uint32_t>(m_nameRefs.size());
    // A deque keeps the texts of the names before it in place.
    m_addedNames.push_back(objName);
    m_nameRefs.push_back(kOtherName | static_cast<uint32_t>(m_otherNames.size()));
    m_otherNames.emplace_back(m_addedNames.back());
    // The same two thirds as in NameSlots. With 64 slots the 42nd name still fits (126 against
    // 128) and the 43rd leads to a rebuild with 128. A table without slots also ends up here, at
    // its first name.
    if (m_nameRefs.size() * 3 > m_nameSlots.size() * 2)
        IndexObjectNames();
    else
        IndexObjectName(number);
    return number;
}

uint16_t COVCdf::OpenObj(const std::string& objName, const std::string& typeName) {
    if (m_bReadOnly && m_bFlushEnabled && m_bFileOpen) {
        ++m_openedSinceFlush;
        uint32_t now = m_ticks();
        // The unsigned difference survives the wrap of the tick count: from 4294967290 to 5000 it
        // gives 5006, just over the interval. With the second condition a flush comes at the
        // earliest with the 21st object.
        if (static_cast<uint32_t>(now - m_lastFlushTime) > kFlushInterval && m_openedSinceFlush > kFlushAfterObjects) {
            if (uint16_t status = FlushStorage()) return status;
            m_openedSinceFlush = 0;
            m_lastFlushTime = now;
        }
    }
    CloseObj();
    m_objName = objName;
    // Clears the failure kept from the previous object, which would otherwise make NextSymbol
    // refuse this one at once.
    m_objStatus = 0;
    auto fail = [&] { return Fail(kErrObject, {typeName, objName}); };
    if (!m_bFileOpen) return fail();
    uint32_t number = ObjectNumber(objName);

    // Objects of one type are often read in a row, and for them the storage found last time is
    // used again. The flag is taken back before the search, so a type that is not found does not
    // leave the former storage in use.
    if (!m_typeOpen || typeName != m_currentType) {
        m_typeOpen = false;
        m_currentType = typeName;
        ov::CompoundFile::Entry entry;
        if (m_bReadOnly) {
            std::string error;
            if (m_root && m_root->Find(m_root->Root(), typeName, entry, error) && entry.isStorage) {
                m_typeStorage = entry.id;
                m_typeOpen = true;
            }
            if (!error.empty()) m_detail = error;
        } else {
            m_typeOpen = m_storages.count(typeName) != 0;
        }
        if (!m_typeOpen) {
            m_currentType.clear();
            return fail();
        }
        ++m_typeOpens;
    }

    std::string streamName = std::to_string(number);
    if (m_bReadOnly) {
        ov::CompoundFile::Entry entry;
        std::string error;
        if (!m_root->Find(m_typeStorage, streamName, entry, error) || entry.isStorage) {
            if (!error.empty()) m_detail = error;
            return fail();
        }
        m_objStream = entry.id;
        m_objSize = entry.size;
    } else {
        auto& streams = m_storages[typeName];
        auto it = streams.find(streamName);
        if (it == streams.end()) return fail();
        // Points at a value inside the map, which stays where it is while other objects are added.
        // DeleteBLOB closes the open object before it erases anything, so the pointer does not
        // outlive its stream.
        m_pModelStream = &it->second;
        m_objSize = it->second.size();
    }
    // The buffer starts empty, and the first NextSymbol fills it.
    m_objOffset = 0;
    m_bufPos = 0;
    m_bufFill = 0;
    m_bObjOpen = 1;
    m_bObjReadMode = 1;
    return 0;
}

uint16_t COVCdf::FailObj() {
    // The status sticks: NextSymbol keeps returning it until OpenObj or CreateObj clears it. A
    // reader may therefore take several properties and check once at the end.
    m_objStatus = kErrObject;
    return Fail(kErrObject, {m_currentType, m_objName});
}

bool COVCdf::ReadObjChunk(size_t count, std::string& chunk) {
    chunk.clear();
    // Reading at the end succeeds with an empty chunk; whether that is an error is for NextSymbol
    // to decide.
    if (m_objOffset >= m_objSize) return true;
    if (!m_bReadOnly) {
        chunk = m_pModelStream->substr(static_cast<size_t>(m_objOffset), count);
        return true;
    }
    std::string error;
    if (!m_root || !m_root->ReadStream(m_objStream, m_objOffset, count, chunk, error)) {
        m_detail = error;
        return false;
    }
    return true;
}

uint16_t COVCdf::NextSymbol(uint16_t& number) {
    number = 0;
    if (m_objStatus) return m_objStatus;
    if (!m_bObjOpen || !m_bObjReadMode) return FailObj();
    // The buffer is refilled when fewer than two bytes are left, so left is 0 or 1 and the fill
    // asks for that much less.
    if (m_bufFill - m_bufPos < 2) {
        // A number may straddle two fills: keep its first byte.
        size_t left = static_cast<size_t>(m_bufFill - m_bufPos);
        if (left) m_pBuffer[0] = m_pBuffer[m_bufPos];
        std::string chunk;
        if (!ReadObjChunk(kBufferSize - left, chunk)) return FailObj();
        std::memcpy(m_pBuffer.get() + left, chunk.data(), chunk.size());
        m_objOffset += chunk.size();
        m_bufFill = static_cast<int>(left + chunk.size());
        m_bufPos = 0;
        // Even after the refill there is no whole number, so the record has fewer properties than
        // its reader expects, or ends with a single byte.
        if (m_bufFill < 2) {
            m_detail = "record read past its end";
            return FailObj();
        }
    }
    // Stored with the low byte first: the bytes 5 and 1 give 261.
    number = static_cast<uint16_t>(m_pBuffer[m_bufPos] | m_pBuffer[m_bufPos + 1] << 8);
    m_bufPos = static_cast<uint16_t>(m_bufPos + 2);
    if (number >= m_nSymbolCount) {
        m_detail = "symbol number " + std::to_string(number) + " not below the symbol count";
        return FailObj();
    }
    return 0;
}

bool COVCdf::AtObjEnd() {
    if (!m_bObjOpen || m_objStatus) return true;
    // Adds the bytes waiting in the buffer to those not yet fetched. A single leftover byte cannot
    // hold a number and counts as the end. A failed object counts as ended too, so a loop over its
    // children stops.
    uint64_t left = static_cast<uint64_t>(m_bufFill - m_bufPos) + (m_objSize - m_objOffset);
    return left < 2;
}

std::string COVCdf::GetSymbol(uint16_t number) const {
    if (number >= m_nSymbolCount) return {};
    return std::string(SymbolText(number));
}

uint16_t COVCdf::GetNextProp(std::string& value) {
    uint16_t number = 0;
    if (uint16_t status = NextSymbol(number)) return status;
    // Straight into value (NextSymbol checked the number): no string made in between.
    value.assign(SymbolText(number));
    return 0;
}

uint16_t COVCdf::GetNextProp(int& flag) {
    std::string text;
    if (uint16_t status = GetNextProp(text)) return status;
    // An empty text leaves flag as the caller set it, which is how defaults work: set the default
    // first, then read. Otherwise the first letter decides, so "Yes" gives 1 and "N" or "1" gives
    // 0.
    if (!text.empty()) flag = (text[0] == 'Y' || text[0] == 'y') ? 1 : 0;
    return 0;
}

uint16_t COVCdf::GetNextIntProp(int& value) {
    std::string text;
    if (uint16_t status = GetNextProp(text)) return status;
    if (!text.empty()) {
        long v = std::strtol(text.c_str(), nullptr, 10);
        // long may be wider than int, so the value is held to the limits of 32 bits. strtol stops
        // at the first character that is not a digit: "12abc" gives 12, and a text without a
        // number gives 0. An empty text keeps the caller's value, as for flags.
        value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
    }
    return 0;
}

// A child object begins with its type name, stored as an ordinary symbol, so it is read like any
// property.
uint16_t COVCdf::GetNextSubObj(std::string& typeName) { return GetNextProp(typeName); }

// Uses up one symbol, whether or not it is the "NULL" marker. A failed read also answers 0, but
// the kept status makes the next read report it.
int COVCdf::GetObjMarker() {
    std::string text;
    if (GetNextProp(text)) return 0;
    return text == "NULL" ? 1 : 0;
}

uint16_t COVCdf::CloseObj() {
    if (!m_bObjOpen) return 0;
    // Numbers still in the buffer reach the stream here, so a written object is complete only
    // after CloseObj. The other writing functions begin by calling it, which also finishes an
    // object left open.
    if (!m_bObjReadMode) FlushWriteBuffer();
    m_bufPos = 0;
    m_bufFill = 0;
    m_bObjOpen = 0;
    m_bObjReadMode = 1;
    m_pModelStream = nullptr;
    return 0;
}

uint16_t COVCdf::LoadBLOB(const std::string& objName, const std::string& typeName, std::string& bytes) {
    bytes.clear();
    if (uint16_t status = OpenObj(objName, typeName)) return status;
    std::string error;
    bool ok = true;
    if (m_bReadOnly) {
        // Takes the stream whole, past the buffer and the symbol table, since its bytes need not
        // be symbol numbers. It has to happen before CloseObj, which drops the pointer used in
        // update mode.
        ok = m_root->ReadStream(m_objStream, bytes, error);
        if (!ok) m_detail = error;
    } else {
        bytes = *m_pModelStream;
    }
    CloseObj();
    if (!ok) {
        bytes.clear();
        return Fail(kErrObject, {typeName, objName});
    }
    return 0;
}

int COVCdf::EnumObjects(int first, const std::string& typeName, std::string& objName) {
    if (first) {
        m_enumObjType = typeName;
        m_enumObjStarted = false;
    }
    auto t = m_types.find(m_enumObjType);
    if (t == m_types.end()) return 0;
    // Remembers the last number and not a position in the list, so objects may be created or
    // deleted between calls. With 2, 5 and 9, deleting 5 after it was returned still leads on to
    // 9. The type is taken from the first call and typeName is ignored afterwards.
    auto it = m_enumObjStarted ? std::upper_bound(t->second.begin(), t->second.end(), m_enumObjLast) : t->second.begin();
    if (it == t->second.end()) return 0;
    m_enumObjLast = *it;
    m_enumObjStarted = true;
    objName = ObjectName(*it);  // numbers were checked against the names at Open
    return 1;
}

int COVCdf::EnumTypes(int first, std::string& typeName) {
    if (first) m_enumTypeStarted = false;
    // Continues after the last name by searching for it anew, so the loop goes on even if that
    // type has meanwhile been removed with its last object.
    auto it = m_enumTypeStarted ? m_types.upper_bound(m_enumTypeLast) : m_types.begin();
    if (it == m_types.end()) return 0;
    m_enumTypeLast = it->first;
    m_enumTypeStarted = true;
    typeName = it->first;
    return 1;
}

void COVCdf::GetDenormTables(CStringArray& tables) const {
    tables.assign(m_denormTables.begin(), m_denormTables.end());
}

void COVCdf::GetExtensionTables(std::map<std::string, CStringArray>& tables) const {
    // Replaces the lists of the bases known here and leaves other entries of the caller's map
    // alone, unlike GetDenormTables, which overwrites the whole array.
    for (const auto& [base, names] : m_extensionTables) tables[base] = names;
}

int COVCdf::GetFullCompileInfo(const COVCdfCompileInfo*& info) const {
    // The record stays owned by this object: the pointer lasts until the next Open or Create,
    // which drops it through Reset. Close does not touch it.
    info = m_pFullCompile.get();
    return info != nullptr;
}

int COVCdf::GetIncrementalCompileInfo(const COVCdfCompileInfo*& info) const {
    info = m_pIncrCompile.get();
    return info != nullptr;
}

int COVCdf::GetLastCompileInfo(const COVCdfCompileInfo*& info) const {
    // The incremental record is preferred when there is one; a full compile is the answer for a
    // file that has had no later run.
    info = m_pIncrCompile ? m_pIncrCompile.get() : m_pFullCompile.get();
    return info != nullptr;
}

int COVCdf::GetVersionInfo(const COVCdfVersionInfo*& info) const {
    info = m_pVersion.get();
    return info != nullptr;
}

int COVCdf::GetFileName(std::string& name) const {
    name = m_fileName;
    return 1;
}

uint32_t COVCdf::GetFormatVersion() const { return m_pVersion ? m_pVersion->m_formatVersion : 0; }

uint16_t COVCdf::Close() {
    if (!m_bFileOpen) return 0;
    CloseObj();
    // Must come before the clearing below, which empties everything WriteFile saves. The contents
    // are dropped even when writing fails, so the status returned is the caller's one chance to
    // notice.
    uint16_t status = m_bReadOnly ? 0 : WriteFile();
    m_typeOpen = false;
    m_currentType.clear();
    // The names and the symbols may be views of the file's bytes.
    m_root.reset();
    ClearNames();
    m_types.clear();
    m_extensionTables.clear();
    m_denormTables.clear();
    m_symbolTexts.clear();
    m_symbolStream = {};
    m_symbolTable = nullptr;
    m_symbolList.clear();
    m_symbolNumbers.clear();
    m_nSymbolCount = 0;
    m_storages.clear();
    m_otherStreams.clear();
    m_bFileOpen = 0;
    // Back to read-only, so that CreateObj and the other writing calls are refused until a file is
    // opened or created again.
    m_bReadOnly = 1;
    return status;
}

// --- Writing ---------------------------------------------------------------------------------

uint16_t COVCdf::Create(const std::string& fileName, const COVCdfCompileInfo* fullCompile,
                        const std::string& versionText, const std::string& firstText) {
    if (m_bFileOpen) Close();
    Reset();
    m_fileName = fileName;
    if (fileName.empty() || !ov::IsDirectory(ov::DirName(fileName)) || ov::IsDirectory(fileName))
        return Fail(kErrCreate, {fileName});
    if (fullCompile) {
        // A size of 0 means that the caller did not fill it in and is accepted; the right size is
        // set on the copy. OpenCompile applies the same rule.
        if (fullCompile->m_recordSize != 0 && fullCompile->m_recordSize != kCdfCompileInfoSize)
            return Fail(kErrCompileSize);
        m_pFullCompile = std::make_unique<COVCdfCompileInfo>(*fullCompile);
        m_pFullCompile->m_recordSize = kCdfCompileInfoSize;
    }
    m_pVersion = std::make_unique<COVCdfVersionInfo>();
    SetText(m_pVersion->m_versionText, sizeof m_pVersion->m_versionText, versionText);
    SetText(m_pVersion->m_firstText, sizeof m_pVersion->m_firstText, firstText);
    // Set after the checks, so a refused Create leaves nothing open. No file is made yet: that
    // happens at Close.
    m_bFileOpen = 1;
    m_bReadOnly = 0;
    m_bObjReadMode = 1;
    uint16_t null = 0;
    // Entered first, so the marker that GetObjMarker looks for has number 0 in a new file.
    EnterSymbol("NULL", null);
    ClearErrorMsg();
    return 0;
}

uint16_t COVCdf::OpenUpdate(const std::string& fileName, const std::string& versionText,
                            const std::string& firstText) {
    if (uint16_t status = Open(fileName, 0)) return status;
    // Open succeeds only with a version record, so m_pVersion is set here. The change is in memory
    // until Close writes it.
    SetText(m_pVersion->m_versionText, sizeof m_pVersion->m_versionText, versionText);
    SetText(m_pVersion->m_firstText, sizeof m_pVersion->m_firstText, firstText);
    return 0;
}

uint16_t COVCdf::OpenCompile(const std::string& fileName, const COVCdfCompileInfo* incrementalCompile) {
    if (uint16_t status = Open(fileName, 0)) return status;
    // Without a new record the one read from the file is kept and written back.
    if (incrementalCompile) {
        if (incrementalCompile->m_recordSize != 0 && incrementalCompile->m_recordSize != kCdfCompileInfoSize) {
            Reset();  // nothing is written
            return Fail(kErrCompileSize);
        }
        m_pIncrCompile = std::make_unique<COVCdfCompileInfo>(*incrementalCompile);
        m_pIncrCompile->m_recordSize = kCdfCompileInfoSize;
    }
    return 0;
}

uint16_t COVCdf::EnterSymbol(const std::string& text, uint16_t& number) {
    // Equal texts share one number, whichever object they are in, which keeps the table small and
    // each property at two bytes.
    auto it = m_symbolNumbers.find(text);
    if (it != m_symbolNumbers.end()) {
        number = it->second;
        return 0;
    }
    // Texts are stored zero-terminated, and numbers are 16-bit.
    if (text.find('\0') != std::string::npos) {
        m_detail = "a text holds a zero byte";
        return Fail(kErrRecord);
    }
    if (m_symbolList.size() >= kMaxSymbols) {
        m_detail = "more than 65536 distinct texts";
        return Fail(kErrRecord);
    }
    // The number is the place in m_symbolList, and WriteFile writes the offsets in that order, so
    // entries must not be moved or removed. The last text that fits gets 65535.
    number = static_cast<uint16_t>(m_symbolList.size());
    m_symbolList.push_back(text);
    m_symbolNumbers.emplace(text, number);
    m_nSymbolCount = static_cast<int>(m_symbolList.size());
    return 0;
}

uint16_t COVCdf::CreateObj(const std::string& objName, const std::string& typeName) {
    CloseObj();
    if (!m_bFileOpen || m_bReadOnly) return Fail(kErrRecord);
    if (!IsValidTypeName(typeName, m_storages)) {
        m_detail = "\"" + typeName + "\" cannot name a type storage";
        return Fail(kErrRecord);
    }
    uint32_t number = ObjectNumber(objName);
    std::vector<uint32_t>& numbers = m_types[typeName];
    // Inserts at the sorted place and skips a number that is there already, as when an existing
    // object is written again.
    if (auto at = std::lower_bound(numbers.begin(), numbers.end(), number); at == numbers.end() || *at != number)
        numbers.insert(at, number);
    std::string& stream = m_storages[typeName][std::to_string(number)];
    // Writing an object that exists replaces its contents; nothing of the old stream is kept.
    stream.clear();
    m_pModelStream = &stream;
    m_currentType = typeName;
    m_typeOpen = true;
    m_objName = objName;
    m_objStatus = 0;
    m_objOffset = 0;
    m_objSize = 0;
    m_bufPos = 0;
    m_bufFill = 0;
    m_bObjOpen = 1;
    m_bObjReadMode = 0;
    return 0;
}

void COVCdf::FlushWriteBuffer() {
    // In this mode m_bufPos counts the bytes waiting. Without a stream they are simply discarded.
    if (m_pModelStream && m_bufPos) m_pModelStream->append(reinterpret_cast<const char*>(m_pBuffer.get()), m_bufPos);
    m_bufPos = 0;
    m_bufFill = 0;
}

uint16_t COVCdf::WriteProp(const std::string& text) {
    if (!m_bObjOpen || m_bObjReadMode) return Fail(kErrRecord);
    uint16_t number = 0;
    // A text that cannot be entered leaves the object unchanged, with no half-written number.
    if (uint16_t status = EnterSymbol(text, number)) return status;
    m_pBuffer[m_bufPos] = static_cast<uint8_t>(number);
    m_pBuffer[m_bufPos + 1] = static_cast<uint8_t>(number >> 8);
    m_bufPos = static_cast<uint16_t>(m_bufPos + 2);
    m_bufFill = m_bufPos;
    // Positions go up by two from 0, so this equality is met only with an even kBufferSize; an odd
    // one would let the write above run past the buffer.
    if (m_bufPos == kBufferSize) FlushWriteBuffer();
    return 0;
}

uint16_t COVCdf::CreateSubObj(const std::string& typeName) { return WriteProp(typeName); }

uint16_t COVCdf::WriteBLOB(const std::string& objName, const std::string& typeName, std::string_view bytes) {
    if (uint16_t status = CreateObj(objName, typeName)) return status;
    // The bytes go into the stream directly and m_bufPos is still 0, so CloseObj adds nothing to
    // them.
    m_pModelStream->assign(bytes);
    return CloseObj();
}

uint16_t COVCdf::DeleteBLOB(const std::string& objName, const std::string& typeName) {
    CloseObj();
    if (!m_bFileOpen || m_bReadOnly) return Fail(kErrRecord);
    uint32_t number = 0;
    auto storage = m_storages.find(typeName);
    // The last part of the condition does the deletion: it runs only if the name and the storage
    // were found, and erasing nothing means that there was no such object.
    if (!FindObjectNumber(objName, number) || storage == m_storages.end() ||
        storage->second.erase(std::to_string(number)) == 0)
        return Fail(kErrObject, {typeName, objName});
    auto type = m_types.find(typeName);
    if (type != m_types.end()) {
        std::vector<uint32_t>& numbers = type->second;
        auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
        if (at != numbers.end() && *at == number) numbers.erase(at);
    }
    // The last object takes its storage and its type with it. The open type is forgotten as well,
    // or the next OpenObj would take the removed storage for present. The object's name keeps its
    // number, since giving it up would shift the numbers after it.
    if (storage->second.empty()) {
        m_storages.erase(storage);
        if (type != m_types.end() && type->second.empty()) m_types.erase(type);
        if (m_currentType == typeName) {
            m_currentType.clear();
            m_typeOpen = false;
        }
    }
    return 0;
}

void COVCdf::AddDenormTable(const std::string& table) { m_denormTables.insert(table); }

void COVCdf::AddExtensionTable(const std::string& baseTable, const std::string& extensionTable) {
    CStringArray& names = m_extensionTables[baseTable];
    // Names keep the order in which they were added, and a repeated one is ignored.
    for (const std::string& n : names)
        if (n == extensionTable) return;
    names.push_back(extensionTable);
}

uint16_t COVCdf::WriteFile() {
    ov::CompoundFileWriter w;
    std::string error;
    bool ok = true;
    auto add = [&](uint32_t parent, const std::string& name, std::string bytes) {
        // After the first failure the remaining calls do nothing, so m_detail keeps the cause, and
        // one test before saving is enough.
        if (ok && !w.AddStream(parent, name, std::move(bytes), error)) {
            ok = false;
            m_detail = name + ": " + error;
        }
    };

    std::string texts, symbols;
    std::vector<uint32_t> offsets;
    for (const std::string& s : m_symbolList) {
        // Taken before the text is added, so it is the position of the text's first byte: "NULL"
        // is at 0 and the next text at 5, after four letters and the zero.
        offsets.push_back(static_cast<uint32_t>(texts.size()));
        texts.append(s);
        texts.push_back('\0');
    }
    PutU32(symbols, static_cast<uint32_t>(texts.size()));
    symbols += texts;
    PutU32(symbols, static_cast<uint32_t>(offsets.size() * 4));
    for (uint32_t o : offsets) PutU32(symbols, o);
    add(w.Root(), kSymbols, std::move(symbols));

    {
        std::vector<uint8_t> out;
        ov::Archive ar(out);
        ar.WriteCount(m_nameRefs.size());
        // The names are written in number order, and all of them, even those without an object
        // left, because a reader derives a name's number from its position.
        for (size_t i = 0; i < m_nameRefs.size(); ++i) ar.WriteString(ObjectName(static_cast<uint32_t>(i)));
        add(w.Root(), kObjectNames, ArchiveBytes(out));
    }
    {
        // A type without objects has neither an entry nor a storage.
        std::vector<std::unique_ptr<CdfObjectMap>> maps;
        std::vector<const std::string*> names;
        for (const auto& [type, numbers] : m_types) {
            if (numbers.empty()) continue;
            auto map = std::make_unique<CdfObjectMap>();
            for (uint32_t n : numbers) map->keys.push_back(std::to_string(n));
            maps.push_back(std::move(map));
            names.push_back(&type);
        }
        std::vector<uint8_t> out;
        ov::Archive ar(out);
        ar.WriteCount(maps.size());
        for (size_t i = 0; i < maps.size(); ++i) {
            ar.WriteString(*names[i]);
            ar.WriteObject(maps[i].get());
        }
        add(w.Root(), kTypes, ArchiveBytes(out));
    }
    {
        std::vector<uint8_t> out;
        ov::Archive ar(out);
        ar.WriteCount(m_denormTables.size());
        for (const std::string& t : m_denormTables) {
            ar.WriteString(t);
            ar.WriteObject(nullptr);
        }
        add(w.Root(), kDenormTables, ArchiveBytes(out));
    }
    {
        std::vector<std::unique_ptr<CdfStringArray>> arrays;
        std::vector<uint8_t> out;
        ov::Archive ar(out);
        ar.WriteCount(m_extensionTables.size());
        for (const auto& [base, names] : m_extensionTables) {
            arrays.push_back(std::make_unique<CdfStringArray>());
            arrays.back()->values = names;
            ar.WriteString(base);
            ar.WriteObject(arrays.back().get());
        }
        add(w.Root(), kExtensionTables, ArchiveBytes(out));
    }
    add(w.Root(), kVersion, EncodeVersion(*m_pVersion));
    // The compile records are written only when present, matching LoadRecords, which accepts their
    // absence.
    if (m_pFullCompile) add(w.Root(), kFullCompile, EncodeCompile(*m_pFullCompile));
    if (m_pIncrCompile) add(w.Root(), kIncrCompile, EncodeCompile(*m_pIncrCompile));
    for (const auto& [name, bytes] : m_otherStreams) add(w.Root(), name, bytes);
    for (const auto& [type, streams] : m_storages) {
        if (!ok || streams.empty()) continue;
        auto storage = w.AddStorage(w.Root(), type, error);
        if (!storage) {
            ok = false;
            m_detail = type + ": " + error;
            break;
        }
        for (const auto& [name, bytes] : streams) add(*storage, name, bytes);
    }
    if (!ok) return Fail(kErrRecord);
    // Reached only if every stream was accepted, so an error while collecting them leaves the file
    // on disk as it was.
    if (!w.Save(m_fileName, error)) {
        m_detail = error;
        return Fail(kErrCreate, {m_fileName});
    }
    return 0;
}

extern "C" int GetQMFInfo(const char* fileName, char* buffer, int length) {
    // A null buffer is allowed with length 0, which then only tells whether the file can be opened
    // and has a version record.
    if (!fileName || length < 0 || (!buffer && length > 0)) return -1;
    COVCdf cdf;
    const COVCdfVersionInfo* version = nullptr;
    if (cdf.OpenRead(fileName) || !cdf.GetVersionInfo(version)) return -1;
    if (length > 0) std::strncpy(buffer, version->m_versionText, static_cast<size_t>(length));
    // Returns the length that was passed in, not that of the text; -1 stands for bad arguments or
    // a file that cannot be read.
    return length;
}
