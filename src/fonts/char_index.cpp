// The face entry's cache of FreeType's character look-up, on its own so
// that the layout passes' tests can build it beside the passes they build.
#include "fonts/face_cache.h"

#include <cstdlib>
#include <cstring>

namespace vellix::detail {

FT_UInt char_index(FaceCacheEntry *face, FT_ULong code_point) {
    if (code_point > 0xFFFF) return FT_Get_Char_Index(face->face, code_point);
    FaceRecord *record = face_record(face);
    if (record->char_map != face->face->charmap) {
        for (Uint32 *old_page : record->char_pages)
            if (old_page) std::memset(old_page, 0, kCharPageSize * sizeof(Uint32));
        record->char_map = face->face->charmap;
    }
    Uint32 *&page = record->char_pages[code_point >> kCharPageBits];
    if (!page) {
        page = static_cast<Uint32 *>(std::calloc(kCharPageSize, sizeof(Uint32)));
        // Without a page the answer is simply not cached.
        if (!page) return FT_Get_Char_Index(face->face, code_point);
    }
    Uint32 &slot = page[code_point & (kCharPageSize - 1)];
    if (slot) return slot - 1;
    const FT_UInt index = FT_Get_Char_Index(face->face, code_point);
    if (index < 0xFFFFFFFFu) slot = static_cast<Uint32>(index) + 1;
    return index;
}

}  // namespace vellix::detail
