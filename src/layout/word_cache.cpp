// The face entry's cache of shaped words, and the test of a face that
// decides whether its words may be shaped one by one.
#include "layout/word_cache.h"

#include "fonts/face_cache.h"
#include "fonts/slot_table.h"
#include "layout/prepared_text.h"

#include <hb-ot.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

namespace vellix::detail {

namespace {

// The words kept for one script and language, and whether those may be
// cached at all.
struct WordProperties {
    hb_script_t script;
    hb_language_t language;
    bool cacheable;
};

// One kept word: its code points at keys[key_at], its glyphs at
// glyphs[glyph_at], for the properties properties[props].  length 0: an
// empty slot.
struct WordSlot {
    Uint32 hash;
    Uint32 key_at;
    Uint32 glyph_at;
    Uint16 length;
    Uint16 glyph_count;
    Uint16 props;

    // For the slot table: slots are placed by hash; finding one compares
    // its code points too (WordCache::find).
    bool empty() const { return length == 0; }
    bool same_key(const WordSlot &other) const {
        return hash == other.hash && length == other.length && props == other.props;
    }
    Uint32 home(Uint32 capacity) const { return hash & (capacity - 1); }
};

// The cache starts again empty past this many words, or when its code
// points and glyphs take more than kMaxWordBytes; a text of a few
// thousand words of prose has a few hundred distinct ones.
constexpr Uint32 kMaxWords = 2048;
constexpr std::size_t kMaxWordBytes = std::size_t{192} * 1024;
constexpr Uint32 kFirstSlots = 256;
// Twice kMaxWords: the table is never more than half full.
constexpr Uint32 kMaxSlots = 2 * kMaxWords;
// Distinct scripts and languages remembered before they are all forgotten.
constexpr std::size_t kMaxProperties = 64;

}  // namespace

class WordCache {
public:
    WordCache() = default;
    ~WordCache() { free_slots(table_); }
    WordCache(const WordCache &) = delete;
    WordCache &operator=(const WordCache &) = delete;

    // Forgets the words, keeping the properties (their indices stay valid)
    // and the storage.
    void clear_words() {
        if (table_.slots) std::memset(table_.slots, 0, table_.capacity * sizeof(WordSlot));
        table_.count = 0;
        keys_.clear();
        glyphs_.clear();
    }

    void clear_all() {
        clear_words();
        properties_.clear();
    }

    FT_CharMap char_map = nullptr;
    Array<WordProperties> properties_;

    const WordSlot *find(const Uint32 *text, Uint32 length, Uint32 props, Uint32 hash) const {
        if (!table_.capacity) return nullptr;
        const WordSlot key{hash, 0, 0, static_cast<Uint16>(length), 0, static_cast<Uint16>(props)};
        const Uint32 mask = table_.capacity - 1;
        for (Uint32 i = key.home(table_.capacity);; i = (i + 1) & mask) {
            const WordSlot &slot = table_.slots[i];
            if (slot.empty()) return nullptr;
            if (slot.same_key(key) && same_key(slot, text)) return &slot;
        }
    }

    // memcmp's few branches on the size beat a loop's exit, which words'
    // lengths make hard to predict.
    bool same_key(const WordSlot &slot, const Uint32 *text) const {
        return std::memcmp(keys_.begin() + slot.key_at, text, slot.length * sizeof(Uint32)) == 0;
    }

    const ShapedGlyph *glyphs(const WordSlot &slot) const { return glyphs_.begin() + slot.glyph_at; }

    void keep(const Uint32 *text, Uint32 length, Uint32 props, Uint32 hash, const hb_glyph_info_t *infos,
              const hb_glyph_position_t *positions, Uint32 count, Uint32 cluster_start) {
        if (length == 0 || length > 0xFFFFu || count > 0xFFFFu || props > 0xFFFFu) return;
        if (table_.count + 1 > kMaxWords ||
            (keys_.size() + length) * sizeof(Uint32) + (glyphs_.size() + count) * sizeof(ShapedGlyph) > kMaxWordBytes)
            clear_words();
        if (!reserve_slot(table_, kFirstSlots, kMaxSlots)) return;
        // Pushed one by one, the pools grow by doubling; a failure takes
        // back what this word added.
        const std::size_t key_at = keys_.size();
        const std::size_t glyph_at = glyphs_.size();
        bool pushed = true;
        for (Uint32 i = 0; i < length && pushed; ++i) pushed = keys_.push(text[i]);
        for (Uint32 i = 0; i < count && pushed; ++i)
            pushed = glyphs_.push(ShapedGlyph{infos[i].codepoint, infos[i].cluster - cluster_start,
                                              positions[i].x_advance, positions[i].x_offset, positions[i].y_offset});
        if (!pushed) {
            keys_.truncate(key_at);
            glyphs_.truncate(glyph_at);
            return;
        }
        WordSlot slot{hash,
                      static_cast<Uint32>(key_at),
                      static_cast<Uint32>(glyph_at),
                      static_cast<Uint16>(length),
                      static_cast<Uint16>(count),
                      static_cast<Uint16>(props)};
        insert_slot(table_, slot);
    }

private:
    SlotTable<WordSlot> table_{};
    Array<Uint32> keys_;
    Array<ShapedGlyph> glyphs_;
};

namespace {

bool caches_enabled = true;

// ---- whether HarfBuzz may reach across a space -------------------------------------

bool has_table(hb_face_t *face, hb_tag_t tag) {
    hb_blob_t *blob = hb_face_reference_table(face, tag);
    const bool found = hb_blob_get_length(blob) != 0;
    hb_blob_destroy(blob);
    return found;
}

bool has_feature(hb_face_t *face, hb_tag_t table, hb_tag_t feature) {
    hb_tag_t tags[32];
    for (unsigned start = 0;;) {
        unsigned n = 32;
        const unsigned total = hb_ot_layout_table_get_feature_tags(face, table, start, &n, tags);
        for (unsigned i = 0; i < n; ++i)
            if (tags[i] == feature) return true;
        start += n;
        if (n == 0 || start >= total) return false;
    }
}

// Bounds-checked big-endian reads of a GSUB or GPOS table, with a budget of
// reads so that a table whose offsets point back into itself costs little.
class TableReader {
public:
    TableReader(const char *data, unsigned length)
        : data_(reinterpret_cast<const unsigned char *>(data)), length_(length) {}

    Uint32 u16(std::uint64_t at) {
        if (!readable(at, 2)) return 0;
        return static_cast<Uint32>(data_[at] << 8 | data_[at + 1]);
    }
    Uint32 u32(std::uint64_t at) {
        if (!readable(at, 4)) return 0;
        return static_cast<Uint32>(data_[at]) << 24 | static_cast<Uint32>(data_[at + 1]) << 16 |
               static_cast<Uint32>(data_[at + 2]) << 8 | data_[at + 3];
    }
    bool bad() const { return bad_; }

private:
    bool readable(std::uint64_t at, unsigned size) {
        if (bad_ || budget_ == 0 || at > length_ || length_ - at < size) {
            bad_ = true;
            return false;
        }
        --budget_;
        return true;
    }

    const unsigned char *data_;
    std::uint64_t length_;
    Uint32 budget_ = 1u << 22;
    bool bad_ = false;
};

// The lookups a contextual lookup applies to what it matched ("nested"
// lookups): they take part in the shaping without a feature of their own,
// and may match past the glyphs their context matched.  The shape plan
// names only the feature lookups; this adds, to a set of lookups, every
// lookup they reach this way, and gathers their lookup flags.
class NestedLookups {
public:
    NestedLookups(hb_face_t *face, hb_tag_t table, hb_set_t *lookups)
        : blob_(hb_face_reference_table(face, table)),
          reader_(hb_blob_get_data(blob_, nullptr), hb_blob_get_length(blob_)),
          lookups_(lookups),
          context_(table == HB_OT_TAG_GSUB ? 5 : 7) {}
    ~NestedLookups() { hb_blob_destroy(blob_); }
    NestedLookups(const NestedLookups &) = delete;
    NestedLookups &operator=(const NestedLookups &) = delete;

    // False when the table can't be read through or memory ran out.
    bool close(Uint32 &flags) {
        if (hb_blob_get_length(blob_) == 0) return true;
        for (hb_codepoint_t l = HB_SET_VALUE_INVALID; hb_set_next(lookups_, &l);)
            if (!pending_.push(l)) return false;
        const std::uint64_t list = reader_.u16(8);
        const Uint32 lookup_count = reader_.u16(list);
        while (!pending_.empty() && !reader_.bad() && !out_of_memory_) {
            const Uint32 l = pending_.back();
            pending_.truncate(pending_.size() - 1);
            if (l >= lookup_count) continue;  // HarfBuzz skips these too
            const std::uint64_t lookup = list + reader_.u16(list + 2 + 2 * std::uint64_t{l});
            const Uint32 type = reader_.u16(lookup);
            flags |= reader_.u16(lookup + 2);
            const Uint32 subtables = reader_.u16(lookup + 4);
            for (Uint32 i = 0; i < subtables && !reader_.bad(); ++i)
                subtable(lookup + reader_.u16(lookup + 6 + 2 * std::uint64_t{i}), type);
        }
        return !reader_.bad() && !out_of_memory_ && hb_set_allocation_successful(lookups_);
    }

private:
    // GSUB types 5, 6, 7 and GPOS types 7, 8, 9: context, chained context,
    // extension.
    void subtable(std::uint64_t at, Uint32 type) {
        if (type == context_ + 2) {
            type = reader_.u16(at + 2);
            at += reader_.u32(at + 4);
        }
        const Uint32 format = reader_.u16(at);
        if (type == context_) {
            if (format == 1) rule_sets(at, 4, false);
            if (format == 2) rule_sets(at, 6, false);
            if (format == 3) {
                const Uint32 glyphs = reader_.u16(at + 2);
                records(at + 6 + 2 * std::uint64_t{glyphs}, reader_.u16(at + 4));
            }
        } else if (type == context_ + 1) {
            if (format == 1) rule_sets(at, 4, true);
            if (format == 2) rule_sets(at, 10, true);
            if (format == 3) chained_records(at + 2, false);
        }
    }

    // The rule sets whose count is at subtable + count_at, the offsets
    // following it.
    void rule_sets(std::uint64_t subtable, Uint32 count_at, bool chained) {
        const Uint32 sets = reader_.u16(subtable + count_at);
        for (Uint32 i = 0; i < sets && !reader_.bad(); ++i) {
            const Uint32 offset = reader_.u16(subtable + count_at + 2 + 2 * std::uint64_t{i});
            if (offset == 0) continue;
            const std::uint64_t set = subtable + offset;
            const Uint32 rules = reader_.u16(set);
            for (Uint32 j = 0; j < rules && !reader_.bad(); ++j) {
                const std::uint64_t rule = set + reader_.u16(set + 2 + 2 * std::uint64_t{j});
                if (chained) {
                    chained_records(rule, true);
                } else {
                    const Uint32 glyphs = reader_.u16(rule);
                    records(rule + 4 + 2 * std::uint64_t{glyphs ? glyphs - 1 : 0}, reader_.u16(rule + 2));
                }
            }
        }
    }

    // A chained rule (the input's first glyph implied) or a chained
    // format 3 subtable past its format: backtrack, input and lookahead
    // arrays of 16-bit values, then the lookup records.
    void chained_records(std::uint64_t at, bool first_implied) {
        at += 2 + 2 * std::uint64_t{reader_.u16(at)};
        const Uint32 input = reader_.u16(at);
        at += 2 + 2 * std::uint64_t{first_implied && input ? input - 1 : input};
        at += 2 + 2 * std::uint64_t{reader_.u16(at)};
        records(at + 2, reader_.u16(at));
    }

    void records(std::uint64_t at, Uint32 count) {
        for (Uint32 i = 0; i < count && !reader_.bad(); ++i) {
            const Uint32 l = reader_.u16(at + 4 * std::uint64_t{i} + 2);
            if (reader_.bad() || hb_set_has(lookups_, l)) continue;
            hb_set_add(lookups_, l);
            if (!pending_.push(l)) out_of_memory_ = true;
        }
    }

    hb_blob_t *blob_;
    TableReader reader_;
    hb_set_t *lookups_;
    const Uint32 context_;
    Array<Uint32> pending_;
    bool out_of_memory_ = false;
};

// HarfBuzz sets, destroyed together.
struct GlyphSets {
    hb_set_t *lookups = hb_set_create();
    hb_set_t *before = hb_set_create();
    hb_set_t *input = hb_set_create();
    hb_set_t *after = hb_set_create();
    hb_set_t *output = hb_set_create();
    ~GlyphSets() {
        for (hb_set_t *set : {lookups, before, input, after, output}) hb_set_destroy(set);
    }
    GlyphSets() = default;
    GlyphSets(const GlyphSets &) = delete;
    GlyphSets &operator=(const GlyphSets &) = delete;
    bool made() const {
        return hb_set_allocation_successful(lookups) && hb_set_allocation_successful(before) &&
               hb_set_allocation_successful(input) && hb_set_allocation_successful(after) &&
               hb_set_allocation_successful(output);
    }
};

constexpr Uint32 kIgnoreBaseGlyphs = 0x0002;
constexpr Uint32 kIgnoreLigatures = 0x0004;

// Whether no lookup of table that the plan applies, nor any lookup those
// apply in turn, can see the space: none has it in its glyph sets
// (before, input, after, output), and none skips over it (a lookup that
// ignores base glyphs or ligatures, when the space is one).
bool lookups_miss_space(hb_face_t *face, hb_shape_plan_t *plan, hb_tag_t table, hb_codepoint_t space,
                        hb_ot_layout_glyph_class_t space_class) {
    GlyphSets sets;
    if (!sets.made()) return false;
    hb_ot_shape_plan_collect_lookups(plan, table, sets.lookups);
    Uint32 flags = 0;
    if (!NestedLookups(face, table, sets.lookups).close(flags)) return false;
    // Without a glyph class table HarfBuzz takes the space for a base glyph.
    const bool base = space_class == HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH ||
                      space_class == HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED;
    if ((base && (flags & kIgnoreBaseGlyphs)) ||
        (space_class == HB_OT_LAYOUT_GLYPH_CLASS_LIGATURE && (flags & kIgnoreLigatures)))
        return false;
    for (hb_codepoint_t l = HB_SET_VALUE_INVALID; hb_set_next(sets.lookups, &l);) {
        for (hb_set_t *set : {sets.before, sets.input, sets.after, sets.output}) hb_set_clear(set);
        hb_ot_layout_lookup_collect_glyphs(face, table, l, sets.before, sets.input, sets.after, sets.output);
        if (!sets.made()) return false;
        if (hb_set_has(sets.before, space) || hb_set_has(sets.input, space) || hb_set_has(sets.after, space) ||
            hb_set_has(sets.output, space))
            return false;
    }
    return true;
}

// The scripts HarfBuzz shapes with its default shaper: the others join,
// reorder or look at the characters around a run.
bool default_shaper_script(hb_script_t script) {
    switch (script) {
    case HB_SCRIPT_LATIN:
    case HB_SCRIPT_COMMON:
    case HB_SCRIPT_INHERITED:
    case HB_SCRIPT_GREEK:
    case HB_SCRIPT_CYRILLIC: return true;
    default: return false;
    }
}

}  // namespace

// Whether shaping a left-to-right span of the font in script and language
// segment by segment gives the glyphs of shaping it whole.  Shaping is
// then the same on either side of a space as long as
//   - the font is an SFNT (FreeType's kerning of other formats is applied
//     by HarfBuzz as a fallback, pair by pair) with a glyph for the space,
//     which its glyph classes don't make a mark;
//   - no GSUB or GPOS lookup HarfBuzz applies for the properties can see
//     the space (lookups_miss_space);
//   - no legacy table acts on it: a 'kern' table only beside a GPOS 'kern'
//     feature (HarfBuzz then leaves the table alone), and no AAT 'morx',
//     'mort', 'kerx' or 'trak';
//   - no 'rand' feature, whose random alternates follow a sequence that
//     runs through the whole buffer.
bool space_stands_alone(FaceCacheEntry *face, hb_font_t *font, hb_script_t script, hb_language_t language) {
    if (!FT_IS_SFNT(face->face)) return false;
    hb_codepoint_t space = 0;
    if (!hb_font_get_nominal_glyph(font, 0x20, &space) || space == 0) return false;
    hb_face_t *hb_face = hb_font_get_face(font);
    for (hb_tag_t tag : {HB_TAG('m', 'o', 'r', 'x'), HB_TAG('m', 'o', 'r', 't'), HB_TAG('k', 'e', 'r', 'x'),
                         HB_TAG('t', 'r', 'a', 'k')})
        if (has_table(hb_face, tag)) return false;
    if (has_table(hb_face, HB_TAG('k', 'e', 'r', 'n')) &&
        !has_feature(hb_face, HB_OT_TAG_GPOS, HB_TAG('k', 'e', 'r', 'n')))
        return false;
    if (has_feature(hb_face, HB_OT_TAG_GSUB, HB_TAG('r', 'a', 'n', 'd'))) return false;
    const hb_ot_layout_glyph_class_t space_class = hb_ot_layout_get_glyph_class(hb_face, space);
    if (space_class == HB_OT_LAYOUT_GLYPH_CLASS_MARK) return false;

    hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
    props.direction = HB_DIRECTION_LTR;
    props.script = script;
    props.language = language;
    unsigned coord_count = 0;
    const int *coords = hb_font_get_var_coords_normalized(font, &coord_count);
    hb_shape_plan_t *plan = hb_shape_plan_create_cached2(hb_face, &props, nullptr, 0, coords, coord_count, nullptr);
    if (plan == hb_shape_plan_get_empty()) return false;
    const bool ok = lookups_miss_space(hb_face, plan, HB_OT_TAG_GSUB, space, space_class) &&
                    lookups_miss_space(hb_face, plan, HB_OT_TAG_GPOS, space, space_class);
    hb_shape_plan_destroy(plan);
    return ok;
}

WordCache *word_cache(FaceCacheEntry *face) {
    FaceRecord *record = face_record(face);
    if (!record->word_cache) record->word_cache = new (std::nothrow) WordCache;
    return record->word_cache;
}

void free_word_cache(WordCache *cache) { delete cache; }

Sint32 word_properties(WordCache &cache, FaceCacheEntry *face, hb_font_t *font, hb_script_t script,
                       hb_language_t language) {
    if (!default_shaper_script(script)) return kWordsNotCached;
    // The glyph of every character, the space's among them, comes from the
    // character map in force.
    if (cache.char_map != face->face->charmap) {
        cache.clear_all();
        cache.char_map = face->face->charmap;
    }
    const std::size_t n = cache.properties_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const WordProperties &p = cache.properties_[i];
        if (p.script == script && p.language == language)
            return p.cacheable ? static_cast<Sint32>(i) : kWordsNotCached;
    }
    if (n >= kMaxProperties) cache.clear_all();
    const bool cacheable = space_stands_alone(face, font, script, language);
    if (!cache.properties_.push(WordProperties{script, language, cacheable})) return kWordsOutOfMemory;
    return cacheable ? static_cast<Sint32>(cache.properties_.size() - 1) : kWordsNotCached;
}

const ShapedGlyph *find_word(const WordCache &cache, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash,
                             Uint32 *count) {
    const WordSlot *slot = cache.find(text, length, static_cast<Uint32>(props), hash);
    if (!slot) return nullptr;
    *count = slot->glyph_count;
    return cache.glyphs(*slot);
}

void keep_word(WordCache &cache, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash,
               const hb_glyph_info_t *infos, const hb_glyph_position_t *positions, Uint32 count, Uint32 cluster_start) {
    cache.keep(text, length, static_cast<Uint32>(props), hash, infos, positions, count, cluster_start);
}

bool word_caches_enabled() { return caches_enabled; }
void enable_word_caches(bool enabled) { caches_enabled = enabled; }

}  // namespace vellix::detail
