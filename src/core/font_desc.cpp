// The default font description, and digests of font keys.
#include "core/font_desc.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

// Constant-initialised, so the defaults hold from the moment the library is
// loaded: every byte of name after "font.ttf" is zero.
extern "C" {
VELLIX_API FontDesc SDL_DefaultFont = {
    255, 255, 255,  // r, g, b
    255,            // alpha
    0,              // style
    14,             // size
    0,              // face_index
    "font.ttf",     // name, zero-filled to its end
    nullptr,        // face
    nullptr,        // history
};
}

namespace vellix::detail {

namespace {

// The number of bytes of the 8200 at key up to and including the last
// nonzero one.  Most of a name field is zero, so the bytes are looked at
// from the end, 128 at a time while they all are, then 16 at a time.
#if defined(__SSE2__)
inline __m128i load16(const unsigned char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); }

// A bit for each nonzero byte of the 16 at at.
inline unsigned nonzero_bytes(__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) ^ 0xFFFFu;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Where the processor has AVX2, the zero bytes at the end are skipped 256
// at a time, with half the loads; the SSE2 steps below go on from there.
__attribute__((target("avx2"))) std::size_t zero_end_avx2(const unsigned char *key, std::size_t extent) {
    while (extent >= 256) {
        const auto *b = reinterpret_cast<const __m256i *>(key + extent - 256);
        const __m256i low = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(b), _mm256_loadu_si256(b + 1)),
                                            _mm256_or_si256(_mm256_loadu_si256(b + 2), _mm256_loadu_si256(b + 3)));
        const __m256i high = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(b + 4), _mm256_loadu_si256(b + 5)),
                                             _mm256_or_si256(_mm256_loadu_si256(b + 6), _mm256_loadu_si256(b + 7)));
        const __m256i any = _mm256_or_si256(low, high);
        if (!_mm256_testz_si256(any, any)) break;
        extent -= 256;
    }
    return extent;
}

bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

const bool kHasAvx2 = has_avx2();

std::size_t zero_end_start(const unsigned char *key) {
    return kHasAvx2 ? zero_end_avx2(key, sizeof(FontKey)) : sizeof(FontKey);
}
#else
std::size_t zero_end_start(const unsigned char *) { return sizeof(FontKey); }
#endif

std::size_t key_extent(const unsigned char *key) {
    std::size_t extent = zero_end_start(key);
    while (extent >= 128) {
        const unsigned char *b = key + extent - 128;
        const __m128i low = _mm_or_si128(_mm_or_si128(load16(b), load16(b + 16)),
                                         _mm_or_si128(load16(b + 32), load16(b + 48)));
        const __m128i high = _mm_or_si128(_mm_or_si128(load16(b + 64), load16(b + 80)),
                                          _mm_or_si128(load16(b + 96), load16(b + 112)));
        if (nonzero_bytes(_mm_or_si128(low, high)) != 0) break;
        extent -= 128;
    }
    for (; extent >= 16; extent -= 16) {
        const unsigned bits = nonzero_bytes(load16(key + extent - 16));
        // The highest bit set is the last nonzero byte.
        if (bits != 0) return extent - 16 + static_cast<std::size_t>(32 - __builtin_clz(bits));
    }
    while (extent > 0 && key[extent - 1] == 0) --extent;
    return extent;
}
#else
std::size_t key_extent(const unsigned char *key) {
    std::size_t extent = sizeof(FontKey);
    while (extent >= 64) {
        std::uint64_t words[8];
        std::memcpy(words, key + extent - 64, sizeof words);
        std::uint64_t any = 0;
        for (const std::uint64_t word : words) any |= word;
        if (any != 0) break;
        extent -= 64;
    }
    while (extent > 0 && key[extent - 1] == 0) --extent;
    return extent;
}
#endif

}  // namespace

KeyDigest digest_key(const unsigned char *key) {
    const std::size_t extent = key_extent(key);
    // FNV-1a over the bytes kept, eight at a time.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    std::size_t at = 0;
    for (; at + 8 <= extent; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, key + at, sizeof word);
        hash = (hash ^ word) * 0x100000001B3ull;
    }
    for (; at < extent; ++at) hash = (hash ^ key[at]) * 0x100000001B3ull;
    return KeyDigest{static_cast<Uint32>(extent), static_cast<Uint32>(hash ^ (hash >> 32))};
}

}  // namespace vellix::detail
