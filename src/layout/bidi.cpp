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

struct KeptTypes {
    FriBidiCharType of[kKeptTypes];
    bool leaves[kKeptTypes];
    KeptTypes() {
        for (FriBidiChar c = 0; c < kKeptTypes; ++c) {
            of[c] = fribidi_get_bidi_type(c);
            leaves[c] = leaves_level_0(of[c]);
        }
    }
};

const KeptTypes &kept_types() {
    static const KeptTypes kept;
    return kept;
}

// Writes the types of the text; returns whether none leaves level 0.
bool get_types(const FriBidiChar *text, Sint32 length, FriBidiCharType *types) {
    const KeptTypes &kept = kept_types();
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

// Explicit embeddings, overrides and isolates nested past the deepest
// level (rules X1 to X8: "overflow" initiators, which the algorithm
// ignores) make FriBidi 1.0.8 read run records it has already freed, and
// crash.  The types it is handed then say what the algorithm makes of
// them, so that FriBidi never overflows: an overflowing embedding or
// override, and every PDF that closes one or lies in an overflowing
// isolate, is BN (rule X9 removes it, as it removes the original); an
// overflowing isolate initiator and its matching PDI are WS (a neutral at
// the level in force, which rule L1 resets, as the original is); every
// other FSI is the RLI or LRI that rules P2 and P3 make it, and the
// paragraph's direction is given, since FriBidi, no longer seeing the
// overflowing isolates, would otherwise look into them for a strong
// character.  A paragraph that doesn't overflow is handed over as it is.
class ExplicitDepth {
public:
    ExplicitDepth(const FriBidiCharType *types, Sint32 length) : types_(types), length_(length) {}

    // Whether there are initiators enough to overflow: a new level is 1
    // or 2 above the last, so fewer than half the deepest level can't.
    bool may_overflow() const {
        Sint32 initiators = 0;
        for (Sint32 i = 0; i < length_; ++i) {
            const FriBidiCharType t = types_[i];
            initiators += (FRIBIDI_IS_EXPLICIT(t) && t != FRIBIDI_TYPE_PDF) || (FRIBIDI_IS_ISOLATE(t) && t != FRIBIDI_TYPE_PDI);
        }
        return initiators >= FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL / 2;
    }

    // Whether the paragraph, at the given base level, has an overflowing
    // initiator; when out is not null, writes the types FriBidi is handed.
    bool overflows(Uint8 base_level, FriBidiCharType *out) const {
        struct Entry {
            Uint8 level;
            bool isolate;
        };
        Entry stack[FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL + 2];
        int top = 0;
        stack[0] = {base_level, false};
        Sint32 overflow_isolates = 0, overflow_embeddings = 0, valid_isolates = 0;
        bool overflowed = false;
        for (Sint32 i = 0; i < length_; ++i) {
            const FriBidiCharType t = types_[i];
            FriBidiCharType handed = t;
            if (FRIBIDI_IS_ISOLATE(t) && t != FRIBIDI_TYPE_PDI) {
                // An FSI's direction is looked for only where it can open
                // an isolate: nested at most as deep as the levels go, so
                // that no character is looked at more often than that.
                const bool may_open = overflow_isolates == 0 && overflow_embeddings == 0 &&
                                      stack[top].level < FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL;
                const bool rtl =
                    t == FRIBIDI_TYPE_RLI || (t == FRIBIDI_TYPE_FSI && may_open && first_strong_rtl(i + 1, true));
                const unsigned level = rtl ? (stack[top].level + 1u) | 1u : (stack[top].level + 2u) & ~1u;
                if (may_open && level <= FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL) {
                    stack[++top] = {static_cast<Uint8>(level), true};
                    ++valid_isolates;
                    handed = rtl ? FRIBIDI_TYPE_RLI : FRIBIDI_TYPE_LRI;
                } else {
                    ++overflow_isolates;
                    overflowed = true;
                    handed = FRIBIDI_TYPE_WS;
                }
            } else if (t == FRIBIDI_TYPE_PDI) {
                if (overflow_isolates > 0) {
                    --overflow_isolates;
                    handed = FRIBIDI_TYPE_WS;
                } else if (valid_isolates > 0) {
                    overflow_embeddings = 0;
                    while (!stack[top].isolate) --top;
                    --top;
                    --valid_isolates;
                }
            } else if (t == FRIBIDI_TYPE_PDF) {
                if (overflow_isolates > 0) {
                    handed = FRIBIDI_TYPE_BN;
                } else if (overflow_embeddings > 0) {
                    --overflow_embeddings;
                    handed = FRIBIDI_TYPE_BN;
                } else if (!stack[top].isolate && top > 0) {
                    --top;
                }
            } else if (FRIBIDI_IS_EXPLICIT(t)) {
                const bool rtl = t == FRIBIDI_TYPE_RLE || t == FRIBIDI_TYPE_RLO;
                const unsigned level = rtl ? (stack[top].level + 1u) | 1u : (stack[top].level + 2u) & ~1u;
                if (level <= FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL && overflow_isolates == 0 && overflow_embeddings == 0) {
                    stack[++top] = {static_cast<Uint8>(level), false};
                } else {
                    if (overflow_isolates == 0) ++overflow_embeddings;
                    overflowed = true;
                    handed = FRIBIDI_TYPE_BN;
                }
            }
            if (out) out[i] = handed;
        }
        return overflowed;
    }

    // Rules P2 and P3 from character from on: whether the first strong
    // character, skipping isolates, is right to left; within an isolate
    // (inside), the search ends at its matching PDI.
    bool first_strong_rtl(Sint32 from, bool inside) const {
        Sint32 depth = 0;
        for (Sint32 i = from; i < length_; ++i) {
            const FriBidiCharType t = types_[i];
            if (t == FRIBIDI_TYPE_PDI) {
                if (depth > 0) {
                    --depth;
                } else if (inside) {
                    return false;
                }
            } else if (FRIBIDI_IS_ISOLATE(t)) {
                ++depth;
            } else if (depth == 0 && FRIBIDI_IS_LETTER(t)) {
                return FRIBIDI_IS_RTL(t);
            }
        }
        return false;
    }

private:
    const FriBidiCharType *types_;
    Sint32 length_;
};

}  // namespace

Uint32 bidi_type_of(Uint32 code_point) {
    return code_point < kKeptTypes ? kept_types().of[code_point] : fribidi_get_bidi_type(code_point);
}

BidiParagraph::~BidiParagraph() {
    std::free(types_);
    std::free(levels_);
}

void BidiParagraph::release() {
    length_ = 0;
    base_level_ = 0;
    plainly_left_to_right_ = false;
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
            plainly_left_to_right_ = true;
            return true;
        }
        auto *brackets = static_cast<FriBidiBracketType *>(std::malloc(count * sizeof(FriBidiBracketType)));
        auto *fribidi_levels = static_cast<FriBidiLevel *>(std::malloc(count * sizeof(FriBidiLevel)));
        FreeOnExit free_brackets{brackets}, free_fribidi_levels{fribidi_levels};
        if (!brackets || !fribidi_levels) return false;
        fribidi_get_bracket_types(text, length, types, brackets);
        // FriBidi reads the types it is handed only to find the levels:
        // the paragraph's own stay in types_ for rule L1 of each line.
        const FriBidiCharType *handed = types;
        FreeOnExit free_capped{nullptr};
        const ExplicitDepth depth(types, length);
        if (depth.may_overflow()) {
            FriBidiParType resolved = base;
            if (base == FRIBIDI_PAR_ON) resolved = depth.first_strong_rtl(0, false) ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
            const Uint8 level = resolved == FRIBIDI_PAR_RTL ? 1 : 0;
            if (depth.overflows(level, nullptr)) {
                auto *capped = static_cast<FriBidiCharType *>(std::malloc(count * sizeof(FriBidiCharType)));
                free_capped.block = capped;
                if (!capped) return false;
                depth.overflows(level, capped);
                base = resolved;
                handed = capped;
            }
        }
        if (!fribidi_get_par_embedding_levels_ex(handed, brackets, length, &base, fribidi_levels)) return false;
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
