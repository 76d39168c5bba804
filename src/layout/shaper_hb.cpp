// Shaping runs with HarfBuzz on the face cache's FreeType faces.
#include "layout/shaper_hb.h"

#include "fonts/face_cache.h"
#include "layout/word_cache.h"

#include <hb-ft.h>

namespace vellix::detail {

namespace {

// The glyph for a character: FreeType's answer for the face's character map
// in force, as hb-ft's own function finds it (with its retry at U+F000 and
// up for a symbol font), but through the face entry's cache of it.
hb_bool_t cached_nominal_glyph(hb_font_t *, void *font_data, hb_codepoint_t unicode, hb_codepoint_t *glyph,
                               void *) {
    auto *face = static_cast<FaceCacheEntry *>(font_data);
    FT_UInt index = char_index(face, unicode);
    const FT_CharMap map = face->face->charmap;
    if (index == 0 && unicode <= 0x00FFu && map && map->encoding == FT_ENCODING_MS_SYMBOL)
        index = FT_Get_Char_Index(face->face, 0xF000u + unicode);
    *glyph = index;
    return index != 0;
}

hb_font_funcs_t *cached_funcs() {
    static hb_font_funcs_t *funcs = [] {
        hb_font_funcs_t *f = hb_font_funcs_create();
        hb_font_funcs_set_nominal_glyph_func(f, cached_nominal_glyph, nullptr, nullptr);
        hb_font_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

// hb_ft_font_create takes the face's size as it stands (the entry's, set
// once when it was opened and never changed), HarfBuzz's scale from the
// size's x_scale and y_scale, its ppem from the size's ppem, and the load
// flags FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING for advances and outlines:
// exactly what hb-shape's FreeType functions set up from the same size.
// A sub-font over it answers the character look-ups from the face entry's
// cache and hands everything else (advances, GPOS, variation selectors) to
// hb-ft; it inherits the scale and ppem.  The fonts don't own the face;
// the face cache destroys the sub-font, and with it the parent, before it
// closes the face.
hb_font_t *shaping_font(FaceCacheEntry *face) {
    FaceRecord *record = face_record(face);
    if (record->shaping_font) return record->shaping_font;
    hb_font_t *parent = hb_ft_font_create(face->face, nullptr);
    if (parent == hb_font_get_empty()) return nullptr;
    hb_font_t *font = hb_font_create_sub_font(parent);
    hb_font_destroy(parent);
    if (font == hb_font_get_empty()) return nullptr;
    hb_font_set_funcs(font, cached_funcs(), face, nullptr);
    record->shaping_font = font;
    return font;
}

Shaper::Shaper() : buffer_(hb_buffer_create()) {}

Shaper::~Shaper() { hb_buffer_destroy(buffer_); }

Sint32 Shaper::shape(FaceCacheEntry *face, const ShapeRun &run) {
    infos_ = nullptr;
    positions_ = nullptr;
    from_words_ = false;
    if (run.start < 0 || run.length < 0 || run.start > run.paragraph_length ||
        run.length > run.paragraph_length - run.start)
        return -1;
    hb_font_t *font = shaping_font(face);
    if (!font) return -1;

    if (!run.right_to_left && word_caches_enabled()) {
        // The language shape_piece's buffer ends up with: the run's, or
        // when that is missing or no language at all, the default that
        // hb_buffer_guess_segment_properties fills in.
        hb_language_t language = run.language ? hb_language_from_string(run.language, -1) : HB_LANGUAGE_INVALID;
        if (language == HB_LANGUAGE_INVALID) language = hb_language_get_default();
        WordCache *cache = word_cache(face);
        if (!cache) return -1;
        const Sint32 props = word_properties(*cache, face, font, run.script, language);
        if (props == kWordsOutOfMemory) return -1;
        if (props >= 0) return shape_words(font, run, *cache, props, language);
    }

    if (!shape_piece(font, run, run.start, run.length)) return -1;
    return take_buffer();
}

Sint32 Shaper::take_buffer() {
    unsigned count = 0;
    infos_ = hb_buffer_get_glyph_infos(buffer_, &count);
    positions_ = hb_buffer_get_glyph_positions(buffer_, nullptr);
    return static_cast<Sint32>(count);
}

bool Shaper::shape_buffer(hb_font_t *font, const Uint32 *text, Sint32 text_length, Sint32 start, Sint32 length,
                          const ShapeRun &run, hb_language_t language, unsigned flags) {
    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_codepoints(buffer_, text, text_length, static_cast<unsigned>(start), length);
    hb_buffer_set_script(buffer_, run.script);
    hb_buffer_set_direction(buffer_, run.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_language(buffer_, language);
    // Fills in the default language when none was set.
    hb_buffer_guess_segment_properties(buffer_);
    hb_buffer_set_flags(buffer_, static_cast<hb_buffer_flags_t>(flags));
    hb_shape(font, buffer_, nullptr, 0);
    return hb_buffer_allocation_successful(buffer_);
}

bool Shaper::shape_piece(hb_font_t *font, const ShapeRun &run, Sint32 start, Sint32 length) {
    // A run that starts or ends its paragraph gets the special handling of
    // a text's edges (a mark there gets a dotted circle to sit on, as
    // HarfBuzz shows a broken cluster).
    unsigned flags = HB_BUFFER_FLAG_DEFAULT;
    if (start == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (start + length == run.paragraph_length) flags |= HB_BUFFER_FLAG_EOT;
    const hb_language_t language = run.language ? hb_language_from_string(run.language, -1) : HB_LANGUAGE_INVALID;
    return shape_buffer(font, run.paragraph, run.paragraph_length, start, length, run, language, flags);
}

namespace {

// Whether a character may follow a space where the run is cut: HarfBuzz
// would otherwise join it to the space (a mark, a joiner, a variation
// selector, an emoji modifier, a tag...) and shape the two together.
bool starts_segment(Uint32 c) {
    if (word_character(c)) return true;
    if ((c >= 0x1F1E6u && c <= 0x1F1FFu) || (c >= 0x1F3FBu && c <= 0x1F3FFu) || (c >= 0xFF9Eu && c <= 0xFF9Fu) ||
        (c >= 0xE0000u && c <= 0xE0FFFu))
        return false;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
    case HB_UNICODE_GENERAL_CATEGORY_UNASSIGNED:
    case HB_UNICODE_GENERAL_CATEGORY_SURROGATE: return false;
    default: return true;
    }
}

}  // namespace

// The run is cut after every run of spaces.  A segment of word characters
// (no longer than kMaxWordLength) comes from the cache, unless what follows
// it can't start a segment; everything else between two such segments is
// shaped in one piece.  No lookup can see a space (the face passed
// word_properties' test), and nothing else of HarfBuzz's reaches across a
// space followed by a character that starts a segment, so the pieces and
// the words together are the glyphs of the whole run.
//
// A run with many words not kept yet (the first text in a face) is shaped
// whole, as without the cache, and its new words are kept from its glyphs:
// the glyphs of their clusters are theirs alone.
Sint32 Shaper::shape_words(hb_font_t *font, const ShapeRun &run, WordCache &cache, Sint32 props,
                           hb_language_t language) {
    segments_.clear();
    const Uint32 *text = run.paragraph;
    const Sint32 end = run.start + run.length;
    Uint32 missing = 0;
    const Uint32 hash_start = word_hash_start(props);
    for (Sint32 at = run.start; at < end;) {
        Sint32 next = at;
        bool word = true;
        Uint32 h = hash_start;
        for (; next < end && text[next] != 0x20u; ++next) {
            word = word && word_character(text[next]);
            h = word_hash_step(h, text[next]);
        }
        for (; next < end && text[next] == 0x20u; ++next) h = word_hash_step(h, 0x20u);
        word = word && next - at <= static_cast<Sint32>(kMaxWordLength) && (next == end || starts_segment(text[next]));
        Segment segment{at, next - at, word, word_hash_end(h), nullptr, 0};
        if (word) {
            segment.kept =
                find_word(cache, text + at, static_cast<Uint32>(next - at), props, segment.hash, &segment.count);
            if (!segment.kept) ++missing;
        }
        if (!segments_.push(segment)) return -1;
        at = next;
    }

    if (missing >= kShapeWholeFrom) {
        if (!shape_piece(font, run, run.start, run.length)) return -1;
        const unsigned count = static_cast<unsigned>(take_buffer());
        unsigned g = 0;
        for (const Segment &segment : segments_) {
            const unsigned first = g;
            const Uint32 segment_end = static_cast<Uint32>(segment.start + segment.length);
            while (g < count && infos_[g].cluster < segment_end) ++g;
            if (segment.word && !segment.kept)
                keep_word(cache, text + segment.start, static_cast<Uint32>(segment.length), props, segment.hash,
                          infos_ + first, positions_ + first, g - first, static_cast<Uint32>(segment.start));
        }
        return static_cast<Sint32>(count);
    }

    // Keeping a word may move the kept glyphs: with words to keep, each is
    // looked up again as it comes.
    words_.clear();
    if (!words_.reserve(static_cast<std::size_t>(run.length) + 16)) return -1;
    Sint32 piece = -1;  // where the characters waiting to be shaped together start
    for (const Segment &segment : segments_) {
        if (!segment.word) {
            if (piece < 0) piece = segment.start;
            continue;
        }
        if (piece >= 0) {
            if (!shape_piece(font, run, piece, segment.start - piece) || !add_buffer(0)) return -1;
            piece = -1;
        }
        if (missing == 0) {
            if (!add_kept(segment.kept, segment.count, static_cast<Uint32>(segment.start))) return -1;
        } else if (!add_word(font, run, cache, props, language, segment)) {
            return -1;
        }
    }
    if (piece >= 0 && (!shape_piece(font, run, piece, end - piece) || !add_buffer(0))) return -1;
    from_words_ = true;
    return static_cast<Sint32>(words_.size());
}

bool Shaper::add_kept(const ShapedGlyph *kept, Uint32 count, Uint32 shift) {
    ShapedGlyph *const out = words_.append_unset(count);
    if (!out) return count == 0;
    for (Uint32 i = 0; i < count; ++i) {
        out[i] = kept[i];
        out[i].cluster += shift;
    }
    return true;
}

// Appends the glyphs in the buffer, their clusters moved by shift.
bool Shaper::add_buffer(Uint32 shift) {
    unsigned count = 0;
    const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer_, nullptr);
    for (unsigned i = 0; i < count; ++i) {
        if (!words_.push(ShapedGlyph{infos[i].codepoint, infos[i].cluster + shift, positions[i].x_advance,
                                     positions[i].x_offset, positions[i].y_offset}))
            return false;
    }
    return true;
}

// Appends the glyphs of the word run.paragraph[start, start + length):
// kept ones, or HarfBuzz's for the word alone (no context, default flags:
// a word character is never a mark, so the run's edges change nothing),
// which are then kept.  Clusters move from the word's start to the
// paragraph's.
bool Shaper::add_word(hb_font_t *font, const ShapeRun &run, WordCache &cache, Sint32 props, hb_language_t language,
                      const Segment &segment) {
    const Uint32 *word = run.paragraph + segment.start;
    const Sint32 length = segment.length;
    const Uint32 shift = static_cast<Uint32>(segment.start);
    Uint32 count = 0;
    if (const ShapedGlyph *kept = find_word(cache, word, static_cast<Uint32>(length), props, segment.hash, &count))
        return add_kept(kept, count, shift);
    if (!shape_buffer(font, word, length, 0, length, run, language, HB_BUFFER_FLAG_DEFAULT)) return false;
    unsigned n = 0;
    const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer_, &n);
    keep_word(cache, word, static_cast<Uint32>(length), props, segment.hash, infos,
              hb_buffer_get_glyph_positions(buffer_, nullptr), n, 0);
    return add_buffer(shift);
}

}  // namespace vellix::detail
