// Pango 1.50 as a peer of prepared texts, in the same process: pango-cairo
// laying out the same paragraphs in the same font files and wrap widths, and
// drawing them onto a 1024x768 ARGB32 image surface.  Fontconfig is given
// the benchmark's font files alone, so Pango finds no other font, not even
// for a fallback.
//   cjk/pango_create_draw:  the CJK paragraph laid out, drawn and freed;
//   cjk/pango_create:       laid out and freed;
//   <script>/pango_create:  the Arabic or Devanagari paragraph laid out and
//                           freed (bench/world_paragraphs.h);
//   <script>/pango_create_draw: the same, drawn too.
#include "bench_support.h"
#include "pango_peer.h"
#include "world_paragraphs.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <string>

namespace {

using namespace bench;

struct PangoSide {
    PangoContext *context = nullptr;
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
};

// Made once, kept to the end of the program.
const PangoSide &side() {
    static PangoSide s = [] {
        PangoSide made;
        FcConfig *config = FcConfigCreate();
        for (const char *file : {kLatinFont, kCjkFont, bench_text::kArabicFont, bench_text::kDevanagariFont})
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(file));
        PangoFontMap *map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (!map) return made;
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        FcConfigDestroy(config);
        made.context = pango_font_map_create_context(map);
        g_object_unref(map);
        // Grey coverage, as the library draws it.
        cairo_font_options_t *options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(made.context, options);
        cairo_font_options_destroy(options);
        made.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
        made.cr = cairo_create(made.surface);
        cairo_set_source_rgb(made.cr, 1, 1, 1);
        return made;
    }();
    return s;
}

PangoLayout *layout(const char *family, int size, const std::string &text, int width) {
    PangoLayout *made = pango_layout_new(side().context);
    PangoFontDescription *font = pango_font_description_new();
    pango_font_description_set_family_static(font, family);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(made, font);
    pango_font_description_free(font);
    pango_layout_set_width(made, width * PANGO_SCALE);
    pango_layout_set_wrap(made, PANGO_WRAP_WORD);
    pango_layout_set_text(made, text.c_str(), static_cast<int>(text.size()));
    int w = 0, h = 0;
    pango_layout_get_pixel_size(made, &w, &h);  // lays it out
    return made;
}

void paragraph(benchmark::State &state, const char *family, int size, const std::string &text, int width,
               int left, int top, bool draw) {
    if (!side().context) return state.SkipWithError("no Pango font map");
    if (text.empty()) return state.SkipWithError("no text");
    auto pass = [&] {
        PangoLayout *made = layout(family, size, text, width);
        if (draw) {
            cairo_move_to(side().cr, left, top);
            pango_cairo_show_layout(side().cr, made);
        }
        g_object_unref(made);
    };
    {
        // Every character found a glyph in the benchmark's fonts.
        PangoLayout *warm = layout(family, size, text, width);
        const int unknown = pango_layout_get_unknown_glyphs_count(warm);
        g_object_unref(warm);
        if (unknown != 0) return state.SkipWithError("Pango found no glyph for some characters");
    }
    pass();
    for (auto _ : state) pass();
    cairo_surface_flush(side().surface);
}

void cjk(benchmark::State &state, bool draw) {
    start_vellix(state);  // the characters are chosen through the library
    paragraph(state, "WenQuanYi Micro Hei", kSize, cjk_paragraph(), kPeerWrapWidth, kLeft, 0, draw);
}
void cjk_create_draw(benchmark::State &state) { cjk(state, true); }
void cjk_create(benchmark::State &state) { cjk(state, false); }

template <std::size_t N>
void world(benchmark::State &state, const char *family, const char *const (&lines)[N], bool draw) {
    paragraph(state, family, bench_text::kParagraphSize, joined(lines), 1024 - 2 * bench_text::kParagraphLeft,
              bench_text::kParagraphLeft, bench_text::kParagraphTop, draw);
}
void arabic_create(benchmark::State &state) { world(state, "Noto Sans Arabic", bench_text::kArabicLines, false); }
void arabic_create_draw(benchmark::State &state) {
    world(state, "Noto Sans Arabic", bench_text::kArabicLines, true);
}
void devanagari_create(benchmark::State &state) {
    world(state, "Noto Sans Devanagari", bench_text::kDevanagariLines, false);
}
void devanagari_create_draw(benchmark::State &state) {
    world(state, "Noto Sans Devanagari", bench_text::kDevanagariLines, true);
}

BENCHMARK(cjk_create_draw)->Name("cjk/pango_create_draw")->Apply(timed);
BENCHMARK(cjk_create)->Name("cjk/pango_create")->Apply(timed);
BENCHMARK(arabic_create)->Name("arabic/pango_create")->Apply(timed);
BENCHMARK(arabic_create_draw)->Name("arabic/pango_create_draw")->Apply(timed);
BENCHMARK(devanagari_create)->Name("devanagari/pango_create")->Apply(timed);
BENCHMARK(devanagari_create_draw)->Name("devanagari/pango_create_draw")->Apply(timed);

}  // namespace
