// Shaping one run of a paragraph with HarfBuzz, through its FreeType
// integration on the face cache entry's own face.
//
// Positions are HarfBuzz's as its FreeType integration gives them by
// default: 26.6 pixels at the entry's size, advances unhinted (the load
// flags FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING, whatever the glyph cache
// renders with), GPOS applied in HarfBuzz's scale of the same size.  These
// are the numbers `hb-shape --font-funcs=ft --font-size=<64 x size>
// --font-ppem=<size>` prints for the same font, text and properties.
#pragma once

#include "core/common.h"
#include "layout/prepared_text.h"

#include <hb.h>

namespace vellix::detail {

class WordCache;

// HarfBuzz's font for a face cache entry, made on first use and kept with
// the entry until the face cache is freed; null when HarfBuzz can't make
// one (out of memory).  face must be a live face cache entry.
hb_font_t *shaping_font(FaceCacheEntry *face);

// One glyph of a shaped run.  Glyphs come in visual order: left to right,
// so an RTL run's first glyph is its logically last cluster.
struct ShapedGlyph {
    Uint32 index;      // glyph index in the run's face (the glyph cache's key)
    Uint32 cluster;    // index into the paragraph's code points of the first
                       // character of the glyph's cluster
    Sint32 x_advance;  // 26.6 pixels
    Sint32 x_offset;   // 26.6 pixels, right of the pen
    Sint32 y_offset;   // 26.6 pixels, up from the baseline
};

// What to shape: code points [start, start + length) of a paragraph of
// paragraph_length code points.  The characters around the run are given
// to HarfBuzz as context (for joining across a run's edges) and are not
// shaped.
struct ShapeRun {
    const Uint32 *paragraph;
    Sint32 paragraph_length;
    Sint32 start;
    Sint32 length;
    hb_script_t script;
    bool right_to_left;
    // BCP 47 tag, or null for HarfBuzz's default language.
    const char *language;
};

// A shaper owns one HarfBuzz buffer, reused from run to run.  The glyphs of
// the last run shaped stay readable until the next shape() or destruction.
//
// A left-to-right run whose face passes the word cache's test is shaped
// segment by segment (layout/word_cache.h): each segment of plain Latin
// characters comes from the face entry's cache, or is shaped alone and
// kept there; the rest is shaped as it comes, in pieces as long as the
// characters between two cached segments, with the paragraph around them
// as context.  A run with many segments not kept yet is shaped whole and
// its segments' glyphs kept from it.  The glyphs are those of shaping the
// run whole either way.
class Shaper {
public:
    Shaper();
    ~Shaper();
    Shaper(const Shaper &) = delete;
    Shaper &operator=(const Shaper &) = delete;

    // Shapes run in face's font.  Returns the number of glyphs, or -1 when
    // HarfBuzz ran out of memory (or the run is out of its paragraph).
    Sint32 shape(FaceCacheEntry *face, const ShapeRun &run);

    // Glyph i of the last run shaped, 0 <= i < the count shape() returned.
    ShapedGlyph glyph(Sint32 i) const {
        if (from_words_) return words_[static_cast<std::size_t>(i)];
        return ShapedGlyph{infos_[i].codepoint, infos_[i].cluster, positions_[i].x_advance,
                           positions_[i].x_offset, positions_[i].y_offset};
    }

    // The glyphs of the last run shaped when they lie in one array (the run
    // was shaped segment by segment), or null.
    const ShapedGlyph *word_glyphs() const { return from_words_ ? words_.begin() : nullptr; }

private:
    // A run's segments as shape_words finds them: word says it may come
    // from the cache, kept holds its glyphs when the cache has them.
    struct Segment {
        Sint32 start;
        Sint32 length;
        bool word;
        Uint32 hash;  // for the cache
        const ShapedGlyph *kept;
        Uint32 count;
    };
    // Runs with this many words not yet kept are shaped whole.
    static constexpr Uint32 kShapeWholeFrom = 4;

    // HarfBuzz's glyphs for run.paragraph[start, start + length) in the
    // buffer, the paragraph around it as context; false when out of memory.
    bool shape_piece(hb_font_t *font, const ShapeRun &run, Sint32 start, Sint32 length);
    // HarfBuzz's glyphs for text[start, start + length) in the buffer, the
    // rest of text as context, in run's script and direction and the
    // language given (HarfBuzz's default when invalid), with the buffer
    // flags given; false when out of memory.
    bool shape_buffer(hb_font_t *font, const Uint32 *text, Sint32 text_length, Sint32 start, Sint32 length,
                      const ShapeRun &run, hb_language_t language, unsigned flags);
    // The buffer's glyphs as the run's (glyph() reads them); their number.
    Sint32 take_buffer();
    Sint32 shape_words(hb_font_t *font, const ShapeRun &run, WordCache &cache, Sint32 props,
                       hb_language_t language);
    bool add_word(hb_font_t *font, const ShapeRun &run, WordCache &cache, Sint32 props, hb_language_t language,
                  const Segment &segment);
    bool add_buffer(Uint32 shift);
    bool add_kept(const ShapedGlyph *kept, Uint32 count, Uint32 shift);

    hb_buffer_t *buffer_;
    const hb_glyph_info_t *infos_ = nullptr;
    const hb_glyph_position_t *positions_ = nullptr;
    // Shaped segment by segment: the glyphs are here.
    bool from_words_ = false;
    Array<ShapedGlyph> words_;
    Array<Segment> segments_;
};

}  // namespace vellix::detail
