// Archive reader and writer, byte-exact with the class library's archive form: little-endian
// integers, length-prefixed strings, counts, and object and class tags with one numbering shared
// by classes and objects (0 is the null object).
//
// A read past the end or of malformed data puts the archive into a failed state: later reads
// return zeros and empty values, and the caller checks ok(). Nothing is thrown.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ov {

class Object;
struct RuntimeClass;

class Archive {
public:
    // An archive that stores into out (appending).
    explicit Archive(std::vector<uint8_t>& out);
    // An archive that loads from the given bytes, which must outlive it.
    Archive(const uint8_t* data, size_t size);
    explicit Archive(std::string_view bytes);
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsStoring() const { return m_out != nullptr; }
    bool IsLoading() const { return m_out == nullptr; }

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // Puts the archive into the failed state (the first reason is kept).
    void Fail(std::string_view why);

    // Loading position and the bytes not yet read.
    size_t position() const { return m_pos; }
    size_t remaining() const { return m_size - m_pos; }
    // For a reader that parses a run of simple values itself: the bytes not yet read (none once
    // the archive has failed), and Skip to go past the ones it took (at most remaining()).
    std::string_view Rest() const {
        if (!ok()) return {};
        return {reinterpret_cast<const char*>(m_data + m_pos), m_size - m_pos};
    }
    void Skip(size_t n) { m_pos += n < remaining() ? n : remaining(); }

    // Storing.
    void WriteByte(uint8_t v);
    void WriteWord(uint16_t v);
    void WriteDWord(uint32_t v);
    void WriteInt32(int32_t v) { WriteDWord(static_cast<uint32_t>(v)); }
    void WriteInt16(int16_t v) { WriteWord(static_cast<uint16_t>(v)); }
    void WriteDouble(double v);
    void WriteBytes(const void* data, size_t size);
    void WriteString(std::string_view text);
    void WriteCount(size_t count);
    void WriteClass(const RuntimeClass* cls);
    // Writes a null tag, a reference to an object already written, or the object's class tag
    // followed by the object's own Serialize.
    void WriteObject(const Object* object);

    // Loading. The common cases of a byte, a word and a short string are read inline.
    uint8_t ReadByte() {
        if (m_pos < m_size && m_error.empty()) return m_data[m_pos++];
        return ReadByteChecked();
    }
    uint16_t ReadWord() {
        if (m_size - m_pos >= 2 && m_error.empty()) {
            const auto v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
            m_pos += 2;
            return v;
        }
        return ReadWordChecked();
    }
    uint32_t ReadDWord();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadDWord()); }
    int16_t ReadInt16() { return static_cast<int16_t>(ReadWord()); }
    double ReadDouble();
    bool ReadBytes(void* data, size_t size);
    std::string ReadString();
    // ReadString as a view into the archive's bytes (valid while they are).
    std::string_view ReadStringView() {
        if (m_pos < m_size && m_error.empty()) {
            const size_t n = m_data[m_pos];
            if (n < 0xFF && n < m_size - m_pos) {
                std::string_view text(reinterpret_cast<const char*>(m_data + m_pos + 1), n);
                m_pos += n + 1;
                return text;
            }
        }
        return ReadStringViewChecked();
    }
    size_t ReadCount();
    // ReadCount for entries of at least minBytes each: a count that cannot fit in the bytes left
    // fails the archive and reads as 0.
    size_t ReadBoundedCount(size_t minBytes);
    // Reads a class tag. Fails when the class is unknown, has no archive form, is not derived from
    // expected (when given), or its schema differs from the stored one. The stored schema goes to
    // schema.
    const RuntimeClass* ReadClass(const RuntimeClass* expected = nullptr, unsigned* schema = nullptr);
    // Reads an object written by WriteObject. A new object is created and loaded, and the caller
    // owns it; a reference to an object read before returns that same pointer (not owned again).
    // Null for the null tag and on failure (then ok() is false).
    Object* ReadObject(const RuntimeClass* expected = nullptr);
    // ReadObject for a reader that owns what it reads: a null tag or a reference to an object
    // read before fails the archive, so no object is handed out twice.
    Object* ReadNewObject(const RuntimeClass* expected);
    // ReadNewObject where the writer may have written a null object: the null tag reads as null
    // and leaves the archive ok.
    Object* ReadNewObjectOrNull(const RuntimeClass* expected);

    // How deeply nested object readers may go before the data counts as malformed.
    static constexpr int kMaxDepth = 256;
    // Nesting guard for recursive readers: Enter fails the archive when too deep.
    bool Enter();
    void Leave() { --m_depth; }

private:
    bool Need(size_t n);
    uint8_t ReadByteChecked();
    uint16_t ReadWordChecked();
    std::string_view ReadStringViewChecked();
    uint32_t NextIndex();

    std::vector<uint8_t>* m_out = nullptr;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    std::string m_error;
    int m_depth = 0;

    // Numbering shared by classes and objects; starts at 1.
    uint32_t m_mapCount = 1;
    std::unordered_map<const void*, uint32_t> m_storeMap;
    std::vector<const void*> m_loadMap;          // index -> class or object
    std::vector<bool> m_loadIsClass;
};

}  // namespace ov
