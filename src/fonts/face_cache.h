// The face cache's private side: what the library keeps beside each public
// face entry.
#pragma once

#include "core/font_desc.h"
#include "fonts/glyph_cache.h"

#include <type_traits>

namespace vellix::detail {

// Code points U+0000..U+FFFF are cached in pages of 256, each slot holding
// glyph index + 1, or 0 while the code point has not been looked up.
constexpr unsigned kCharPageBits = 8;
constexpr unsigned kCharPageSize = 1u << kCharPageBits;
constexpr unsigned kCharPageCount = 0x10000u >> kCharPageBits;

// FreeType's kerning for one ordered pair of glyph indices, in whole pixels
// (the x component in FT_KERNING_DEFAULT mode, shifted right by 6).  Pairs
// without kerning are kept too: they are most of what a text asks.
struct KernSlot {
    Uint32 left;
    Uint32 right;
    Sint32 pixels;
    Uint32 used;  // 0 for an empty slot

    bool empty() const { return used == 0; }
    bool same_key(const KernSlot &other) const { return left == other.left && right == other.right; }
    Uint32 home(Uint32 capacity) const {
        Uint32 h = (left * 0x9E3779B1u) ^ (right * 0x85EBCA77u);
        h ^= h >> 15;
        return h & (capacity - 1);
    }
};

using KernIndex = SlotTable<KernSlot>;

// What a layer above the face cache keeps with a face entry, as FreeType's
// FT_Generic: a pointer of its own and the function that frees it, called
// with data when the entry is released, before its face is closed (data
// may still use the face then).  Both null until the layer sets them.
struct FaceClientData {
    void *data;
    void (*finalizer)(void *data);
};

// A glyph drawn with an effect: the glyph index and what was done to it
// (the stroke width of an outline, or a scaled colour strike), kept apart
// from the public glyph list so that hosts walking it see each glyph index
// once.
struct EffectSlot {
    Uint32 index;
    Uint32 variant;
    GlyphCacheEntry *entry;

    bool empty() const { return entry == nullptr; }
    bool same_key(const EffectSlot &other) const { return index == other.index && variant == other.variant; }
    Uint32 home(Uint32 capacity) const {
        Uint32 h = (index * 0x9E3779B1u) ^ (variant * 0x85EBCA77u);
        h ^= h >> 15;
        return h & (capacity - 1);
    }
};

using EffectIndex = SlotTable<EffectSlot>;

// Every face cache entry is allocated as one of these.  The public entry
// comes first, so a FaceCacheEntry pointer taken from SDL_FaceCache, a
// glyph list or FontDesc.face converts back to its record; hosts see only
// the public fields.  The private members are lookup aids: the public
// glyph list stays the source of truth for order and teardown.
struct FaceRecord {
    FaceCacheEntry entry;
    // The digest of entry.key, taken when the entry was made (an entry's key
    // never changes once it is linked): lookups compare digests first.
    KeyDigest key_digest;
    GlyphIndex glyph_index;
    KernIndex kern_pairs;
    Uint32 *char_pages[kCharPageCount];  // lazily allocated pages
    FT_CharMap char_map;                 // the face's map the pages answer for
    // The prepared texts' shaping data (layout/shaper_hb.h), set the first
    // time one shapes with the entry; the plain calls never set it.
    FaceClientData client;
    // Glyphs drawn with an effect (fonts/glyph_effects.h), newest first,
    // chained through next like the public list, and their index.  Freed
    // with the glyphs.
    GlyphCacheEntry *effect_glyphs;
    EffectIndex effect_index;
};

static_assert(std::is_standard_layout_v<FaceRecord> && offsetof(FaceRecord, entry) == 0,
              "a face entry pointer converts to its record");

inline FaceRecord *face_record(FaceCacheEntry *face) { return reinterpret_cast<FaceRecord *>(face); }

// The entry of desc's font key, whose digest is digest; null when the cache
// has none.  Compares as VellixGetFontFace does, all the key's bytes.
FaceCacheEntry *find_face(const FontDesc &desc, const KeyDigest &digest);

// VellixGetFontFace(&desc) for a description whose key digest is known.
int get_font_face(FontDesc &desc, const KeyDigest &digest);

// Cached FT_Get_Char_Index for a face entry.  The answer depends only on the
// face's character map in force, so the pages are forgotten when a host
// selects another one, and caching changes no result.  Constant time for
// code points already looked up.
FT_UInt char_index(FaceCacheEntry *face, FT_ULong code_point);

// Cached FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT).x >> 6 for a
// face entry with kerning.  A face entry stands for one size, so the answer
// never changes and caching it changes no result.
Sint32 kerning_pixels(FaceCacheEntry *face, Uint32 left, Uint32 right);

// Counts the face caches: it changes whenever free_face_cache releases one,
// so an object that keeps pointers into the cache (a prepared text) can tell
// they are gone.
unsigned long face_cache_generation();

// Frees every face entry with its glyphs, newest first, releasing each
// entry's glyphs before its face.  Leaves SDL_FaceCache null.
void free_face_cache();

}  // namespace vellix::detail
