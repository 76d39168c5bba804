// Each pass is a running sum, O(1) a pixel whatever its radius: the sum of
// the 2r + 1 pixels around a pixel is the one before it plus the pixel
// entering the window and minus the one leaving it.  The average is
// (sum + n / 2) / n, with a multiply in place of the division (sums stay
// below 2^16, see Divisor).  With SSE2 the passes of one direction go
// down 16 columns at a time, one after the other, their sums in
// registers; without it a row of column sums goes down the rows.  Passes
// across run the same way down the transposed mask.
#include "layout/box_blur.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

// The three passes of one direction down 16 columns at a time, in place:
// each pass goes all the way down the strip before the next starts, its
// 16-bit results kept in a strip of 16 lanes a row (the first pass reads
// the mask's bytes, the last writes them back), so that the passes
// between neither pack nor unpack.  Each pass runs in up to three
// stretches of rows, the window's far end inside or past the strip and
// its near end before or inside it, so that no row tests either.
#if defined(__SSE2__)
struct Lanes16 {
    __m128i low, high;
};

inline __m128i load128(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
inline void store128(void *p, __m128i v) { _mm_storeu_si128(static_cast<__m128i *>(p), v); }

// A strip's row as sixteen 16-bit lanes: from the mask's bytes (pitch
// apart) or from a strip of lanes (16 apart).
struct ByteRows {
    const uint8_t *at;
    std::size_t pitch;
    Lanes16 operator[](std::size_t j) const {
        const __m128i v = load128(at + j * pitch);
        const __m128i zero = _mm_setzero_si128();
        return Lanes16{_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
    }
};
struct LaneRows {
    const std::uint16_t *at;
    Lanes16 operator[](std::size_t j) const { return Lanes16{load128(at + j * 16), load128(at + j * 16 + 8)}; }
};

struct ByteOut {
    uint8_t *at;
    std::size_t pitch;
    void put(std::size_t j, const Lanes16 &v) const { store128(at + j * pitch, _mm_packus_epi16(v.low, v.high)); }
};
struct LaneOut {
    std::uint16_t *at;
    void put(std::size_t j, const Lanes16 &v) const {
        store128(at + j * 16, v.low);
        store128(at + j * 16 + 8, v.high);
    }
};

struct Averager {
    __m128i half, narrow, n, below_n;
    bool exact16;
    explicit Averager(const Divisor &d)
        : half(_mm_set1_epi16(static_cast<short>(d.half))), narrow(_mm_set1_epi16(static_cast<short>(d.narrow))), n(_mm_set1_epi16(static_cast<short>(d.n))), below_n(_mm_set1_epi16(static_cast<short>(d.n - 1))), exact16(d.exact16) {}
};

template <bool exact16, bool enter, bool leave, class In, class Out>
inline void stretch(const In &in, const Out &out, std::size_t from, std::size_t to, std::size_t reach, Lanes16 &sum,
                    const Averager &a) {
    for (std::size_t j = from; j < to; ++j) {
        if (enter) {
            const Lanes16 v = in[j + reach];
            sum.low = _mm_add_epi16(sum.low, v.low);
            sum.high = _mm_add_epi16(sum.high, v.high);
        }
        if (leave) {
            const Lanes16 v = in[j - reach - 1];
            sum.low = _mm_sub_epi16(sum.low, v.low);
            sum.high = _mm_sub_epi16(sum.high, v.high);
        }
        out.put(j, Lanes16{average8<exact16>(sum.low, a.half, a.narrow, a.n, a.below_n),
                           average8<exact16>(sum.high, a.half, a.narrow, a.n, a.below_n)});
    }
}

template <bool exact16, class In, class Out>
void strip_pass_as(const In &in, const Out &out, std::size_t down, std::size_t reach, const Averager &a) {
    Lanes16 sum{_mm_setzero_si128(), _mm_setzero_si128()};
    for (std::size_t j = 0; j < reach && j < down; ++j) {
        const Lanes16 v = in[j];
        sum.low = _mm_add_epi16(sum.low, v.low);
        sum.high = _mm_add_epi16(sum.high, v.high);
    }
    // Rows [0, entering) take a row entering, rows [leaving, down) lose one.
    const std::size_t entering = down > reach ? down - reach : 0;
    const std::size_t leaving = reach + 1 < down ? reach + 1 : down;
    if (entering <= leaving) {
        stretch<exact16, true, false>(in, out, 0, entering, reach, sum, a);
        stretch<exact16, false, false>(in, out, entering, leaving, reach, sum, a);
        stretch<exact16, false, true>(in, out, leaving, down, reach, sum, a);
    } else {
        stretch<exact16, true, false>(in, out, 0, leaving, reach, sum, a);
        stretch<exact16, true, true>(in, out, leaving, entering, reach, sum, a);
        stretch<exact16, false, true>(in, out, entering, down, reach, sum, a);
    }
}

template <class In, class Out>
void strip_pass(const In &in, const Out &out, std::size_t down, int r) {
    const Averager a{Divisor(r)};
    if (a.exact16) {
        strip_pass_as<true>(in, out, down, static_cast<std::size_t>(r), a);
    } else {
        strip_pass_as<false>(in, out, down, static_cast<std::size_t>(r), a);
    }
}

// The passes of radii (count of them, 1 to 3) down the columns of the
// across x down mask at pixels, rows pitch apart; lanes holds 2 x 16 x
// down 16-bit values.
void down_columns(uint8_t *pixels, std::size_t across, std::size_t down, std::size_t pitch, const int *radii,
                  int count, std::uint16_t *lanes) {
    if (count < 1 || count > 3) return;
    std::uint16_t *const strips[2] = {lanes, lanes + 16 * down};
    for (std::size_t i = 0; i < across; i += 16) {
        const ByteRows bytes{pixels + i, pitch};
        const ByteOut back{pixels + i, pitch};
        // The first pass can't write back at once: rows it has yet to
        // leave would be overwritten.
        strip_pass(bytes, LaneOut{strips[0]}, down, radii[0]);
        int at = 0;
        for (int k = 1; k + 1 < count; ++k, at = 1 - at)
            strip_pass(LaneRows{strips[at]}, LaneOut{strips[1 - at]}, down, radii[k]);
        if (count == 1) {
            const LaneRows result{strips[0]};
            for (std::size_t j = 0; j < down; ++j) back.put(j, result[j]);
        } else {
            strip_pass(LaneRows{strips[at]}, back, down, radii[count - 1]);
        }
    }
}
#endif

#if !defined(__SSE2__)
// One pass of radius r down the columns, from from to to: a row of sums
// goes down with the rows.
void down_pass(const uint8_t *from, uint8_t *to, std::size_t across, std::size_t down, std::size_t pitch, int r,
               std::uint16_t *sums) {
    const Divisor d(r);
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
}

// The passes of radii (count of them) down the columns, in place: each
// pass into copy and back, copy across x down bytes pitch apart.
void down_columns(uint8_t *pixels, std::size_t across, std::size_t down, std::size_t pitch, const int *radii,
                  int count, uint8_t *copy, std::uint16_t *sums) {
    for (int k = 0; k < count; ++k) {
        down_pass(pixels, copy, across, down, pitch, radii[k], sums);
        for (std::size_t j = 0; j < down; ++j) std::memcpy(pixels + j * pitch, copy + j * pitch, across);
    }
}
#endif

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
#pragma GCC unroll 4
            for (int round = 0; round < 4; ++round) {
#pragma GCC unroll 8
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
    int radii[3] = {0, 0, 0};
    int count = 0;
    for (const int r : {(radius + 2) / 3, (radius + 1) / 3, radius / 3})
        if (r > 0) radii[count++] = r;
    // The passes across run down the transposed mask (pitch rows of
    // padded_rows).  Both keep their padding 0: the passes down carry zero
    // columns through and leave the rows past the mask alone, and the
    // transposes move whole 16 x 16 blocks, padding and all.
    const std::size_t padded_rows = blur_rows(rows);
    const std::size_t bytes = pitch * padded_rows;
    const std::size_t longest = pitch > padded_rows ? pitch : padded_rows;
#if defined(__SSE2__)
    Scratch scratch(bytes + longest * 32 * sizeof(std::uint16_t));
    if (!scratch.memory) return false;
    auto *const flipped = static_cast<uint8_t *>(scratch.memory);
    auto *const lanes = reinterpret_cast<std::uint16_t *>(flipped + bytes);
    down_columns(pixels, pitch, rows, pitch, radii, count, lanes);
    transpose(pixels, flipped, pitch, padded_rows);
    down_columns(flipped, padded_rows, width, padded_rows, radii, count, lanes);
#else
    Scratch scratch(2 * bytes + longest * sizeof(std::uint16_t));
    if (!scratch.memory) return false;
    auto *const flipped = static_cast<uint8_t *>(scratch.memory);
    auto *const copy = flipped + bytes;
    auto *const sums = reinterpret_cast<std::uint16_t *>(copy + bytes);
    down_columns(pixels, pitch, rows, pitch, radii, count, copy, sums);
    transpose(pixels, flipped, pitch, padded_rows);
    down_columns(flipped, padded_rows, width, padded_rows, radii, count, copy, sums);
#endif
    transpose(flipped, pixels, padded_rows, pitch);
    return true;
}

}  // namespace vellix::detail
