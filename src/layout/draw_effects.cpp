// Draw-time effects: a prepared text's draw list drawn as three layers,
// bottom to top the shadow, the outline and the glyphs, each composited
// with the glyphs' "over" rule.
//
// The outline of a glyph is its stroked coverage (fonts/glyph_effects.h),
// drawn where the glyph's origin is, with the glyph's synthetic bold (the
// same second strike, which makes it the stroke of both strikes) and
// italic (the same slant, counted from the glyph's own bottom row so that
// glyph and outline slant as one).  A bar's outline is the bar grown by the
// width on every side.  The shadow is one 8-bit mask: the coverage of the
// glyphs (at their runs' opacity), bars and outline combined by "over",
// blurred by three box passes whose radii add up to the blur radius, so
// that it spreads exactly that far (layout/box_blur.h), and composited
// once in the shadow's colour.  Only the part of the mask that can reach
// the surface's clip rectangle is made.
#include "layout/draw_effects.h"

#include "layout/box_blur.h"
#include "layout/draw_list.h"

#include "fonts/colour_glyphs.h"
#include "fonts/glyph_effects.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellix::detail {
namespace {

// The record's layout is part of the interface: fields only ever follow.
static_assert(sizeof(VellixDrawStyle) == 36 && offsetof(VellixDrawStyle, flags) == 4 &&
                  offsetof(VellixDrawStyle, opacity) == 11 && offsetof(VellixDrawStyle, outline) == 12 &&
                  offsetof(VellixDrawStyle, outline_alpha) == 19 && offsetof(VellixDrawStyle, shadow_x) == 20 &&
                  offsetof(VellixDrawStyle, shadow_blur) == 28 && offsetof(VellixDrawStyle, shadow_alpha) == 35,
              "VellixDrawStyle's layout");

bool fits_int(long long v) { return v >= -0x7FFFFFFFLL && v <= 0x7FFFFFFFLL; }

int scaled(int alpha, int opacity) { return (alpha * opacity + 127) / 255; }

void add_box(InkBox &box, long long x0, long long y0, long long x1, long long y1) {
    if (x1 <= x0 || y1 <= y0) return;
    if (box.empty()) {
        box = InkBox{x0, y0, x1, y1};
        return;
    }
    if (x0 < box.x0) box.x0 = x0;
    if (y0 < box.y0) box.y0 = y0;
    if (x1 > box.x1) box.x1 = x1;
    if (y1 > box.y1) box.y1 = y1;
}

void add_box(InkBox &box, const InkBox &other) {
    if (!other.empty()) add_box(box, other.x0, other.y0, other.x1, other.y1);
}

// A coverage bitmap placed for one layer: its upright top-left, and the
// slant and strikes it is drawn with.
struct Piece {
    const FT_Bitmap *bitmap;
    long long x, y;
    bool italic;
    long long slant_bottom;  // the row below the glyph, which the slant counts from
    int strikes;
    int bold_offset;

    int shift(int row) const {
        return italic ? italic_shift(static_cast<int>(slant_bottom - y) - row) : 0;
    }
    // Both strikes: a face's bold offset is negative from size -40 down, which
    // puts the second strike to the left of the first.
    InkBox ink() const {
        const int rows = static_cast<int>(bitmap->rows);
        const int width = static_cast<int>(bitmap->width);
        if (rows <= 0 || width <= 0) return InkBox{0, 0, 0, 0};
        const long long second = strikes == 2 ? bold_offset : 0;
        return InkBox{x + shift(rows - 1) + std::min(second, 0LL), y, x + width + shift(0) + std::max(second, 0LL),
                      y + rows};
    }
};

Piece glyph_piece(const VellixText &text, const DrawOp &op) {
    const Run &run = text.runs[op.run];
    return Piece{op.bitmap, op.x, op.y, run.paint.italic, static_cast<long long>(op.y) + op.bitmap->rows,
                 run.paint.bold ? 2 : 1, run.paint.bold_offset};
}

// The piece of entry (a layer of op's glyph, or its stroke) placed at op's
// glyph origin; all of a glyph's pieces slant from the glyph's own bottom.
Piece piece_at(const VellixText &text, const DrawOp &op, const GlyphCacheEntry &entry) {
    const GlyphCacheEntry &glyph = entry_of(op.bitmap);
    Piece piece = glyph_piece(text, op);
    piece.bitmap = &entry.bitmap;
    piece.x = static_cast<long long>(op.x) - glyph.left + entry.left;
    piece.y = static_cast<long long>(op.y) + glyph.top - entry.top;
    return piece;
}

// Calls f(piece, layer) for each piece op's glyph is drawn as: itself with
// a null layer, or each of its colour layers.
template <class F>
void for_each_piece(const VellixText &text, const DrawOp &op, F &&f) {
    const Run &run = text.runs[op.run];
    if (run.colour && run.face) {
        ColourLayer layers[kMaxColourLayers];
        const int count = colour_layers(run.face, entry_of(op.bitmap).index, layers, kMaxColourLayers);
        for (int i = 0; i < count; ++i) f(piece_at(text, op, *layers[i].entry), &layers[i]);
        if (count > 0) return;
    }
    f(glyph_piece(text, op), static_cast<const ColourLayer *>(nullptr));
}

// Calls f(piece) for each stroked piece of op's glyph: its stroke, or its
// colour layers' strokes.
template <class F>
void for_each_outline_piece(const VellixText &text, const DrawOp &op, int width, F &&f) {
    const Run &run = text.runs[op.run];
    if (!run.face) return;
    if (run.colour) {
        ColourLayer layers[kMaxColourLayers];
        const int count = colour_layers(run.face, entry_of(op.bitmap).index, layers, kMaxColourLayers);
        for (int i = 0; i < count; ++i) {
            if (const GlyphCacheEntry *stroked = stroked_glyph(run.face, layers[i].entry->index, width))
                f(piece_at(text, op, *stroked));
        }
        if (count > 0) return;
    }
    if (const GlyphCacheEntry *stroked = stroked_glyph(run.face, entry_of(op.bitmap).index, width))
        f(piece_at(text, op, *stroked));
}

InkBox bar_box(const DrawOp &op, int grow) {
    return InkBox{static_cast<long long>(op.x) - grow, static_cast<long long>(op.y) - grow,
                  static_cast<long long>(op.x) + op.w + grow, static_cast<long long>(op.y) + op.h + grow};
}

// The glyphs' and bars' ink, and the outline's.
void body_ink(const VellixText &text, const Effects &effects, InkBox &glyphs, InkBox &outline) {
    glyphs = outline = InkBox{0, 0, 0, 0};
    for (const DrawOp &op : DrawList(text)) {
        if (!op.bitmap) {
            add_box(glyphs, bar_box(op, 0));
            if (effects.outline > 0) add_box(outline, bar_box(op, effects.outline));
            continue;
        }
        for_each_piece(text, op, [&](const Piece &piece, const ColourLayer *) { add_box(glyphs, piece.ink()); });
        if (effects.outline > 0)
            for_each_outline_piece(text, op, effects.outline, [&](const Piece &piece) { add_box(outline, piece.ink()); });
    }
}

bool shadow_drawn(const Effects &effects) { return effects.shadow_alpha > 0; }
bool outline_drawn(const Effects &effects) { return effects.outline > 0 && effects.outline_alpha > 0; }
bool glyphs_drawn(const Effects &effects) { return effects.glyphs.opacity > 0; }

// What the shadow is cast by: the glyphs, and the outline where it has any
// alpha of its own.
InkBox shadow_source(const Effects &effects, const InkBox &glyphs, const InkBox &outline) {
    InkBox source = glyphs;
    if (effects.outline > 0 && effects.outline_mask_alpha > 0) add_box(source, outline);
    return source;
}

// ---------------------------------------------------------------------------
// The shadow's mask

class Mask {
public:
    // The mask's pixels go in storage, which must be empty.
    explicit Mask(Array<Uint8> &storage) : pixels_(storage) {}

    // The bytes of the buffer the mask of area is made and blurred in, 0
    // when that is more than 2^31.
    static std::size_t bytes_for(const InkBox &area) {
        const std::size_t pitch = blur_pitch(static_cast<std::size_t>(area.x1 - area.x0));
        const std::size_t rows = blur_rows(static_cast<std::size_t>(area.y1 - area.y0));
        return pitch > 0x7FFFFFFF / (rows ? rows : 1) ? 0 : pitch * rows;
    }

    bool make(const InkBox &area) {
        area_ = area;
        width_ = static_cast<std::size_t>(area.x1 - area.x0);
        pitch_ = blur_pitch(width_);
        const std::size_t bytes = bytes_for(area);
        if (bytes == 0 || !pixels_.reserve(bytes)) return false;
        std::memset(pixels_.append_unset(bytes), 0, bytes);
        return true;
    }

    // Coverage c over coverage m: m + c - m * c / 255, the product rounded
    // to nearest (by shifts, exact for every m * c up to 255 * 255).
    static Uint8 over(unsigned m, unsigned c) {
        const unsigned t = m * c + 128;
        return static_cast<Uint8>(m + c - ((t + (t >> 8)) >> 8));
    }

    // over() of count coverage bytes onto count mask bytes, sixteen and
    // then eight and four at a time with SSE2: every intermediate stays
    // below 2^16.
    static void over_row(Uint8 *out, const Uint8 *in, std::size_t count) {
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i k128 = _mm_set1_epi16(128);
        const auto over8 = [&](__m128i m, __m128i c) {
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(m, c), k128);
            return _mm_sub_epi16(_mm_add_epi16(m, c), _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
        };
        for (; i + 16 <= count; i += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out + i));
            const __m128i lo = over8(_mm_unpacklo_epi8(m, zero), _mm_unpacklo_epi8(c, zero));
            const __m128i hi = over8(_mm_unpackhi_epi8(m, zero), _mm_unpackhi_epi8(c, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(lo, hi));
        }
        // Rows of glyphs are mostly narrower than sixteen.
        for (; i + 8 <= count; i += 8) {
            const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + i));
            const __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(out + i));
            const __m128i v = over8(_mm_unpacklo_epi8(m, zero), _mm_unpacklo_epi8(c, zero));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(v, zero));
        }
        for (; i + 4 <= count; i += 4) {
            int c4 = 0, m4 = 0;
            std::memcpy(&c4, in + i, 4);
            std::memcpy(&m4, out + i, 4);
            const __m128i v = over8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(m4), zero),
                                    _mm_unpacklo_epi8(_mm_cvtsi32_si128(c4), zero));
            const int r4 = _mm_cvtsi128_si32(_mm_packus_epi16(v, zero));
            std::memcpy(out + i, &r4, 4);
        }
#endif
        for (; i < count; ++i) out[i] = over(out[i], in[i]);
    }

    // Coverage c at (x, y), combined with what is there by "over".
    void put(long long x, long long y, unsigned c) {
        if (c == 0 || x < area_.x0 || x >= area_.x1 || y < area_.y0 || y >= area_.y1) return;
        Uint8 &m = pixels_[static_cast<std::size_t>(y - area_.y0) * pitch_ + static_cast<std::size_t>(x - area_.x0)];
        m = over(m, c);
    }

    // The columns of each row that fall inside the mask, combined in one
    // loop without further tests.  A colour image's coverage is its alpha.
    void add(const Piece &piece, int alpha) {
        const int rows = static_cast<int>(piece.bitmap->rows);
        const int width = static_cast<int>(piece.bitmap->width);
        const bool image = piece.bitmap->pixel_mode == FT_PIXEL_MODE_BGRA;
        const std::size_t step = image ? 4 : 1;
        for (int k = 0; k < piece.strikes; ++k) {
            const long long left = piece.x + (k ? piece.bold_offset : 0);
            for (int j = 0; j < rows; ++j) {
                const long long y = piece.y + j;
                if (y < area_.y0 || y >= area_.y1) continue;
                const Uint8 *row = piece.bitmap->buffer + static_cast<std::ptrdiff_t>(j) * piece.bitmap->pitch;
                const long long x = left + piece.shift(j);
                const long long from = x < area_.x0 ? area_.x0 - x : 0;
                const long long to = x + width > area_.x1 ? area_.x1 - x : width;
                if (from >= to) continue;
                Uint8 *out = &pixels_[static_cast<std::size_t>(y - area_.y0) * pitch_ +
                                      static_cast<std::size_t>(x + from - area_.x0)];
                const Uint8 *in = row + static_cast<std::size_t>(from) * step + (image ? 3 : 0);
                const auto count = static_cast<std::size_t>(to - from);
                if (alpha == 255 && !image) {
                    over_row(out, in, count);
                } else if (alpha == 255) {
                    for (std::size_t i = 0; i < count; ++i) out[i] = over(out[i], in[i * step]);
                } else {
                    for (std::size_t i = 0; i < count; ++i)
                        out[i] = over(out[i], static_cast<unsigned>(scaled(in[i * step], alpha)));
                }
            }
        }
    }

    void fill(const InkBox &box) {
        for (long long y = box.y0; y < box.y1; ++y)
            for (long long x = box.x0; x < box.x1; ++x) put(x, y, 255);
    }

    bool blur(int radius) {
        return box_blur(pixels_.begin(), width_, static_cast<std::size_t>(area_.y1 - area_.y0), pitch_, radius);
    }

    FT_Bitmap bitmap() {
        FT_Bitmap out{};
        out.width = static_cast<unsigned>(width_);
        out.rows = static_cast<unsigned>(area_.y1 - area_.y0);
        out.pitch = static_cast<int>(pitch_);
        out.buffer = pixels_.begin();
        out.num_grays = 256;
        out.pixel_mode = FT_PIXEL_MODE_GRAY;
        return out;
    }

private:
    InkBox area_{};
    std::size_t width_ = 0;
    std::size_t pitch_ = 0;  // and rows, rounded up for the blur, the padding 0
    Array<Uint8> &pixels_;
};

// The largest shadow drawn through the text's own scratch surface, and
// the largest blurred mask kept with the text: 64 Ki pixels, 256 KiB of
// scratch surface and 64 KiB of mask.
constexpr unsigned long long kKeptShadowPixels = 65536;

// The largest number of draws a kept shadow mask is made from: a label's.
constexpr std::size_t kKeptShadowDraws = 256;

// The text's draws copied into ops; false (ops emptied) when there are
// more than kKeptShadowDraws or no memory for them.
bool record_draws(const VellixText &text, Array<DrawOp> &ops) {
    ops.clear();
    for (const DrawOp &op : DrawList(text)) {
        if (ops.size() == kKeptShadowDraws || !ops.push(op)) {
            ops.clear();
            return false;
        }
    }
    return true;
}

bool same_draws(const VellixText &text, const Array<DrawOp> &ops) {
    std::size_t i = 0;
    for (const DrawOp &op : DrawList(text)) {
        if (i == ops.size()) return false;
        const DrawOp &k = ops[i++];
        if (k.bitmap != op.bitmap || k.x != op.x || k.y != op.y || k.run != op.run || k.w != op.w || k.h != op.h)
            return false;
    }
    return i == ops.size();
}

FT_Bitmap kept_bitmap(KeptShadow &kept) {
    FT_Bitmap out{};
    const auto width = static_cast<std::size_t>(kept.x1 - kept.x0);
    out.width = static_cast<unsigned>(width);
    out.rows = static_cast<unsigned>(kept.y1 - kept.y0);
    out.pitch = static_cast<int>(blur_pitch(width));
    out.buffer = kept.pixels.begin();
    out.num_grays = 256;
    out.pixel_mode = FT_PIXEL_MODE_GRAY;
    return out;
}

bool composite_shadow(const VellixText &text, SDL_Surface *surface, const FT_Bitmap &bitmap, long long left,
                      long long top, StrikeBlit blit, const Effects &effects);

bool draw_shadow(const VellixText &text, SDL_Surface *surface, long long x, long long y, StrikeBlit blit,
                 const Effects &effects, const InkBox &source) {
    if (source.empty()) return true;
    const long long dx = x + effects.shadow_x;
    const long long dy = y + effects.shadow_y;
    const int r = effects.blur;
    // The mask's part that can reach the clip rectangle, in the text's
    // coordinates: blurring reads r pixels further.
    const SDL_Rect &clip = surface->clip_rect;
    InkBox area{source.x0 - r, source.y0 - r, source.x1 + r, source.y1 + r};
    if (area.x0 < clip.x - dx - r) area.x0 = clip.x - dx - r;
    if (area.y0 < clip.y - dy - r) area.y0 = clip.y - dy - r;
    if (area.x1 > clip.x + clip.w - dx + r) area.x1 = clip.x + clip.w - dx + r;
    if (area.y1 > clip.y + clip.h - dy + r) area.y1 = clip.y + clip.h - dy + r;
    if (area.empty()) return true;

    // A label-sized mask is kept with the text, and made again only when
    // the text's draws, the blur, the outline or the area change.
    KeptShadow &kept = text.kept_shadow;
    const std::size_t bytes = Mask::bytes_for(area);
    const bool keep = bytes != 0 && bytes <= kKeptShadowPixels;
    if (keep && !kept.pixels.empty() && kept.x0 == area.x0 && kept.y0 == area.y0 && kept.x1 == area.x1 &&
        kept.y1 == area.y1 && kept.blur == r && kept.outline == effects.outline &&
        kept.outline_alpha == effects.outline_mask_alpha && same_draws(text, kept.ops))
        return composite_shadow(text, surface, kept_bitmap(kept), dx + area.x0, dy + area.y0, blit, effects);
    kept.pixels.clear();
    Array<Uint8> own;
    const bool kept_now = keep && record_draws(text, kept.ops);
    Mask mask(kept_now ? kept.pixels : own);
    if (!mask.make(area)) {
        kept.pixels.clear();
        SDL_OutOfMemory();
        return false;
    }
    for (const DrawOp &op : DrawList(text)) {
        if (!op.bitmap) {
            mask.fill(bar_box(op, 0));
            continue;
        }
        const Run &run = text.runs[op.run];
        const int alpha = run.paint.alpha < 0 ? 0 : run.paint.alpha > 255 ? 255
                                                                          : run.paint.alpha;
        for_each_piece(text, op, [&](const Piece &piece, const ColourLayer *layer) {
            mask.add(piece, layer ? scaled(layer->alpha, alpha) : alpha);
        });
    }
    if (effects.outline > 0 && effects.outline_mask_alpha > 0) {
        for (const DrawOp &op : DrawList(text)) {
            if (!op.bitmap) {
                const InkBox grown = bar_box(op, effects.outline);
                if (effects.outline_mask_alpha == 255) {
                    mask.fill(grown);
                } else {
                    for (long long row = grown.y0; row < grown.y1; ++row)
                        for (long long col = grown.x0; col < grown.x1; ++col)
                            mask.put(col, row, static_cast<unsigned>(effects.outline_mask_alpha));
                }
                continue;
            }
            for_each_outline_piece(text, op, effects.outline,
                                   [&](const Piece &piece) { mask.add(piece, effects.outline_mask_alpha); });
        }
    }
    if (!mask.blur(r)) {
        kept.pixels.clear();
        SDL_OutOfMemory();
        return false;
    }
    if (kept_now) {
        kept.x0 = area.x0;
        kept.y0 = area.y0;
        kept.x1 = area.x1;
        kept.y1 = area.y1;
        kept.blur = r;
        kept.outline = effects.outline;
        kept.outline_alpha = effects.outline_mask_alpha;
    }
    return composite_shadow(text, surface, mask.bitmap(), dx + area.x0, dy + area.y0, blit, effects);
}

bool composite_shadow(const VellixText &text, SDL_Surface *surface, const FT_Bitmap &bitmap, long long left,
                      long long top, StrikeBlit blit, const Effects &effects) {
    if (!fits_int(left) || !fits_int(top)) return true;
    const GlyphPaint paint{effects.shadow_r, effects.shadow_g, effects.shadow_b, effects.shadow_alpha, false, false, 0};
    // The shadow is as large as the whole text.  Up to kKeptShadowPixels
    // it goes through the text's own scratch surface, which then keeps
    // that size, so that drawing a label again makes no surface; a larger
    // one gets a scratch surface of its own, freed at once.
    const bool kept = static_cast<unsigned long long>(bitmap.width) * bitmap.rows <= kKeptShadowPixels;
    SDL_Surface *own = nullptr;
    const int drawn = composite_bitmap(surface, bitmap, static_cast<int>(left), static_cast<int>(top), paint,
                                       Scratch{kept ? &text.scratch : &own, true, blit});
    if (own) SDL_FreeSurface(own);
    return drawn == 0;
}

// ---------------------------------------------------------------------------
// The outline

// piece's bitmap with its slant applied, into storage; the bitmap's
// left column lands at piece.x + shift.
FT_Bitmap slanted(const Piece &piece, Array<Uint8> &storage, long long &left) {
    const FT_Bitmap &in = *piece.bitmap;
    const int rows = static_cast<int>(in.rows);
    const int width = static_cast<int>(in.width);
    const int low = piece.shift(rows - 1);
    const int high = piece.shift(0);
    const int out_width = width + high - low;
    FT_Bitmap out{};
    out.pixel_mode = FT_PIXEL_MODE_GRAY;
    out.num_grays = 256;
    left = piece.x + low;
    const std::size_t bytes = static_cast<std::size_t>(out_width) * static_cast<std::size_t>(rows);
    storage.clear();
    if (!storage.reserve(bytes)) return out;
    Uint8 *pixels = storage.append_unset(bytes);
    std::memset(pixels, 0, bytes);
    for (int j = 0; j < rows; ++j)
        std::memcpy(pixels + static_cast<std::size_t>(j) * static_cast<std::size_t>(out_width) + (piece.shift(j) - low),
                    in.buffer + static_cast<std::ptrdiff_t>(j) * in.pitch, static_cast<std::size_t>(width));
    out.width = static_cast<unsigned>(out_width);
    out.rows = static_cast<unsigned>(rows);
    out.pitch = out_width;
    out.buffer = pixels;
    return out;
}

// Draws piece with the text's top-left at (x, y): slanted first when
// italic, and struck one strike at a time, as the glyphs' own strikes are.
bool draw_piece(SDL_Surface *surface, const Piece &piece, long long x, long long y, const GlyphPaint &paint,
                const Scratch &scratch, Array<Uint8> &storage) {
    FT_Bitmap bitmap = *piece.bitmap;
    long long left = piece.x;
    if (piece.italic) {
        bitmap = slanted(piece, storage, left);
        if (!bitmap.buffer) {
            SDL_OutOfMemory();
            return false;
        }
    }
    GlyphPaint upright = paint;
    upright.italic = upright.bold = false;
    bool drawn = true;
    for (int k = 0; k < piece.strikes; ++k) {
        const long long sx = x + left + (k ? piece.bold_offset : 0);
        const long long sy = y + piece.y;
        if (fits_int(sx) && fits_int(sy) &&
            composite_bitmap(surface, bitmap, static_cast<int>(sx), static_cast<int>(sy), upright, scratch) != 0)
            drawn = false;
    }
    return drawn;
}

bool draw_outline(const VellixText &text, SDL_Surface *surface, long long x, long long y, StrikeBlit blit,
                  const Effects &effects) {
    bool drawn = true;
    DirectMemo memo;
    const Scratch scratch{&text.scratch, true, blit, &memo};
    const GlyphPaint paint{effects.outline_r, effects.outline_g, effects.outline_b, effects.outline_alpha,
                           false, false, 0};
    Array<Uint8> storage, full;
    for (const DrawOp &op : DrawList(text)) {
        if (!op.bitmap) {
            const InkBox grown = bar_box(op, effects.outline);
            const long long bx = x + grown.x0, by = y + grown.y0;
            const auto w = static_cast<int>(grown.x1 - grown.x0), h = static_cast<int>(grown.y1 - grown.y0);
            if (!fits_int(bx) || !fits_int(by) || w > 65535 || h > 65535 || h <= 0 || w <= 0) continue;
            const Uint8 *row = full_row(full, w);
            if (!row || composite_bitmap(surface, bar_bitmap(row, w, h), static_cast<int>(bx), static_cast<int>(by),
                                         paint, scratch) != 0) {
                if (!row) SDL_OutOfMemory();
                drawn = false;
            }
            continue;
        }
        for_each_outline_piece(text, op, effects.outline, [&](const Piece &piece) {
            if (!draw_piece(surface, piece, x, y, paint, scratch, storage)) drawn = false;
        });
    }
    return drawn;
}

}  // namespace

// A layer in a palette colour takes the glyph's opacity times its own
// alpha; the foreground entry is the glyph's paint itself (recoloured
// under VELLIX_DRAW_RECOLOR, as the text's colour is).
bool draw_colour_glyph(const VellixText &text, const DrawOp &op, SDL_Surface *surface, long long x, long long y,
                       const GlyphPaint &paint, const Scratch &scratch, bool &drawn) {
    bool layered = false;
    Array<Uint8> storage;
    const int alpha = paint.alpha < 0 ? 0 : paint.alpha > 255 ? 255
                                                              : paint.alpha;
    for_each_piece(text, op, [&](const Piece &piece, const ColourLayer *layer) {
        if (!layer) return;
        layered = true;
        GlyphPaint p = paint;
        if (!layer->foreground) {
            p.r = layer->r;
            p.g = layer->g;
            p.b = layer->b;
            p.alpha = scaled(layer->alpha, alpha);
        }
        if (p.alpha != 0 && !draw_piece(surface, piece, x, y, p, scratch, storage)) drawn = false;
    });
    return layered;
}

bool read_style(const VellixDrawStyle &style, const char *call, Effects &out) {
    constexpr std::size_t needs_flags = offsetof(VellixDrawStyle, flags) + sizeof(Uint32);
    constexpr std::size_t needs_colour = offsetof(VellixDrawStyle, opacity) + 1;
    if (style.size < needs_flags) {
        SDL_SetError("%s: a style's size must be set, to at least %u bytes (its flags); it is %u", call,
                     static_cast<unsigned>(needs_flags), static_cast<unsigned>(style.size));
        return false;
    }
    VellixDrawStyle s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(&s, &style, style.size < sizeof s ? style.size : sizeof s);
    if ((s.flags & (VELLIX_DRAW_RECOLOR | VELLIX_DRAW_OPACITY)) && s.size < needs_colour) {
        SDL_SetError(
            "%s: a style with VELLIX_DRAW_RECOLOR or VELLIX_DRAW_OPACITY needs a size of at least %u "
            "bytes (r, g, b, opacity); it is %u",
            call, static_cast<unsigned>(needs_colour), static_cast<unsigned>(s.size));
        return false;
    }
    if (s.outline < 0 || s.outline > kMaxOutlineWidth) {
        SDL_SetError(
            "%s: outline width %d is outside 0 to %d pixels (stroked glyphs are cached, and grow with its "
            "square)",
            call, static_cast<int>(s.outline), kMaxOutlineWidth);
        return false;
    }
    if (s.shadow_blur < 0 || s.shadow_blur > kMaxBlurRadius) {
        SDL_SetError(
            "%s: shadow blur radius %d is outside 0 to %d pixels (the blur's cost and margin grow with "
            "it)",
            call, static_cast<int>(s.shadow_blur), kMaxBlurRadius);
        return false;
    }
    if (s.shadow_x < -kMaxShadowOffset || s.shadow_x > kMaxShadowOffset || s.shadow_y < -kMaxShadowOffset ||
        s.shadow_y > kMaxShadowOffset) {
        SDL_SetError(
            "%s: shadow offset (%d, %d) is outside -%d to %d pixels (beyond it no SDL 1.2 surface "
            "reaches)",
            call, static_cast<int>(s.shadow_x), static_cast<int>(s.shadow_y), kMaxShadowOffset,
            kMaxShadowOffset);
        return false;
    }
    const int opacity = (s.flags & VELLIX_DRAW_OPACITY) ? s.opacity : 255;
    out.glyphs = GlyphLayerPaint{(s.flags & VELLIX_DRAW_RECOLOR) != 0, s.r, s.g, s.b, opacity};
    out.outline = s.outline;
    out.outline_r = s.outline_r;
    out.outline_g = s.outline_g;
    out.outline_b = s.outline_b;
    out.outline_mask_alpha = s.outline_alpha;
    out.outline_alpha = scaled(s.outline_alpha, opacity);
    out.shadow_x = s.shadow_x;
    out.shadow_y = s.shadow_y;
    out.blur = s.shadow_blur;
    out.shadow_r = s.shadow_r;
    out.shadow_g = s.shadow_g;
    out.shadow_b = s.shadow_b;
    out.shadow_alpha = scaled(s.shadow_alpha, opacity);
    return true;
}

InkBox styled_ink(const VellixText &text, const Effects &effects) {
    InkBox glyphs, outline;
    body_ink(text, effects, glyphs, outline);
    InkBox ink{0, 0, 0, 0};
    if (glyphs_drawn(effects)) add_box(ink, glyphs);
    if (outline_drawn(effects)) add_box(ink, outline);
    if (shadow_drawn(effects)) {
        const InkBox source = shadow_source(effects, glyphs, outline);
        if (!source.empty()) {
            const long long r = effects.blur;
            add_box(ink, source.x0 + effects.shadow_x - r, source.y0 + effects.shadow_y - r,
                    source.x1 + effects.shadow_x + r, source.y1 + effects.shadow_y + r);
        }
    }
    return ink;
}

Effects plain_effects() {
    Effects effects{};
    effects.glyphs.opacity = 255;
    return effects;
}

SDL_Surface *styled_label(const VellixText &text, const Effects &effects, const char *call) {
    const InkBox ink = styled_ink(text, effects);
    InkBox area{0, 0, text.width, text.height};
    if (!ink.empty()) {
        if (ink.x0 < area.x0) area.x0 = ink.x0;
        if (ink.y0 < area.y0) area.y0 = ink.y0;
        if (ink.x1 > area.x1) area.x1 = ink.x1;
        if (ink.y1 > area.y1) area.y1 = ink.y1;
    }
    const long long w = area.x1 - area.x0, h = area.y1 - area.y0;
    if (w > 16383 || h > 0x7FFFFFFF / 4 / (w ? w : 1)) {
        SDL_SetError("%s: a label of %lld x %lld pixels is larger than SDL 1.2 surfaces go", call, w, h);
        return nullptr;
    }
    SDL_Surface *label = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, static_cast<int>(w), static_cast<int>(h),
                                              32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    if (!label) return nullptr;
    // SDL clears a new surface's pixels (SDL 1.2 and sdl12-compat alike):
    // every pixel starts transparent, 0.
    if (!draw_styled(text, label, -area.x0, -area.y0, true, blend_over, effects)) {
        SDL_FreeSurface(label);
        return nullptr;
    }
    return label;
}

bool draw_styled(const VellixText &text, SDL_Surface *surface, long long x, long long y, bool label, StrikeBlit blit,
                 const Effects &effects) {
    bool drawn = true;
    if (shadow_drawn(effects)) {
        InkBox glyphs, outline;
        body_ink(text, effects, glyphs, outline);
        drawn = draw_shadow(text, surface, x, y, blit, effects, shadow_source(effects, glyphs, outline)) && drawn;
    }
    if (outline_drawn(effects)) drawn = draw_outline(text, surface, x, y, blit, effects) && drawn;
    if (glyphs_drawn(effects)) drawn = draw_ops(text, surface, x, y, label, blit, &effects.glyphs) && drawn;
    return drawn;
}

}  // namespace vellix::detail

using namespace vellix::detail;

extern "C" VELLIX_API int VellixTextDrawStyled(SDL_Surface *surface, int x, int y, const VellixText *text,
                                               const VellixDrawStyle *style) {
    if (!style) return VellixTextDraw(surface, x, y, text);
    if (!usable(text)) return -1;
    if (!surface) {
        SDL_SetError("VellixTextDrawStyled: null surface");
        return -1;
    }
    Effects effects{};
    if (!read_style(*style, "VellixTextDrawStyled", effects)) return -1;
    return draw_styled(*text, surface, x, y, false, nullptr, effects) ? 0 : -1;
}

namespace {

// The ink box written out, each figure held to +-2^30 (boxes of texts
// far larger than any surface still give a rectangle whose sums fit).
// Each edge is clamped to +-0x3FFFFFFF, so that x + width and y + height
// fit in 32 bits: an edge within that stays where it is (clamping the
// origin and the size apart would pull in the far edge of a box whose
// origin is clamped).
void write_ink(const InkBox &ink, Sint32 *x, Sint32 *y, Sint32 *width, Sint32 *height) {
    const auto clamp = [](long long v) {
        return static_cast<Sint32>(v > 0x3FFFFFFF ? 0x3FFFFFFF : v < -0x3FFFFFFF ? -0x3FFFFFFF
                                                                                 : v);
    };
    if (x) *x = ink.empty() ? 0 : clamp(ink.x0);
    if (y) *y = ink.empty() ? 0 : clamp(ink.y0);
    if (width) *width = ink.empty() ? 0 : clamp(ink.x1) - clamp(ink.x0);
    if (height) *height = ink.empty() ? 0 : clamp(ink.y1) - clamp(ink.y0);
}

}  // namespace

extern "C" VELLIX_API int VellixTextGetStyledInkBox(const VellixText *text, const VellixDrawStyle *style, Sint32 *x,
                                                    Sint32 *y, Sint32 *width, Sint32 *height) {
    if (!usable(text)) return -1;
    Effects effects = plain_effects();
    if (style && !read_style(*style, "VellixTextGetStyledInkBox", effects)) return -1;
    write_ink(styled_ink(*text, effects), x, y, width, height);
    return 0;
}

// The plain ink box is the styled one of a zero style: one computation.
extern "C" VELLIX_API int VellixTextGetInkBox(const VellixText *text, Sint32 *x, Sint32 *y, Sint32 *width,
                                              Sint32 *height) {
    if (!usable(text)) return -1;
    write_ink(styled_ink(*text, plain_effects()), x, y, width, height);
    return 0;
}

extern "C" VELLIX_API SDL_Surface *VellixTextToSurfaceStyled(const VellixText *text, const VellixDrawStyle *style) {
    if (!style) return VellixTextToSurface(text);
    if (!usable(text)) return nullptr;
    Effects effects{};
    if (!read_style(*style, "VellixTextToSurfaceStyled", effects)) return nullptr;
    return styled_label(*text, effects, "VellixTextToSurfaceStyled");
}
