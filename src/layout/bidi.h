// The bidirectional algorithm of prepared texts (FriBidi): the embedding
// level of every character of a paragraph, and the visual order of a line.
#pragma once

#include "core/common.h"

namespace vellix::detail {

enum class BaseDirection {
    automatic,      // from the first strong character; left to right without one
    left_to_right,  // forced
    right_to_left,  // forced
};

// One paragraph's analysis: its characters' bidi types and resolved
// embedding levels (rules up to I2, with L1's separators and the
// whitespace before them at the paragraph's level).  A paragraph ends at a
// hard line end; the caller analyses each one on its own.
class BidiParagraph {
public:
    BidiParagraph() = default;
    ~BidiParagraph();
    BidiParagraph(const BidiParagraph &) = delete;
    BidiParagraph &operator=(const BidiParagraph &) = delete;

    // Analyses length code points.  False when memory runs out; the
    // paragraph is then empty, as before the first analysis.
    bool analyze(const Uint32 *text, Sint32 length, BaseDirection direction);

    // 0 for a left-to-right paragraph, 1 for a right-to-left one.
    Uint8 base_level() const { return base_level_; }
    // Every level is 0, known without resolving them: the paragraph holds
    // nothing but left-to-right, European and neutral types (false may
    // still be a paragraph whose levels all resolved to 0).
    bool plainly_left_to_right() const { return plainly_left_to_right_; }
    Sint32 length() const { return length_; }
    // length() levels, one per code point; odd levels run right to left.
    const Uint8 *levels() const { return levels_; }
    // length() FriBidi character types (FriBidiCharType), one per code point.
    const Uint32 *types() const { return types_; }

    // The levels of the line [start, start + count) of the paragraph, with
    // the rest of rule L1: whitespace at the line's end goes back to the
    // paragraph's level.  Writes count levels to out; false when the line
    // lies outside the paragraph.
    bool line_levels(Sint32 start, Sint32 count, Uint8 *out) const;

private:
    void release();
    bool reserve(std::size_t count);

    Uint32 *types_ = nullptr;  // FriBidi's character types
    Uint8 *levels_ = nullptr;
    std::size_t capacity_ = 0;
    Sint32 length_ = 0;
    Uint8 base_level_ = 0;
    bool plainly_left_to_right_ = false;
};

// FriBidi's type of a code point (FriBidiCharType), as a paragraph's
// analysis gives it.
Uint32 bidi_type_of(Uint32 code_point);

// The rest of rule L1 on one line of count characters with FriBidi's types
// and their resolved levels: white space at the line's end (and before a
// tab) goes back to the paragraph's base level (0 or 1).  False only when
// FriBidi fails.
bool reset_line_levels(const Uint32 *types, Sint32 count, Uint8 base_level, Uint8 *levels);

// Rule L2 over count items (characters, or runs of one level) in logical
// order: from the highest level down to the lowest odd one, every maximal
// sequence at that level or above is reversed.  order[i] receives the
// logical index of the item shown i-th from the left.
void visual_order(const Uint8 *levels, Sint32 count, Sint32 *order);

}  // namespace vellix::detail
