// Layered colour glyphs through FreeType's colour layer calls: the COLR
// table names each layer's glyph and palette entry, CPAL the colours.  The
// layers are the face's ordinary glyphs, cached as any glyph is, so a
// colour glyph costs its layers' compositing and nothing else.
#include "fonts/colour_glyphs.h"

#include FT_COLOR_H

namespace vellix::detail {

int colour_layers(FaceCacheEntry *face, Uint32 index, ColourLayer *layers, int capacity) {
    FT_Face ft = face->face;
    FT_LayerIterator iterator;
    iterator.p = nullptr;
    FT_UInt layer_glyph = 0, colour_index = 0;
    if (!FT_Get_Color_Glyph_Layer(ft, index, &layer_glyph, &colour_index, &iterator)) return 0;
    FT_Palette_Data data;
    FT_Color *palette = nullptr;
    if (FT_Palette_Data_Get(ft, &data) != 0 || data.num_palettes == 0 || FT_Palette_Select(ft, 0, &palette) != 0)
        palette = nullptr;
    int count = 0;
    do {
        if (count == capacity) break;
        const GlyphCacheEntry *entry = glyph(face, layer_glyph);
        if (!entry) continue;
        ColourLayer &layer = layers[count++];
        layer.entry = entry;
        layer.foreground = colour_index == 0xFFFF || !palette || colour_index >= data.num_palette_entries;
        layer.r = layer.g = layer.b = 0;
        layer.alpha = 255;
        if (!layer.foreground) {
            const FT_Color &c = palette[colour_index];
            layer.r = c.red;
            layer.g = c.green;
            layer.b = c.blue;
            layer.alpha = c.alpha;
        }
    } while (FT_Get_Color_Glyph_Layer(ft, index, &layer_glyph, &colour_index, &iterator));
    return count;
}

}  // namespace vellix::detail
