// Feeds arbitrary bytes to the packed binary text and the packing underneath it. The first byte
// picks how the rest is read:
//   0  a binary value's text ("-b64-..." form, COVBLOB::SetAsString) with an unpack limit the
//      second byte picks: a value that reads gives its bytes back, and its own text reads back
//      to the same bytes; one that does not holds none;
//   1  a packed stream (ov::pkware::Explode) with a cap on what it may produce;
//   2  bytes to pack (ov::pkware::Implode) in the coding and with the dictionary the second byte
//      picks: the stream unpacks to the bytes again, and a value holding them gives a text that
//      reads back to them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "common/blob_value.h"
#include "platform/core/pkware.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool SameBytes(const COVBLOB& blob, std::span<const uint8_t> bytes) {
    if (static_cast<size_t>(blob.GetDataLength()) != bytes.size()) return false;
    return bytes.empty() || std::memcmp(blob.GetDataPointer(), bytes.data(), bytes.size()) == 0;
}

// The value's text reads back to its bytes.
void TextReadsBack(const COVBLOB& blob) {
    std::string text;
    blob.GetAsString(text);
    COVBLOB again;
    Check(again.SetAsString(text.c_str()) == 0);
    Check(SameBytes(again, std::span(blob.GetDataPointer(), static_cast<size_t>(blob.GetDataLength()))));
}

void ReadText(uint8_t limitCode, std::span<const uint8_t> rest) {
    const std::string text(reinterpret_cast<const char*>(rest.data()), rest.size());
    // 0 is the default limit; otherwise from 1 byte up to 64 KiB.
    const int32_t limit = limitCode == 0 ? 0 : 1 << (limitCode % 17);
    COVBLOB blob;
    blob.SetUnpackLimit(limit);
    if (blob.SetAsString(text.c_str()) != 0) {
        Check(blob.GetDataPointer() == nullptr && blob.GetDataLength() == 0);
        return;
    }
    std::vector<uint8_t> read(static_cast<size_t>(blob.GetDataLength()));
    blob.Rewind();
    Check(blob.Read(read.data(), static_cast<int>(read.size())) == blob.GetDataLength());
    Check(SameBytes(blob, read));
    TextReadsBack(blob);
}

void Explode(std::span<const uint8_t> stream) {
    constexpr size_t kCap = 1 << 20;
    std::vector<uint8_t> out;
    const ov::pkware::ExplodeResult result = ov::pkware::Explode(stream, out, kCap);
    if (result != ov::pkware::ExplodeResult::ok) {
        Check(out.empty());
        return;
    }
    Check(out.size() <= kCap);
}

void Pack(uint8_t how, std::span<const uint8_t> bytes) {
    const ov::pkware::Mode mode = how % 2 ? ov::pkware::Mode::ascii : ov::pkware::Mode::binary;
    const unsigned dictionary = 1024u << (how / 2 % 3);
    std::vector<uint8_t> packed, plain;
    Check(ov::pkware::Implode(bytes, mode, dictionary, packed));
    Check(ov::pkware::Explode(packed, plain, bytes.size()) == ov::pkware::ExplodeResult::ok);
    Check(plain.size() == bytes.size() && std::equal(plain.begin(), plain.end(), bytes.begin()));
    if (bytes.empty()) return;
    COVBLOB blob;
    Check(blob.Write(bytes.data(), static_cast<int>(bytes.size())) == 0);
    Check(SameBytes(blob, bytes));
    TextReadsBack(blob);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            if (!rest.empty()) ReadText(rest[0], rest.subspan(1));
            break;
        case 1: Explode(rest); break;
        default:
            if (!rest.empty()) Pack(rest[0], rest.subspan(1));
            break;
    }
    return 0;
}
