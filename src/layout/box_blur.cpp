// Each pass is a running sum, O(1) a pixel whatever its radius: the sum of
// the 2r + 1 pixels around a pixel is the one before it plus the pixel
// entering the window and minus the one leaving it.  The average is
// (sum + n / 2) / n, with a multiply in place of the division (sums stay
// below 2^16, see Divisor).  Passes down keep one row of 16-bit column
// sums and work on 16 columns at a time with SSE2 where the compiler has
// it; passes across run the same way down the transposed mask.
#include "layout/box_blur.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellix::detail {
namespace {

using std::uint8_t;

// The largest radius of one pass: a third of the largest blur radius,
// rounded up.  A window then holds n <= 45 pixels, so sums and rounded
// numerators stay below 255 * 45 + 22 < 2^14.
constexpr int kMaxPassRadius = 22;

// Division by n of numerators x < 2^16: (x * m) >> 32 with m = ceil(2^32 /
// n) is exact, as m * n - 2^32 < n makes the excess x * (m * n - 2^32) / n
// / 2^32 smaller than 1 / n.  The 16-bit forms (for SSE2) take q = (x *
// m16) >> 16: with m16 = ceil(2^16 / n) that is exact on its own when x
// times the excess e = m16 * n - 2^16 stays below 2^16 for every numerator
// (true of the small windows: n = 3, 5, 7, 9...); otherwise m16 = floor(2^16
// / n), giving the quotient or one below it, and 1 is added where x - q * n
// still reaches n.
struct Divisor {
    explicit Divisor(int r)
        : n(2u * static_cast<unsigned>(r) + 1), half(n / 2), wide((0x100000000ull + n - 1) / n), exact16(static_cast<unsigned long long>((0x10000u + n - 1) / n * n - 0x10000u) * (255 * n + half) < 0x10000u), narrow(static_cast<std::uint16_t>(exact16 ? (0x10000u + n - 1) / n : 0x10000u / n)) {}
    unsigned n, half;
    std::uint64_t wide;
    bool exact16;
    std::uint16_t narrow;
    uint8_t average(unsigned sum) const { return static_cast<uint8_t>(((sum + half) * wide) >> 32); }
};

#if defined(__SSE2__)
// Eight 16-bit sums averaged (the sums plus half, divided as Divisor
// says).
template <bool exact16>
inline __m128i average8(__m128i sum, __m128i half, __m128i narrow, __m128i n, __m128i below_n) {
    const __m128i x = _mm_add_epi16(sum, half);
    const __m128i q = _mm_mulhi_epu16(x, narrow);
    if (exact16) return q;
    const __m128i rest = _mm_sub_epi16(x, _mm_mullo_epi16(q, n));
    return _mm_sub_epi16(q, _mm_cmpgt_epi16(rest, below_n));
}
#endif

// One pass of radius r down the columns: to (across x down, rows pitch
// apart) from from.  across is a multiple of 16.  With SSE2, 16 columns
// at a time go all the way down, their sums held in two registers;
// without it, a row of sums goes down with the rows.
#if defined(__SSE2__)
template <bool exact16>
void down_columns(const uint8_t *from, uint8_t *to, std::size_t across, std::size_t down, std::size_t pitch, int r,
                  const Divisor &d) {
    const auto reach = static_cast<std::size_t>(r);
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(static_cast<short>(d.half));
    const __m128i narrow = _mm_set1_epi16(static_cast<short>(d.narrow));
    const __m128i n = _mm_set1_epi16(static_cast<short>(d.n));
    const __m128i below_n = _mm_set1_epi16(static_cast<short>(d.n - 1));
    const auto load = [](const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    for (std::size_t i = 0; i < across; i += 16) {
        __m128i low = zero, high = zero;
        for (std::size_t j = 0; j < reach && j < down; ++j) {
            const __m128i v = load(from + j * pitch + i);
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
        }
        for (std::size_t j = 0; j < down; ++j) {
            if (j + reach < down) {
                const __m128i v = load(from + (j + reach) * pitch + i);
                low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
                high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
            }
            if (j >= reach + 1) {
                const __m128i v = load(from + (j - reach - 1) * pitch + i);
                low = _mm_sub_epi16(low, _mm_unpacklo_epi8(v, zero));
                high = _mm_sub_epi16(high, _mm_unpackhi_epi8(v, zero));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + j * pitch + i),
                             _mm_packus_epi16(average8<exact16>(low, half, narrow, n, below_n),
                                              average8<exact16>(high, half, narrow, n, below_n)));
        }
    }
}
#endif

void down_pass(const uint8_t *from, uint8_t *to, std::size_t across, std::size_t down, std::size_t pitch, int r,
               std::uint16_t *sums) {
    const Divisor d(r);
#if defined(__SSE2__)
    (void)sums;
    if (d.exact16) {
        down_columns<true>(from, to, across, down, pitch, r, d);
    } else {
        down_columns<false>(from, to, across, down, pitch, r, d);
    }
#else
    const auto reach = static_cast<std::size_t>(r);
    std::memset(sums, 0, across * sizeof *sums);
    for (std::size_t j = 0; j < reach && j < down; ++j)
        for (std::size_t i = 0; i < across; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + from[j * pitch + i]);
    for (std::size_t j = 0; j < down; ++j) {
        const uint8_t *entering = j + reach < down ? from + (j + reach) * pitch : nullptr;
        const uint8_t *leaving = j >= reach + 1 ? from + (j - reach - 1) * pitch : nullptr;
        uint8_t *out = to + j * pitch;
        for (std::size_t i = 0; i < across; ++i) {
            unsigned s = sums[i];
            if (entering) s += entering[i];
            if (leaving) s -= leaving[i];
            sums[i] = static_cast<std::uint16_t>(s);
            out[i] = d.average(s);
        }
    }
#endif
}

// to (across rows of down) = from (down rows of across) transposed: whole
// 16 x 16 blocks through SSE2 (four rounds of interleaving rows k and k + 8
// transpose one), one byte at a time without it.  Both are multiples of 16.
void transpose(const uint8_t *from, uint8_t *to, std::size_t across, std::size_t down) {
#if defined(__SSE2__)
    for (std::size_t j0 = 0; j0 < down; j0 += 16)
        for (std::size_t i0 = 0; i0 < across; i0 += 16) {
            __m128i x[16], y[16];
            for (std::size_t k = 0; k < 16; ++k)
                x[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + (j0 + k) * across + i0));
            for (int round = 0; round < 4; ++round) {
                for (std::size_t k = 0; k < 8; ++k) {
                    y[2 * k] = _mm_unpacklo_epi8(x[k], x[k + 8]);
                    y[2 * k + 1] = _mm_unpackhi_epi8(x[k], x[k + 8]);
                }
                for (std::size_t k = 0; k < 16; ++k) x[k] = y[k];
            }
            for (std::size_t k = 0; k < 16; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(to + (i0 + k) * down + j0), x[k]);
        }
#else
    for (std::size_t j = 0; j < down; ++j)
        for (std::size_t i = 0; i < across; ++i) to[i * down + j] = from[j * across + i];
#endif
}

// Memory from malloc, freed on leaving scope.
struct Scratch {
    void *memory;
    explicit Scratch(std::size_t bytes) : memory(std::malloc(bytes ? bytes : 1)) {}
    ~Scratch() { std::free(memory); }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
};

}  // namespace

bool box_blur(uint8_t *pixels, std::size_t width, std::size_t rows, std::size_t pitch, int radius) {
    if (radius <= 0 || width == 0 || rows == 0) return true;
    if (radius > 3 * kMaxPassRadius) radius = 3 * kMaxPassRadius;
    const int radii[3] = {(radius + 2) / 3, (radius + 1) / 3, radius / 3};
    // The passes across run down the transposed mask (pitch rows of
    // padded_rows).  Every buffer's padding holds 0 and keeps it: the passes
    // down carry zero columns through, and the transposes move whole 16 x 16
    // blocks, padding and all.
    const std::size_t padded_rows = blur_rows(rows);
    const std::size_t bytes = pitch * padded_rows;
    const std::size_t longest = pitch > padded_rows ? pitch : padded_rows;  // a row of either pass's sums
    Scratch scratch(3 * bytes + longest * sizeof(std::uint16_t));
    if (!scratch.memory) return false;
    auto *const spare = static_cast<uint8_t *>(scratch.memory);
    uint8_t *const flipped[2] = {spare + bytes, spare + 2 * bytes};
    auto *const sums = reinterpret_cast<std::uint16_t *>(spare + 3 * bytes);
    std::memset(spare, 0, bytes);       // its padding rows
    std::memset(flipped[1], 0, bytes);  // its rows past width; flipped[0] is written whole

    // Down, between the mask and the spare.
    const uint8_t *source = pixels;
    for (int r : radii) {
        if (r == 0) continue;
        uint8_t *target = source == pixels ? spare : pixels;
        down_pass(source, target, pitch, rows, pitch, r, sums);
        source = target;
    }
    // Across, as down the transposed mask, between the two flipped copies.
    transpose(source, flipped[0], pitch, padded_rows);
    int at = 0;
    for (int r : radii) {
        if (r == 0) continue;
        down_pass(flipped[at], flipped[1 - at], padded_rows, width, padded_rows, r, sums);
        at = 1 - at;
    }
    transpose(flipped[at], pixels, padded_rows, pitch);
    return true;
}

}  // namespace vellix::detail
