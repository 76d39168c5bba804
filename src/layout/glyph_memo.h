// Taking glyphs: the one way the layout passes get a glyph's bitmap and
// advance from the glyph cache, and the one memo in front of it.
//
// The face cache already keeps every answer (the character map, the glyphs
// and the kerning pairs), but each question still costs a function call
// and a hash probe.  A text asks for a few dozen characters and glyphs and
// a few hundred pairs over and over; a direct-mapped memo in front of the
// cache answers those with one load and a comparison.
//
// The memo gives exactly the cache's answers: an answer is kept only for
// the face it was asked of, and glyph entries stay where they are while
// their face lives (a creation never outlives the faces it looks up).  A
// glyph that fails to load is asked for again each time, as the cache
// would be.  A shaper pays only for the tables it asks: the per-character
// shaper asks by character and for kerning pairs, and only for a long text,
// so those tables are cleared when first used; the HarfBuzz shaper asks by
// glyph index for texts of every length, so that table starts with only
// its bits of use zeroed (a short text asks for a few glyphs, and clearing
// every slot would cost it more than they do).
#pragma once

#include "fonts/face_cache.h"
#include "fonts/glyph_cache.h"

#include <cstring>

namespace vellix::detail {

// The glyph cache's entry for glyph index index of face (null when FreeType
// can't load it); the routine every pass takes glyphs with, behind the memo
// or, for a glyph or two (an ellipsis, a space's width), directly.
inline const GlyphCacheEntry *take_glyph(FaceCacheEntry *face, Uint32 index) {
    return vellix::detail::glyph(face, index);
}

// The glyph of code_point in face, through the character map.
inline const GlyphCacheEntry *take_char_glyph(FaceCacheEntry *face, Uint32 code_point) {
    return take_glyph(face, char_index(face, code_point));
}

// Whether a glyph cache entry has a bitmap to draw.
inline bool has_ink(const GlyphCacheEntry *entry) {
    return entry && entry->bitmap.width > 0 && entry->bitmap.rows > 0;
}

class GlyphMemo {
public:
    GlyphMemo() = default;
    GlyphMemo(const GlyphMemo &) = delete;
    GlyphMemo &operator=(const GlyphMemo &) = delete;

    // The glyph index of code_point in face (in index) and its glyph, as
    // char_index and take_glyph give them.
    const GlyphCacheEntry *char_glyph(FaceCacheEntry *face, Uint32 code_point, Uint32 &index) {
        if (!chars_ready_) clear(chars_, chars_ready_);
        CharSlot &slot = chars_[code_point & (kSlots - 1)];
        if (slot.code_point == code_point && slot.face == face) {
            index = slot.index;
            return slot.glyph;
        }
        index = char_index(face, code_point);
        const GlyphCacheEntry *found = take_glyph(face, index);
        if (found) slot = CharSlot{code_point, index, face, found};
        return found;
    }

    // The glyph of glyph index index in face, as take_glyph gives it, and in
    // inked whether it has a bitmap to draw.
    const GlyphCacheEntry *glyph(FaceCacheEntry *face, Uint32 index, bool &inked) {
        const Uint32 at = index % kSlots;
        GlyphSlot &slot = glyphs_[at];
        const Uint64 bit = Uint64{1} << (at % 64);
        Uint64 &used = glyphs_used_[at / 64];
        if ((used & bit) && slot.face == face && slot.index == index) {
            inked = slot.inked;
            return slot.entry;
        }
        const GlyphCacheEntry *entry = take_glyph(face, index);
        inked = has_ink(entry);
        if (entry) {
            slot = GlyphSlot{face, index, entry, inked};
            used |= bit;
        }
        return entry;
    }

    // kerning_pixels(face, left, right).
    Sint32 kerning(FaceCacheEntry *face, Uint32 left, Uint32 right) {
        if (!pairs_ready_) clear(pairs_, pairs_ready_);
        // Pairs are kept for one face at a time: a change of face starts a
        // new epoch, which no slot filled before belongs to.
        if (face != pair_face_) {
            pair_face_ = face;
            ++pair_epoch_;
        }
        PairSlot &slot = pairs_[((left * 0x9E3779B1u) ^ (right * 0x85EBCA77u)) >> (32 - kPairBits)];
        if (slot.left == left && slot.right == right && slot.epoch == pair_epoch_) return slot.pixels;
        const Sint32 pixels = kerning_pixels(face, left, right);
        slot = PairSlot{left, right, pixels, pair_epoch_};
        return pixels;
    }

private:
    static constexpr Uint32 kSlots = 256;
    static constexpr int kPairBits = 10;

    struct CharSlot {
        Uint32 code_point;  // 0, which no shaper looks up: empty
        Uint32 index;
        const FaceCacheEntry *face;
        const GlyphCacheEntry *glyph;
    };
    struct GlyphSlot {
        const FaceCacheEntry *face;
        Uint32 index;
        const GlyphCacheEntry *entry;
        bool inked;
    };
    struct PairSlot {
        Uint32 left, right;
        Sint32 pixels;
        Uint32 epoch;  // 0, before the first epoch: empty
    };

    template <class Slot, std::size_t N>
    static void clear(Slot (&slots)[N], bool &ready) {
        std::memset(static_cast<void *>(slots), 0, sizeof slots);
        ready = true;
    }

    bool chars_ready_ = false;
    bool pairs_ready_ = false;
    Uint64 glyphs_used_[kSlots / 64] = {};  // a slot of glyphs_ is set where its bit is
    const FaceCacheEntry *pair_face_ = nullptr;
    Uint32 pair_epoch_ = 0;
    CharSlot chars_[kSlots];
    GlyphSlot glyphs_[kSlots];
    PairSlot pairs_[1u << kPairBits];
};

}  // namespace vellix::detail
