// Placeholder until the face cache lands.
#include "fonts/face_cache.h"

extern "C" {
VELLIX_API FaceCacheEntry *SDL_FaceCache = nullptr;
}

namespace vellix::detail {
FT_UInt char_index(FaceCacheEntry *face, FT_ULong code_point) { return FT_Get_Char_Index(face->face, code_point); }
void free_face_cache() {}
}  // namespace vellix::detail

extern "C" VELLIX_API int VellixGetFontFace(FontDesc *) { return -1; }
