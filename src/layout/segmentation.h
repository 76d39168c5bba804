// Segmentation of a prepared text's characters by ICU's break iterators:
// line break opportunities (UAX #14, tailored by the text's language),
// grapheme cluster boundaries and word boundaries (UAX #29).
//
// A Segmenter works over the characters' code points (tags already left
// out; line ends and tabs among them) and answers in character indices,
// 0 to count: a boundary at i lies before character i.  ICU is handed the
// code points as UTF-16 once, when the first question comes; the iterator
// is a clone of one kept per kind and language, so that a text pays ICU's
// cost of opening an iterator (its rules and data) only once per library
// start.
//
// When ICU fails (it can't open an iterator, or memory runs out), failed()
// says so and every index is answered as a boundary, none of them
// mandatory: callers for whom that fallback isn't sane (line breaking)
// check failed() and treat it as memory running out.
#pragma once

#include "layout/prepared_text.h"

#include <unicode/ubrk.h>

namespace vellix::detail {

enum class SegmentKind : Uint8 {
    line,      // line break opportunities
    grapheme,  // grapheme cluster boundaries
    word,      // word boundaries
};

class Segmenter {
public:
    // chars must stay as they are while the segmenter is used; language
    // (null for none) is copied when the iterator opens.
    Segmenter(const Char *chars, std::size_t count, SegmentKind kind, const char *language);
    ~Segmenter();
    Segmenter(const Segmenter &) = delete;
    Segmenter &operator=(const Segmenter &) = delete;

    // Any index may be asked, in any order, and ICU answers exactly (its
    // iterator backs up to a safe place itself).  Answers near the ones
    // before are cheap; a question far from them costs ICU time in the
    // distance to the nearest boundaries around it, which inside a long
    // run without one (a grapheme cluster of thousands of marks) is the
    // run's length, or more when looking back from inside it: to keep
    // such inputs linear, walk with following() from a boundary known.
    //
    // The last boundary before i (0 when there is none, or for i of 0).
    Uint32 preceding(Uint32 i);
    // The first boundary after i (count when there is none, or for i of
    // count or more).
    Uint32 following(Uint32 i);
    // Whether i is a boundary: 0 and count always are.
    bool is_boundary(Uint32 i);
    // Lines: whether the boundary last answered (by preceding, following,
    // or is_boundary answering true) is a mandatory break, as after a line
    // feed; false for the other kinds.
    bool mandatory();

    // Makes ICU read the text from boundary on only: boundary must be 0 or
    // a boundary it gave (or one the rules make certain).  Its iterator
    // resumes at a boundary reading nothing before it, exactly as it walks
    // a whole text, so the answers after boundary stay the same, and
    // finding them costs only the characters from there; nothing before
    // boundary may be asked until the next restart.
    void restart(Uint32 boundary);

    // Whether ICU failed: every index is then a boundary.  SDL's error is
    // set when it happens.
    bool failed() const { return state_ == State::failed; }

private:
    enum class State : Uint8 { closed,
                               open,
                               failed };
    bool open();
    Uint32 to_char(Sint32 unit) const;
    Sint32 to_unit(Uint32 i) const;

    const Char *chars_;
    Uint32 count_;
    SegmentKind kind_;
    State state_ = State::closed;
    bool answered_ = false;  // the iterator stands at the boundary last answered
    const char *language_;
    UBreakIterator *iterator_ = nullptr;
    Sint32 base_ = 0;  // the unit ICU's text starts at
    // The code points in UTF-16.  Only a text with characters outside the
    // basic plane needs the maps between units and characters: each
    // character's first unit (count + 1 entries) and each unit's character
    // (units + 1 entries).
    UChar *units_ = nullptr;
    Sint32 unit_count_ = 0;
    Sint32 *unit_of_char_ = nullptr;
    Uint32 *char_of_unit_ = nullptr;
};

// Frees the iterators kept to be cloned.  Keeping the first registers it
// to run at shut-down; the next start opens them again when first asked.
void free_segmentation();

}  // namespace vellix::detail
