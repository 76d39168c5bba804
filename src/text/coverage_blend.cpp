// Glyph coverage blended straight into 32-bit destinations.
//
// Through its ARGB 8888 scratch surface, a prepared text's glyph is
// blended by SDL's blitter one pixel at a time.  Here the same blend is
// done from the coverage itself, four pixels per step with SSE2 where the
// machine has it.  The pixels must be SDL's to the bit, and SDL's blend
// depends on the runtime and on the destination's channel order:
//
//   SDL 1.2.15, destination in the source's order (XRGB or ARGB): its MMX
//     blitter, per channel d + floor((s - d) * a / 256); at a = 255 the
//     colour is copied; the destination's alpha (or unused) byte is kept.
//     Without MMX its C blitter works red and blue as one packed word, so
//     that a borrow from blue can lower red by one: reproduced as such.
//   SDL 1.2.15, any other order: its generic blitter, per channel
//     d + (((s - d) * a + 255) >> 8) in unsigned 32-bit arithmetic, the
//     destination's alpha byte kept and an unused byte cleared; the channel
//     in the lowest byte carries a stray bit 24 into the top byte whenever
//     its sum wrapped (s < d and (d - s) * a > 255).
//   sdl12-compat, XRGB: SDL 2's MMX blitter, per channel
//     (s * a >> 8) + (d * (255 - a) >> 8), the unused byte blended as an
//     alpha of 255; at a = 255 the source pixel is copied.
//   sdl12-compat, other layouts: no rule is matched and SDL's blit stays.
//     An ARGB destination's alpha comes out of it depending on the blitted
//     rectangle and the clip rectangle, not by any rule of the pixels.
// At a = 0 every rule leaves the pixel alone.  Since a rule that is wrong
// by one step would change pixels silently, each destination layout is
// checked once against SDL's blit before its rule is used.
#include "text/coverage_blend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellix::detail {
namespace {

// Coverage at the paint's opacity, as the scratch surface holds it.
inline Uint32 scaled_alpha(Uint32 c, int opacity) {
    return opacity == 255 ? c : ((c * static_cast<Uint32>(opacity)) >> 8) & 0xFF;
}

// ---------------------------------------------------------------------------
// One pixel under each rule, a in 1..255: the whole blend where there is no
// SSE2, and the labels' blend beside the four-pixel steps where there is.

#if !defined(__SSE2__)
inline Uint32 channel(Uint32 pixel, int shift) { return (pixel >> shift) & 0xFF; }

inline Uint32 sdl_same_order(const CoverageTarget &t, Uint32 d, Uint32 a) {
    if (a == 255) return (d & ~t.colour_mask) | t.colour;
#if defined(__i386__) || defined(__x86_64__)
    Uint32 out = d & ~t.colour_mask;
    for (const Uint8 shift : t.shift) {
        const int dc = static_cast<int>(channel(d, shift));
        const int sc = static_cast<int>(channel(t.colour, shift));
        // An arithmetic shift: the floor of a negative product too.
        out |= static_cast<Uint32>(dc + (((sc - dc) * static_cast<int>(a)) >> 8)) << shift;
    }
    return out;
#else
    const Uint32 s = t.colour;
    Uint32 d1 = d & 0xFF00FFu;
    d1 = (d1 + (((s & 0xFF00FFu) - d1) * a >> 8)) & 0xFF00FFu;
    Uint32 d2 = d & 0xFF00u;
    d2 = (d2 + (((s & 0xFF00u) - d2) * a >> 8)) & 0xFF00u;
    return d1 | d2 | (d & 0xFF000000u);
#endif
}

inline Uint32 sdl_other_order(const CoverageTarget &t, Uint32 d, Uint32 a) {
    Uint32 out = d & t.alpha_mask;
    for (const Uint8 shift : t.shift) {
        const Uint32 dc = channel(d, shift);
        const Uint32 sc = channel(t.colour, shift);
        const Uint32 v = dc + (static_cast<Uint32>((static_cast<int>(sc) - static_cast<int>(dc)) * static_cast<int>(a) + 255) >> 8);
        out |= v << shift;
    }
    return out;
}

inline Uint32 compat_same_order(const CoverageTarget &t, Uint32 d, Uint32 a) {
    if (a == 255) return t.colour | 0xFF000000u;
    Uint32 out = 0;
    for (const Uint8 shift : t.shift)
        out |= ((channel(t.colour, shift) * a >> 8) + (channel(d, shift) * (255 - a) >> 8)) << shift;
    return out | ((a * 255 >> 8) + ((d >> 24) * (255 - a) >> 8)) << 24;
}
#endif

// The labels' rule: alpha and premultiplied colour combined, both scaled
// by 255, into a label whose pixels start at 0 (blend_over, composite.h).
inline Uint32 label_over(const CoverageTarget &t, Uint32 d, Uint32 a) {
    const Uint32 s = t.colour | a << 24;
    const Uint32 da = d >> 24;
    if (d == 0 || a == 255 || da == 0) return s;
    const Uint32 under = da * (255 - a);
    const Uint32 total = a * 255 + under;
    Uint32 pixel = ((total + 127) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const Uint32 sc = (s >> shift) & 0xFF;
        const Uint32 dc = (d >> shift) & 0xFF;
        pixel |= ((sc * a * 255 + dc * under + total / 2) / total) << shift;
    }
    return pixel;
}

template <CoverageRule rule>
inline Uint32 blend_pixel(const CoverageTarget &t, Uint32 d, Uint32 a) {
#if !defined(__SSE2__)
    if constexpr (rule == CoverageRule::kSdlSameOrder) return sdl_same_order(t, d, a);
    if constexpr (rule == CoverageRule::kSdlOtherOrder) return sdl_other_order(t, d, a);
    if constexpr (rule == CoverageRule::kCompatSameOrder) return compat_same_order(t, d, a);
#endif
    return label_over(t, d, a);
}

template <CoverageRule rule>
void blend_scalar(const CoverageTarget &t, Uint32 *out, const Uint8 *coverage, int count, int opacity) {
    for (int i = 0; i < count; ++i) {
        const Uint32 a = scaled_alpha(coverage[i], opacity);
        if (a != 0) out[i] = blend_pixel<rule>(t, out[i], a);
    }
}

#if defined(__SSE2__)
// ---------------------------------------------------------------------------
// Four pixels per step.  SSE2 means x86, little-endian: byte k of a pixel
// is 16-bit lane k (and k + 4) once unpacked.

struct Lanes {
    __m128i source;        // the colour's bytes, 16 bits each, two pixels
    __m128i colour_lanes;  // 0xFFFF in the colour channels' lanes
    __m128i colour;        // the colour, 32 bits per pixel
    __m128i colour_mask, alpha_mask;
    __m128i leak;  // 1 when the lowest byte is a colour channel
};

Lanes lanes_of(const CoverageTarget &t) {
    // sdl12-compat blends the unused byte as an alpha of 255.
    const Uint32 spare = t.rule == CoverageRule::kCompatSameOrder ? ~t.colour_mask & ~t.alpha_mask : 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour_mask = _mm_set1_epi32(static_cast<int>(t.colour_mask));
    Lanes l;
    l.source = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(t.colour | spare)), zero);
    l.colour_lanes = _mm_unpacklo_epi8(colour_mask, colour_mask);
    l.colour = _mm_set1_epi32(static_cast<int>(t.colour));
    l.colour_mask = colour_mask;
    l.alpha_mask = _mm_set1_epi32(static_cast<int>(t.alpha_mask));
    l.leak = _mm_set1_epi32((t.colour_mask & 0xFF) != 0 ? 1 : 0);
    return l;
}

inline __m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Four pixels' alphas: per pixel in 32-bit lanes, and per channel in
// 16-bit lanes for the first two pixels and the last two.
struct Alphas {
    __m128i pixel, low, high;
};

// With opaque_as_256 an alpha of 255 comes out as 256, which makes d +
// ((s - d) * a >> 8) the copy of s that SDL 1.2.15 makes at 255.
template <bool opaque_as_256 = false>
inline Alphas alphas_of(__m128i coverage, int opacity) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a16 = _mm_unpacklo_epi8(coverage, zero);
    if (opacity != 255) {
        // The low 16 bits of the opacity give the product's bits 8 to 15.
        a16 = _mm_srli_epi16(_mm_mullo_epi16(a16, _mm_set1_epi16(static_cast<short>(opacity & 0xFFFF))), 8);
    }
    if (opaque_as_256) a16 = _mm_sub_epi16(a16, _mm_cmpeq_epi16(a16, _mm_set1_epi16(255)));
    const __m128i pairs = _mm_unpacklo_epi16(a16, a16);
    return Alphas{_mm_unpacklo_epi16(a16, zero), _mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)};
}

inline __m128i four_sdl_same(const Lanes &l, __m128i d, const Alphas &a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
    // The low 16 bits of (s - d) * a, shifted logically: bits 8 to 15 of
    // the product, which added to d byte-wise give d + floor(product / 256)
    // (and s where a stands at 256 for 255).  The fourth byte's alpha is
    // 0: it keeps d.
    const __m128i p_lo = _mm_srli_epi16(
        _mm_mullo_epi16(_mm_sub_epi16(l.source, d_lo), _mm_and_si128(a.low, l.colour_lanes)), 8);
    const __m128i p_hi = _mm_srli_epi16(
        _mm_mullo_epi16(_mm_sub_epi16(l.source, d_hi), _mm_and_si128(a.high, l.colour_lanes)), 8);
    return _mm_add_epi8(_mm_packus_epi16(p_lo, p_hi), d);
}

inline __m128i four_sdl_other(const Lanes &l, __m128i d, const Alphas &a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
    // d * (256 - a) + s * a + 255 never exceeds 65535: exact in 16 bits.
    const __m128i k256 = _mm_set1_epi16(256), k255 = _mm_set1_epi16(255);
    const __m128i v_lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d_lo, _mm_sub_epi16(k256, a.low)), _mm_mullo_epi16(l.source, a.low)),
                      k255),
        8);
    const __m128i v_hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d_hi, _mm_sub_epi16(k256, a.high)), _mm_mullo_epi16(l.source, a.high)),
                      k255),
        8);
    // The sum wrapped exactly where the result came out below d.
    const __m128i below = _mm_packs_epi16(_mm_cmplt_epi16(v_lo, d_lo), _mm_cmplt_epi16(v_hi, d_hi));
    const __m128i leak = _mm_slli_epi32(_mm_and_si128(below, l.leak), 24);
    const __m128i blended = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_packus_epi16(v_lo, v_hi), l.colour_mask), _mm_and_si128(d, l.alpha_mask)), leak);
    return select(_mm_cmpeq_epi32(a.pixel, zero), d, blended);
}

inline __m128i four_compat_same(const Lanes &l, __m128i d, const Alphas &a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i r_lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(l.source, a.low), 8),
                                       _mm_srli_epi16(_mm_mullo_epi16(d_lo, _mm_sub_epi16(k255, a.low)), 8));
    const __m128i r_hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(l.source, a.high), 8),
                                       _mm_srli_epi16(_mm_mullo_epi16(d_hi, _mm_sub_epi16(k255, a.high)), 8));
    __m128i blended = _mm_packus_epi16(r_lo, r_hi);
    // At 255 the source pixel: the colour, and alpha 255 in the unused byte.
    const __m128i full = _mm_or_si128(l.colour, _mm_andnot_si128(l.colour_mask, _mm_set1_epi32(-1)));
    blended = select(_mm_cmpeq_epi32(a.pixel, _mm_set1_epi32(255)), full, blended);
    return select(_mm_cmpeq_epi32(a.pixel, zero), d, blended);
}

inline __m128i four_label_over(const Lanes &l, __m128i d, const Alphas &a, bool &empty) {
    const __m128i zero = _mm_setzero_si128();
    // Nothing under them yet, as for most of a label: the colour at each
    // alpha, 0 where the alpha is 0.
    empty = _mm_movemask_epi8(_mm_cmpeq_epi32(d, zero)) == 0xFFFF;
    return _mm_or_si128(_mm_slli_epi32(a.pixel, 24), _mm_andnot_si128(_mm_cmpeq_epi32(a.pixel, zero), l.colour));
}

template <CoverageRule rule>
inline __m128i blend_four(const CoverageTarget &t, const Lanes &l, __m128i d, Uint32 four, int opacity) {
    const Alphas a =
        alphas_of<rule == CoverageRule::kSdlSameOrder>(_mm_cvtsi32_si128(static_cast<int>(four)), opacity);
    if constexpr (rule == CoverageRule::kSdlSameOrder) {
        return four_sdl_same(l, d, a);
    } else if constexpr (rule == CoverageRule::kSdlOtherOrder) {
        return four_sdl_other(l, d, a);
    } else if constexpr (rule == CoverageRule::kCompatSameOrder) {
        return four_compat_same(l, d, a);
    } else {
        bool empty = false;
        const __m128i s = four_label_over(l, d, a, empty);
        if (empty) return s;
        alignas(16) Uint32 pixels[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(pixels), d);
        Uint8 coverage[4];
        std::memcpy(coverage, &four, sizeof four);
        blend_scalar<rule>(t, pixels, coverage, 4, opacity);
        return _mm_load_si128(reinterpret_cast<const __m128i *>(pixels));
    }
}

template <CoverageRule rule>
inline __attribute__((always_inline)) void blend_sse2(const CoverageTarget &t, const Lanes &l, Uint32 *out, const Uint8 *coverage, int count, int opacity) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Uint32 four;
        std::memcpy(&four, coverage + i, sizeof four);
        // SDL 1.2.15's blend of the source's order needs no test of the
        // coverage: its four-pixel step leaves d at coverage 0 and copies the
        // colour at 255, and a branch on coverage, which changes from step
        // to step of a glyph's row, costs more than the step.
        if constexpr (rule != CoverageRule::kSdlSameOrder) {
            if (four == 0) continue;
        }
        auto *at = reinterpret_cast<__m128i *>(out + i);
        if constexpr (rule != CoverageRule::kSdlOtherOrder && rule != CoverageRule::kSdlSameOrder) {
            // Four pixels of full coverage, as inside stems and strokes:
            // the colour copied, with the source's alpha 255 (SDL 2's blend
            // and the labels').
            if (four == 0xFFFFFFFFu && opacity == 255) {
                _mm_storeu_si128(at, _mm_or_si128(l.colour, _mm_andnot_si128(l.colour_mask, _mm_set1_epi32(-1))));
                continue;
            }
        }
        _mm_storeu_si128(at, blend_four<rule>(t, l, _mm_loadu_si128(at), four, opacity));
    }
    // The last one to three pixels as four, the rest at coverage 0 (which
    // leaves a pixel as it is under every rule), loaded and stored a pixel
    // or two at a time.
    const int tail = count - i;
    if (tail == 0) return;
    Uint32 four = coverage[i];
    if (tail > 1) four |= static_cast<Uint32>(coverage[i + 1]) << 8;
    if (tail > 2) four |= static_cast<Uint32>(coverage[i + 2]) << 16;
    if (four == 0) return;
    Uint32 *at = out + i;
    __m128i d;
    if (tail == 1) {
        d = _mm_cvtsi32_si128(static_cast<int>(at[0]));
    } else {
        d = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(at));
        if (tail == 3) d = _mm_unpacklo_epi64(d, _mm_cvtsi32_si128(static_cast<int>(at[2])));
    }
    const __m128i r = blend_four<rule>(t, l, d, four, opacity);
    if (tail == 1) {
        at[0] = static_cast<Uint32>(_mm_cvtsi128_si32(r));
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(at), r);
        if (tail == 3) at[2] = static_cast<Uint32>(_mm_cvtsi128_si32(_mm_srli_si128(r, 8)));
    }
}
#endif

template <CoverageRule rule>
void blend_rows(const CoverageTarget &t, Uint8 *out, std::ptrdiff_t pitch, const Uint8 *coverage,
                std::ptrdiff_t coverage_pitch, int count, int rows, int opacity) {
#if defined(__SSE2__)
    const Lanes l = lanes_of(t);
#endif
    for (int j = 0; j < rows; ++j, out += pitch, coverage += coverage_pitch) {
#if defined(__SSE2__)
        blend_sse2<rule>(t, l, reinterpret_cast<Uint32 *>(out), coverage, count, opacity);
#else
        blend_scalar<rule>(t, reinterpret_cast<Uint32 *>(out), coverage, count, opacity);
#endif
    }
}

// ---------------------------------------------------------------------------
// Checking a layout against SDL's blit

bool byte_channel(Uint32 mask, Uint8 shift, Uint8 loss) {
    return loss == 0 && shift % 8 == 0 && mask == 0xFFu << shift;
}

bool linked_to_compat() {
    // sdl12-compat numbers its releases from 1.2.50 on.
    static const int patch = SDL_Linked_Version() ? SDL_Linked_Version()->patch : 0;
    return patch >= 50;
}

struct OwnedSurface {
    SDL_Surface *s;
    explicit OwnedSurface(SDL_Surface *surface) : s(surface) {}
    ~OwnedSurface() {
        if (s) SDL_FreeSurface(s);
    }
    OwnedSurface(const OwnedSurface &) = delete;
    OwnedSurface &operator=(const OwnedSurface &) = delete;
};

enum class Check { kAgrees,
                   kDisagrees,
                   kUnknown };

// Blends every alpha 0 to 255 in three colours over rows of extreme and
// scattered destination pixels, directly and through SDL's blit of an
// ARGB surface, and compares every bit.  kUnknown when the surfaces for it
// can't be had (or the blit fails): the layout is checked again next time.
Check agrees_with_sdl(CoverageRule rule, const SDL_PixelFormat &f) {
    constexpr int kWidth = 256, kRows = 4;
    const OwnedSurface source(SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, kWidth, kRows, 32, 0x00FF0000u,
                                                   0x0000FF00u, 0x000000FFu, 0xFF000000u));
    const OwnedSurface through_sdl(
        SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kRows, 32, f.Rmask, f.Gmask, f.Bmask, f.Amask));
    const OwnedSurface direct(SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kRows, 32, f.Rmask, f.Gmask, f.Bmask, f.Amask));
    if (!source.s || !through_sdl.s || !direct.s) return Check::kUnknown;
    const SDL_PixelFormat &made = *through_sdl.s->format;
    if (made.Rmask != f.Rmask || made.Gmask != f.Gmask || made.Bmask != f.Bmask || made.Amask != f.Amask)
        return Check::kDisagrees;
    Uint8 coverage[kWidth];
    for (int i = 0; i < kWidth; ++i) coverage[i] = static_cast<Uint8>(i);
    static constexpr Uint8 kColours[3][3] = {{255, 255, 255}, {230, 180, 60}, {1, 128, 254}};
    Uint32 seed = 0x2545F491u;
    const auto row_of = [](const OwnedSurface &surface, int row) {
        return reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(surface.s->pixels) +
                                          static_cast<std::ptrdiff_t>(row) * surface.s->pitch);
    };
    for (const auto &rgb : kColours) {
        const CoverageTarget t = coverage_target(rule, direct.s, rgb[0], rgb[1], rgb[2]);
        for (int row = 0; row < kRows; ++row) {
            Uint32 *src = row_of(source, row);
            Uint32 *a = row_of(through_sdl, row);
            Uint32 *b = row_of(direct, row);
            for (int i = 0; i < kWidth; ++i) {
                seed = seed * 1664525u + 1013904223u;
                const Uint32 under = row == 0 ? 0 : row == 1 ? 0xFFFFFFFFu
                                                             : seed;
                src[i] = static_cast<Uint32>(i) << 24 | static_cast<Uint32>(rgb[0]) << 16 |
                         static_cast<Uint32>(rgb[1]) << 8 | rgb[2];
                a[i] = b[i] = under;
            }
            blend_coverage_row(t, b, coverage, kWidth, 255);
        }
        if (SDL_BlitSurface(source.s, nullptr, through_sdl.s, nullptr) != 0) return Check::kUnknown;
        for (int row = 0; row < kRows; ++row)
            if (std::memcmp(row_of(through_sdl, row), row_of(direct, row), sizeof(Uint32) * kWidth) != 0)
                return Check::kDisagrees;
    }
    return Check::kAgrees;
}

// Layouts already checked, the oldest replaced when full.
struct CheckedLayout {
    Uint32 r, g, b, a;
    CoverageRule rule;
};
constexpr int kCheckedLayouts = 8;
CheckedLayout checked[kCheckedLayouts];
int checked_count = 0;
int checked_next = 0;

}  // namespace

CoverageRule sdl_coverage_rule(const SDL_Surface *surface) {
    const SDL_PixelFormat *f = surface->format;
    if (!f || f->BytesPerPixel != 4) return CoverageRule::kNone;
    for (int i = 0; i < checked_count; ++i) {
        const CheckedLayout &c = checked[i];
        if (c.r == f->Rmask && c.g == f->Gmask && c.b == f->Bmask && c.a == f->Amask) return c.rule;
    }
    if (f->BitsPerPixel != 32) return CoverageRule::kNone;
    if (!byte_channel(f->Rmask, f->Rshift, f->Rloss) || !byte_channel(f->Gmask, f->Gshift, f->Gloss) ||
        !byte_channel(f->Bmask, f->Bshift, f->Bloss))
        return CoverageRule::kNone;
    if (f->Amask != 0 && !byte_channel(f->Amask, f->Ashift, f->Aloss)) return CoverageRule::kNone;
    if ((f->Rmask | f->Gmask | f->Bmask | f->Amask) != (f->Rmask ^ f->Gmask ^ f->Bmask ^ f->Amask))
        return CoverageRule::kNone;
    const bool same = f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu;
    CoverageRule rule = CoverageRule::kNone;
    if (linked_to_compat()) {
        if (same && f->Amask == 0) rule = CoverageRule::kCompatSameOrder;
    } else {
        rule = same ? CoverageRule::kSdlSameOrder : CoverageRule::kSdlOtherOrder;
    }
    if (rule != CoverageRule::kNone) {
        const Check check = agrees_with_sdl(rule, *f);
        if (check == Check::kUnknown) return CoverageRule::kNone;
        if (check == Check::kDisagrees) rule = CoverageRule::kNone;
    }
    CheckedLayout &slot = checked[checked_count < kCheckedLayouts ? checked_count++ : checked_next];
    if (&slot == &checked[checked_next]) checked_next = (checked_next + 1) % kCheckedLayouts;
    slot = CheckedLayout{f->Rmask, f->Gmask, f->Bmask, f->Amask, rule};
    return rule;
}

CoverageTarget coverage_target(CoverageRule rule, const SDL_Surface *surface, Uint8 r, Uint8 g, Uint8 b) {
    const SDL_PixelFormat &f = *surface->format;
    CoverageTarget t{};
    t.rule = rule;
    t.shift[0] = f.Rshift;
    t.shift[1] = f.Gshift;
    t.shift[2] = f.Bshift;
    t.colour_mask = f.Rmask | f.Gmask | f.Bmask;
    t.alpha_mask = f.Amask;
    t.colour = static_cast<Uint32>(r) << f.Rshift | static_cast<Uint32>(g) << f.Gshift | static_cast<Uint32>(b) << f.Bshift;
    t.r = r;
    t.g = g;
    t.b = b;
    return t;
}

void blend_coverage_rows(const CoverageTarget &target, Uint8 *out, std::ptrdiff_t pitch, const Uint8 *coverage,
                         std::ptrdiff_t coverage_pitch, int count, int rows, int opacity) {
    if (count <= 0 || rows <= 0) return;
    switch (target.rule) {
    case CoverageRule::kSdlSameOrder:
        blend_rows<CoverageRule::kSdlSameOrder>(target, out, pitch, coverage, coverage_pitch, count, rows, opacity);
        break;
    case CoverageRule::kSdlOtherOrder:
        blend_rows<CoverageRule::kSdlOtherOrder>(target, out, pitch, coverage, coverage_pitch, count, rows, opacity);
        break;
    case CoverageRule::kCompatSameOrder:
        blend_rows<CoverageRule::kCompatSameOrder>(target, out, pitch, coverage, coverage_pitch, count, rows, opacity);
        break;
    case CoverageRule::kLabelOver:
        blend_rows<CoverageRule::kLabelOver>(target, out, pitch, coverage, coverage_pitch, count, rows, opacity);
        break;
    case CoverageRule::kNone: break;
    }
}

void blend_coverage_row(const CoverageTarget &target, Uint32 *out, const Uint8 *coverage, int count, int opacity) {
    blend_coverage_rows(target, reinterpret_cast<Uint8 *>(out), 0, coverage, 0, count, 1, opacity);
}

}  // namespace vellix::detail
