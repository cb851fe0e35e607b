// The copy of a value's bytes that the row paths make for every column: most values are short,
// and a call per value costs more than the copy.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// What OVCopyShort copies without a call.
inline constexpr size_t kOVShortBytes = 32;

// n bytes from in to out (not overlapping), without a call up to kOVShortBytes, also where the
// caller is large.
[[gnu::always_inline]] inline void OVCopyShort(char* out, const char* in, size_t n) {
    if (n >= 8 && n <= 16) {
        // Two overlapping words.
        __builtin_memcpy(out, in, 8);
        __builtin_memcpy(out + n - 8, in + n - 8, 8);
    } else if (n > 16) {
        // Two overlapping pairs of words, or the library's copy.
        if (n <= kOVShortBytes) {
            __builtin_memcpy(out, in, 16);
            __builtin_memcpy(out + n - 16, in + n - 16, 16);
        } else {
            __builtin_memcpy(out, in, n);
        }
    } else if (n >= 4) {
        __builtin_memcpy(out, in, 4);
        __builtin_memcpy(out + n - 4, in + n - 4, 4);
    } else if (n >= 2) {
        __builtin_memcpy(out, in, 2);
        __builtin_memcpy(out + n - 2, in + n - 2, 2);
    } else if (n) {
        *out = *in;
    }
}

// The value into held when held is at least as long: only its bytes and its length change (a
// shorter value cuts it), with no call; false, held unchanged, when the value is longer. The
// value does not lie in held.
[[gnu::always_inline]] inline bool OVAssignInPlace(std::string& held, std::string_view value) {
    if (value.size() > held.size()) return false;
    OVCopyShort(held.data(), value.data(), value.size());
    held.erase(value.size());
    return true;
}

// The value into held, in place where it fits.
[[gnu::always_inline]] inline void OVAssignShort(std::string& held, std::string_view value) {
    if (!OVAssignInPlace(held, value)) held.assign(value.data(), value.size());
}
