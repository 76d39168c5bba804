// The glyph cache: every glyph a face entry has rendered, kept with its own
// copy of the pixels.
#include "fonts/face_cache.h"

#include <cstdlib>
#include <cstring>

namespace vellix::detail {
namespace {

// One allocation holds the record and rows x |pitch| pixel bytes; a bitmap
// with a negative pitch runs upward but its block still starts at buffer.
GlyphCacheEntry *copy_slot(FT_GlyphSlot slot, Uint32 index) {
    const FT_Bitmap &bitmap = slot->bitmap;
    const std::size_t row_bytes =
        static_cast<std::size_t>(bitmap.pitch < 0 ? -static_cast<long>(bitmap.pitch) : bitmap.pitch);
    const std::size_t block = static_cast<std::size_t>(bitmap.rows) * row_bytes;
    std::size_t bytes = offsetof(GlyphCacheEntry, pixels) + block;
    if (bytes < sizeof(GlyphCacheEntry)) bytes = sizeof(GlyphCacheEntry);

    auto *entry = static_cast<GlyphCacheEntry *>(std::malloc(bytes));
    if (!entry) return nullptr;
    entry->next = nullptr;
    entry->index = index;
    entry->bitmap = bitmap;
    entry->left = slot->bitmap_left;
    entry->top = slot->bitmap_top;
    entry->advance = static_cast<Sint32>((slot->metrics.horiAdvance + 63) >> 6);
    if (block) std::memcpy(entry->pixels, bitmap.buffer, block);
    entry->bitmap.buffer = entry->pixels;
    return entry;
}

}  // namespace

// The list stays what hosts walk and what shut-down frees; the index beside
// it only finds entries, so a lookup costs the same however many glyphs the
// face has cached.  A failed load or allocation caches nothing and reports
// nothing, and a later call tries again.
GlyphCacheEntry *glyph(FaceCacheEntry *face, Uint32 index) {
    GlyphIndex &table = face_record(face)->glyph_index;
    if (const GlyphSlot *hit = find_slot(table, GlyphSlot{index, nullptr})) return hit->entry;

    if (FT_Load_Glyph(face->face, index, FT_LOAD_RENDER)) return nullptr;
    if (!reserve_slot(table, 16, 0x80000000u)) return nullptr;
    GlyphCacheEntry *entry = copy_slot(face->face->glyph, index);
    if (!entry) return nullptr;

    entry->next = face->glyphs;
    face->glyphs = entry;
    insert_slot(table, GlyphSlot{index, entry});
    return entry;
}

void free_glyphs(FaceCacheEntry *face) {
    while (GlyphCacheEntry *entry = face->glyphs) {
        face->glyphs = entry->next;
        std::free(entry);
    }
    free_slots(face_record(face)->glyph_index);
}

}  // namespace vellix::detail

extern "C" VELLIX_API GlyphCacheEntry *VellixGetGlyph(FontDesc *desc, Uint32 index) {
    return vellix::detail::glyph(desc->face, index);
}
