// A face entry's cache of shaped words: the glyphs HarfBuzz gives for one
// segment of a left-to-right span ("The ", "lighthouse ", ...), kept so
// that a word met again is copied instead of shaped again.
//
// A segment ends after a run of U+0020 spaces.  Shaping a span segment by
// segment gives exactly the glyphs of shaping it whole (HarfBuzz positions
// are relative to the pen) as long as nothing HarfBuzz does reaches across
// a space.  That is decided once per face, script and language, from the
// font's tables and the shape plan HarfBuzz uses for those properties (see
// word_properties), and segments are cached only when every character of
// theirs is a plain Latin letter, digit, punctuation or space
// (word_character): no marks, controls or default-ignorables, which
// HarfBuzz handles across characters.
#pragma once

#include "layout/shaper_hb.h"

#include <hb.h>

namespace vellix::detail {

// Whether a segment made of such characters may be cached: U+0020..U+024F
// (Basic Latin, Latin-1, Latin Extended-A and B) except the controls and
// the soft hyphen.
constexpr bool word_character(Uint32 c) {
    return (c >= 0x20u && c <= 0x7Eu) || (c >= 0xA0u && c <= 0x24Fu && c != 0xADu);
}

// Segments longer than this are shaped but not kept: they rarely come
// again, and would crowd out the words that do.
constexpr Uint32 kMaxWordLength = 48;

class WordCache;

// The face entry's cache, made on first use; null when memory runs out.
WordCache *word_cache(FaceCacheEntry *face);

// Frees a cache (null is fine).  The face cache calls it for every entry
// it releases, before the face.
void free_word_cache(WordCache *cache);

// Whether shaping a left-to-right span of the face entry in script and
// language segment by segment gives the glyphs of shaping it whole: no
// lookup, legacy table or feature of the font can act across a space.
// font is the entry's HarfBuzz font.  Memory running out gives false.
bool space_stands_alone(FaceCacheEntry *face, hb_font_t *font, hb_script_t script, hb_language_t language);

// What word_properties answers besides an index.
constexpr Sint32 kWordsNotCached = -1;
constexpr Sint32 kWordsOutOfMemory = -2;

// Whether a left-to-right span of face in script and language may take its
// segments from the cache: the index of those properties in the cache
// (0 or more, for find_word and keep_word), kWordsNotCached, or
// kWordsOutOfMemory.  The verdict is remembered per script and language;
// the words and the verdicts are forgotten when the face's character map
// changes.  font is the entry's HarfBuzz font (shaping_font).
Sint32 word_properties(WordCache &cache, FaceCacheEntry *face, hb_font_t *font, hb_script_t script,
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

// The glyphs kept for text[0, length) with the properties props (clusters
// relative to the segment's start), or null; hash is the word's.  *count
// gets their number.
const ShapedGlyph *find_word(const WordCache &cache, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash,
                             Uint32 *count);

// Keeps count glyphs of HarfBuzz's for text[0, length) with the
// properties props (hash is the word's), their clusters less
// cluster_start (the segment's start where it was shaped).  When memory runs out the word is simply not
// kept; past its bounds the cache starts again empty.
void keep_word(WordCache &cache, const Uint32 *text, Uint32 length, Sint32 props, Uint32 hash,
               const hb_glyph_info_t *infos, const hb_glyph_position_t *positions, Uint32 count, Uint32 cluster_start);

// Whether prepared texts shape through the word caches (they do unless a
// test turns it off, to compare against shaping every span whole).
bool word_caches_enabled();
void enable_word_caches(bool enabled);

}  // namespace vellix::detail
