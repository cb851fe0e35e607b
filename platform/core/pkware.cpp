#include "platform/core/pkware.h"

#include <algorithm>
#include <array>
#include <limits>

namespace ov::pkware {
namespace {

constexpr unsigned kMinLength = 2;
constexpr unsigned kMaxLength = 518;
constexpr unsigned kEndLength = 519;
// Length 2 carries only 2 low distance bits, so its copies reach back at most 64 * 4 bytes.
constexpr unsigned kMaxShortDistance = 256;

// Length code i stands for kLengthBase[i] plus kLengthExtra[i] extra bits.
constexpr std::array<uint16_t, 16> kLengthBase = {2,  3,  4,  5,  6,  7,   8,   9,
                                                  10, 12, 16, 24, 40, 72, 136, 264};
constexpr std::array<uint8_t, 16> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// Code lengths of the format's three fixed prefix codes. Each code is the canonical code for
// these lengths (shorter codes first, equal lengths in symbol order) with every bit inverted,
// sent most significant bit first.
constexpr std::array<uint8_t, 16> kLengthCodeBits = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};

constexpr std::array<uint8_t, 64> kDistanceCodeBits = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6,  //
    6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  //
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  //
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

// ASCII literal coding, by byte value.
constexpr std::array<uint8_t, 256> kLiteralCodeBits = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,  // 0x00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,  // 0x10
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,   // 0x20
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,  // 0x30
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,   // 0x40
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,   // 0x50
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,   // 0x60
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,  // 0x70
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0x80
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0x90
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0xA0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xB0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xC0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 0xD0
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,  // 0xE0
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 0xF0
};

constexpr unsigned kLengthCodeMax = 7;
constexpr unsigned kDistanceCodeMax = 8;
constexpr unsigned kLiteralCodeMax = 13;

// A complete prefix code (no unused bit patterns) is what the decoding tables below assume.
template <size_t N>
constexpr bool IsComplete(const std::array<uint8_t, N>& lengths, unsigned maxBits) {
    uint64_t sum = 0;
    for (uint8_t len : lengths) {
        if (len == 0 || len > maxBits) return false;
        sum += uint64_t{1} << (maxBits - len);
    }
    return sum == uint64_t{1} << maxBits;
}
static_assert(IsComplete(kLengthCodeBits, kLengthCodeMax));
static_assert(IsComplete(kDistanceCodeBits, kDistanceCodeMax));
static_assert(IsComplete(kLiteralCodeBits, kLiteralCodeMax));

// A code as it goes into the stream: the first bit sent is bit 0 of bits.
struct Code {
    uint16_t bits;
    uint8_t length;
};

template <size_t N>
constexpr std::array<Code, N> MakeCodes(const std::array<uint8_t, N>& lengths) {
    std::array<Code, N> codes{};
    unsigned next = 0;
    for (unsigned len = 1; len <= 16; ++len) {
        for (size_t s = 0; s < N; ++s) {
            if (lengths[s] != len) continue;
            const unsigned inverted = ~next & ((1u << len) - 1);
            unsigned sent = 0;
            for (unsigned i = 0; i < len; ++i) sent |= ((inverted >> (len - 1 - i)) & 1u) << i;
            codes[s] = {static_cast<uint16_t>(sent), static_cast<uint8_t>(len)};
            ++next;
        }
        next <<= 1;
    }
    return codes;
}

constexpr auto kLengthCodes = MakeCodes(kLengthCodeBits);
constexpr auto kDistanceCodes = MakeCodes(kDistanceCodeBits);
constexpr auto kLiteralCodes = MakeCodes(kLiteralCodeBits);

// Decoding table indexed by the next maxBits bits of the stream (first bit in bit 0).
struct Entry {
    uint16_t symbol;
    uint8_t length;
};

template <unsigned MaxBits, size_t N>
constexpr std::array<Entry, (size_t{1} << MaxBits)> MakeDecoder(const std::array<Code, N>& codes) {
    std::array<Entry, (size_t{1} << MaxBits)> table{};
    for (size_t s = 0; s < N; ++s) {
        const Code c = codes[s];
        for (unsigned rest = 0; rest < (1u << (MaxBits - c.length)); ++rest)
            table[c.bits | (rest << c.length)] = {static_cast<uint16_t>(s), c.length};
    }
    return table;
}

constexpr auto kLengthDecoder = MakeDecoder<kLengthCodeMax>(kLengthCodes);
constexpr auto kDistanceDecoder = MakeDecoder<kDistanceCodeMax>(kDistanceCodes);
constexpr auto kLiteralDecoder = MakeDecoder<kLiteralCodeMax>(kLiteralCodes);

// Length code for each copy length 2..519.
constexpr std::array<uint8_t, kEndLength + 1> MakeLengthIndex() {
    std::array<uint8_t, kEndLength + 1> index{};
    for (unsigned c = 0; c < kLengthBase.size(); ++c) {
        const unsigned end = std::min(kLengthBase[c] + (1u << kLengthExtra[c]), kEndLength + 1);
        for (unsigned len = kLengthBase[c]; len < end; ++len) index[len] = static_cast<uint8_t>(c);
    }
    return index;
}
constexpr auto kLengthIndex = MakeLengthIndex();

constexpr unsigned LowDistanceBits(unsigned length, unsigned dictBits) {
    return length == kMinLength ? 2 : dictBits;
}

// ---- implode ----

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}

    // Sends the low n bits of value (n <= 16), bit 0 first.
    void Put(unsigned value, unsigned n) {
        m_bits |= static_cast<uint64_t>(value & ((1u << n) - 1)) << m_count;
        m_count += n;
        while (m_count >= 8) {
            m_out.push_back(static_cast<uint8_t>(m_bits));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void Put(Code c) { Put(c.bits, c.length); }
    // Pads the last byte with zero bits.
    void Flush() {
        if (m_count > 0) m_out.push_back(static_cast<uint8_t>(m_bits));
        m_bits = 0;
        m_count = 0;
    }

private:
    std::vector<uint8_t>& m_out;
    uint64_t m_bits = 0;
    unsigned m_count = 0;
};

class Encoder {
public:
    Encoder(std::vector<uint8_t>& out, Mode mode, unsigned dictBits)
        : m_writer(out), m_ascii(mode == Mode::ascii), m_dictBits(dictBits) {}

    unsigned LiteralCost(uint8_t b) const { return 1 + (m_ascii ? kLiteralCodes[b].length : 8); }
    unsigned CopyCost(unsigned length, unsigned distance) const {
        const unsigned c = kLengthIndex[length];
        const unsigned low = LowDistanceBits(length, m_dictBits);
        return 1 + kLengthCodes[c].length + kLengthExtra[c] +
               kDistanceCodes[(distance - 1) >> low].length + low;
    }

    void PutLiteral(uint8_t b) {
        m_writer.Put(0, 1);
        if (m_ascii)
            m_writer.Put(kLiteralCodes[b]);
        else
            m_writer.Put(b, 8);
    }
    void PutCopy(unsigned length, unsigned distance) {
        m_writer.Put(1, 1);
        PutLength(length);
        const unsigned low = LowDistanceBits(length, m_dictBits);
        m_writer.Put(kDistanceCodes[(distance - 1) >> low]);
        m_writer.Put(distance - 1, low);
    }
    void Finish() {
        m_writer.Put(1, 1);
        PutLength(kEndLength);
        m_writer.Flush();
    }

private:
    void PutLength(unsigned length) {
        const unsigned c = kLengthIndex[length];
        m_writer.Put(kLengthCodes[c]);
        m_writer.Put(length - kLengthBase[c], kLengthExtra[c]);
    }

    BitWriter m_writer;
    bool m_ascii;
    unsigned m_dictBits;
};

struct Match {
    unsigned length = 0;
    unsigned distance = 0;
};

// Hash chains over three-byte prefixes, plus the last place of every byte pair for copies of
// length 2. Positions are stored plus one so that 0 means none.
class MatchFinder {
public:
    MatchFinder(std::span<const uint8_t> src, unsigned dictSize)
        : m_src(src), m_dictSize(dictSize), m_head(size_t{1} << kHashBits, 0), m_prev(kWindow, 0),
          m_pair(size_t{1} << 16, 0) {}

    // The longest copy for pos from the positions inserted so far (length 0 when none).
    Match Find(size_t pos) const {
        Match best;
        const size_t maxLen = std::min<size_t>(kMaxLength, m_src.size() - pos);
        if (maxLen < kMinLength) return best;
        const uint8_t* here = m_src.data() + pos;

        if (maxLen >= 3) {
            uint32_t cand = m_head[Hash(pos)];
            for (unsigned steps = 0; cand != 0 && steps < kMaxChain; ++steps) {
                const size_t at = cand - 1;
                const size_t distance = pos - at;
                if (distance > m_dictSize) break;
                const uint8_t* there = m_src.data() + at;
                if (there[best.length] == here[best.length]) {
                    const unsigned len = CommonLength(there, here, maxLen);
                    if (len > best.length && (len >= 3 || distance <= kMaxShortDistance)) {
                        best = {len, static_cast<unsigned>(distance)};
                        if (len == maxLen) return best;
                    }
                }
                const uint32_t next = m_prev[at & (kWindow - 1)];
                if (next == 0 || next - 1 >= at) break;  // older entries were overwritten
                cand = next;
            }
        }
        if (best.length < kMinLength) {
            const uint32_t cand = m_pair[PairKey(pos)];
            if (cand != 0 && pos - (cand - 1) <= kMaxShortDistance) {
                const size_t at = cand - 1;
                best = {CommonLength(m_src.data() + at, here, maxLen), static_cast<unsigned>(pos - at)};
            }
        }
        return best;
    }

    void Insert(size_t pos) {
        if (pos + 1 >= m_src.size()) return;
        const auto stored = static_cast<uint32_t>(pos + 1);
        m_pair[PairKey(pos)] = stored;
        if (pos + 2 >= m_src.size()) return;
        uint32_t& head = m_head[Hash(pos)];
        m_prev[pos & (kWindow - 1)] = head;
        head = stored;
    }

private:
    static constexpr unsigned kHashBits = 15;
    // Twice the largest dictionary, so a chain entry still in reach is never overwritten.
    static constexpr size_t kWindow = 8192;
    // Bounds the work per position; longer chains rarely find a better copy.
    static constexpr unsigned kMaxChain = 64;

    size_t Hash(size_t pos) const {
        const uint32_t v = (uint32_t{m_src[pos]} << 16) | (uint32_t{m_src[pos + 1]} << 8) | m_src[pos + 2];
        return (v * 2654435761u) >> (32 - kHashBits);
    }
    size_t PairKey(size_t pos) const { return (size_t{m_src[pos]} << 8) | m_src[pos + 1]; }
    static unsigned CommonLength(const uint8_t* a, const uint8_t* b, size_t maxLen) {
        size_t n = 0;
        while (n < maxLen && a[n] == b[n]) ++n;
        return static_cast<unsigned>(n);
    }

    std::span<const uint8_t> m_src;
    size_t m_dictSize;
    std::vector<uint32_t> m_head;
    std::vector<uint32_t> m_prev;
    std::vector<uint32_t> m_pair;
};

// Below this length a copy found one byte further on is worth checking for (lazy matching).
constexpr unsigned kLazyLimit = 32;

// ---- explode ----

class BitReader {
public:
    BitReader(const uint8_t* next, const uint8_t* end) : m_next(next), m_end(end) {}

    // The next n bits (n <= 16) without taking them; bits past the end of the input read as 0.
    unsigned Peek(unsigned n) {
        if (m_count < n) Refill();
        return static_cast<unsigned>(m_bits) & ((1u << n) - 1);
    }
    // Takes n bits; false when fewer are left.
    bool Skip(unsigned n) {
        if (m_count < n) {
            Refill();
            if (m_count < n) return false;
        }
        m_bits >>= n;
        m_count -= n;
        return true;
    }
    bool Take(unsigned n, unsigned& value) {
        value = Peek(n);
        return Skip(n);
    }
    template <unsigned MaxBits, size_t Size>
    bool Decode(const std::array<Entry, Size>& table, unsigned& symbol) {
        const Entry e = table[Peek(MaxBits)];
        symbol = e.symbol;
        return Skip(e.length);
    }

private:
    void Refill() {
        while (m_count <= 56 && m_next < m_end) {
            m_bits |= static_cast<uint64_t>(*m_next++) << m_count;
            m_count += 8;
        }
    }

    const uint8_t* m_next;
    const uint8_t* m_end;
    uint64_t m_bits = 0;
    unsigned m_count = 0;
};

ExplodeResult Fail(std::vector<uint8_t>& out, ExplodeResult result) {
    out.clear();
    out.shrink_to_fit();
    return result;
}

}  // namespace

bool Implode(std::span<const uint8_t> src, Mode mode, unsigned dictionarySize, std::vector<uint8_t>& out) {
    out.clear();
    unsigned dictBits = 0;
    switch (dictionarySize) {
    case 1024: dictBits = 4; break;
    case 2048: dictBits = 5; break;
    case 4096: dictBits = 6; break;
    default: return false;
    }
    if (mode != Mode::binary && mode != Mode::ascii) return false;
    if (src.size() >= std::numeric_limits<uint32_t>::max()) return false;

    out.push_back(static_cast<uint8_t>(mode));
    out.push_back(static_cast<uint8_t>(dictBits));
    Encoder enc(out, mode, dictBits);
    MatchFinder finder(src, dictionarySize);

    // A copy is taken only when it costs fewer bits than its bytes as literals (always so for
    // binary literals; not always for short copies of common ASCII letters).
    const auto worthCopying = [&](size_t pos, const Match& m) {
        if (m.length < kMinLength) return false;
        const unsigned copy = enc.CopyCost(m.length, m.distance);
        unsigned literals = 0;
        for (size_t i = 0; i < m.length && literals <= copy; ++i) literals += enc.LiteralCost(src[pos + i]);
        return copy < literals;
    };

    const size_t n = src.size();
    size_t pos = 0;
    while (pos < n) {
        Match m = finder.Find(pos);
        finder.Insert(pos);
        while (m.length >= kMinLength && m.length < kLazyLimit && pos + 1 < n) {
            const Match later = finder.Find(pos + 1);
            if (later.length <= m.length) break;
            enc.PutLiteral(src[pos]);
            ++pos;
            finder.Insert(pos);
            m = later;
        }
        if (worthCopying(pos, m)) {
            enc.PutCopy(m.length, m.distance);
            for (size_t i = pos + 1; i < pos + m.length; ++i) finder.Insert(i);
            pos += m.length;
        } else {
            enc.PutLiteral(src[pos]);
            ++pos;
        }
    }
    enc.Finish();
    return true;
}

ExplodeResult Explode(std::span<const uint8_t> src, std::vector<uint8_t>& out, size_t maxOutput) {
    out.clear();
    if (src.size() < 2 || src[0] > 1 || src[1] < 4 || src[1] > 6) return Fail(out, ExplodeResult::badHeader);
    const bool ascii = src[0] == static_cast<uint8_t>(Mode::ascii);
    const unsigned dictBits = src[1];
    BitReader in(src.data() + 2, src.data() + src.size());

    for (;;) {
        unsigned flag = 0;
        if (!in.Take(1, flag)) return Fail(out, ExplodeResult::badData);
        if (flag == 0) {
            unsigned literal = 0;
            const bool read = ascii ? in.Decode<kLiteralCodeMax>(kLiteralDecoder, literal) : in.Take(8, literal);
            if (!read) return Fail(out, ExplodeResult::badData);
            if (out.size() >= maxOutput) return Fail(out, ExplodeResult::tooLarge);
            out.push_back(static_cast<uint8_t>(literal));
            continue;
        }

        unsigned code = 0, extra = 0;
        if (!in.Decode<kLengthCodeMax>(kLengthDecoder, code) || !in.Take(kLengthExtra[code], extra))
            return Fail(out, ExplodeResult::badData);
        const unsigned length = kLengthBase[code] + extra;
        if (length == kEndLength) return ExplodeResult::ok;

        const unsigned low = LowDistanceBits(length, dictBits);
        unsigned upper = 0, lowValue = 0;
        if (!in.Decode<kDistanceCodeMax>(kDistanceDecoder, upper) || !in.Take(low, lowValue))
            return Fail(out, ExplodeResult::badData);
        const size_t distance = ((size_t{upper} << low) | lowValue) + 1;
        if (distance > out.size()) return Fail(out, ExplodeResult::badData);
        if (length > maxOutput - out.size()) return Fail(out, ExplodeResult::tooLarge);

        // Byte by byte: a copy may overlap the bytes it produces.
        const size_t at = out.size();
        out.resize(at + length);
        uint8_t* dst = out.data() + at;
        const uint8_t* from = dst - distance;
        for (unsigned i = 0; i < length; ++i) dst[i] = from[i];
    }
}

}  // namespace ov::pkware
