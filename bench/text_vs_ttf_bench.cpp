// libvellix against SDL_ttf 2.0 on the same work, in one run: warm Latin and
// CJK drawing, measuring, a cold start, and two floors for Latin drawing.
//
// Each workload is one pass over its whole text.  After the benchmarks the
// program prints one line per workload, from the medians of the repetitions:
//   "<name>: ours X us, peer Y us, ratio Z"
// (run it with --benchmark_repetitions=N; bench/run does).
//
// The floors use the glyphs the library itself cached for the Latin text:
//   blit floor:  each glyph already in the scratch surface's format (32-bit,
//                alpha in the low byte), blitted with SDL_UpperBlit at its
//                position and nothing else: what any drawing that composites
//                through SDL's blitter must spend at least;
//   plain floor: the same coverage blended into the destination by a plain
//                loop: the memory-bound reference.
#include "bench_support.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using namespace bench;

constexpr int kCjkPerLine = 40;

// CJK: 1 000 Han characters spread evenly over the unified ideographs that
// the CJK font maps, in 25 lines of 40, as UNICODE (big-endian) and as the
// native 16-bit text SDL_ttf takes.
struct CjkText {
    std::vector<std::vector<Uint16>> unicode, native;
};

const CjkText &cjk_text() {
    static CjkText text;
    if (!text.native.empty()) return text;
    const std::vector<Uint16> &chosen = cjk_code_points();
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (i % kCjkPerLine == 0) {
            text.unicode.emplace_back();
            text.native.emplace_back();
        }
        const Uint16 cp = chosen[i];
        text.native.back().push_back(cp);
        Uint16 be;
        Uint8 *bytes = reinterpret_cast<Uint8 *>(&be);
        bytes[0] = Uint8(cp >> 8);
        bytes[1] = Uint8(cp);
        text.unicode.back().push_back(be);
    }
    for (auto &line : text.unicode) line.push_back(0);
    for (auto &line : text.native) line.push_back(0);
    return text;
}

// ---- Latin ------------------------------------------------------------------------

void latin_ours(benchmark::State &state) {
    start_vellix(state);
    SDL_Surface *dst = destination();
    const FontDesc desc = describe(kLatinFont);
    const auto &lines = latin_lines();
    auto pass = [&] {
        int y = kFirstBaseline;
        for (const std::string &line : lines) {
            SDL_RenderTextASCII(dst, kLeft, y, line.c_str(), &desc, nullptr);
            y += kLineSkip;
        }
    };
    pass();  // warm the caches
    for (auto _ : state) pass();
}

void latin_peer(benchmark::State &state) {
    TTF_Font *font = peer_font(kLatinFont);
    if (!font) return state.SkipWithError("TTF_OpenFont failed");
    SDL_Surface *dst = destination();
    const SDL_Color white = {255, 255, 255, 0};
    const auto &lines = latin_lines();
    auto pass = [&] {
        int y = kFirstBaseline;
        for (const std::string &line : lines) {
            SDL_Surface *text = TTF_RenderText_Blended(font, line.c_str(), white);
            SDL_Rect at = {Sint16(kLeft), Sint16(y - TTF_FontAscent(font)), 0, 0};
            SDL_BlitSurface(text, nullptr, dst, &at);
            SDL_FreeSurface(text);
            y += kLineSkip;
        }
    };
    pass();
    for (auto _ : state) pass();
}

// The Latin text laid out glyph by glyph from the library's own caches, as
// the drawing call lays it out (kerning, bearings; spaces not composited).
struct PlacedGlyph {
    int x, y, width, rows;
    std::vector<Uint8> coverage;  // rows x width, copied: it outlives a shut-down
    SDL_Surface *scratch;         // the glyph in the scratch surface's format
};

const std::vector<PlacedGlyph> &latin_glyphs() {
    static std::vector<PlacedGlyph> placed;
    static bool done = false;
    if (done) return placed;
    done = true;
    for_each_latin_glyph([](const GlyphCacheEntry *glyph, int x, int y) {
        const int w = int(glyph->bitmap.width), h = int(glyph->bitmap.rows);
        SDL_Surface *s =
            SDL_CreateRGBSurface(SDL_SRCALPHA, w, h, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF);
        if (!s) return;
        const int alpha_byte = s->format->Ashift / 8;
        for (int row = 0; row < h; ++row) {
            Uint8 *out = static_cast<Uint8 *>(s->pixels) + row * s->pitch;
            const Uint8 *in = glyph->bitmap.buffer + row * glyph->bitmap.pitch;
            for (int col = 0; col < w; ++col) {
                const Uint32 white = SDL_MapRGBA(s->format, 255, 255, 255, 0);
                std::memcpy(out + 4 * col, &white, 4);
                out[4 * col + alpha_byte] = in[col];
            }
        }
        std::vector<Uint8> coverage(std::size_t(w) * std::size_t(h));
        for (int row = 0; row < h; ++row)
            std::memcpy(&coverage[std::size_t(row * w)], glyph->bitmap.buffer + row * glyph->bitmap.pitch,
                        std::size_t(w));
        placed.push_back({x, y, w, h, std::move(coverage), s});
    });
    return placed;
}

void latin_blit_floor(benchmark::State &state) {
    start_vellix(state);
    SDL_Surface *dst = destination();
    const auto &placed = latin_glyphs();
    if (placed.empty()) return state.SkipWithError("no glyphs");
    for (auto _ : state) {
        for (const PlacedGlyph &g : placed) {
            SDL_Rect at = {Sint16(g.x), Sint16(g.y), 0, 0};
            SDL_UpperBlit(g.scratch, nullptr, dst, &at);
        }
    }
}

void latin_plain_floor(benchmark::State &state) {
    start_vellix(state);
    SDL_Surface *dst = destination();
    const auto &placed = latin_glyphs();
    if (placed.empty()) return state.SkipWithError("no glyphs");
    const Uint32 r = 255, g = 255, b = 255;
    for (auto _ : state) {
        for (const PlacedGlyph &p : placed) {
            for (int row = 0; row < p.rows; ++row) {
                Uint32 *out = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(dst->pixels) +
                                                         (p.y + row) * dst->pitch) +
                              p.x;
                const Uint8 *cov = &p.coverage[std::size_t(row * p.width)];
                for (int col = 0; col < p.width; ++col) {
                    const Uint32 a = cov[col], d = out[col];
                    const Uint32 dr = d >> 16 & 0xFF, dg = d >> 8 & 0xFF, db = d & 0xFF;
                    out[col] = (dr + ((r - dr) * a >> 8)) << 16 | (dg + ((g - dg) * a >> 8)) << 8 |
                               (db + ((b - db) * a >> 8));
                }
            }
        }
        benchmark::ClobberMemory();
    }
}

// ---- CJK ----------------------------------------------------------------------------

void cjk_ours(benchmark::State &state) {
    start_vellix(state);
    const CjkText &text = cjk_text();
    if (text.unicode.empty()) return state.SkipWithError("CJK font missing or too small");
    SDL_Surface *dst = destination();
    const FontDesc desc = describe(kCjkFont);
    auto pass = [&] {
        int y = kFirstBaseline;
        for (const auto &line : text.unicode) {
            SDL_RenderTextUNICODE(dst, kLeft, y, line.data(), &desc, nullptr);
            y += kLineSkip;
        }
    };
    pass();
    for (auto _ : state) pass();
}

void cjk_peer(benchmark::State &state) {
    start_vellix(state);  // the text is chosen through the library's face
    const CjkText &text = cjk_text();
    if (text.native.empty()) return state.SkipWithError("CJK font missing or too small");
    TTF_Font *font = peer_font(kCjkFont);
    if (!font) return state.SkipWithError("TTF_OpenFont failed");
    SDL_Surface *dst = destination();
    const SDL_Color white = {255, 255, 255, 0};
    auto pass = [&] {
        int y = kFirstBaseline;
        for (const auto &line : text.native) {
            SDL_Surface *s = TTF_RenderUNICODE_Blended(font, line.data(), white);
            SDL_Rect at = {Sint16(kLeft), Sint16(y - TTF_FontAscent(font)), 0, 0};
            SDL_BlitSurface(s, nullptr, dst, &at);
            SDL_FreeSurface(s);
            y += kLineSkip;
        }
    };
    pass();
    for (auto _ : state) pass();
}

// ---- measuring ----------------------------------------------------------------------

void measure_ours(benchmark::State &state) {
    start_vellix(state);
    const FontDesc desc = describe(kLatinFont);
    const auto &lines = latin_lines();
    Sint32 total = 0;
    auto pass = [&] {
        for (const std::string &line : lines) {
            Sint32 width = 0;
            SDL_GetTextSizeASCII(line.c_str(), &desc, nullptr, &width, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
            total += width;
        }
    };
    pass();
    for (auto _ : state) pass();
    benchmark::DoNotOptimize(total);
}

void measure_peer(benchmark::State &state) {
    TTF_Font *font = peer_font(kLatinFont);
    if (!font) return state.SkipWithError("TTF_OpenFont failed");
    const auto &lines = latin_lines();
    int total = 0;
    auto pass = [&] {
        for (const std::string &line : lines) {
            int w = 0, h = 0;
            TTF_SizeText(font, line.c_str(), &w, &h);
            total += w;
        }
    };
    pass();
    for (auto _ : state) pass();
    benchmark::DoNotOptimize(total);
}

// ---- cold ----------------------------------------------------------------------------

void cold_ours(benchmark::State &state) {
    stop_vellix();  // a cold start begins from a stopped library
    SDL_Surface *dst = destination();
    const FontDesc desc = describe(kLatinFont);
    const char *line = latin_lines().front().c_str();
    for (auto _ : state) {
        SDL_InitFreeType();
        SDL_RenderTextASCII(dst, kLeft, kFirstBaseline, line, &desc, nullptr);
        SDL_DoneFreeType();
    }
}

void cold_peer(benchmark::State &state) {
    SDL_Surface *dst = destination();
    const SDL_Color white = {255, 255, 255, 0};
    const char *line = latin_lines().front().c_str();
    stop_peer();  // closes the peer fonts the warm benchmarks share
    for (auto _ : state) {
        TTF_Init();
        TTF_Font *font = TTF_OpenFont(kLatinFont, kSize);
        SDL_Surface *s = TTF_RenderText_Blended(font, line, white);
        SDL_Rect at = {Sint16(kLeft), Sint16(kFirstBaseline - TTF_FontAscent(font)), 0, 0};
        SDL_BlitSurface(s, nullptr, dst, &at);
        SDL_FreeSurface(s);
        TTF_CloseFont(font);
        TTF_Quit();
    }
}

BENCHMARK(latin_ours)->Name("latin/ours")->Apply(timed);
BENCHMARK(latin_peer)->Name("latin/peer")->Apply(timed);
BENCHMARK(latin_blit_floor)->Name("latin/blit_floor")->Apply(timed);
BENCHMARK(latin_plain_floor)->Name("latin/plain_floor")->Apply(timed);
BENCHMARK(cjk_ours)->Name("cjk/ours")->Apply(timed);
BENCHMARK(cjk_peer)->Name("cjk/peer")->Apply(timed);
BENCHMARK(measure_ours)->Name("measure/ours")->Apply(timed);
BENCHMARK(measure_peer)->Name("measure/peer")->Apply(timed);
// Cold last: it stops the library and SDL_ttf that the warm ones share.
BENCHMARK(cold_ours)->Name("cold/ours")->Apply(timed);
BENCHMARK(cold_peer)->Name("cold/peer")->Apply(timed);

}  // namespace

int main(int argc, char **argv) {
    MedianReporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    print_line(reporter, "latin", "latin/ours", "latin/peer");
    print_line(reporter, "latin vs blit floor", "latin/ours", "latin/blit_floor");
    print_line(reporter, "latin vs plain floor", "latin/ours", "latin/plain_floor");
    print_line(reporter, "cjk", "cjk/ours", "cjk/peer");
    print_line(reporter, "measure", "measure/ours", "measure/peer");
    print_line(reporter, "cold", "cold/ours", "cold/peer");
    stop_vellix();
    return 0;
}
