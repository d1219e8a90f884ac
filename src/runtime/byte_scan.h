// SPDX-License-Identifier: Apache-2.0
#pragma once
// The byte scans of the per-record path: line ends and field separators, sixteen bytes at a
// time. Inline, since a call per line costs as much as the scan of a short line.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// SSE2 is part of every x86-64 processor: GCC and Clang say so with __SSE2__, MSVC only by
// naming the architecture.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define ZUR_BYTE_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace zur {

/// The first CR or LF in [begin, end), or end.
inline const char* findLineEnd(const char* p, const char* end) {
#if defined(ZUR_BYTE_SCAN_SSE2)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
        if (mask != 0) {
            return p + std::countr_zero(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n') {
        ++p;
    }
    return p;
}

#if defined(ZUR_BYTE_SCAN_SSE2)
/// One bit per TAB among the 16 bytes at `at`.
inline unsigned tabMask(const char* at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t'))));
}
#endif

/// The first `wanted` TABs of [p, end), at most `wanted` of them stored in `tabs`; returns how
/// many it found. Reads no byte outside [p, end).
inline int findTabs(const char* p, const char* end, const char** tabs, int wanted) {
    int found = 0;
#if defined(ZUR_BYTE_SCAN_SSE2)
    // Nearly every data line is 16 to 64 bytes long: one bit per byte of it in a single word,
    // the last load ending at the line's end (bytes seen twice give the same bit twice).
    const auto length = static_cast<std::size_t>(end - p);
    if (length >= 16 && length <= 64) {
        std::uint64_t mask = 0;
        std::size_t offset = 0;
        for (; offset + 16 <= length; offset += 16) {
            mask |= std::uint64_t{tabMask(p + offset)} << offset;
        }
        if (offset < length) {
            mask |= std::uint64_t{tabMask(end - 16)} << (length - 16);
        }
        for (; found < wanted && mask != 0; ++found) {
            tabs[found] = p + std::countr_zero(mask);
            mask &= mask - 1;
        }
        return found;
    }
    const char* const begin = p;
    const auto tabsIn = [&](const char* at, unsigned skipped) {
        unsigned mask = tabMask(at) & ~((1u << skipped) - 1);
        while (mask != 0 && found < wanted) {
            tabs[found++] = at + std::countr_zero(mask);
            mask &= mask - 1;
        }
        return found == wanted;
    };
    for (; end - p >= 16; p += 16) {
        if (tabsIn(p, 0)) {
            return found;
        }
    }
    // The tail: one more load that ends at the line's end, its bytes already seen masked off.
    if (p < end && end - begin >= 16) {
        tabsIn(end - 16, static_cast<unsigned>(16 - (end - p)));
        return found;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\t') {
            tabs[found++] = p;
            if (found == wanted) {
                return found;
            }
        }
    }
    return found;
}

/// Equal bytes. Every record's station is compared with another: stations are 8 to 16 bytes,
/// which two overlapping word loads settle without a call; a zone's 3 to 5 bytes are settled
/// alike (a call into the library for them cost a named file's reading 2% of its time).
inline bool sameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const std::size_t n = a.size();
    if (n < 8) {
        if (n >= 4) {
            std::uint32_t a1, a2, b1, b2;
            std::memcpy(&a1, a.data(), 4);
            std::memcpy(&a2, a.data() + n - 4, 4);
            std::memcpy(&b1, b.data(), 4);
            std::memcpy(&b2, b.data() + n - 4, 4);
            return ((a1 ^ b1) | (a2 ^ b2)) == 0;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }
    if (n > 16) {
        return a == b;
    }
    std::uint64_t a1, a2, b1, b2;
    std::memcpy(&a1, a.data(), 8);
    std::memcpy(&a2, a.data() + n - 8, 8);
    std::memcpy(&b1, b.data(), 8);
    std::memcpy(&b2, b.data() + n - 8, 8);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
}

} // namespace zur
