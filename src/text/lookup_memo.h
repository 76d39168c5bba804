// A memo of the look-ups a walk makes for each character, for a walk over
// a long text.
//
// The face cache already keeps every answer (the character map, the glyphs
// and the kerning pairs), but each question still costs a function call
// and a hash probe.  A long text asks for a few dozen characters and a few
// hundred pairs over and over; a direct-mapped memo in front of the cache
// answers those with one load and a comparison.  Its slots must start out
// cleared, which a walk over a short text wouldn't win back, so the plain
// drawing and measuring calls go to the cache directly.
//
// The memo gives exactly the cache's answers: an answer is kept only for
// the face it was asked of, and glyph entries stay where they are while
// their face lives (a walk never outlives the faces it looks up).  A glyph
// that fails to load is asked for again each time, as the cache would be.
#pragma once

#include "fonts/face_cache.h"
#include "fonts/glyph_cache.h"

namespace vellix::detail {

class LookupMemo {
public:
    LookupMemo() = default;
    LookupMemo(const LookupMemo &) = delete;
    LookupMemo &operator=(const LookupMemo &) = delete;

    // The glyph index of code_point in face (in index) and its glyph, as
    // char_index and glyph give them.
    const GlyphCacheEntry *glyph(FaceCacheEntry *face, Uint32 code_point, Uint32 &index) {
        CharSlot &slot = chars_[code_point & (kCharSlots - 1)];
        if (slot.code_point == code_point && slot.face == face) {
            index = slot.index;
            return slot.glyph;
        }
        index = char_index(face, code_point);
        const GlyphCacheEntry *found = vellix::detail::glyph(face, index);
        if (found) slot = CharSlot{code_point, index, face, found};
        return found;
    }

    // kerning_pixels(face, left, right).
    Sint32 kerning(FaceCacheEntry *face, Uint32 left, Uint32 right) {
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
    static constexpr Uint32 kCharSlots = 256;
    static constexpr int kPairBits = 10;

    struct CharSlot {
        Uint32 code_point;  // 0, which no walk looks up: empty
        Uint32 index;
        const FaceCacheEntry *face;
        const GlyphCacheEntry *glyph;
    };
    struct PairSlot {
        Uint32 left, right;
        Sint32 pixels;
        Uint32 epoch;  // 0, before the first epoch: empty
    };

    CharSlot chars_[kCharSlots] = {};
    PairSlot pairs_[1u << kPairBits] = {};
    const FaceCacheEntry *pair_face_ = nullptr;
    Uint32 pair_epoch_ = 0;
};

}  // namespace vellix::detail
