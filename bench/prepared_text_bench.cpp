// Prepared texts (VellixText) against SDL_ttf 2.0 and against floors, in one
// run: drawing the Latin prose onto a 32-bit and an 8-bit palettized surface,
// creating it wrapped, and rendering it into a label surface.
//
// The prepared text holds the benchmark's own lines (joined by line breaks),
// so it draws the glyphs the peer draws:
//   draw:        VellixTextDraw against TTF_RenderUTF8_Blended + blit + free of
//                each line;
//   argb floor:  the same glyphs, each already in an ARGB 8888 surface (the
//                layout of a prepared text's scratch surface), blitted with
//                SDL_UpperBlit and nothing else;
//   sse2 floor:  the same glyphs' 8-bit coverage blended straight into the
//                32-bit destination in white by SSE2, four pixels at a time
//                with SDL's per-pixel-alpha rule, nothing else: for the
//                Latin lines (against draw), the CJK paragraph prepared once
//                (against cjk/draw) and the lines' label (a cleared ARGB
//                surface made and freed, against label);
//   palettized:  both drawings onto an 8-bit surface with a 256-colour
//                palette, and the plain drawing call for comparison;
//   create:      VellixTextFromUTF8 of the whole prose wrapped at 800 pixels
//                (and freed) against SDL_GetTextSizeUTF8 of the same text,
//                shaped and with VELLIX_TEXT_PER_CHARACTER;
//   rewrap:      VellixTextSetWrapWidth of the prose, made once, between
//                800 and 763 pixels, against create;
//   label:       VellixTextToSurface (and SDL_FreeSurface) against
//                TTF_RenderUTF8_Blended (and free) of each line;
//   short label: a 10-character label made, drawn and freed each time,
//                against TTF_RenderUTF8_Blended, blit and free;
//   cjk:         the 1 000 Han characters as one paragraph wrapped at 800
//                pixels, made, drawn and freed each time, and made alone;
//   shaped:      creating and drawing the lines as shaped text against the
//                same with VELLIX_TEXT_PER_CHARACTER;
//   world:       the Arabic and Devanagari paragraphs of world_paragraphs.h,
//                made (shaped), drawn and freed each time, as SDL2_ttf's
//                TTF_RenderUTF8_Blended shapes and renders each line each
//                time in bench/sdl2_ttf_peer.cpp (bench/run-shaping runs
//                both and prints the ratio); and drawn alone, prepared once.
//   edit:        VellixTextMoveCaret (each of the ten moves) and
//                VellixTextHitTest on the prose wrapped at 800
//                pixels, from offsets and points spread over it: one call
//                each, in microseconds (at most 1).
#include "bench_support.h"
#include "pango_peer.h"
#include "world_paragraphs.h"

#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <vector>

namespace {

using namespace bench;

constexpr int kWrapWidth = 800;

// 1024x768, 8 bits per pixel: a 6x6x6 colour cube and a ramp of 40 greys.
SDL_Surface *palettized() {
    static SDL_Surface *surface = [] {
        SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 1024, 768, 8, 0, 0, 0, 0);
        if (!s) return s;
        SDL_Color colours[256];
        int n = 0;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) colours[n++] = {Uint8(r * 51), Uint8(g * 51), Uint8(b * 51), 0};
        for (int i = 0; n < 256; ++i) {
            const Uint8 grey = Uint8(6 + i * 249 / 39);
            colours[n++] = {grey, grey, grey, 0};
        }
        SDL_SetColors(s, colours, 0, 256);
        return s;
    }();
    return surface;
}

// ---- the peer: SDL_ttf, one line at a time ------------------------------------

void peer_lines(benchmark::State &state, SDL_Surface *dst) {
    TTF_Font *font = peer_font(kLatinFont);
    if (!font) return state.SkipWithError("TTF_OpenFont failed");
    if (!dst) return state.SkipWithError("no destination surface");
    const SDL_Color white = {255, 255, 255, 0};
    const auto &lines = latin_lines();
    auto pass = [&] {
        int y = kFirstBaseline;
        for (const std::string &line : lines) {
            SDL_Surface *text = TTF_RenderUTF8_Blended(font, line.c_str(), white);
            SDL_Rect at = {Sint16(kLeft), Sint16(y - TTF_FontAscent(font)), 0, 0};
            SDL_BlitSurface(text, nullptr, dst, &at);
            SDL_FreeSurface(text);
            y += kLineSkip;
        }
    };
    pass();
    for (auto _ : state) pass();
}

void draw_peer(benchmark::State &state) { peer_lines(state, destination()); }
void palettized_peer(benchmark::State &state) { peer_lines(state, palettized()); }

void label_peer(benchmark::State &state) {
    TTF_Font *font = peer_font(kLatinFont);
    if (!font) return state.SkipWithError("TTF_OpenFont failed");
    const SDL_Color white = {255, 255, 255, 0};
    const auto &lines = latin_lines();
    auto pass = [&] {
        for (const std::string &line : lines) SDL_FreeSurface(TTF_RenderUTF8_Blended(font, line.c_str(), white));
    };
    pass();
    for (auto _ : state) pass();
}

// ---- the floors and the plain calls -----------------------------------------------

// The glyphs of the lines as the per-character layout places them (kerning,
// bearings; spaces not composited), each in an ARGB 8888 surface with the
// text colour and its coverage in alpha.
struct PlacedGlyph {
    int x, y;
    SDL_Surface *argb;
};

const std::vector<PlacedGlyph> &latin_glyphs() {
    static std::vector<PlacedGlyph> placed;
    static bool done = false;
    if (done) return placed;
    done = true;
    for_each_latin_glyph([](const GlyphCacheEntry *glyph, int x, int y) {
        const int w = int(glyph->bitmap.width), h = int(glyph->bitmap.rows);
        SDL_Surface *s =
            SDL_CreateRGBSurface(SDL_SRCALPHA, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        if (!s) return;
        for (int row = 0; row < h; ++row) {
            Uint32 *out = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(s->pixels) + row * s->pitch);
            const Uint8 *in = glyph->bitmap.buffer + row * glyph->bitmap.pitch;
            for (int col = 0; col < w; ++col) out[col] = Uint32(in[col]) << 24 | 0xFFFFFF;
        }
        placed.push_back({x, y, s});
    });
    return placed;
}

void argb_floor(benchmark::State &state) {
    start_vellix(state);
    SDL_Surface *dst = destination();
    const auto &placed = latin_glyphs();
    if (placed.empty()) return state.SkipWithError("no glyphs");
    for (auto _ : state) {
        for (const PlacedGlyph &g : placed) {
            SDL_Rect at = {Sint16(g.x), Sint16(g.y), 0, 0};
            SDL_UpperBlit(g.argb, nullptr, dst, &at);
        }
    }
}

// A glyph's coverage and the top-left it is blended at.
struct PlacedCoverage {
    const FT_Bitmap *bitmap;
    int x, y;
};

// Blends white at each pixel's coverage into a 32-bit surface by SDL's
// per-pixel-alpha rule, d + ((s - d) * a >> 8) per channel, clipped to the
// surface: SSE2 four pixels at a time where the machine has it, one at a
// time for the rest of a row.
void blend_floor(SDL_Surface *dst, const std::vector<PlacedCoverage> &placed) {
    for (const PlacedCoverage &g : placed) {
        const int w = int(g.bitmap->width), h = int(g.bitmap->rows);
        const int x0 = g.x < 0 ? -g.x : 0, y0 = g.y < 0 ? -g.y : 0;
        const int x1 = g.x + w > dst->w ? dst->w - g.x : w, y1 = g.y + h > dst->h ? dst->h - g.y : h;
        for (int row = y0; row < y1; ++row) {
            const Uint8 *in = g.bitmap->buffer + row * g.bitmap->pitch;
            Uint32 *out = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(dst->pixels) + (g.y + row) * dst->pitch) + g.x;
            int col = x0;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            const __m128i white = _mm_set1_epi16(255);
            for (; col + 4 <= x1; col += 4) {
                Uint32 cover;
                std::memcpy(&cover, in + col, 4);
                if (cover == 0) continue;
                // Each coverage byte spread over its pixel's four channels.
                __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(cover)), zero);
                a = _mm_unpacklo_epi16(a, a);
                const __m128i a_lo = _mm_unpacklo_epi32(a, a), a_hi = _mm_unpackhi_epi32(a, a);
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out + col));
                const __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
                const __m128i r_lo =
                    _mm_add_epi16(d_lo, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(white, d_lo), a_lo), 8));
                const __m128i r_hi =
                    _mm_add_epi16(d_hi, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(white, d_hi), a_hi), 8));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + col), _mm_packus_epi16(r_lo, r_hi));
            }
#endif
            for (; col < x1; ++col) {
                const Uint32 a = in[col];
                if (a == 0) continue;
                Uint32 d = out[col], r = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const int c = int((d >> shift) & 0xFF);
                    r |= Uint32(c + ((255 - c) * int(a) >> 8)) << shift;
                }
                out[col] = r;
            }
        }
    }
}

// The Latin lines' glyphs where argb_floor blits them.
const std::vector<PlacedCoverage> &latin_coverage() {
    static std::vector<PlacedCoverage> placed;
    static bool done = false;
    if (done) return placed;
    done = true;
    for_each_latin_glyph([](const GlyphCacheEntry *glyph, int x, int y) { placed.push_back({&glyph->bitmap, x, y}); });
    return placed;
}

void sse2_floor(benchmark::State &state) {
    start_vellix(state);
    SDL_Surface *dst = destination();
    const auto &placed = latin_coverage();
    if (placed.empty()) return state.SkipWithError("no glyphs");
    for (auto _ : state) blend_floor(dst, placed);
}

void palettized_plain(benchmark::State &state) {
    start_vellix(state);
    SDL_Surface *dst = palettized();
    if (!dst) return state.SkipWithError("no palettized surface");
    const FontDesc desc = describe(kLatinFont);
    const auto &lines = latin_lines();
    auto pass = [&] {
        int y = kFirstBaseline;
        for (const std::string &line : lines) {
            SDL_RenderTextUTF8(dst, kLeft, y, line.c_str(), &desc, nullptr);
            y += kLineSkip;
        }
    };
    pass();
    for (auto _ : state) pass();
}

void create_plain(benchmark::State &state) {
    start_vellix(state);
    const FontDesc desc = describe(kLatinFont);
    Sint32 width = 0;
    auto pass = [&] {
        SDL_GetTextSizeUTF8(kProse, &desc, nullptr, &width, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    pass();
    for (auto _ : state) pass();
    benchmark::DoNotOptimize(width);
}

// ---- prepared texts ------------------------------------------------------------------

// The benchmark's lines, joined by line breaks.
std::string joined_lines() {
    std::string text;
    for (const std::string &line : latin_lines()) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// The lines as one prepared text, made once (and freed before the library
// stops); flags picks the layout.
const VellixText *prepared_lines(Uint32 flags) {
    static VellixText *texts[2] = {nullptr, nullptr};
    VellixText *&text = texts[flags & VELLIX_TEXT_PER_CHARACTER ? 1 : 0];
    if (!text) {
        const FontDesc desc = describe(kLatinFont);
        VellixTextOptions options;
        std::memset(&options, 0, sizeof options);
        options.flags = flags;
        text = VellixTextFromUTF8(joined_lines().c_str(), &desc, nullptr, &options);
    }
    return text;
}

void draw_prepared(benchmark::State &state, SDL_Surface *dst, Uint32 flags) {
    start_vellix(state);
    const VellixText *text = prepared_lines(flags);
    if (!text) return state.SkipWithError(SDL_GetError());
    if (!dst) return state.SkipWithError("no destination surface");
    // The first baseline where the peer's is.
    VellixTextLine first;
    if (VellixTextGetLine(text, 0, &first) != 0) return state.SkipWithError(SDL_GetError());
    const int top = kFirstBaseline - first.baseline;
    if (VellixTextDraw(dst, kLeft, top, text) != 0) return state.SkipWithError(SDL_GetError());
    for (auto _ : state) VellixTextDraw(dst, kLeft, top, text);
}

void draw_ours(benchmark::State &state) { draw_prepared(state, destination(), 0); }
void draw_per_character(benchmark::State &state) {
    draw_prepared(state, destination(), VELLIX_TEXT_PER_CHARACTER);
}
void palettized_ours(benchmark::State &state) { draw_prepared(state, palettized(), 0); }

void create_prepared(benchmark::State &state, const char *source, Sint32 wrap_width, Uint32 flags) {
    start_vellix(state);
    const FontDesc desc = describe(kLatinFont);
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    options.wrap_width = wrap_width;
    options.flags = flags;
    VellixText *warm = VellixTextFromUTF8(source, &desc, nullptr, &options);
    if (!warm) return state.SkipWithError(SDL_GetError());
    VellixTextFree(warm);
    for (auto _ : state) VellixTextFree(VellixTextFromUTF8(source, &desc, nullptr, &options));
}

void create_ours(benchmark::State &state) { create_prepared(state, kProse, kWrapWidth, 0); }
void create_per_character(benchmark::State &state) {
    create_prepared(state, kProse, kWrapWidth, VELLIX_TEXT_PER_CHARACTER);
}
void create_lines(benchmark::State &state) { create_prepared(state, joined_lines().c_str(), 0, 0); }
void create_lines_per_character(benchmark::State &state) {
    create_prepared(state, joined_lines().c_str(), 0, VELLIX_TEXT_PER_CHARACTER);
}

// The prose made at the wrap width once, then set in turn to a narrower
// width and back, each setting laying it out again (against create/ours,
// making it at the width and freeing it).
void rewrap_ours(benchmark::State &state) {
    start_vellix(state);
    const FontDesc desc = describe(kLatinFont);
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    options.wrap_width = kWrapWidth;
    VellixText *text = VellixTextFromUTF8(kProse, &desc, nullptr, &options);
    if (!text) return state.SkipWithError(SDL_GetError());
    Sint32 width = kWrapWidth;
    for (auto _ : state) {
        width = width == kWrapWidth ? kWrapWidth - 37 : kWrapWidth;
        VellixTextSetWrapWidth(text, width);
    }
    VellixTextFree(text);
}

// ---- short labels and the CJK paragraph ----------------------------------------------

constexpr const char *kShortLabel = "Lighthouse";  // 10 characters
constexpr int kLabelBaseline = 40;

void short_label_ours(benchmark::State &state) {
    start_vellix(state);
    SDL_Surface *dst = destination();
    const FontDesc desc = describe(kLatinFont);
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    auto pass = [&] {
        VellixText *text = VellixTextFromUTF8(kShortLabel, &desc, nullptr, &options);
        VellixTextDraw(dst, kLeft, kLabelBaseline, text);
        VellixTextFree(text);
    };
    pass();
    for (auto _ : state) pass();
}

void short_label_peer(benchmark::State &state) {
    TTF_Font *font = peer_font(kLatinFont);
    if (!font) return state.SkipWithError("TTF_OpenFont failed");
    SDL_Surface *dst = destination();
    const SDL_Color white = {255, 255, 255, 0};
    auto pass = [&] {
        SDL_Surface *s = TTF_RenderUTF8_Blended(font, kShortLabel, white);
        SDL_Rect at = {Sint16(kLeft), Sint16(kLabelBaseline), 0, 0};
        SDL_BlitSurface(s, nullptr, dst, &at);
        SDL_FreeSurface(s);
    };
    pass();
    for (auto _ : state) pass();
}

void cjk_prepared(benchmark::State &state, bool draw) {
    start_vellix(state);
    const std::string &paragraph = cjk_paragraph();
    if (paragraph.empty()) return state.SkipWithError("CJK font missing or too small");
    SDL_Surface *dst = destination();
    const FontDesc desc = describe(kCjkFont);
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    options.wrap_width = kPeerWrapWidth;
    auto pass = [&] {
        VellixText *text = VellixTextFromUTF8(paragraph.c_str(), &desc, nullptr, &options);
        if (draw) VellixTextDraw(dst, kLeft, 0, text);
        VellixTextFree(text);
    };
    pass();
    for (auto _ : state) pass();
}

// The CJK paragraph wrapped as cjk_prepared wraps it, made once.
const VellixText *cjk_text() {
    static VellixText *text = nullptr;
    if (!text && !cjk_paragraph().empty()) {
        const FontDesc desc = describe(kCjkFont);
        VellixTextOptions options;
        std::memset(&options, 0, sizeof options);
        options.wrap_width = kPeerWrapWidth;
        text = VellixTextFromUTF8(cjk_paragraph().c_str(), &desc, nullptr, &options);
    }
    return text;
}

void cjk_draw(benchmark::State &state) {
    start_vellix(state);
    const VellixText *text = cjk_text();
    if (!text) return state.SkipWithError("CJK font missing or too small");
    SDL_Surface *dst = destination();
    VellixTextDraw(dst, kLeft, 0, text);
    for (auto _ : state) VellixTextDraw(dst, kLeft, 0, text);
}

// The CJK glyphs at the prepared text's carets: one glyph per character,
// every line as tall as the first (one face, one size).
void cjk_sse2_floor(benchmark::State &state) {
    start_vellix(state);
    const VellixText *text = cjk_text();
    if (!text) return state.SkipWithError("CJK font missing or too small");
    static std::vector<PlacedCoverage> placed;
    if (placed.empty()) {
        FontDesc desc = describe(kCjkFont);
        VellixTextLine first;
        if (VellixGetFontFace(&desc) != 0 || VellixTextGetLine(text, 0, &first) != 0)
            return state.SkipWithError(SDL_GetError());
        const auto &points = cjk_code_points();
        for (std::size_t i = 0; i < points.size(); ++i) {
            Sint32 x = 0, y = 0;
            if (VellixTextGetCaret(text, Sint32(i * 3), &x, &y, nullptr) != 0) continue;
            const GlyphCacheEntry *glyph = VellixGetGlyph(&desc, FT_Get_Char_Index(desc.face->face, points[i]));
            if (glyph && glyph->bitmap.width > 0 && glyph->bitmap.rows > 0)
                placed.push_back({&glyph->bitmap, kLeft + x + glyph->left, y + first.baseline - glyph->top});
        }
    }
    SDL_Surface *dst = destination();
    for (auto _ : state) blend_floor(dst, placed);
}

// A label's floor: a cleared ARGB surface of the lines' box made, the
// lines' coverage blended into it, and freed.
void label_sse2_floor(benchmark::State &state) {
    start_vellix(state);
    const VellixText *text = prepared_lines(0);
    if (!text) return state.SkipWithError(SDL_GetError());
    Sint32 w = 0, h = 0;
    VellixTextLine first;
    if (VellixTextGetSize(text, &w, &h) != 0 || VellixTextGetLine(text, 0, &first) != 0)
        return state.SkipWithError(SDL_GetError());
    std::vector<PlacedCoverage> placed = latin_coverage();
    const int top = kFirstBaseline - first.baseline;
    for (PlacedCoverage &g : placed) {
        g.x -= kLeft;
        g.y -= top;
    }
    for (auto _ : state) {
        SDL_Surface *label =
            SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        blend_floor(label, placed);
        SDL_FreeSurface(label);
    }
}

void cjk_create_draw(benchmark::State &state) { cjk_prepared(state, true); }
void cjk_create(benchmark::State &state) { cjk_prepared(state, false); }

void label_ours(benchmark::State &state) {
    start_vellix(state);
    const VellixText *text = prepared_lines(0);
    if (!text) return state.SkipWithError(SDL_GetError());
    SDL_Surface *warm = VellixTextToSurface(text);
    if (!warm) return state.SkipWithError(SDL_GetError());
    SDL_FreeSurface(warm);
    for (auto _ : state) SDL_FreeSurface(VellixTextToSurface(text));
}

// The prose wrapped at 800 pixels, made once.
VellixText *prose_text() {
    static VellixText *text = nullptr;
    if (!text) {
        const FontDesc desc = describe(kLatinFont);
        VellixTextOptions options;
        std::memset(&options, 0, sizeof options);
        options.wrap_width = kWrapWidth;
        text = VellixTextFromUTF8(kProse, &desc, nullptr, &options);
    }
    return text;
}

// A move from offsets 97 bytes apart, round the paragraph.
void move_caret(benchmark::State &state, int move) {
    start_vellix(state);
    const VellixText *text = prose_text();
    if (!text) return state.SkipWithError(SDL_GetError());
    const Sint32 length = static_cast<Sint32>(std::strlen(kProse));
    Sint32 offset = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VellixTextMoveCaret(text, offset, move));
        offset += 97;
        if (offset > length) offset -= length;
    }
}

void move_previous(benchmark::State &state) { move_caret(state, VELLIX_CARET_PREVIOUS); }
void move_next(benchmark::State &state) { move_caret(state, VELLIX_CARET_NEXT); }
void move_left(benchmark::State &state) { move_caret(state, VELLIX_CARET_LEFT); }
void move_right(benchmark::State &state) { move_caret(state, VELLIX_CARET_RIGHT); }
void move_word_previous(benchmark::State &state) { move_caret(state, VELLIX_CARET_WORD_PREVIOUS); }
void move_word_next(benchmark::State &state) { move_caret(state, VELLIX_CARET_WORD_NEXT); }
void move_line_start(benchmark::State &state) { move_caret(state, VELLIX_CARET_LINE_START); }
void move_line_end(benchmark::State &state) { move_caret(state, VELLIX_CARET_LINE_END); }
void move_up(benchmark::State &state) { move_caret(state, VELLIX_CARET_UP); }
void move_down(benchmark::State &state) { move_caret(state, VELLIX_CARET_DOWN); }

// Hit tests at points 37 pixels apart across and 7 down, round the box.
void hit_test(benchmark::State &state) {
    start_vellix(state);
    const VellixText *text = prose_text();
    if (!text) return state.SkipWithError(SDL_GetError());
    Sint32 width = 0, height = 0;
    if (VellixTextGetSize(text, &width, &height) != 0) return state.SkipWithError(SDL_GetError());
    Sint32 x = 0, y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VellixTextHitTest(text, x, y));
        x += 37;
        if (x > width) x -= width, y = (y + 7) % height;
    }
}

void free_prepared() {
    for (Uint32 flags : {Uint32(0), Uint32(VELLIX_TEXT_PER_CHARACTER)})
        VellixTextFree(const_cast<VellixText *>(prepared_lines(flags)));
    VellixTextFree(prose_text());
}

// One prepared text of a paragraph's lines, its lines starting at the
// left margin (right to left: ending at the right margin, as the peer
// places them).
template <std::size_t N>
VellixText *world_text(const char *font, const char *const (&lines)[N]) {
    std::string text;
    for (const char *line : lines) text += (text.empty() ? "" : "\n") + std::string(line);
    FontDesc desc = describe(font);
    desc.size = bench_text::kParagraphSize;
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    options.wrap_width = destination()->w - 2 * bench_text::kParagraphLeft;
    options.align = VELLIX_ALIGN_START;
    return VellixTextFromUTF8(text.c_str(), &desc, nullptr, &options);
}

template <std::size_t N>
void world_create(benchmark::State &state, const char *font, const char *const (&lines)[N]) {
    start_vellix(state);
    VellixText *warm = world_text(font, lines);
    if (!warm) return state.SkipWithError(SDL_GetError());
    VellixTextFree(warm);
    for (auto _ : state) VellixTextFree(world_text(font, lines));
}

template <std::size_t N>
void world_paragraph(benchmark::State &state, const char *font, const char *const (&lines)[N], bool prepared_once) {
    start_vellix(state);
    SDL_Surface *dst = destination();
    VellixText *warm = world_text(font, lines);
    if (!warm) return state.SkipWithError(SDL_GetError());
    VellixTextDraw(dst, bench_text::kParagraphLeft, bench_text::kParagraphTop, warm);
    if (prepared_once) {
        for (auto _ : state) VellixTextDraw(dst, bench_text::kParagraphLeft, bench_text::kParagraphTop, warm);
    } else {
        for (auto _ : state) {
            VellixText *text = world_text(font, lines);
            VellixTextDraw(dst, bench_text::kParagraphLeft, bench_text::kParagraphTop, text);
            VellixTextFree(text);
        }
    }
    VellixTextFree(warm);
    benchmark::DoNotOptimize(dst->pixels);
}

void arabic_ours(benchmark::State &state) {
    world_paragraph(state, bench_text::kArabicFont, bench_text::kArabicLines, false);
}
void devanagari_ours(benchmark::State &state) {
    world_paragraph(state, bench_text::kDevanagariFont, bench_text::kDevanagariLines, false);
}
void arabic_draw(benchmark::State &state) {
    world_paragraph(state, bench_text::kArabicFont, bench_text::kArabicLines, true);
}
void devanagari_draw(benchmark::State &state) {
    world_paragraph(state, bench_text::kDevanagariFont, bench_text::kDevanagariLines, true);
}

void arabic_create(benchmark::State &state) {
    world_create(state, bench_text::kArabicFont, bench_text::kArabicLines);
}
void devanagari_create(benchmark::State &state) {
    world_create(state, bench_text::kDevanagariFont, bench_text::kDevanagariLines);
}

BENCHMARK(arabic_ours)->Name("arabic/ours")->Apply(timed);
BENCHMARK(arabic_create)->Name("arabic/create")->Apply(timed);
BENCHMARK(devanagari_create)->Name("devanagari/create")->Apply(timed);
BENCHMARK(devanagari_ours)->Name("devanagari/ours")->Apply(timed);
BENCHMARK(arabic_draw)->Name("arabic/draw")->Apply(timed);
BENCHMARK(devanagari_draw)->Name("devanagari/draw")->Apply(timed);
BENCHMARK(draw_ours)->Name("draw/ours")->Apply(timed);
BENCHMARK(draw_per_character)->Name("draw/per_character")->Apply(timed);
BENCHMARK(palettized_ours)->Name("palettized/ours")->Apply(timed);
BENCHMARK(create_ours)->Name("create/ours")->Apply(timed);
BENCHMARK(rewrap_ours)->Name("rewrap/ours")->Apply(timed);
BENCHMARK(create_per_character)->Name("create/per_character")->Apply(timed);
BENCHMARK(create_lines)->Name("create/lines")->Apply(timed);
BENCHMARK(create_lines_per_character)->Name("create/lines_per_character")->Apply(timed);
BENCHMARK(label_ours)->Name("label/ours")->Apply(timed);
BENCHMARK(move_previous)->Name("edit/move_previous")->Apply(timed);
BENCHMARK(move_next)->Name("edit/move_next")->Apply(timed);
BENCHMARK(move_left)->Name("edit/move_left")->Apply(timed);
BENCHMARK(move_right)->Name("edit/move_right")->Apply(timed);
BENCHMARK(move_word_previous)->Name("edit/move_word_previous")->Apply(timed);
BENCHMARK(move_word_next)->Name("edit/move_word_next")->Apply(timed);
BENCHMARK(move_line_start)->Name("edit/move_line_start")->Apply(timed);
BENCHMARK(move_line_end)->Name("edit/move_line_end")->Apply(timed);
BENCHMARK(move_up)->Name("edit/move_up")->Apply(timed);
BENCHMARK(move_down)->Name("edit/move_down")->Apply(timed);
BENCHMARK(hit_test)->Name("edit/hit_test")->Apply(timed);
BENCHMARK(short_label_ours)->Name("short_label/ours")->Apply(timed);
BENCHMARK(cjk_create_draw)->Name("cjk/create_draw")->Apply(timed);
BENCHMARK(cjk_create)->Name("cjk/create")->Apply(timed);
BENCHMARK(cjk_draw)->Name("cjk/draw")->Apply(timed);

BENCHMARK(draw_peer)->Name("draw/peer")->Apply(timed);
BENCHMARK(argb_floor)->Name("draw/argb_floor")->Apply(timed);
BENCHMARK(sse2_floor)->Name("draw/sse2_floor")->Apply(timed);
BENCHMARK(cjk_sse2_floor)->Name("cjk/sse2_floor")->Apply(timed);
BENCHMARK(label_sse2_floor)->Name("label/sse2_floor")->Apply(timed);
BENCHMARK(palettized_peer)->Name("palettized/peer")->Apply(timed);
BENCHMARK(palettized_plain)->Name("palettized/plain")->Apply(timed);
BENCHMARK(create_plain)->Name("create/plain_measure")->Apply(timed);
BENCHMARK(label_peer)->Name("label/peer")->Apply(timed);
BENCHMARK(short_label_peer)->Name("short_label/peer")->Apply(timed);

}  // namespace

int main(int argc, char **argv) {
    MedianReporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    print_line(reporter, "prepared draw", "draw/ours", "draw/peer", 0.5);
    print_line(reporter, "prepared draw vs argb floor", "draw/ours", "draw/argb_floor", 1.3);
    print_line(reporter, "prepared draw vs sse2 floor", "draw/ours", "draw/sse2_floor", 1.5);
    print_line(reporter, "cjk draw vs sse2 floor", "cjk/draw", "cjk/sse2_floor", 1.5);
    print_line(reporter, "prepared label vs sse2 floor", "label/ours", "label/sse2_floor", 1.5);
    print_line(reporter, "prepared draw palettized", "palettized/ours", "palettized/peer", 1.0);
    print_line(reporter, "plain draw palettized", "palettized/plain", "palettized/peer");
    print_line(reporter, "prepared create wrapped", "create/ours", "create/plain_measure", 2.0);
    print_line(reporter, "set wrap width vs create", "rewrap/ours", "create/ours", 0.35);
    print_line(reporter, "prepared create wrapped per character", "create/per_character", "create/plain_measure", 2.0);
    print_line(reporter, "per character create vs measure", "create/lines_per_character", "create/plain_measure",
               2.0);
    print_line(reporter, "prepared label", "label/ours", "label/peer", 0.6);
    print_line(reporter, "short label", "short_label/ours", "short_label/peer");
    // Pango's side, when the program was built with it (pango_peer.cpp).
    print_line(reporter, "cjk create and draw vs pango", "cjk/create_draw", "cjk/pango_create_draw", 1 / 1.5);
    print_line(reporter, "cjk create vs pango", "cjk/create", "cjk/pango_create");
    print_line(reporter, "arabic create vs pango", "arabic/create", "arabic/pango_create", 1 / 2.0);
    print_line(reporter, "arabic create and draw vs pango", "arabic/ours", "arabic/pango_create_draw");
    print_line(reporter, "devanagari create vs pango", "devanagari/create", "devanagari/pango_create", 1 / 4.0);
    print_line(reporter, "devanagari create and draw vs pango", "devanagari/ours", "devanagari/pango_create_draw");
    print_line(reporter, "shaped create vs per character", "create/lines", "create/lines_per_character", 1.5);
    print_line(reporter, "shaped draw vs per character", "draw/ours", "draw/per_character", 1.0);
    // The SDL2_ttf side runs in a process of its own: bench/run-shaping
    // divides these by its figures.
    for (const char *name : {"arabic/ours", "devanagari/ours", "arabic/draw", "devanagari/draw"}) {
        const auto found = reporter.medians.find(name);
        if (found == reporter.medians.end()) {
            std::printf("world %s: not measured\n", name);
        } else {
            std::printf("world %s: %.1f us per paragraph\n", name, found->second);
        }
    }
    for (const char *name :
         {"edit/move_previous", "edit/move_next", "edit/move_left", "edit/move_right", "edit/move_word_previous",
          "edit/move_word_next", "edit/move_line_start", "edit/move_line_end", "edit/move_up", "edit/move_down",
          "edit/hit_test"}) {
        const auto found = reporter.medians.find(name);
        if (found == reporter.medians.end()) {
            std::printf("%s: not measured\n", name);
        } else {
            std::printf("%s: %.3f us per call (at most 1)\n", name, found->second);
        }
    }
    free_prepared();
    stop_vellix();
    stop_peer();
    return 0;
}
