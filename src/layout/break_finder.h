// Break opportunities (UAX #14, from libunibreak) found only where a line
// needs one: in a window of characters before the place it overflows.
//
// libunibreak's verdict on a break after a character depends on the
// characters before it only through a little state: the class of the last
// character that wasn't a space, and whether the character just before was
// a space.  At some characters that state is the same whatever came before,
// so that libunibreak started there gives the very verdicts it gives over
// the whole text: at a line end (a mandatory break follows it, and a new
// line starts as the text does), and at the second of two characters of
// one ordinary class.  A window starts at such a
// character and is widened, back to the text's start if need be, until it
// holds an opportunity; once the windows have cost as much as one call
// over the whole text, that call is made and kept.
#pragma once

#include "layout/prepared_text.h"

namespace vellix::detail {

// The code point libunibreak is handed for c.  U+FFFF is its end-of-string
// mark, and regional indicators fail its assertions: both are handed over
// as letters.
Uint32 code_point_for_breaking(Uint32 c);

class BreakFinder {
public:
    // The characters' verdicts are written into their `breaks` as they are
    // found; language is handed to libunibreak (null for none).
    BreakFinder(Char *chars, std::size_t count, const char *language);
    ~BreakFinder();
    BreakFinder(const BreakFinder &) = delete;
    BreakFinder &operator=(const BreakFinder &) = delete;

    // The last character in [first, end) after which a line may break and
    // that no character continuing its cluster follows, or end when there
    // is none.  False when memory runs out.
    bool last_before(Uint32 first, Uint32 end, Uint32 &out);

    // Whether libunibreak started at character at gives the verdicts it
    // gives there over the whole text (always true at the text's start).
    bool fresh_at(std::size_t at) const;

    // The verdicts for [from, to), from libunibreak started at from (a
    // fresh start) and run up to and including the character at to, which
    // the verdict after to - 1 needs.  False when memory runs out.
    bool find(std::size_t from, std::size_t to);

private:
    Char *chars_;
    std::size_t count_;
    const char *language_;
    const void *language_table_;
    // Code points handed to libunibreak and the verdicts it gives, reused.
    Uint32 *window_ = nullptr;
    char *verdicts_ = nullptr;
    std::size_t capacity_ = 0;
    // Characters looked at or handed over so far, and whether every
    // verdict is known.
    std::size_t spent_ = 0;
    bool whole_ = false;
};

}  // namespace vellix::detail
