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

// What prepared texts keep with a face entry, as the entry's client data
// (fonts/face_cache.h): HarfBuzz's font over the entry's own face and the
// entry's cache of shaped words (layout/word_cache.h), each made on first
// use and freed with the entry, before its face.
struct ShapingFace {
    hb_font_t *font;
    WordCache *words;
};

// The face entry's shaping data, made on first use; null when memory runs
// out.  face must be a live face cache entry.
ShapingFace *shaping_face(FaceCacheEntry *face);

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

// What a face entry's word cache knows of a word (layout/word_cache.h).
struct KeptWord {
    bool safe_start;  // its glyphs don't depend on the text before it
    bool safe_end;    // nor on the text after it
    // When safe at both ends: its glyphs in visual order, clusters counted
    // from the word's start; valid until the next keep.
    const ShapedGlyph *glyphs;
    Uint32 count;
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

// A shaping call sees at most this many non-starters (characters of
// canonical combining class other than 0) in a row.  A run with more is
// shaped in chunks, cut before the non-starter past the bound, and each
// chunk after the first starts with U+034F COMBINING GRAPHEME JOINER, as
// UAX #15's Stream-Safe Text Format puts one there; so a run of marks
// costs HarfBuzz time in proportion to its length (HarfBuzz 6's cost of
// one unbroken row of marks on a base grows with the square of its length,
// and a joiner in the buffer alone doesn't stop its search for the base).
// The joiner is in the buffer only: the text, its offsets and carets are
// the text's own, and its glyph (HarfBuzz hides a default-ignorable
// character: the font's space, no advance, no ink) joins the cluster of
// the marks before it.  A chunk's marks have no base in their call: they
// stack apart from the marks before them.
constexpr Sint32 kMaxNonStarters = 30;

// A shaper owns one HarfBuzz buffer, reused from run to run.  The glyphs of
// the last run shaped stay readable until the next shape() or destruction.
//
// A run is cut into segments after each run of U+0020 spaces, where the
// character that follows starts a cluster of its own.  Segments come from
// the face entry's word cache (layout/word_cache.h) where HarfBuzz says
// that they may be shaped apart: HarfBuzz, asked to
// (HB_BUFFER_FLAG_PRODUCE_UNSAFE_TO_CONCAT), flags the glyph at the start
// of a cluster HB_GLYPH_FLAG_UNSAFE_TO_CONCAT when the shaping on one side
// of that start may change with the text on the other side, and two pieces
// of text clear of the flag where they meet may be shaped apart and joined.
// A word is known safe at its start when the first glyph of its shaping
// alone is clear (the flag there stands for the start of the text), and
// safe at its end when the glyph at its end is clear in a shaping of the
// word followed by one more character (HarfBuzz has no glyph for the end
// of the text).  A word safe at both ends, between neighbours safe where
// they meet it, is copied from the cache; the segments between such words
// are shaped together, as one piece, with the paragraph around them as
// context, and the piece itself is checked the same way (its first glyph
// clear, the glyph after its end clear) and grown a segment at a time
// where it isn't.  A run's last segment, which HarfBuzz finds unsafe at
// its end whenever its last letter is kerned with whatever follows, is
// also kept at the run's end under a key that holds the context after it
// (end_key_).  The glyphs are those of shaping the run whole.
//
// Before any of that, a run of up to kMaxRunLength code points is looked
// up whole (run_key_): HarfBuzz's glyphs for a run are a function of what
// its buffer holds (the run, the context on each side, whether the
// paragraph starts or ends there) and of the font and properties the
// cache is kept for, so a run met again under the same key is copied
// whether or not its flags clear any word in it.  This is how Arabic
// (whose flags clear no boundary between words) and Devanagari lines
// HarfBuzz flags between words are reused when a text is made again.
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
        if (pieced_) return pieced_[i];
        return ShapedGlyph{infos_[i].codepoint, infos_[i].cluster, positions_[i].x_advance,
                           positions_[i].x_offset, positions_[i].y_offset};
    }

    // The glyphs of the last run shaped when they lie in one array (the run
    // was shaped in pieces), or null.
    const ShapedGlyph *word_glyphs() const { return pieced_; }

private:
    // A run's segments as shape_words finds them, and what the cache knows
    // of each.
    struct Segment {
        Sint32 start;
        Sint32 length;
        Uint32 hash;              // for the cache
        bool cacheable;           // may be kept: short enough, starting a cluster
        bool known;               // the cache knows it: the fields below are set
        bool safe_start;          // its glyphs don't depend on the text before it
        bool safe_end;            // nor on the text after it
        const ShapedGlyph *kept;  // when safe at both ends
        Uint32 count;
    };
    // The pieces a run's glyphs are put together from, in logical order:
    // from segment first on, from glyph glyph_at of words_ on.
    struct Piece {
        Uint32 first;
        Uint32 glyph_at;
    };
    // Runs with this many segments the cache doesn't know are shaped whole
    // (and the segments kept from that shaping).
    static constexpr Uint32 kShapeWholeFrom = 4;
    // Pieces grown this many times in one run give way to shaping it whole.
    static constexpr Uint32 kMaxRegrowths = 8;

    // HarfBuzz's glyphs for run.paragraph[start, start + length) in the
    // buffer, the paragraph around it as context; false when out of memory.
    // flags: with the unsafe-to-concat flags.  probe: one more character
    // follows (cluster start + length), and there is no context after.
    // joiner: U+034F comes first (cluster start - 1).
    bool shape_piece(hb_font_t *font, const ShapeRun &run, Sint32 start, Sint32 length, bool flags, bool probe,
                     bool joiner);
    Sint32 shape_stream_safe(hb_font_t *font, const ShapeRun &run, Sint32 cut);
    Sint32 take_pieces(const ShapeRun &run);
    // The buffer's glyphs as the run's (glyph() reads them); their number.
    Sint32 take_buffer();
    Sint32 shape_words(hb_font_t *font, const ShapeRun &run, WordCache &cache, Sint32 props);
    Sint32 shape_whole(hb_font_t *font, const ShapeRun &run, WordCache &cache, Sint32 props);
    // Sets run_key_ and run_hash_ for the run; false when out of memory.
    bool make_run_key(const ShapeRun &run, Sint32 props);
    bool split(const ShapeRun &run, const WordCache &cache, Sint32 props, Uint32 *unknown);
    // Whether the run may be cut before segment k (k = the number of
    // segments: the run's end) by what the cache knows: neither side is
    // known to be unsafe there.
    bool may_cut(Uint32 k) const;
    class LogicalGlyphs;
    bool keep_segments(const ShapeRun &run, WordCache &cache, Sint32 props, Uint32 first, Uint32 last,
                       const LogicalGlyphs &glyphs, bool probe);
    // Keeps the glyphs of the run's last segment, at the run's end, from a
    // shaping of the run's end in the buffer (real context after it, no
    // probe) that shows the segment's start clear.
    bool keep_run_end(const ShapeRun &run, WordCache &cache, Sint32 props, const LogicalGlyphs &glyphs);
    bool add_buffer(Sint32 end);
    bool add_kept(const ShapedGlyph *kept, Uint32 count, Uint32 shift);

    hb_buffer_t *buffer_;
    hb_language_t language_ = HB_LANGUAGE_INVALID;  // the run's, or HarfBuzz's default
    const hb_glyph_info_t *infos_ = nullptr;
    const hb_glyph_position_t *positions_ = nullptr;
    // Shaped in pieces: the glyphs are here (words_ or reversed_).
    const ShapedGlyph *pieced_ = nullptr;
    Array<ShapedGlyph> words_;
    Array<ShapedGlyph> reversed_;
    Array<Segment> segments_;
    Array<Piece> pieces_;
    // The run's last segment at the run's end: its code points, a marker,
    // the context after it HarfBuzz reads (up to 5 characters) and
    // whether the paragraph ends there; the key under which the cache
    // keeps its glyphs there, for a segment unsafe at its end (a letter
    // kerned with whatever follows), which only the characters after the
    // run can change.
    Array<Uint32> end_key_;
    Uint32 end_hash_ = 0;
    // The run's key in the cache of whole runs (make_run_key), and whether
    // the run, shaped, is to be kept under it.
    Array<Uint32> run_key_;
    Uint32 run_hash_ = 0;
    bool run_keyed_ = false;
    bool end_found_ = false;
    KeptWord end_word_{};
};

}  // namespace vellix::detail
