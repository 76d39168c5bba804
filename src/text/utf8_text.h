// UTF-8 text: decoding it into code points and converting it into UNICODE
// text for the UTF-8 entry points and the markup converter.
#pragma once

#include "core/common.h"

namespace vellix::detail {

// The code point that stands for a malformed sequence or for a code point a
// UNICODE unit can't hold (above U+FFFF).
constexpr unsigned replacement_character = 0xFFFD;

// Decodes the UTF-8 sequence at text, which points at a byte other than 0,
// into *code_point and returns the number of bytes it took (1 to 4).  A
// malformed sequence gives U+FFFD and takes its maximal malformed
// subsequence: the longest start of a well-formed sequence, or one byte when
// the first byte can't start one.  The byte that stops it (a terminating
// zero among them) is not taken, so the next sequence starts there and
// decoding never reads past the terminator.  A well-formed sequence of a
// code point above U+FFFF gives U+FFFD and takes all four bytes.
std::size_t decode_utf8(const unsigned char *text, unsigned *code_point);

// As decode_utf8, but a well-formed sequence of a code point above U+FFFF
// gives that code point (up to U+10FFFF).
std::size_t decode_utf8_full(const unsigned char *text, unsigned *code_point);

// A newly allocated UNICODE copy of UTF-8 text (malloc; the caller frees
// it), one unit per decoded code point, terminator included; null when
// memory runs out.
Uint16 *utf8_to_unicode(const char *text);

}  // namespace vellix::detail
