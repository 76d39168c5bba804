// A face entry's cache of shaped words: what HarfBuzz gives for one
// segment of a span ("The ", "lighthouse ", ...), kept so that a word met
// again is copied instead of shaped again.
//
// Whether a word may be shaped apart from its neighbours is HarfBuzz's to
// say, through the glyph flag HB_GLYPH_FLAG_UNSAFE_TO_CONCAT (the shaper
// reads it, shaper_hb.h): a word is kept with whether its shaping depends
// on the text before it (safe_start false) and on the text after it
// (safe_end false), and only a word safe at both ends has its glyphs kept.
// The rest is known so that the shaper needn't ask again.  A key is the
// word's code points, or for a word kept at a run's end, those followed by
// values above U+10FFFF and the context after it (Shaper::end_key_).
// Whole runs are kept too, under a key with their context on both sides
// (find_run).
#pragma once

#include "layout/shaper_hb.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace vellix::detail {

// Segments longer than this are shaped but not kept: they rarely come
// again, and would crowd out the words that do.
constexpr Uint32 kMaxWordLength = 48;

class WordCache;

// The face entry's cache, made on first use; null when memory runs out.
WordCache *word_cache(FaceCacheEntry *face);

// Frees a cache (null is fine).  The face entry's client data does, when
// the face cache releases the entry.
void free_word_cache(WordCache *cache);

// The index (0 or more, for find_word and keep_word) of the properties a
// span is shaped with in the cache: its script, direction and language
// (every span is shaped with HarfBuzz's default features, so they are the
// same for all).  -1 when memory runs out.  The words are forgotten when
// the face's character map in force (map) changes: every glyph comes from
// it.
Sint32 word_properties(WordCache &cache, FT_CharMap map, hb_script_t script, bool right_to_left,
                       hb_language_t language);

// A word's hash: word_hash_start(props), then h = word_hash_step(h, c)
// for each of its code points, then word_hash_end(h); computed as the
// shaper reads the word.
constexpr Uint32 word_hash_start(Sint32 props) { return 0x811C9DC5u ^ (static_cast<Uint32>(props) * 0x9E3779B1u); }
constexpr Uint32 word_hash_step(Uint32 h, Uint32 c) { return (h ^ c) * 0x01000193u; }
constexpr Uint32 word_hash_end(Uint32 h) {
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    return h ^ (h >> 13);
}

// What is kept for text[0, length) with the properties props (hash is
// the word's) into *word; false when nothing is.
bool find_word(const WordCache &cache, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash, KeptWord *word);

// Keeps a word safe at both ends, with count glyphs of HarfBuzz's (visual
// order), their clusters less cluster_start (the word's start where it was
// shaped).  When memory runs out the word is simply not kept; past its
// bounds the cache starts again empty.
void keep_word(WordCache &cache, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash,
               const hb_glyph_info_t *infos, const hb_glyph_position_t *positions, Uint32 count, Uint32 cluster_start);

// Keeps a word unsafe at one end at least, without glyphs.
void keep_unsafe_word(WordCache &cache, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash,
                      bool safe_start, bool safe_end);

// Whole runs, kept apart from the words: key[0, length) holds everything
// HarfBuzz reads of a run shaped whole (the run's code points, the
// context on each side and whether the paragraph starts or ends there;
// Shaper::run_key_), so a run met again under the same key has the same
// glyphs whatever the flags say.  find_run gives its glyphs in visual
// order, clusters counted from the run's start (valid until the next
// keep); keep_run keeps count glyphs of HarfBuzz's or of the shaper's,
// their clusters less cluster_start.  Runs longer than kMaxRunLength are
// not kept: at about 24 bytes a code point (its key and its glyph), a
// run that long takes a fifth of the runs' room.
constexpr Uint32 kMaxRunLength = 1024;
bool find_run(const WordCache &cache, const Uint32 *key, Uint32 length, Sint32 props, Uint32 hash, KeptWord *run);
void keep_run(WordCache &cache, const Uint32 *key, Uint32 length, Sint32 props, Uint32 hash,
              const hb_glyph_info_t *infos, const hb_glyph_position_t *positions, Uint32 count, Uint32 cluster_start);
void keep_run(WordCache &cache, const Uint32 *key, Uint32 length, Sint32 props, Uint32 hash,
              const ShapedGlyph *glyphs, Uint32 count, Uint32 cluster_start);

// Whether a run of the properties props shaped whole is worth reading for
// words to keep: asking HarfBuzz for its flags costs a little, and a
// script whose words HarfBuzz never finds safe (Arabic's) gives none.
// Yes unless the last two whole runs of those properties gave no word,
// and then one time in 16; kept_words tells the cache what a whole run
// gave.
bool worth_keeping(WordCache &cache, Sint32 props);
void kept_words(WordCache &cache, Sint32 props, bool any);

// Whether prepared texts shape through the word caches (they do unless a
// test turns it off, to compare against shaping every span whole).
bool word_caches_enabled();
void enable_word_caches(bool enabled);

}  // namespace vellix::detail
