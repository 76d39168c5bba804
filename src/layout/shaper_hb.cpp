// Shaping runs with HarfBuzz on the face cache's FreeType faces.
#include "layout/shaper_hb.h"

#include "fonts/face_cache.h"

#include <hb-ft.h>

namespace vellix::detail {

namespace {

// The glyph for a character: FreeType's answer for the face's character map
// in force, as hb-ft's own function finds it (with its retry at U+F000 and
// up for a symbol font), but through the face entry's cache of it.
hb_bool_t cached_nominal_glyph(hb_font_t *, void *font_data, hb_codepoint_t unicode, hb_codepoint_t *glyph,
                               void *) {
    auto *face = static_cast<FaceCacheEntry *>(font_data);
    FT_UInt index = char_index(face, unicode);
    const FT_CharMap map = face->face->charmap;
    if (index == 0 && unicode <= 0x00FFu && map && map->encoding == FT_ENCODING_MS_SYMBOL)
        index = FT_Get_Char_Index(face->face, 0xF000u + unicode);
    *glyph = index;
    return index != 0;
}

hb_font_funcs_t *cached_funcs() {
    static hb_font_funcs_t *funcs = [] {
        hb_font_funcs_t *f = hb_font_funcs_create();
        hb_font_funcs_set_nominal_glyph_func(f, cached_nominal_glyph, nullptr, nullptr);
        hb_font_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

// hb_ft_font_create takes the face's size as it stands (the entry's, set
// once when it was opened and never changed), HarfBuzz's scale from the
// size's x_scale and y_scale, its ppem from the size's ppem, and the load
// flags FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING for advances and outlines:
// exactly what hb-shape's FreeType functions set up from the same size.
// A sub-font over it answers the character look-ups from the face entry's
// cache and hands everything else (advances, GPOS, variation selectors) to
// hb-ft; it inherits the scale and ppem.  The fonts don't own the face;
// the face cache destroys the sub-font, and with it the parent, before it
// closes the face.
hb_font_t *shaping_font(FaceCacheEntry *face) {
    FaceRecord *record = face_record(face);
    if (record->shaping_font) return record->shaping_font;
    hb_font_t *parent = hb_ft_font_create(face->face, nullptr);
    if (parent == hb_font_get_empty()) return nullptr;
    hb_font_t *font = hb_font_create_sub_font(parent);
    hb_font_destroy(parent);
    if (font == hb_font_get_empty()) return nullptr;
    hb_font_set_funcs(font, cached_funcs(), face, nullptr);
    record->shaping_font = font;
    return font;
}

Shaper::Shaper() : buffer_(hb_buffer_create()) {}

Shaper::~Shaper() { hb_buffer_destroy(buffer_); }

Sint32 Shaper::shape(FaceCacheEntry *face, const ShapeRun &run) {
    infos_ = nullptr;
    positions_ = nullptr;
    if (run.start < 0 || run.length < 0 || run.start > run.paragraph_length ||
        run.length > run.paragraph_length - run.start)
        return -1;
    hb_font_t *font = shaping_font(face);
    if (!font) return -1;

    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_codepoints(buffer_, run.paragraph, run.paragraph_length, static_cast<unsigned>(run.start),
                             run.length);
    hb_buffer_set_script(buffer_, run.script);
    hb_buffer_set_direction(buffer_, run.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (run.language) hb_buffer_set_language(buffer_, hb_language_from_string(run.language, -1));
    // Fills in the default language when none was set.
    hb_buffer_guess_segment_properties(buffer_);
    // A run that starts or ends its paragraph gets the special handling of
    // a text's edges (a mark there gets a dotted circle to sit on, as
    // HarfBuzz shows a broken cluster).
    unsigned flags = HB_BUFFER_FLAG_DEFAULT;
    if (run.start == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (run.start + run.length == run.paragraph_length) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(buffer_, static_cast<hb_buffer_flags_t>(flags));

    hb_shape(font, buffer_, nullptr, 0);
    if (!hb_buffer_allocation_successful(buffer_)) return -1;

    unsigned count = 0;
    infos_ = hb_buffer_get_glyph_infos(buffer_, &count);
    positions_ = hb_buffer_get_glyph_positions(buffer_, nullptr);
    return static_cast<Sint32>(count);
}

}  // namespace vellix::detail
