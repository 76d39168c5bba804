// The face cache's private side: what the library keeps beside each public
// face entry.
#pragma once

#include "core/common.h"

namespace vellix::detail {

// Cached FT_Get_Char_Index for a face entry (the answer never changes for a
// face, so caching it changes no result).
FT_UInt char_index(FaceCacheEntry *face, FT_ULong code_point);

// Frees every face entry with its glyphs, newest first, releasing each
// entry's glyphs before its face.  Leaves SDL_FaceCache null.
void free_face_cache();

}  // namespace vellix::detail
