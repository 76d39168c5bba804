// The per-character shaper, beside HarfBuzz's: one glyph per printable
// character, with the glyph, the kern-table kerning and the advance the
// plain drawing calls give it, so that its glyphs are exactly their
// positions.  Lines run left to right in logical order; a forced
// right-to-left direction only decides where the start and end alignments
// go.
//
// The plain calls' rules, carried over:
//   - a character is kerned against the printable character before it
//     (its glyph index in the face it was drawn with), across control
//     characters and tags, and across a change of face; U+2028 and U+2029,
//     which the plain calls draw, set that partner too;
//   - kerning applies only when the face has kerning and both glyph
//     indices are set, in whole pixels as kerning_pixels rounds it;
//   - the advance is the glyph's, plus the bold extra in a bold run, added
//     in 32 bits that wrap as the plain calls' pen does; a character
//     without a glyph advances by nothing (its kerning still moves);
//   - with a fallback chain, a character the face lacks takes the fallback
//     face's glyph and advance instead of the missing-glyph box, without
//     kerning, and the character after it has no partner (FreeType has no
//     pair with the box's glyph index 0).
#include "layout/fallbacks.h"
#include "layout/glyph_memo.h"

#include <memory>
#include <new>

namespace vellix::detail {
namespace {

constexpr Uint32 kSpace = 0x0020;
constexpr Uint32 kLineSeparator = 0x2028;

// Whole pixels in 26.6, as to_26_6 gives them; most need no clamping.
inline Sint32 whole_to_26_6(Sint32 pixels) {
    constexpr Sint32 unclamped = 0x7FFFFFFF / 64;
    if (pixels >= -unclamped && pixels <= unclamped) return static_cast<Sint32>(static_cast<Uint32>(pixels) << 6);
    return to_26_6(pixels);
}

// a + b in 32 bits that wrap, as the plain calls' pen adds.
inline Sint32 wrapping_add(Sint32 a, Sint32 b) {
    return static_cast<Sint32>(static_cast<Uint32>(a) + static_cast<Uint32>(b));
}

// The look-ups of a short text go to the cache directly: clearing the memo
// would cost it more than the memo saves.
struct CacheLookup {
    static const GlyphCacheEntry *char_glyph(FaceCacheEntry *face, Uint32 code_point, Uint32 &index) {
        index = char_index(face, code_point);
        return take_glyph(face, index);
    }
    static Sint32 kerning(FaceCacheEntry *face, Uint32 left, Uint32 right) {
        return kerning_pixels(face, left, right);
    }
};

// Texts of fewer characters than this use CacheLookup.
constexpr std::size_t kMemoFromChars = 128;

// What a run gives the glyphs drawn with it.
struct RunPaint {
    FaceCacheEntry *face;
    Sint32 bold_extra;  // whole pixels
    bool drawn;         // opacity not 0
    bool fallback;      // a run the fallback chain added
};

RunPaint paint_from(const Run &run, bool fallback) {
    return RunPaint{run.face, run.paint.bold ? run.paint.bold_offset : 0, run.paint.alpha != 0, fallback};
}

template <class Lookup>
bool shape_chars(VellixText &text, Lookup &lookup, std::size_t own_runs) {
    const std::size_t n = text.chars.size();
    Char *const chars = text.chars.begin();
    const Run *const runs = text.runs.begin();
    if (n == 0 || !runs) return true;  // every character has a run
    Glyph *const out = text.glyphs.append_unset(n);
    if (!out) return false;
    const bool rtl = (text.options.flags & VELLIX_TEXT_RTL) != 0;
    Uint32 written = 0;
    Uint32 previous = 0;  // the kerning partner: the last printable character's glyph index
    // The paint of the run paint_of.
    Uint32 paint_of = chars[0].run;
    RunPaint paint = paint_from(runs[paint_of], paint_of >= own_runs);
    for (Uint32 k = 0; k < n; ++k) {
        Char &c = chars[k];
        // Itemizing left the other fields of shaping 0.
        c.first_glyph = written;
        if (rtl) c.paragraph_rtl = true;
        if (c.kind != CharKind::printable) {
            // The plain calls draw the line and paragraph separators (and
            // the walk gave them a face, as every printable character).
            if (c.kind == CharKind::line_end && c.code_point >= kLineSeparator)
                previous = char_index(runs[c.run].face, c.code_point);
            continue;
        }
        if (c.run != paint_of) {
            paint_of = c.run;
            paint = paint_from(runs[paint_of], paint_of >= own_runs);
        }
        const Uint32 code_point = c.code_point;
        Uint32 index = 0;
        const GlyphCacheEntry *entry = lookup.char_glyph(paint.face, code_point, index);
        Sint32 kerning = 0;
        if (paint.fallback) {
            previous = 0;
        } else {
            if (paint.face->kerning && previous && index) kerning = lookup.kerning(paint.face, previous, index);
            previous = index;
        }
        Glyph &g = out[written++];
        g.cluster = k;
        g.run = c.run;
        g.entry = entry;
        // A space has nothing to composite; opacity 0 draws no glyph.  (No
        // branches: spaces come as often as words end.)
        g.composite = (entry != nullptr) & (code_point != kSpace) & paint.drawn;
        g.kerning = whole_to_26_6(kerning);
        g.advance = entry ? whole_to_26_6(wrapping_add(entry->advance, paint.bold_extra)) : 0;
        g.x_offset = g.y_offset = 0;
        g.x = g.pen = g.pen_end = 0;
        c.glyph_count = 1;
    }
    text.glyphs.truncate(written);
    return true;
}

}  // namespace

bool shape_per_character(VellixText &text) {
    text.shaped = false;
    const std::size_t own_runs = text.runs.size();
    Fallbacks fallbacks(text);
    bool done = !fallbacks.any() || fallbacks.assign(0, static_cast<Uint32>(text.chars.size()));
    if (done) {
        if (text.chars.size() < kMemoFromChars) {
            CacheLookup lookup;
            done = shape_chars(text, lookup, own_runs);
        } else {
            // Without memory for the memo, the cache is asked directly.
            const std::unique_ptr<GlyphMemo> memo(new (std::nothrow) GlyphMemo);
            CacheLookup direct;
            done = memo ? shape_chars(text, *memo, own_runs) : shape_chars(text, direct, own_runs);
        }
    }
    if (!done) SDL_OutOfMemory();
    return done;
}

}  // namespace vellix::detail
