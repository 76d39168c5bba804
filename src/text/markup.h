// Readable markup: UTF-8 text whose elements in braces stand for format
// tags, converted into UNICODE text.
#pragma once

#include "core/common.h"

namespace vellix::detail {

// A newly allocated UNICODE text (malloc; the caller frees it) holding the
// text runs of markup, decoded as UTF-8, and one format tag per element.
// Null for malformed markup, with SDL's error string set to
// "markup error at byte N: <problem>", or when memory runs out.
Uint16 *markup_to_unicode(const char *markup);

// As markup_to_unicode, but code points above U+FFFF become surrogate pairs,
// and *offsets receives a newly allocated array (malloc) with, for each unit
// the text holds and for its terminator, the byte of the markup it comes
// from: a character's first byte, an element's opening brace, the markup's
// length for the terminator.  *offsets is written only on success.
Uint16 *markup_to_unicode_mapped(const char *markup, Sint32 **offsets);

}  // namespace vellix::detail
