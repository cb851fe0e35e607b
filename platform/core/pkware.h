// Implode and explode in the PKWARE Data Compression Library's published stream format, the form
// packed binary values are stored in. Streams written here must unpack with any other
// implementation of the format and the other way round, so the bytes follow the format exactly:
//
//   byte 0   literal coding: 0 binary (a literal is its 8 bits), 1 ASCII (a fixed prefix code)
//   byte 1   dictionary bits: 4, 5 or 6 for a dictionary of 1024, 2048 or 4096 bytes
//   then a bit stream, least significant bit of each byte first. Each token is a flag bit:
//   0 and a literal, or 1 and a copy: a length code with extra bits (length 2 to 518), then a
//   distance code for the distance's upper six bits and its low bits in the clear (2 low bits
//   for length 2, the dictionary bits otherwise). Length 519 is the end marker.
//
// Implode need not give the original library's bytes, only a valid stream; it uses a bounded
// hash-chain search, so its time is linear in the input. Explode checks every step against its
// input and the bytes produced so far, never reads past the input and caps what it produces.
//
//   std::vector<uint8_t> packed, plain;
//   if (ov::pkware::Implode(bytes, ov::pkware::Mode::binary, 4096, packed) &&
//       ov::pkware::Explode(packed, plain, limit) == ov::pkware::ExplodeResult::ok) ...
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ov::pkware {

enum class Mode : uint8_t { binary = 0, ascii = 1 };

// Packs src into out, replacing its contents. dictionarySize is 1024, 2048 or 4096. False, with
// out empty, for another dictionary size, an unknown mode or more than 4 GiB of input.
[[nodiscard]] bool Implode(std::span<const uint8_t> src, Mode mode, unsigned dictionarySize,
                           std::vector<uint8_t>& out);

enum class ExplodeResult {
    ok,
    badHeader,  // fewer than two bytes, or a literal coding or dictionary size the format lacks
    badData,    // the stream ends before its end marker, or copies from before its first byte
    tooLarge,   // the unpacked bytes would exceed maxOutput
};

// Unpacks src into out, replacing its contents; on any result but ok, out is left empty. Both
// literal codings are read. Bytes after the end marker are ignored.
[[nodiscard]] ExplodeResult Explode(std::span<const uint8_t> src, std::vector<uint8_t>& out,
                                    size_t maxOutput);

}  // namespace ov::pkware
