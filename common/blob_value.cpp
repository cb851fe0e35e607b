#include "common/blob_value.h"

#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "common/string_value.h"
#include "platform/core/pkware.h"
#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVBLOB, COVDatum)

namespace {

constexpr const char kPrefix[] = "-b64-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr int32_t kPackFrom = 1024;       // shorter values are never packed
constexpr int32_t kFirstCapacity = 1024;  // buffers start here and double
constexpr int32_t kMaxCapacity = std::numeric_limits<int32_t>::max();

constexpr const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a Base64 character, 0 for the padding "=", -1 for anything else.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 0;
    return -1;
}

void AppendBase64(std::string& out, const uint8_t* data, size_t n) {
    out.reserve(out.size() + (n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < n) {
        uint32_t v = uint32_t{data[i]} << 16;
        if (i + 1 < n) v |= uint32_t{data[i + 1]} << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// 1024 doubled until it holds need (at most the largest length a value can have).
int32_t GrownCapacity(int64_t from, int64_t need) {
    int64_t capacity = from;
    while (capacity < need) capacity *= 2;
    return capacity > kMaxCapacity ? kMaxCapacity : static_cast<int32_t>(capacity);
}

std::unique_ptr<uint8_t[]> Allocate(size_t n) {
    try {
        return std::make_unique_for_overwrite<uint8_t[]>(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool IsStringValue(const COVDatum& value) { return value.IsKindOf(OV_RUNTIME_CLASS(COVString)); }

}  // namespace

COVBLOB::COVBLOB() = default;

COVBLOB::COVBLOB(const COVBLOB& other) : COVDatum(other) { m_bNull = CopyBytes(other) ? 0 : 1; }

COVBLOB::~COVBLOB() = default;

void COVBLOB::FreeData() {
    m_pData.reset();
    m_nCapacity = m_nLength = m_nPosition = 0;
}

bool COVBLOB::CopyBytes(const COVBLOB& other) {
    std::unique_ptr<uint8_t[]> copy;
    const int32_t n = other.m_pData ? other.m_nLength : 0;
    if (n > 0) {
        copy = Allocate(static_cast<size_t>(n));
        if (copy) std::memcpy(copy.get(), other.m_pData.get(), static_cast<size_t>(n));
    }
    // Built before the old bytes go, so a value may take a copy of itself.
    m_pData = std::move(copy);
    m_nCapacity = m_nLength = m_pData ? n : 0;
    m_nPosition = 0;
    return m_pData != nullptr;
}

void COVBLOB::SetUnpackLimit(int32_t bytes) { m_nUnpackLimit = bytes > 0 ? bytes : kDefaultUnpackLimit; }

uint16_t COVBLOB::Assign(const COVDatum& other) {
    if (const auto* blob = dynamic_cast<const COVBLOB*>(&other)) {
        m_bNull = CopyBytes(*blob) ? 0 : 1;
        m_bError = 0;
        ClearErrorMsg();
        return 0;
    }
    if (IsStringValue(other)) {
        std::string text;
        other.GetAsString(text);
        uint16_t status = SetAsString(text.c_str());
        m_bError = status ? 1 : 0;
        return status;
    }
    m_bError = 1;
    return Fail(OVMSG_DATUM_CANNOT_ASSIGN,
                {GetRuntimeClass()->className, other.GetRuntimeClass()->className});
}

int COVBLOB::CanAssign(const COVDatum& other) const {
    return dynamic_cast<const COVBLOB*>(&other) || IsStringValue(other) ? 1 : 0;
}

uint16_t COVBLOB::Copy(const COVDatum& other) { return Assign(other); }

void COVBLOB::GetAsString(std::string& text) const {
    text = kPrefix;
    if (!m_pData || m_nLength <= 0) {
        text += "0--";
        return;
    }
    const uint8_t* bytes = m_pData.get();
    const size_t n = static_cast<size_t>(m_nLength);
    if (m_nLength >= kPackFrom) {
        const unsigned dictionary = m_nLength <= 8192 ? 1024 : m_nLength <= 32768 ? 2048 : 4096;
        std::vector<uint8_t> packed;
        try {
            if (!ov::pkware::Implode(std::span(bytes, n), ov::pkware::Mode::binary, dictionary, packed)) {
                text = "???";
                return;
            }
        } catch (const std::bad_alloc&) {
            text = "???";
            return;
        }
        if (packed.size() + 4 < n) {
            text += "PK";
            text += static_cast<char>('0' + dictionary / 1024);
            text += '-';
            text += std::to_string(packed.size());
            text += '-';
            AppendBase64(text, packed.data(), packed.size());
            text += '-';
            return;
        }
    }
    text += std::to_string(n);
    text += '-';
    AppendBase64(text, bytes, n);
    text += '-';
}

uint16_t COVBLOB::ParseFail(uint16_t number) {
    FreeData();
    return Fail(number);
}

uint16_t COVBLOB::SetAsString(const char* text) {
    FreeData();
    const std::string_view s = text ? std::string_view(text) : std::string_view();
    size_t p = 0;
    auto skipSpace = [&] {
        while (p < s.size() && ov::IsAsciiSpace(s[p])) ++p;
    };
    auto skipHyphens = [&] {
        while (p < s.size() && s[p] == '-') ++p;
    };

    skipSpace();
    if (p == s.size()) {
        m_bNull = 1;
        ClearErrorMsg();
        return 0;
    }
    if (!ov::StartsWithNoCase(s.substr(p), kPrefix)) return ParseFail(OVMSG_BLOB_MALFORMED);
    p += kPrefixLength;
    skipHyphens();

    bool packed = false;
    if (ov::StartsWithNoCase(s.substr(p), "PK")) {
        p += 2;
        if (p >= s.size() || s[p] < '1' || s[p] > '9') return ParseFail(OVMSG_BLOB_MALFORMED);
        packed = true;  // the stream itself names its dictionary
        ++p;
        skipHyphens();
    }

    if (p >= s.size() || !ov::IsAsciiDigit(s[p])) return ParseFail(OVMSG_BLOB_MALFORMED);
    int64_t declared = 0;
    while (p < s.size() && ov::IsAsciiDigit(s[p])) {
        // Past the largest length the text can never carry enough bytes; stop counting there.
        if (declared <= kMaxCapacity) declared = declared * 10 + (s[p] - '0');
        ++p;
    }
    if (p >= s.size() || s[p] != '-') return ParseFail(OVMSG_BLOB_MALFORMED);
    skipHyphens();

    if (declared == 0) {
        m_bNull = 1;
        ClearErrorMsg();
        return 0;
    }

    std::vector<uint8_t> decoded;
    skipSpace();
    while (p < s.size() && s[p] != '-') {
        uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            skipSpace();
            if (p >= s.size()) return ParseFail(OVMSG_BLOB_SHORT);
            int v = Base64Value(static_cast<unsigned char>(s[p++]));
            if (v < 0) return ParseFail(OVMSG_BLOB_MALFORMED);
            group = (group << 6) | static_cast<uint32_t>(v);
        }
        decoded.push_back(static_cast<uint8_t>(group >> 16));
        decoded.push_back(static_cast<uint8_t>(group >> 8));
        decoded.push_back(static_cast<uint8_t>(group));
        skipSpace();
    }
    if (static_cast<int64_t>(decoded.size()) < declared) return ParseFail(OVMSG_BLOB_SHORT);
    decoded.resize(static_cast<size_t>(declared));

    if (!packed) {
        if (uint16_t status = Write(decoded.data(), static_cast<int>(decoded.size()))) {
            FreeData();
            return status;
        }
    } else {
        std::vector<uint8_t> plain;
        try {
            if (ov::pkware::Explode(decoded, plain, static_cast<size_t>(m_nUnpackLimit)) !=
                ov::pkware::ExplodeResult::ok)
                return ParseFail(OVMSG_BLOB_MALFORMED);
        } catch (const std::bad_alloc&) {
            return ParseFail(OVMSG_BLOB_MALFORMED);
        }
        if (!plain.empty()) {
            // Held in a buffer grown from 1024 by doubling, as the unpacking fills it.
            const int32_t capacity = GrownCapacity(kFirstCapacity, static_cast<int64_t>(plain.size()));
            m_pData = Allocate(static_cast<size_t>(capacity));
            if (!m_pData) return ParseFail(OVMSG_BLOB_MALFORMED);
            std::memcpy(m_pData.get(), plain.data(), plain.size());
            m_nCapacity = capacity;
            m_nLength = m_nPosition = static_cast<int32_t>(plain.size());
        }
    }
    m_bNull = m_nLength > 0 ? 0 : 1;
    ClearErrorMsg();
    return 0;
}

uint16_t COVBLOB::Write(const void* buffer, int count) {
    if (!buffer || count <= 0) return Fail(OVMSG_BLOB_BAD_ARGS);
    const int64_t end = int64_t{m_nPosition} + count;
    if (end > kMaxCapacity) return Fail(OVMSG_BLOB_NO_MEMORY);

    if (m_nPosition == 0) {
        const int32_t capacity = GrownCapacity(kFirstCapacity, count);
        std::unique_ptr<uint8_t[]> fresh = Allocate(static_cast<size_t>(capacity));
        if (!fresh) {
            FreeData();
            return Fail(OVMSG_BLOB_NO_MEMORY);
        }
        // Copied before the old bytes go: buffer may point into them.
        std::memcpy(fresh.get(), buffer, static_cast<size_t>(count));
        m_pData = std::move(fresh);
        m_nCapacity = capacity;
    } else if (end > m_nCapacity) {
        const int32_t capacity = GrownCapacity(m_nCapacity, end);
        std::unique_ptr<uint8_t[]> grown = Allocate(static_cast<size_t>(capacity));
        if (!grown) return Fail(OVMSG_BLOB_NO_MEMORY);
        std::memcpy(grown.get(), m_pData.get(), static_cast<size_t>(m_nLength));
        std::memcpy(grown.get() + m_nPosition, buffer, static_cast<size_t>(count));
        m_pData = std::move(grown);
        m_nCapacity = capacity;
    } else {
        std::memmove(m_pData.get() + m_nPosition, buffer, static_cast<size_t>(count));
    }
    m_bNull = 0;
    m_nPosition = m_nLength = static_cast<int32_t>(end);
    ClearErrorMsg();
    return 0;
}

int COVBLOB::Read(void* buffer, int count) {
    if (!buffer || count <= 0 || m_nPosition >= m_nLength) return 0;
    const int32_t n = count < m_nLength - m_nPosition ? count : m_nLength - m_nPosition;
    std::memcpy(buffer, m_pData.get() + m_nPosition, static_cast<size_t>(n));
    m_nPosition += n;
    return n;
}
