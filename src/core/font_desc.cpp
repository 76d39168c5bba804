// The default font description, and digests of font keys.
#include "core/font_desc.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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
// from the end, 128 at a time while they all are.
std::size_t key_extent(const unsigned char *key) {
    std::size_t extent = sizeof(FontKey);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (extent >= 128) {
        const unsigned char *block = key + extent - 128;
        __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
        for (int i = 1; i < 8; ++i)
            any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * i)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF) break;
        extent -= 128;
    }
#else
    while (extent >= 64) {
        std::uint64_t words[8];
        std::memcpy(words, key + extent - 64, sizeof words);
        std::uint64_t any = 0;
        for (const std::uint64_t word : words) any |= word;
        if (any != 0) break;
        extent -= 64;
    }
#endif
    while (extent > 0 && key[extent - 1] == 0) --extent;
    return extent;
}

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
