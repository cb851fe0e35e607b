/*
 * Turns values and graphs of objects into a flat run of bytes and back. Storing appends to the
 * caller's vector; loading moves a position through bytes it does not own. Classes and objects
 * draw numbers from one counter when first met, and later mentions are written as that number, so
 * both directions must number in exactly the same order. The first failure is kept and ends
 * loading, which lets a caller read many values and check ok() once.
 */
#include "platform/core/archive.h"

#include <cstring>

#include "platform/core/object.h"

namespace ov {

namespace {
constexpr uint16_t kNullTag = 0;
// This value also has the kClassTag bit, so readers must compare with it before they test that
// bit.
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint32_t kBigClassTag = 0x80000000u;
// Numbers up to 0x7FFE fit in the tag word itself. From 0x7FFF on, this word is written first and
// the number follows as a double word.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;
constexpr size_t kMaxClassName = 64;
}  // namespace

Archive::Archive(std::vector<uint8_t>& out) : m_out(&out) {}

Archive::Archive(const uint8_t* data, size_t size) : m_data(data), m_size(size) {
    // Entry 0 stands for null, so the first class read lands at index 1, in step with m_mapCount.
    // The two vectors must always grow together.
    m_loadMap.push_back(nullptr);
    m_loadIsClass.push_back(false);
}

Archive::Archive(std::string_view bytes)
    : Archive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}

void Archive::Fail(std::string_view why) {
    // ok() tests for an empty message, so an empty reason needs a text of its own.
    if (m_error.empty()) m_error = why.empty() ? "archive error" : std::string(why);
    // With nothing left to read, the inline readers and remaining() see the end too.
    m_pos = m_size;
}

// Call Leave only after this returned true, as ReadObject does. The 256th level is accepted and
// the 257th fails the archive.
bool Archive::Enter() {
    if (++m_depth > kMaxDepth) {
        Fail("archive nesting too deep");
        return false;
    }
    return true;
}

void Archive::WriteByte(uint8_t v) { m_out->push_back(v); }

// Low byte first whatever the machine: 0x1234 is stored as 34 12.
void Archive::WriteWord(uint16_t v) {
    WriteByte(static_cast<uint8_t>(v));
    WriteByte(static_cast<uint8_t>(v >> 8));
}

void Archive::WriteDWord(uint32_t v) {
    WriteWord(static_cast<uint16_t>(v));
    WriteWord(static_cast<uint16_t>(v >> 16));
}

// Copies the bit pattern, so negative zero and NaN payloads survive; the low half goes first.
void Archive::WriteDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteDWord(static_cast<uint32_t>(bits));
    WriteDWord(static_cast<uint32_t>(bits >> 32));
}

// No length is stored, so the reader must know the size. data must not point into the output
// vector, which may move as it grows.
void Archive::WriteBytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    m_out->insert(m_out->end(), p, p + size);
}

// The length takes 1, 3 or 7 bytes. 254 is the single byte FE, and 300 is FF 2C 01. 0xFFFE already
// takes the longest form, because the reader takes that word as the mark of a wide-character
// string.
void Archive::WriteString(std::string_view text) {
    size_t n = text.size();
    if (n < 255) {
        WriteByte(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<uint16_t>(n));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDWord(static_cast<uint32_t>(n));
    }
    WriteBytes(text.data(), n);
}

// Here 0xFFFE is still an ordinary word; 65535 becomes FF FF, then FF FF 00 00.
void Archive::WriteCount(size_t count) {
    if (count < 0xFFFF) {
        WriteWord(static_cast<uint16_t>(count));
    } else {
        WriteWord(0xFFFF);
        WriteDWord(static_cast<uint32_t>(count));
    }
}

// The first mention writes the schema and name and takes the next number; later ones write only a
// reference. Class number 1 becomes 0x8001, and number 0x7FFF becomes the word 0x7FFF followed by
// 0x80007FFF.
void Archive::WriteClass(const RuntimeClass* cls) {
    auto it = m_storeMap.find(cls);
    if (it != m_storeMap.end()) {
        if (it->second < kBigObjectTag) {
            WriteWord(static_cast<uint16_t>(kClassTag | it->second));
        } else {
            WriteWord(kBigObjectTag);
            WriteDWord(kBigClassTag | it->second);
        }
        return;
    }
    WriteWord(kNewClassTag);
    size_t len = std::strlen(cls->className);
    WriteWord(static_cast<uint16_t>(cls->schema));
    WriteWord(static_cast<uint16_t>(len));
    WriteBytes(cls->className, len);
    m_storeMap[cls] = m_mapCount++;
}

// Objects are recognised by address, so each must stay alive until the archive is finished, or a
// new object at the same address would be written as a reference. In a fresh archive the first
// object's class gets number 1 and the object 2; a second object of that class writes 0x8001 and
// gets 3.
void Archive::WriteObject(const Object* object) {
    if (!object) {
        WriteWord(kNullTag);
        return;
    }
    auto it = m_storeMap.find(object);
    if (it != m_storeMap.end()) {
        if (it->second < kBigObjectTag) {
            WriteWord(static_cast<uint16_t>(it->second));
        } else {
            WriteWord(kBigObjectTag);
            WriteDWord(it->second);
        }
        return;
    }
    WriteClass(object->GetRuntimeClass());
    // Numbered before its contents are written, so an object that leads back to itself is stored
    // as a reference instead of recursing without end.
    m_storeMap[object] = m_mapCount++;
    // Serialize also loads, so it cannot be const.
    const_cast<Object*>(object)->Serialize(*this);
}

bool Archive::Need(size_t n) {
    if (!ok()) return false;
    // Subtracting cannot wrap, as m_pos never passes m_size; m_pos + n could with a huge n from
    // the data.
    if (n > m_size - m_pos) {
        Fail("unexpected end of archive");
        return false;
    }
    return true;
}

uint8_t Archive::ReadByteChecked() {
    if (!Need(1)) return 0;
    return m_data[m_pos++];
}

uint16_t Archive::ReadWordChecked() {
    if (!Need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

uint32_t Archive::ReadDWord() {
    // Two statements fix the order of the reads; within one expression the compiler could choose
    // either half first.
    uint32_t lo = ReadWord();
    uint32_t hi = ReadWord();
    return lo | (hi << 16);
}

double Archive::ReadDouble() {
    uint64_t lo = ReadDWord();
    uint64_t hi = ReadDWord();
    uint64_t bits = lo | (hi << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// All or nothing: on failure the destination is left untouched.
bool Archive::ReadBytes(void* data, size_t size) {
    if (!Need(size)) return false;
    if (size) std::memcpy(data, m_data + m_pos, size);
    m_pos += size;
    return true;
}

std::string Archive::ReadString() { return std::string(ReadStringView()); }

// ReadStringView comes here without having moved the position, so the length prefix is read again
// from its first byte. The view points into the archive's own bytes.
std::string_view Archive::ReadStringViewChecked() {
    size_t n = ReadByte();
    if (n == 0xFF) {
        n = ReadWord();
        if (n == 0xFFFE) {
            Fail("wide-character string in archive");
            return {};
        }
        if (n == 0xFFFF) n = ReadDWord();
    }
    if (!Need(n)) return {};
    std::string_view text(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return text;
}

size_t Archive::ReadCount() {
    size_t n = ReadWord();
    if (n == 0xFFFF) n = ReadDWord();
    return n;
}

size_t Archive::ReadBoundedCount(size_t minBytes) {
    const size_t count = ReadCount();
    // Dividing avoids the overflow that count * minBytes could have. With 100 bytes left and
    // entries of 8, a count of 12 passes and 13 fails. A minBytes of 0 turns the check off.
    if (ok() && minBytes && count > remaining() / minBytes) Fail("count beyond the data");
    return ok() ? count : 0;
}

// The number returned is the index of the next entry in m_loadMap, so a successful call must be
// followed by exactly one push there.
uint32_t Archive::NextIndex() {
    if (m_mapCount >= kMaxMapCount) {
        Fail("too many objects in archive");
        return 0;
    }
    return m_mapCount++;
}

const RuntimeClass* Archive::ReadClass(const RuntimeClass* expected, unsigned* schema) {
    uint16_t tag = ReadWord();
    if (!ok()) return nullptr;
    uint32_t classIndex = 0;
    if (tag == kBigObjectTag) {
        uint32_t big = ReadDWord();
        if (!(big & kBigClassTag)) {
            Fail("object tag where a class tag was expected");
            return nullptr;
        }
        classIndex = big & ~kBigClassTag;
    } else if (tag == kNewClassTag) {
        unsigned storedSchema = ReadWord();
        size_t len = ReadWord();
        if (!ok()) return nullptr;
        // Checked before the name is allocated, so a damaged length costs little.
        if (len == 0 || len > kMaxClassName) {
            Fail("bad class name in archive");
            return nullptr;
        }
        std::string name(len, '\0');
        if (!ReadBytes(name.data(), len)) return nullptr;
        const RuntimeClass* cls = FindClassExact(name.c_str());
        if (!cls) {
            Fail("unknown class in archive: " + name);
            return nullptr;
        }
        // The "no schema" marker in the data must not pass for a matching schema.
        if (cls->schema == kNoSchema) {
            Fail("class has no archive form: " + name);
            return nullptr;
        }
        // Compared only where the class is defined; later references find a class that already
        // passed.
        if (cls->schema != storedSchema) {
            Fail("schema mismatch for class " + name);
            return nullptr;
        }
        if (expected && !cls->IsDerivedFrom(expected)) {
            Fail("unexpected class in archive: " + name);
            return nullptr;
        }
        if (schema) *schema = storedSchema;
        uint32_t index = NextIndex();
        if (!ok()) return nullptr;
        (void)index;
        // Registered after the checks and before the object that follows, the same order
        // WriteObject numbers them in.
        m_loadMap.push_back(cls);
        m_loadIsClass.push_back(true);
        return cls;
    } else if (tag & kClassTag) {
        classIndex = tag & ~kClassTag;
    } else {
        Fail("object tag where a class tag was expected");
        return nullptr;
    }
    // The map holds untyped pointers, so m_loadIsClass is what makes the cast below valid. It also
    // turns away a class tag that carries an object's number.
    if (classIndex == 0 || classIndex >= m_loadMap.size() || !m_loadIsClass[classIndex]) {
        Fail("bad class reference in archive");
        return nullptr;
    }
    auto* cls = static_cast<const RuntimeClass*>(m_loadMap[classIndex]);
    if (expected && !cls->IsDerivedFrom(expected)) {
        Fail(std::string("unexpected class in archive: ") + cls->className);
        return nullptr;
    }
    if (schema) *schema = cls->schema;
    return cls;
}

Object* Archive::ReadObject(const RuntimeClass* expected) {
    // Kept so that a class tag can be read again from its start by ReadClass.
    size_t start = m_pos;
    uint16_t tag = ReadWord();
    if (!ok()) return nullptr;
    if (tag == kNullTag) return nullptr;
    uint32_t objIndex = 0;
    bool isRef = false;
    if (tag == kBigObjectTag) {
        // Peek: a big tag is followed by either a big class tag or a big object index.
        uint32_t big = ReadDWord();
        if (!ok()) return nullptr;
        if (big & kBigClassTag) {
            m_pos = start;  // a class reference: ReadClass reads it again
        } else {
            objIndex = big;
            isRef = true;
        }
    } else if (tag != kNewClassTag && !(tag & kClassTag)) {
        objIndex = tag;
        isRef = true;
    } else {
        m_pos = start;
    }
    if (isRef) {
        // A number that belongs to a class must not be taken as an object.
        if (objIndex == 0 || objIndex >= m_loadMap.size() || m_loadIsClass[objIndex]) {
            Fail("bad object reference in archive");
            return nullptr;
        }
        auto* obj = static_cast<Object*>(const_cast<void*>(m_loadMap[objIndex]));
        if (expected && !obj->IsKindOf(expected)) {
            Fail("unexpected object class in archive");
            return nullptr;
        }
        return obj;
    }
    const RuntimeClass* cls = ReadClass(expected);
    if (!cls) return nullptr;
    Object* obj = cls->CreateObject();
    if (!obj) {
        Fail(std::string("class cannot be created: ") + cls->className);
        return nullptr;
    }
    // The result is not needed: if the numbers have run out, the archive has failed and the ok()
    // test below deletes the object.
    NextIndex();
    // Remembered because Serialize may add further entries behind this one.
    size_t index = m_loadMap.size();
    // Entered before Serialize, so that members can refer back to the object that contains them,
    // matching WriteObject.
    m_loadMap.push_back(obj);
    m_loadIsClass.push_back(false);
    if (Enter()) {
        obj->Serialize(*this);
        Leave();
    }
    if (!ok()) {
        // The object is about to be deleted, so the map must not keep its address.
        m_loadMap[index] = nullptr;
        delete obj;
        return nullptr;
    }
    return obj;
}

Object* Archive::ReadNewObject(const RuntimeClass* expected) {
    size_t start = m_pos;
    uint16_t tag = ReadWord();
    // A class tag in any form announces a new object; a null tag or a plain number does not.
    bool isNew = tag == kNewClassTag || (tag != kBigObjectTag && (tag & kClassTag));
    if (tag == kBigObjectTag) isNew = (ReadDWord() & kBigClassTag) != 0;
    // Tested before the position is restored, since going back would undo the move to the end made
    // by Fail.
    if (!ok()) return nullptr;
    if (!isNew) {
        Fail("object missing or read twice in archive");
        return nullptr;
    }
    m_pos = start;
    return ReadObject(expected);
}

Object* Archive::ReadNewObjectOrNull(const RuntimeClass* expected) {
    // Looks at the tag without taking it, so any other value is left for ReadNewObject. With fewer
    // than two bytes left Need fails the archive, and ReadNewObject then returns null.
    if (Need(2) && (m_data[m_pos] | m_data[m_pos + 1] << 8) == kNullTag) {
        m_pos += 2;
        return nullptr;
    }
    return ReadNewObject(expected);
}

}  // namespace ov
