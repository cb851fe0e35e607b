// The copy of a value's bytes that the row paths make for every column: most values are short,
// and a call per value costs more than the copy.
#pragma once
#include <cstddef>

// n bytes from in to out (not overlapping), without a call up to 16 bytes.
inline void OVCopyShort(char* out, const char* in, size_t n) {
    if (n >= 8 && n <= 16) {
        // Two overlapping words.
        __builtin_memcpy(out, in, 8);
        __builtin_memcpy(out + n - 8, in + n - 8, 8);
    } else if (n > 16) {
        __builtin_memcpy(out, in, n);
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
