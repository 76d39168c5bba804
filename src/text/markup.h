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

}  // namespace vellix::detail
