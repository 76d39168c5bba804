// Embedding levels from FriBidi; the line's reordering on top of them.
#include "layout/bidi.h"

#include <fribidi.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace vellix::detail {

static_assert(std::is_same_v<FriBidiChar, Uint32> && std::is_same_v<FriBidiCharType, Uint32>,
              "code points and bidi types pass to FriBidi as they are");

namespace {

struct FreeOnExit {
    void *block;
    ~FreeOnExit() { std::free(block); }
};

// Whether a type is right to left, an Arabic number, or an explicit
// embedding, override or isolate: what can give a level other than 0.
bool leaves_level_0(FriBidiCharType t) {
    return FRIBIDI_IS_RTL(t) || FRIBIDI_IS_ARABIC(t) || FRIBIDI_IS_EXPLICIT(t) || FRIBIDI_IS_ISOLATE(t);
}

// Latin text asks the same few hundred code points over and over: their
// FriBidi types are read once and kept, and FriBidi answers the rest.
constexpr FriBidiChar kKeptTypes = 0x0300;

// Writes the types of the text; returns whether none leaves level 0.
bool get_types(const FriBidiChar *text, Sint32 length, FriBidiCharType *types) {
    static const struct Kept {
        FriBidiCharType of[kKeptTypes];
        bool leaves[kKeptTypes];
        Kept() {
            for (FriBidiChar c = 0; c < kKeptTypes; ++c) {
                of[c] = fribidi_get_bidi_type(c);
                leaves[c] = leaves_level_0(of[c]);
            }
        }
    } kept;
    bool leaves = false;
    for (Sint32 i = 0; i < length; ++i) {
        const FriBidiChar c = text[i];
        if (c < kKeptTypes) {
            types[i] = kept.of[c];
            leaves |= kept.leaves[c];
        } else {
            types[i] = fribidi_get_bidi_type(c);
            leaves |= leaves_level_0(types[i]);
        }
    }
    return !leaves;
}

}  // namespace

BidiParagraph::~BidiParagraph() {
    std::free(types_);
    std::free(levels_);
}

void BidiParagraph::release() {
    length_ = 0;
    base_level_ = 0;
}

// The arrays are kept from paragraph to paragraph and grow as needed.
bool BidiParagraph::reserve(std::size_t count) {
    if (count <= capacity_) return true;
    auto *types = static_cast<FriBidiCharType *>(std::realloc(types_, count * sizeof(FriBidiCharType)));
    if (types) types_ = types;
    auto *levels = static_cast<Uint8 *>(std::realloc(levels_, count));
    if (levels) levels_ = levels;
    if (!types || !levels) return false;
    capacity_ = count;
    return true;
}

bool BidiParagraph::analyze(const Uint32 *text, Sint32 length, BaseDirection direction) {
    release();
    if (length < 0) return false;
    const std::size_t count = length > 0 ? static_cast<std::size_t>(length) : 1;
    if (!reserve(count)) return false;
    FriBidiCharType *types = types_;
    Uint8 *levels = levels_;

    FriBidiParType base = FRIBIDI_PAR_ON;
    if (direction == BaseDirection::left_to_right) base = FRIBIDI_PAR_LTR;
    if (direction == BaseDirection::right_to_left) base = FRIBIDI_PAR_RTL;
    Uint8 base_level = direction == BaseDirection::right_to_left ? 1 : 0;
    if (length > 0) {
        const bool all_left_to_right = get_types(text, length, types);
        if (direction != BaseDirection::right_to_left && all_left_to_right) {
            // Nothing but left-to-right, European and neutral types, and
            // no explicit embedding: every level is 0, as the algorithm
            // would resolve them (and the paragraph is left to right).
            std::memset(levels, 0, static_cast<std::size_t>(length));
            length_ = length;
            base_level_ = 0;
            return true;
        }
        auto *brackets = static_cast<FriBidiBracketType *>(std::malloc(count * sizeof(FriBidiBracketType)));
        auto *fribidi_levels = static_cast<FriBidiLevel *>(std::malloc(count * sizeof(FriBidiLevel)));
        FreeOnExit free_brackets{brackets}, free_fribidi_levels{fribidi_levels};
        if (!brackets || !fribidi_levels) return false;
        fribidi_get_bracket_types(text, length, types, brackets);
        if (!fribidi_get_par_embedding_levels_ex(types, brackets, length, &base, fribidi_levels)) return false;
        for (Sint32 i = 0; i < length; ++i) levels[i] = static_cast<Uint8>(fribidi_levels[i]);
        // An automatic paragraph without a strong character comes back
        // as a weak or neutral direction; FriBidi gives it level 0 then.
        base_level = FRIBIDI_DIR_TO_LEVEL(base);
    }
    length_ = length;
    base_level_ = base_level;
    return true;
}

// FriBidi applies the end-of-line part of rule L1 while it reorders a line;
// with no string and no map to reorder, and no flags, that is all it does
// here, on a copy of the line's levels.
bool BidiParagraph::line_levels(Sint32 start, Sint32 count, Uint8 *out) const {
    if (start < 0 || count < 0 || start > length_ || count > length_ - start) return false;
    if (count == 0) return true;
    for (Sint32 i = 0; i < count; ++i) out[i] = levels_[start + i];
    return reset_line_levels(types_ + start, count, base_level_, out);
}

bool reset_line_levels(const Uint32 *types, Sint32 count, Uint8 base_level, Uint8 *levels) {
    if (count <= 0) return true;
    static_assert(sizeof(FriBidiLevel) == sizeof(Uint8), "levels are bytes on both sides");
    const FriBidiParType base = base_level ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    return fribidi_reorder_line(0, types, count, 0, base, reinterpret_cast<FriBidiLevel *>(levels), nullptr,
                                nullptr) != 0;
}

void visual_order(const Uint8 *levels, Sint32 count, Sint32 *order) {
    Uint8 highest = 0;
    Uint8 lowest_odd = 0xFF;
    for (Sint32 i = 0; i < count; ++i) {
        order[i] = i;
        if (levels[i] > highest) highest = levels[i];
        if ((levels[i] & 1) && levels[i] < lowest_odd) lowest_odd = levels[i];
    }
    for (unsigned level = highest; level >= lowest_odd && level > 0; --level) {
        for (Sint32 i = 0; i < count;) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            Sint32 end = i;
            while (end < count && levels[order[end]] >= level) ++end;
            for (Sint32 a = i, b = end - 1; a < b; ++a, --b) {
                const Sint32 swap = order[a];
                order[a] = order[b];
                order[b] = swap;
            }
            i = end;
        }
    }
}

}  // namespace vellix::detail
