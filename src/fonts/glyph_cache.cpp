// The glyph cache: every glyph a face entry has rendered, kept with its own
// copy of the pixels.
#include "fonts/face_cache.h"
#include "fonts/strike_scale.h"

#include <cstdlib>
#include <cstring>

#include FT_BITMAP_H

namespace vellix::detail {
namespace {

// The highest level of the grey modes FreeType converts to one byte per
// pixel (embedded strikes of 1, 2 or 4 bits); 0 for the modes that are kept
// as rendered: 8-bit grey itself, and colour or LCD bitmaps, which
// compositing refuses with its message.
constexpr unsigned convertible_top_level(unsigned char pixel_mode) {
    switch (pixel_mode) {
    case FT_PIXEL_MODE_MONO: return 1;
    case FT_PIXEL_MODE_GRAY2: return 3;
    case FT_PIXEL_MODE_GRAY4: return 15;
    default: return 0;
    }
}

// A bitmap FreeType converted to 8-bit grey, its levels scaled to the full
// coverage range 0..255 so that it draws like a rendered outline; released
// with the library that made it.
class CoverageBitmap {
public:
    explicit CoverageBitmap(FT_Library library) : library_(library) { FT_Bitmap_Init(&bitmap_); }
    ~CoverageBitmap() { FT_Bitmap_Done(library_, &bitmap_); }
    CoverageBitmap(const CoverageBitmap &) = delete;
    CoverageBitmap &operator=(const CoverageBitmap &) = delete;

    // False when FreeType can't convert source (out of memory).
    bool convert(const FT_Bitmap &source, unsigned top_level) {
        if (FT_Bitmap_Convert(library_, &source, &bitmap_, 1) != 0) return false;
        const std::size_t row_bytes =
            static_cast<std::size_t>(bitmap_.pitch < 0 ? -static_cast<long>(bitmap_.pitch) : bitmap_.pitch);
        const std::size_t block = static_cast<std::size_t>(bitmap_.rows) * row_bytes;
        for (std::size_t i = 0; i < block; ++i) {
            const unsigned level = bitmap_.buffer[i] < top_level ? bitmap_.buffer[i] : top_level;
            bitmap_.buffer[i] = static_cast<unsigned char>(level * 255u / top_level);
        }
        bitmap_.num_grays = 256;
        bitmap_.pixel_mode = FT_PIXEL_MODE_GRAY;
        return true;
    }
    const FT_Bitmap &bitmap() const { return bitmap_; }

private:
    FT_Library library_;
    FT_Bitmap bitmap_;
};

// Whether the bitmap of the glyph just loaded into slot, as the cache would
// keep it, is within the bound.  An outline's bitmap is not rendered yet:
// FreeType has already set the width, rows and pitch its renderer will give
// it, so a glyph beyond the bound is never rendered at all.  A strike of
// fewer bits is kept at one byte per pixel.
bool keepable(FT_GlyphSlot slot) {
    const FT_Bitmap &bitmap = slot->bitmap;
    const std::size_t pitch =
        static_cast<std::size_t>(bitmap.pitch < 0 ? -static_cast<long>(bitmap.pitch) : bitmap.pitch);
    const std::size_t row_bytes = convertible_top_level(bitmap.pixel_mode) ? bitmap.width : pitch;
    return within_bound(bitmap.width, bitmap.rows, row_bytes);
}

// One allocation holds the record and rows x |pitch| pixel bytes of bitmap,
// the slot's own or its conversion; a bitmap with a negative pitch runs
// upward but its block still starts at buffer.
GlyphCacheEntry *copy_slot(FT_GlyphSlot slot, const FT_Bitmap &bitmap, Uint32 index) {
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

// A glyph of a face of colour strikes (a prepared text's, never one of
// SDL_FaceCache): loaded from the selected strike in colour and kept
// scaled to the key's size, as premultiplied BGRA (4 bytes a pixel, pitch
// 4 x width), its bearings and advance scaled alike.  A strike glyph that
// comes as grey or bits (no colour image) is scaled as 8-bit coverage
// would not be: it has no entry.
GlyphCacheEntry *strike_glyph(FaceCacheEntry *face, Uint32 index) {
    if (FT_Load_Glyph(face->face, index, FT_LOAD_COLOR)) return nullptr;
    const FT_GlyphSlot slot = face->face->glyph;
    const FT_Bitmap &in = slot->bitmap;
    const auto ppem = static_cast<unsigned>(face->face->size->metrics.y_ppem);
    const auto size = static_cast<unsigned>(face->key.size);
    const bool empty = in.width == 0 || in.rows == 0;
    if (ppem == 0 || (!empty && (in.pixel_mode != FT_PIXEL_MODE_BGRA || in.pitch <= 0))) return nullptr;
    const ScaledImage image = scaled_image(empty ? 0 : in.width, empty ? 0 : in.rows, slot->bitmap_left,
                                           slot->bitmap_top, size, ppem);
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
    if (!within_bound(image.width, image.rows, row_bytes)) return nullptr;
    const std::size_t block = row_bytes * image.rows;
    GlyphCacheEntry *entry = new_glyph_entry(index, image.width, image.rows, static_cast<unsigned>(row_bytes),
                                             FT_PIXEL_MODE_BGRA);
    if (!entry) return nullptr;
    entry->left = image.left;
    entry->top = image.top;
    const long long advance = static_cast<long long>(slot->metrics.horiAdvance) * size;
    entry->advance = static_cast<Sint32>((advance + 64LL * ppem - 1) / (64LL * ppem));
    if (block)
        area_scale_bgra(in.buffer, in.width, in.rows, in.pitch, size, ppem, entry->pixels, image.width, image.rows,
                        entry->bitmap.pitch);
    return entry;
}

}  // namespace

GlyphCacheEntry *new_glyph_entry(Uint32 index, unsigned width, unsigned rows, unsigned pitch,
                                 unsigned char pixel_mode) {
    std::size_t bytes = offsetof(GlyphCacheEntry, pixels) + static_cast<std::size_t>(pitch) * rows;
    if (bytes < sizeof(GlyphCacheEntry)) bytes = sizeof(GlyphCacheEntry);
    auto *entry = static_cast<GlyphCacheEntry *>(std::calloc(1, bytes));
    if (!entry) return nullptr;
    entry->index = index;
    FT_Bitmap_Init(&entry->bitmap);
    entry->bitmap.width = width;
    entry->bitmap.rows = rows;
    entry->bitmap.pitch = static_cast<int>(pitch);
    entry->bitmap.num_grays = 256;
    entry->bitmap.pixel_mode = pixel_mode;
    entry->bitmap.buffer = entry->pixels;
    return entry;
}

// The list stays what hosts walk and what shut-down frees; the index beside
// it only finds entries, so a lookup costs the same however many glyphs the
// face has cached.  A failed load or allocation caches nothing and reports
// nothing, and a later call tries again; a glyph beyond the bound is such a
// failed load.  The glyph is loaded and then rendered, as FT_LOAD_RENDER
// would do in one call, so that its size is known before its bitmap is made.
// Embedded strikes of fewer bits are kept converted to 8-bit coverage, so
// every cached glyph of them draws.
GlyphCacheEntry *glyph(FaceCacheEntry *face, Uint32 index) {
    GlyphIndex &table = face_record(face)->glyph_index;
    if (const GlyphSlot *hit = find_slot(table, GlyphSlot{index, nullptr})) return hit->entry;

    if (!FT_IS_SCALABLE(face->face)) {
        if (!reserve_slot(table, 16, 0x80000000u)) return nullptr;
        GlyphCacheEntry *entry = strike_glyph(face, index);
        if (!entry) return nullptr;
        entry->next = face->glyphs;
        face->glyphs = entry;
        insert_slot(table, GlyphSlot{index, entry});
        return entry;
    }
    if (FT_Load_Glyph(face->face, index, FT_LOAD_DEFAULT)) return nullptr;
    const FT_GlyphSlot slot = face->face->glyph;
    if (!keepable(slot)) return nullptr;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) return nullptr;
    if (!reserve_slot(table, 16, 0x80000000u)) return nullptr;
    GlyphCacheEntry *entry = nullptr;
    if (const unsigned top_level = convertible_top_level(slot->bitmap.pixel_mode)) {
        CoverageBitmap coverage(slot->library);
        if (!coverage.convert(slot->bitmap, top_level)) return nullptr;
        entry = copy_slot(slot, coverage.bitmap(), index);
    } else {
        entry = copy_slot(slot, slot->bitmap, index);
    }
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
