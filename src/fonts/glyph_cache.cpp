// The glyph cache: every glyph a face entry has rendered, kept with its own
// copy of the pixels.
#include "fonts/face_cache.h"

#include <cstdlib>
#include <cstring>

namespace vellix::detail {
namespace {

// Fibonacci hashing: the top bits of index times 2^32 / phi spread dense
// runs of glyph indices and strided ones alike over the table.
inline Uint32 slot_of(Uint32 index, Uint32 capacity) {
    const int shift = __builtin_clz(capacity) + 1;  // 32 - log2(capacity)
    return (index * 0x9E3779B9u) >> shift;
}

GlyphCacheEntry *find(const GlyphIndex &table, Uint32 index) {
    if (!table.capacity) return nullptr;
    const Uint32 mask = table.capacity - 1;
    for (Uint32 i = slot_of(index, table.capacity);; i = (i + 1) & mask) {
        const GlyphSlot &slot = table.slots[i];
        if (!slot.entry) return nullptr;
        if (slot.index == index) return slot.entry;
    }
}

void place(GlyphSlot *slots, Uint32 capacity, Uint32 index, GlyphCacheEntry *entry) {
    Uint32 i = slot_of(index, capacity);
    while (slots[i].entry) i = (i + 1) & (capacity - 1);
    slots[i].index = index;
    slots[i].entry = entry;
}

// Makes room for one more glyph, keeping the table at most half full.
// false when memory runs out; the table is then as it was.
bool reserve_one(GlyphIndex &table) {
    if (static_cast<std::size_t>(table.count + 1) * 2 <= table.capacity) return true;
    if (table.capacity >= 0x80000000u) return false;
    const Uint32 capacity = table.capacity ? table.capacity * 2 : 16;
    auto *slots = static_cast<GlyphSlot *>(std::calloc(capacity, sizeof(GlyphSlot)));
    if (!slots) return false;
    for (Uint32 i = 0; i < table.capacity; ++i) {
        if (table.slots[i].entry) place(slots, capacity, table.slots[i].index, table.slots[i].entry);
    }
    std::free(table.slots);
    table.slots = slots;
    table.capacity = capacity;
    return true;
}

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
    if (GlyphCacheEntry *hit = find(table, index)) return hit;

    if (FT_Load_Glyph(face->face, index, FT_LOAD_RENDER)) return nullptr;
    if (!reserve_one(table)) return nullptr;
    GlyphCacheEntry *entry = copy_slot(face->face->glyph, index);
    if (!entry) return nullptr;

    entry->next = face->glyphs;
    face->glyphs = entry;
    place(table.slots, table.capacity, index, entry);
    ++table.count;
    return entry;
}

void free_glyphs(FaceCacheEntry *face) {
    while (GlyphCacheEntry *entry = face->glyphs) {
        face->glyphs = entry->next;
        std::free(entry);
    }
    GlyphIndex &table = face_record(face)->glyph_index;
    std::free(table.slots);
    table = GlyphIndex{};
}

}  // namespace vellix::detail

extern "C" VELLIX_API GlyphCacheEntry *VellixGetGlyph(FontDesc *desc, Uint32 index) {
    return vellix::detail::glyph(desc->face, index);
}
