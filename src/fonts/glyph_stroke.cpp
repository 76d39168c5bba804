// Stroked glyphs: FreeType's stroker on a glyph's outline, or a dilation of
// a strike's coverage, cached under the glyph index and the width.
#include "fonts/glyph_effects.h"

#include <cstdlib>
#include <cstring>

#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_BITMAP_H

namespace vellix::detail {
namespace {

// An FT_Glyph released when it goes out of scope; the FreeType calls that
// replace it in place (stroking, rendering) leave it as it was on failure.
class OwnedGlyph {
public:
    OwnedGlyph() = default;
    ~OwnedGlyph() {
        if (glyph_) FT_Done_Glyph(glyph_);
    }
    OwnedGlyph(const OwnedGlyph &) = delete;
    OwnedGlyph &operator=(const OwnedGlyph &) = delete;
    FT_Glyph *out() { return &glyph_; }
    FT_Glyph get() const { return glyph_; }

private:
    FT_Glyph glyph_ = nullptr;
};

class OwnedStroker {
public:
    explicit OwnedStroker(FT_Library library) {
        if (FT_Stroker_New(library, &stroker_)) stroker_ = nullptr;
    }
    ~OwnedStroker() {
        if (stroker_) FT_Stroker_Done(stroker_);
    }
    OwnedStroker(const OwnedStroker &) = delete;
    OwnedStroker &operator=(const OwnedStroker &) = delete;
    FT_Stroker get() const { return stroker_; }

private:
    FT_Stroker stroker_ = nullptr;
};

// A new entry of width x rows 8-bit coverage bytes (pitch = width), all 0,
// or null when memory runs out.
GlyphCacheEntry *new_entry(Uint32 index, unsigned width, unsigned rows) {
    return new_glyph_entry(index, width, rows, width, FT_PIXEL_MODE_GRAY);
}

// The outline stroked by FreeType: the glyph and its border both sides
// (FT_Glyph_Stroke), rendered to 8-bit coverage.
GlyphCacheEntry *stroke_outline(FT_Face face, Uint32 index, int width) {
    OwnedStroker stroker(face->glyph->library);
    if (!stroker.get()) return nullptr;
    FT_Stroker_Set(stroker.get(), static_cast<FT_Fixed>(width) * 64, FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    OwnedGlyph glyph;
    if (FT_Get_Glyph(face->glyph, glyph.out())) return nullptr;
    if (FT_Glyph_Stroke(glyph.out(), stroker.get(), 1)) return nullptr;
    if (FT_Glyph_To_Bitmap(glyph.out(), FT_RENDER_MODE_NORMAL, nullptr, 1)) return nullptr;
    const auto *rendered = reinterpret_cast<const FT_BitmapGlyphRec *>(glyph.get());
    const FT_Bitmap &bitmap = rendered->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !within_bound(bitmap.width, bitmap.rows, bitmap.width)) return nullptr;
    GlyphCacheEntry *entry = new_entry(index, bitmap.width, bitmap.rows);
    if (!entry) return nullptr;
    for (unsigned j = 0; j < bitmap.rows; ++j) {
        const unsigned char *row = bitmap.pitch >= 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(j) * bitmap.pitch
                                                     : bitmap.buffer - static_cast<std::ptrdiff_t>(bitmap.rows - 1 - j) * bitmap.pitch;
        if (bitmap.width) std::memcpy(entry->pixels + static_cast<std::size_t>(j) * bitmap.width, row, bitmap.width);
    }
    entry->left = rendered->left;
    entry->top = rendered->top;
    return entry;
}

// The coverage of a strike dilated by a disc of radius width: each pixel
// takes the largest coverage within that distance.
GlyphCacheEntry *dilate(const GlyphCacheEntry &plain, Uint32 index, int width) {
    const FT_Bitmap &in = plain.bitmap;
    if (in.pixel_mode != FT_PIXEL_MODE_GRAY) return nullptr;
    const unsigned grown_width = in.width + 2u * static_cast<unsigned>(width);
    const unsigned grown_rows = in.rows + 2u * static_cast<unsigned>(width);
    if (!within_bound(grown_width, grown_rows, grown_width)) return nullptr;
    GlyphCacheEntry *entry = new_entry(index, grown_width, grown_rows);
    if (!entry) return nullptr;
    const int w2 = width * width;
    for (unsigned j = 0; j < in.rows; ++j) {
        const Uint8 *row = in.buffer + static_cast<std::ptrdiff_t>(j) * in.pitch;
        for (unsigned i = 0; i < in.width; ++i) {
            const Uint8 c = row[i];
            if (c == 0) continue;
            for (int dy = -width; dy <= width; ++dy) {
                Uint8 *out = entry->pixels + static_cast<std::size_t>(static_cast<int>(j) + width + dy) * grown_width +
                             i + static_cast<unsigned>(width);
                for (int dx = -width; dx <= width; ++dx) {
                    if (dx * dx + dy * dy > w2) continue;
                    if (out[dx] < c) out[dx] = c;
                }
            }
        }
    }
    entry->left = plain.left - width;
    entry->top = plain.top + width;
    return entry;
}

}  // namespace

// A stroked glyph is loaded with the plain glyph's flags, so that its
// outline is the one the plain glyph was rendered from (hinted alike), and
// stroked at a radius of width pixels; the glyph's synthetic bold and
// italic are applied when it is drawn, to the stroked coverage as to the
// glyph's own.  Variant 1..64 is the width.
const GlyphCacheEntry *stroked_glyph(FaceCacheEntry *face, Uint32 index, int width) {
    if (width < 1 || width > kMaxOutlineWidth) return nullptr;
    FaceRecord *record = face_record(face);
    EffectIndex &table = record->effect_index;
    const Uint32 variant = static_cast<Uint32>(width);
    if (const EffectSlot *hit = find_slot(table, EffectSlot{index, variant, nullptr})) return hit->entry;
    if (!reserve_slot(table, 16, 0x80000000u)) return nullptr;

    // A load that fails (memory, a damaged glyph) caches nothing: only a
    // glyph that loads as a bitmap is dilated.
    if (FT_Load_Glyph(face->face, index, FT_LOAD_DEFAULT) != 0) return nullptr;
    GlyphCacheEntry *entry = nullptr;
    if (face->face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        entry = stroke_outline(face->face, index, width);
    } else if (const GlyphCacheEntry *plain = glyph(face, index)) {
        entry = dilate(*plain, index, width);
    }
    if (!entry) return nullptr;
    entry->next = record->effect_glyphs;
    record->effect_glyphs = entry;
    insert_slot(table, EffectSlot{index, variant, entry});
    return entry;
}

void free_effect_glyphs(FaceCacheEntry *face) {
    FaceRecord *record = face_record(face);
    while (GlyphCacheEntry *entry = record->effect_glyphs) {
        record->effect_glyphs = entry->next;
        std::free(entry);
    }
    free_slots(record->effect_index);
}

}  // namespace vellix::detail
