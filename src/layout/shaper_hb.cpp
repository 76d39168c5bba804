// Shaping runs with HarfBuzz on the face cache's FreeType faces.
#include "layout/shaper_hb.h"

#include "fonts/face_cache.h"
#include "layout/word_cache.h"

#include <hb-ft.h>

#include <cstdlib>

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

// The face entry's client data's finaliser.
void free_shaping_face(void *data) {
    auto *shaping = static_cast<ShapingFace *>(data);
    free_word_cache(shaping->words);
    // HarfBuzz's font reads the face, which is closed after this.
    if (shaping->font) hb_font_destroy(shaping->font);
    std::free(shaping);
}

}  // namespace

ShapingFace *shaping_face(FaceCacheEntry *face) {
    FaceClientData &client = face_record(face)->client;
    if (client.data) return static_cast<ShapingFace *>(client.data);
    auto *shaping = static_cast<ShapingFace *>(std::calloc(1, sizeof(ShapingFace)));
    if (!shaping) return nullptr;
    client = FaceClientData{shaping, free_shaping_face};
    return shaping;
}

// hb_ft_font_create takes the face's size as it stands (the entry's, set
// once when it was opened and never changed), HarfBuzz's scale from the
// size's x_scale and y_scale, its ppem from the size's ppem, and the load
// flags FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING for advances and outlines:
// exactly what hb-shape's FreeType functions set up from the same size.
// A sub-font over it answers the character look-ups from the face entry's
// cache and hands everything else (advances, GPOS, variation selectors) to
// hb-ft; it inherits the scale and ppem.  The fonts don't own the face;
// the entry's client data destroys the sub-font, and with it the parent,
// before the face cache closes the face.  A face of colour strikes has no
// units per em in FreeType (hb-ft's scale comes out 0) and answers in the
// strike's pixels: the parent's scale is the strike's ppem and the
// sub-font's the key's size, in 26.6, so that HarfBuzz scales every
// advance and offset to the size the glyphs are drawn at.
hb_font_t *shaping_font(FaceCacheEntry *face) {
    ShapingFace *shaping = shaping_face(face);
    if (!shaping) return nullptr;
    if (shaping->font) return shaping->font;
    hb_font_t *parent = hb_ft_font_create(face->face, nullptr);
    if (parent == hb_font_get_empty()) return nullptr;
    const bool strikes = !FT_IS_SCALABLE(face->face) && face->face->size->metrics.y_ppem > 0;
    if (strikes) {
        const int ppem = face->face->size->metrics.y_ppem * 64;
        hb_font_set_scale(parent, ppem, ppem);
    }
    hb_font_t *font = hb_font_create_sub_font(parent);
    hb_font_destroy(parent);
    if (font == hb_font_get_empty()) return nullptr;
    hb_font_set_funcs(font, cached_funcs(), face, nullptr);
    if (strikes) hb_font_set_scale(font, face->key.size * 64, face->key.size * 64);
    shaping->font = font;
    return font;
}

Shaper::Shaper() : buffer_(hb_buffer_create()) {}

Shaper::~Shaper() { hb_buffer_destroy(buffer_); }

namespace {

constexpr hb_codepoint_t kGraphemeJoiner = 0x034Fu;

// Above every code point: the marks of the end key (Shaper::end_key_).
constexpr Uint32 kEndMarker = 0x110000u;
constexpr Uint32 kEndOfText = 0x110001u;
// And of the run key (Shaper::run_key_).
constexpr Uint32 kRunMarker = 0x110002u;
constexpr Uint32 kStartOfText = 0x110003u;

// The characters of context HarfBuzz reads on each side of what it
// shapes (its buffers keep five), which the keys hold.
constexpr Sint32 kContextLength = 5;

// The character shaped after a piece to read HarfBuzz's flag at the
// piece's end: a noncharacter, which fonts don't map (its glyph is the
// .notdef, which lookups seldom name) and HarfBuzz shapes as a cluster of
// its own.  Which character it is changes no verdict of safety, only how
// often one is found: HarfBuzz flags every glyph a lookup of the piece
// looked at past the piece's end, whatever its glyph.
constexpr hb_codepoint_t kProbe = 0xFFFFu;

bool non_starter(hb_unicode_funcs_t *funcs, Uint32 c) {
    // Every character below U+0300 has combining class 0.
    return c >= 0x300u && hb_unicode_combining_class(funcs, c) != HB_UNICODE_COMBINING_CLASS_NOT_REORDERED;
}

// The first character of text[from, end) that would be the
// (kMaxNonStarters + 1)-th non-starter in a row, counted from from on; end
// when there is none.  Such a row covers one of every kMaxNonStarters + 1
// characters from from + kMaxNonStarters on, so only those are looked at
// first.
Sint32 stream_cut(const Uint32 *text, Sint32 from, Sint32 end) {
    hb_unicode_funcs_t *funcs = hb_unicode_funcs_get_default();
    for (Sint32 p = from + kMaxNonStarters; p < end; p += kMaxNonStarters + 1) {
        if (!non_starter(funcs, text[p])) continue;
        Sint32 row = p;
        while (row > from && non_starter(funcs, text[row - 1])) --row;
        Sint32 q = p + 1;
        while (q <= row + kMaxNonStarters && q < end && non_starter(funcs, text[q])) ++q;
        if (q > row + kMaxNonStarters) return row + kMaxNonStarters;
    }
    return end;
}

// Whether a character starts a cluster of its own when it follows a space,
// with a glyph of its own: HarfBuzz joins marks, joiners, variation
// selectors, emoji modifiers and tags to the cluster before them, and may
// remove a default-ignorable character with its cluster (all marks,
// format characters or unassigned); controls and surrogates are left out
// too.  A run is cut only before such a character.
bool starts_segment(Uint32 c) {
    if (c >= 0x21u && c <= 0x7Eu) return true;
    if ((c >= 0x1F1E6u && c <= 0x1F1FFu) || (c >= 0x1F3FBu && c <= 0x1F3FFu) || (c >= 0xFF9Eu && c <= 0xFF9Fu))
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

// A shaped buffer's glyphs read in logical order (an RTL buffer's glyphs
// come last cluster first).
class Shaper::LogicalGlyphs {
public:
    LogicalGlyphs(hb_buffer_t *buffer, bool right_to_left)
        : infos_(hb_buffer_get_glyph_infos(buffer, &count_)), right_to_left_(right_to_left) {}

    unsigned count() const { return count_; }
    // The array index of the k-th glyph in logical order.
    unsigned at(unsigned k) const { return right_to_left_ ? count_ - 1 - k : k; }
    Uint32 cluster(unsigned k) const { return infos_[at(k)].cluster; }

    // Whether the buffer may be cut before the k-th glyph, whose cluster
    // is to be cluster: it is, and neither it nor a glyph of its cluster
    // after it is flagged unsafe to concatenate.
    bool clear_at(unsigned k, Uint32 cluster) const {
        if (k >= count_ || infos_[at(k)].cluster != cluster) return false;
        for (; k < count_ && infos_[at(k)].cluster == cluster; ++k)
            if (hb_glyph_info_get_glyph_flags(&infos_[at(k)]) & HB_GLYPH_FLAG_UNSAFE_TO_CONCAT) return false;
        return true;
    }

    // The logical index of the first glyph whose cluster is end or more
    // (count() when none is).
    unsigned first_from(Uint32 end) const {
        unsigned k = count_;
        while (k > 0 && infos_[at(k - 1)].cluster >= end) --k;
        return k;
    }

    // Whether the clusters never go back in logical order.
    bool monotone() const {
        for (unsigned k = 1; k < count_; ++k)
            if (cluster(k - 1) > cluster(k)) return false;
        return true;
    }

private:
    unsigned count_ = 0;
    const hb_glyph_info_t *infos_;
    bool right_to_left_;
};

Sint32 Shaper::shape(FaceCacheEntry *face, const ShapeRun &run) {
    infos_ = nullptr;
    positions_ = nullptr;
    pieced_ = nullptr;
    if (run.start < 0 || run.length < 0 || run.start > run.paragraph_length ||
        run.length > run.paragraph_length - run.start)
        return -1;
    hb_font_t *font = shaping_font(face);
    if (!font) return -1;
    // The language the buffer ends up with: the run's, or when that is
    // missing or no language at all, the default that
    // hb_buffer_guess_segment_properties fills in.
    language_ = run.language ? hb_language_from_string(run.language, -1) : HB_LANGUAGE_INVALID;
    if (language_ == HB_LANGUAGE_INVALID) language_ = hb_language_get_default();

    const Sint32 end = run.start + run.length;
    const Sint32 cut = stream_cut(run.paragraph, run.start, end);
    if (cut < end) return shape_stream_safe(font, run, cut);

    if (word_caches_enabled() && run.length > 0) {
        WordCache *cache = word_cache(face);
        if (!cache) return -1;
        const Sint32 props =
            word_properties(*cache, face->face->charmap, run.script, run.right_to_left, language_);
        if (props < 0) return -1;
        return shape_words(font, run, *cache, props);
    }

    if (!shape_piece(font, run, run.start, run.length, false, false, false)) return -1;
    return take_buffer();
}

// The run in chunks, each ending before the non-starter that would be the
// (kMaxNonStarters + 1)-th in a row of the chunk, every chunk after the
// first starting with the joiner; the glyphs of the joiner's cluster (the
// joiner and the marks HarfBuzz joins to it) take the cluster of the
// glyph before them, the one their marks belong to.  Right to left, the
// chunks come in visual order last chunk first.
Sint32 Shaper::shape_stream_safe(hb_font_t *font, const ShapeRun &run, Sint32 cut) {
    const Sint32 end = run.start + run.length;
    words_.clear();
    pieces_.clear();
    for (Sint32 from = run.start; from < end;) {
        const bool joiner = from > run.start;
        if (!shape_piece(font, run, from, cut - from, false, false, joiner)) return -1;
        const std::size_t at = words_.size();
        // The cluster of the glyph logically before this chunk.
        Uint32 before = static_cast<Uint32>(from - 1);
        if (joiner && at > pieces_.back().glyph_at)
            before = run.right_to_left ? words_[pieces_.back().glyph_at].cluster : words_[at - 1].cluster;
        if (!pieces_.push(Piece{0, static_cast<Uint32>(at)}) || !add_buffer(cut)) return -1;
        if (joiner) {
            for (std::size_t g = at; g < words_.size(); ++g)
                if (words_[g].cluster == static_cast<Uint32>(from - 1)) words_[g].cluster = before;
        }
        from = cut;
        if (from < end) cut = stream_cut(run.paragraph, from, end);
    }
    return take_pieces(run);
}

Sint32 Shaper::take_buffer() {
    unsigned count = 0;
    infos_ = hb_buffer_get_glyph_infos(buffer_, &count);
    positions_ = hb_buffer_get_glyph_positions(buffer_, nullptr);
    return static_cast<Sint32>(count);
}

bool Shaper::shape_piece(hb_font_t *font, const ShapeRun &run, Sint32 start, Sint32 length, bool flags,
                         bool probe, bool joiner) {
    const Sint32 end = start + length;
    // A piece that starts or ends its paragraph gets the special handling
    // of a text's edges (a mark there gets a dotted circle to sit on, as
    // HarfBuzz shows a broken cluster).
    unsigned buffer_flags = HB_BUFFER_FLAG_DEFAULT;
    if (start == 0) buffer_flags |= HB_BUFFER_FLAG_BOT;
    if (!probe && end == run.paragraph_length) buffer_flags |= HB_BUFFER_FLAG_EOT;
    if (flags) buffer_flags |= HB_BUFFER_FLAG_PRODUCE_UNSAFE_TO_CONCAT;
    hb_buffer_clear_contents(buffer_);
    if (joiner) {
        // The context before, then the joiner, then the piece.
        hb_buffer_add_codepoints(buffer_, run.paragraph, run.paragraph_length, static_cast<unsigned>(start), 0);
        hb_buffer_add(buffer_, kGraphemeJoiner, static_cast<unsigned>(start - 1));
    }
    hb_buffer_add_codepoints(buffer_, run.paragraph, probe ? end : run.paragraph_length, static_cast<unsigned>(start),
                             length);
    if (probe) hb_buffer_add(buffer_, kProbe, static_cast<unsigned>(end));
    hb_buffer_set_script(buffer_, run.script);
    hb_buffer_set_direction(buffer_, run.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_language(buffer_, language_);
    hb_buffer_set_flags(buffer_, static_cast<hb_buffer_flags_t>(buffer_flags));
    hb_shape(font, buffer_, nullptr, 0);
    return hb_buffer_allocation_successful(buffer_);
}

// The run is cut after every run of spaces followed by a character that
// starts a segment.  What the cache knows of each segment is looked up
// first: the glyphs of a segment safe at both ends, or whether it is safe
// at either.  *unknown gets the number of segments it doesn't know.
bool Shaper::split(const ShapeRun &run, const WordCache &cache, Sint32 props, Uint32 *unknown) {
    segments_.clear();
    const Uint32 *text = run.paragraph;
    const Sint32 end = run.start + run.length;
    const Uint32 hash_start = word_hash_start(props);
    Uint32 missing = 0;
    for (Sint32 at = run.start; at < end;) {
        Sint32 next = at;
        Uint32 h = hash_start;
        do {
            for (; next < end && text[next] != 0x20u; ++next) h = word_hash_step(h, text[next]);
            for (; next < end && text[next] == 0x20u; ++next) h = word_hash_step(h, 0x20u);
        } while (next < end && !starts_segment(text[next]));
        const Sint32 length = next - at;
        Segment segment{at, length, word_hash_end(h), length <= static_cast<Sint32>(kMaxWordLength) && starts_segment(text[at]),
                        false, false, false, nullptr,
                        0};
        KeptWord kept{};
        if (segment.cacheable &&
            find_word(cache, text + at, static_cast<Uint32>(length), props, segment.hash, &kept)) {
            segment.known = true;
            segment.safe_start = kept.safe_start;
            segment.safe_end = kept.safe_end;
            segment.kept = kept.glyphs;
            segment.count = kept.count;
        } else {
            ++missing;
        }
        if (!segments_.push(segment)) return false;
        at = next;
    }
    *unknown = missing;
    end_found_ = false;
    end_key_.clear();
    if (segments_.empty() || !segments_.back().cacheable) return true;
    const Segment &last = segments_.back();
    const Sint32 after = end + kContextLength < run.paragraph_length ? end + kContextLength : run.paragraph_length;
    Uint32 *key = end_key_.append_unset(static_cast<std::size_t>(last.length + 2 + after - end));
    if (!key) return false;
    Uint32 *k = key;
    for (Sint32 c = last.start; c < end; ++c) *k++ = text[c];
    *k++ = kEndMarker;
    for (Sint32 c = end; c < after; ++c) *k++ = text[c];
    if (end == run.paragraph_length) *k++ = kEndOfText;
    end_key_.truncate(static_cast<std::size_t>(k - key));
    Uint32 h = hash_start;
    for (const Uint32 c : end_key_) h = word_hash_step(h, c);
    end_hash_ = word_hash_end(h);
    end_found_ = find_word(cache, end_key_.begin(), static_cast<Uint32>(end_key_.size()), props, end_hash_,
                           &end_word_) &&
                 end_word_.safe_start;
    return true;
}

bool Shaper::may_cut(Uint32 k) const {
    const Uint32 n = static_cast<Uint32>(segments_.size());
    if (k > 0 && segments_[k - 1].known && !segments_[k - 1].safe_end) return false;
    return k == n || !segments_[k].known || segments_[k].safe_start;
}

// Segment by segment: a segment safe at both ends whose neighbours aren't
// known to be unsafe where they meet it comes from the cache; the others
// are shaped in pieces, each as long as the segments known to be unsafe
// where they meet, with the paragraph before it as context, followed by
// the probe character unless the piece ends the run (where it gets the
// paragraph after it as context).  A piece whose first glyph HarfBuzz
// flags takes in the piece before it, one whose glyph after its end is
// flagged the segments after it, and is shaped again.  A piece that grows
// to the whole run is the whole run shaped.  A segment the cache doesn't
// know is shaped alone, and kept with what its flags show.
//
// A run with many segments the cache doesn't know (the first text in a
// face) is shaped whole, as without the cache, and the segments its
// flags show clear at both ends are kept from it.
Sint32 Shaper::shape_words(hb_font_t *font, const ShapeRun &run, WordCache &cache, Sint32 props) {
    run_keyed_ = false;
    if (run.length <= static_cast<Sint32>(kMaxRunLength)) {
        if (!make_run_key(run, props)) return -1;
        KeptWord kept{};
        if (find_run(cache, run_key_.begin(), static_cast<Uint32>(run_key_.size()), props, run_hash_, &kept)) {
            words_.clear();
            if (!add_kept(kept.glyphs, kept.count, static_cast<Uint32>(run.start))) return -1;
            pieced_ = words_.begin();
            return static_cast<Sint32>(words_.size());
        }
        run_keyed_ = true;
    }
    Uint32 unknown = 0;
    if (!split(run, cache, props, &unknown)) return -1;
    if (unknown >= kShapeWholeFrom) return shape_whole(font, run, cache, props);

    const Uint32 n = static_cast<Uint32>(segments_.size());
    const Uint32 *text = run.paragraph;
    words_.clear();
    pieces_.clear();
    if (!words_.reserve(static_cast<std::size_t>(run.length) + 16)) return -1;
    // Keeping a word may move the kept glyphs: once a word is kept, the
    // others are looked up again as they come.
    bool kept_any = false;
    bool shaped_piece = false;
    Uint32 regrowths = 0;
    for (Uint32 i = 0; i < n;) {
        Segment &segment = segments_[i];
        if (segment.known && segment.safe_start && segment.safe_end && may_cut(i) && may_cut(i + 1)) {
            KeptWord kept{true, true, segment.kept, segment.count};
            if (!kept_any ||
                (find_word(cache, text + segment.start, static_cast<Uint32>(segment.length), props, segment.hash,
                           &kept) &&
                 kept.safe_start && kept.safe_end)) {
                if (!pieces_.push(Piece{i, static_cast<Uint32>(words_.size())}) ||
                    !add_kept(kept.glyphs, kept.count, static_cast<Uint32>(segment.start)))
                    return -1;
                ++i;
                continue;
            }
            // Gone from the cache since: shaped as a piece.
            segment.known = false;
        }
        if (i + 1 == n && end_found_ && may_cut(i)) {
            KeptWord kept = end_word_;
            if (!kept_any || find_word(cache, end_key_.begin(), static_cast<Uint32>(end_key_.size()), props,
                                       end_hash_, &kept)) {
                if (!pieces_.push(Piece{i, static_cast<Uint32>(words_.size())}) ||
                    !add_kept(kept.glyphs, kept.count, static_cast<Uint32>(segment.start)))
                    return -1;
                ++i;
                continue;
            }
        }
        Uint32 j = i + 1;
        while (j < n && !may_cut(j)) ++j;
        for (;;) {
            // A segment met for the first time alone in its piece is shaped
            // with the probe even at the run's end, to learn whether it is
            // safe at its end.
            const bool learn = j - i == 1 && segments_[i].cacheable && !segments_[i].known;
            if (i == 0 && j == n && !learn) return shape_whole(font, run, cache, props);
            const Sint32 start = segments_[i].start;
            const Sint32 end = segments_[j - 1].start + segments_[j - 1].length;
            const bool probe = j < n || learn;
            if (!shape_piece(font, run, start, end - start, true, probe, false)) return -1;
            shaped_piece = true;
            const LogicalGlyphs glyphs(buffer_, run.right_to_left);
            if (!glyphs.monotone()) return shape_whole(font, run, cache, props);
            const bool start_safe = glyphs.clear_at(0, static_cast<Uint32>(start));
            const bool end_safe = probe && glyphs.clear_at(glyphs.first_from(static_cast<Uint32>(end)),
                                                           static_cast<Uint32>(end));
            kept_any |= keep_segments(run, cache, props, i, j, glyphs, probe);
            const bool start_ok = i == 0 || start_safe;
            const bool end_ok = !probe || end_safe;
            if (start_ok && end_ok) {
                if (!probe && !end_found_) {
                    keep_run_end(run, cache, props, glyphs);
                    kept_any = true;
                }
                if (!pieces_.push(Piece{i, static_cast<Uint32>(words_.size())}) || !add_buffer(end)) return -1;
                i = j;
                break;
            }
            if (++regrowths > kMaxRegrowths) return shape_whole(font, run, cache, props);
            if (!start_ok) {
                const Piece before = pieces_.back();
                pieces_.truncate(pieces_.size() - 1);
                words_.truncate(before.glyph_at);
                i = before.first;
            }
            if (!end_ok && j < n) {
                ++j;
                while (j < n && !may_cut(j)) ++j;
            }
            // A segment at the run's end that the probe found unsafe at its
            // end is shaped again without it: keep_segments has made it
            // known.
        }
    }
    // A run put together from kept words alone is put together as fast
    // next time; one that needed HarfBuzz is kept whole.
    const Sint32 count = take_pieces(run);
    if (count > 0 && run_keyed_ && shaped_piece)
        keep_run(cache, run_key_.begin(), static_cast<Uint32>(run_key_.size()), props, run_hash_, pieced_,
                 static_cast<Uint32>(count), static_cast<Uint32>(run.start));
    return count;
}

// Everything HarfBuzz reads of the run shaped whole besides its
// properties and the font: the context before it (the up to
// kContextLength characters hb_buffer_add_codepoints takes), kStartOfText
// when the paragraph starts with the run (HB_BUFFER_FLAG_BOT), kRunMarker,
// the run's code points, kEndMarker, the context after it and kEndOfText
// when the paragraph ends with it (HB_BUFFER_FLAG_EOT).  The markers lie
// above every code point, so no two runs or contexts share a key.
bool Shaper::make_run_key(const ShapeRun &run, Sint32 props) {
    const Uint32 *text = run.paragraph;
    const Sint32 end = run.start + run.length;
    const Sint32 before = run.start > kContextLength ? run.start - kContextLength : 0;
    const Sint32 after = end + kContextLength < run.paragraph_length ? end + kContextLength : run.paragraph_length;
    run_key_.clear();
    Uint32 *key = run_key_.append_unset(static_cast<std::size_t>(after - before) + 4);
    if (!key) return false;
    Uint32 *k = key;
    for (Sint32 c = before; c < run.start; ++c) *k++ = text[c];
    if (run.start == 0) *k++ = kStartOfText;
    *k++ = kRunMarker;
    Uint32 h = word_hash_start(props);
    for (Sint32 c = run.start; c < end; ++c) h = word_hash_step(h, *k++ = text[c]);
    *k++ = kEndMarker;
    for (Sint32 c = end; c < after; ++c) *k++ = text[c];
    if (end == run.paragraph_length) *k++ = kEndOfText;
    run_key_.truncate(static_cast<std::size_t>(k - key));
    for (Sint32 c = before; c < run.start; ++c) h = word_hash_step(h, text[c]);
    for (Sint32 c = end; c < after; ++c) h = word_hash_step(h, text[c]);
    h = word_hash_step(h, static_cast<Uint32>(run.start == 0) | static_cast<Uint32>(end == run.paragraph_length) << 1);
    run_hash_ = word_hash_end(h);
    return true;
}

// The pieces' glyphs as the run's, in visual order: right to left, last
// piece first.
Sint32 Shaper::take_pieces(const ShapeRun &run) {
    if (!run.right_to_left) {
        pieced_ = words_.begin();
        return static_cast<Sint32>(words_.size());
    }
    reversed_.clear();
    if (words_.empty()) return 0;
    ShapedGlyph *out = reversed_.append_unset(words_.size());
    if (!out) return -1;
    for (std::size_t p = pieces_.size(), to = words_.size(); p-- > 0;) {
        const std::size_t from = pieces_[p].glyph_at;
        for (std::size_t g = from; g < to; ++g) *out++ = words_[g];
        to = from;
    }
    pieced_ = reversed_.begin();
    return static_cast<Sint32>(reversed_.size());
}

// The run shaped whole, its glyphs read from the buffer, and the segments
// the cache doesn't know kept where the flags show them clear.
Sint32 Shaper::shape_whole(hb_font_t *font, const ShapeRun &run, WordCache &cache, Sint32 props) {
    pieced_ = nullptr;
    const Uint32 n = static_cast<Uint32>(segments_.size());
    bool to_keep = n > 0 && segments_.back().cacheable && !end_found_;
    for (Uint32 s = 0; s < n && !to_keep; ++s) to_keep = segments_[s].cacheable && !segments_[s].known;
    to_keep = to_keep && worth_keeping(cache, props);
    if (!shape_piece(font, run, run.start, run.length, to_keep, false, false)) return -1;
    if (run_keyed_) {
        unsigned count = 0;
        const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer_, &count);
        keep_run(cache, run_key_.begin(), static_cast<Uint32>(run_key_.size()), props, run_hash_, infos,
                 hb_buffer_get_glyph_positions(buffer_, nullptr), count, static_cast<Uint32>(run.start));
    }
    if (to_keep) {
        const LogicalGlyphs glyphs(buffer_, run.right_to_left);
        bool kept = false;
        if (glyphs.monotone()) {
            kept = keep_segments(run, cache, props, 0, n, glyphs, false);
            if (!end_found_) kept |= keep_run_end(run, cache, props, glyphs);
        }
        kept_words(cache, props, kept);
    }
    return take_buffer();
}

// The buffer holds segments [first, last) shaped as one piece (and the
// probe after them when probe is set).  A segment the cache doesn't know
// is kept with its glyphs when the buffer shows both its ends clear: its
// start (the first glyph, for the piece's first segment: the start of the
// text), and its end (for the piece's last segment: the probe's glyph; no
// probe, no verdict).  A piece of one segment is the segment's own
// shaping, so a flag at either end is its own: it is kept as unsafe there.
// Returns whether a word was kept.
bool Shaper::keep_segments(const ShapeRun &run, WordCache &cache, Sint32 props, Uint32 first, Uint32 last,
                           const LogicalGlyphs &glyphs, bool probe) {
    const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer_, nullptr);
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer_, nullptr);
    const unsigned count = glyphs.count();
    bool kept = false;
    unsigned k = 0;
    bool start_safe = glyphs.clear_at(0, static_cast<Uint32>(segments_[first].start));
    for (Uint32 s = first; s < last; ++s) {
        Segment &segment = segments_[s];
        const Uint32 end = static_cast<Uint32>(segment.start + segment.length);
        const unsigned from = k;
        while (k < count && glyphs.cluster(k) < end) ++k;
        const bool end_known = s + 1 < last || probe;
        const bool end_safe = end_known && glyphs.clear_at(k, end);
        if (segment.cacheable && !segment.known && end_known) {
            if (start_safe && end_safe) {
                // The segment's glyphs lie together in the buffer.
                const unsigned visual = run.right_to_left ? count - k : from;
                keep_word(cache, run.paragraph + segment.start, static_cast<Uint32>(segment.length), props,
                          segment.hash, infos + visual, positions + visual, k - from,
                          static_cast<Uint32>(segment.start));
                segment.known = segment.safe_start = segment.safe_end = true;
                kept = true;
            } else if (last - first == 1) {
                keep_unsafe_word(cache, run.paragraph + segment.start, static_cast<Uint32>(segment.length), props,
                                 segment.hash, start_safe, end_safe);
                segment.known = true;
                segment.safe_start = start_safe;
                segment.safe_end = end_safe;
                kept = true;
            }
        }
        start_safe = end_safe;
    }
    return kept;
}

bool Shaper::keep_run_end(const ShapeRun &run, WordCache &cache, Sint32 props, const LogicalGlyphs &glyphs) {
    if (end_key_.empty()) return false;
    const Segment &last = segments_.back();
    const unsigned count = glyphs.count();
    const unsigned from = glyphs.first_from(static_cast<Uint32>(last.start));
    if (!glyphs.clear_at(from, static_cast<Uint32>(last.start))) return false;
    const unsigned visual = run.right_to_left ? 0 : from;
    keep_word(cache, end_key_.begin(), static_cast<Uint32>(end_key_.size()), props, end_hash_,
              hb_buffer_get_glyph_infos(buffer_, nullptr) + visual,
              hb_buffer_get_glyph_positions(buffer_, nullptr) + visual, count - from,
              static_cast<Uint32>(last.start));
    return true;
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

// Appends the glyphs in the buffer whose clusters lie before end (all but
// the probe's).
bool Shaper::add_buffer(Sint32 end) {
    unsigned count = 0;
    const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer_, nullptr);
    for (unsigned i = 0; i < count; ++i) {
        if (infos[i].cluster >= static_cast<Uint32>(end)) continue;
        if (!words_.push(ShapedGlyph{infos[i].codepoint, infos[i].cluster, positions[i].x_advance,
                                     positions[i].x_offset, positions[i].y_offset}))
            return false;
    }
    return true;
}

}  // namespace vellix::detail
