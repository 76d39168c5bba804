// The peer of the shaped-paragraph benchmarks: SDL2_ttf (built with
// HarfBuzz) drawing the same Arabic and Devanagari paragraphs the way an
// SDL 2 program does, each line rendered with TTF_RenderUTF8_Blended in the
// script and direction it needs and blitted onto a 32-bit surface.  SDL 2
// and SDL 1.2 can't share a process, so this is a program of its own.
//
// Beside them, the short label of the prepared-text benchmark ("Lighthouse"
// in DejaVu Sans at 16 px) rendered with TTF_RenderUTF8_Blended, blitted
// and freed, as an SDL 2 program makes a label.
//
// After the benchmarks it prints one line per benchmark, from the medians
// of the repetitions (run it with --benchmark_repetitions=N):
//   "peer <name>: X us per paragraph" (or "per label")
#include "world_paragraphs.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

SDL_Surface *destination() {
    static SDL_Surface *dst = SDL_CreateRGBSurface(0, 1024, 768, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    return dst;
}

TTF_Font *open_font(const char *path, const char *script, TTF_Direction direction) {
    TTF_Font *font = TTF_OpenFont(path, bench_text::kParagraphSize);
    if (!font) return nullptr;
    if (TTF_SetFontScriptName(font, script) != 0 || TTF_SetFontDirection(font, direction) != 0) {
        std::fprintf(stderr, "SDL2_ttf without HarfBuzz: %s\n", TTF_GetError());
        TTF_CloseFont(font);
        return nullptr;
    }
    return font;
}

template <std::size_t N>
void paragraph(benchmark::State &state, const char *path, const char *script, TTF_Direction direction,
               const char *const (&lines)[N]) {
    TTF_Font *font = open_font(path, script, direction);
    if (!font) {
        state.SkipWithError("the font can't be opened with shaping");
        return;
    }
    SDL_Surface *dst = destination();
    const SDL_Color white = {255, 255, 255, 255};
    for (auto _ : state) {
        int top = bench_text::kParagraphTop;
        for (const char *line : lines) {
            SDL_Surface *s = TTF_RenderUTF8_Blended(font, line, white);
            if (s) {
                // Right-to-left lines end at the right margin, as ours do.
                SDL_Rect at = {direction == TTF_DIRECTION_RTL ? dst->w - bench_text::kParagraphLeft - s->w
                                                              : bench_text::kParagraphLeft,
                               top, 0, 0};
                SDL_BlitSurface(s, nullptr, dst, &at);
                SDL_FreeSurface(s);
            }
            top += bench_text::kParagraphLineSkip;
        }
        benchmark::DoNotOptimize(dst->pixels);
    }
    TTF_CloseFont(font);
}

void arabic_peer(benchmark::State &state) {
    paragraph(state, bench_text::kArabicFont, "Arab", TTF_DIRECTION_RTL, bench_text::kArabicLines);
}

void devanagari_peer(benchmark::State &state) {
    paragraph(state, bench_text::kDevanagariFont, "Deva", TTF_DIRECTION_LTR, bench_text::kDevanagariLines);
}

// The prepared-text benchmark's short label, font and place
// (prepared_text_bench.cpp).
constexpr const char *kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char *kShortLabel = "Lighthouse";
constexpr int kLabelLeft = 8;
constexpr int kLabelTop = 40;

void short_label_peer(benchmark::State &state) {
    TTF_Font *font = TTF_OpenFont(kLabelFont, 16);
    if (!font) {
        state.SkipWithError("the font can't be opened");
        return;
    }
    SDL_Surface *dst = destination();
    const SDL_Color white = {255, 255, 255, 255};
    auto pass = [&] {
        SDL_Surface *s = TTF_RenderUTF8_Blended(font, kShortLabel, white);
        SDL_Rect at = {kLabelLeft, kLabelTop, 0, 0};
        SDL_BlitSurface(s, nullptr, dst, &at);
        SDL_FreeSurface(s);
    };
    pass();
    for (auto _ : state) pass();
    benchmark::DoNotOptimize(dst->pixels);
    TTF_CloseFont(font);
}

void timed(benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMicrosecond)->UseRealTime(); }

BENCHMARK(arabic_peer)->Name("arabic/peer")->Apply(timed);
BENCHMARK(devanagari_peer)->Name("devanagari/peer")->Apply(timed);
BENCHMARK(short_label_peer)->Name("short_label/peer")->Apply(timed);

// Keeps the median of each benchmark (or its only run without repetitions).
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (median || single) medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> medians;  // microseconds
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "SDL 2 or SDL2_ttf can't start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_version linked = *TTF_Linked_Version();
    std::fprintf(stderr, "SDL2_ttf %d.%d.%d\n", linked.major, linked.minor, linked.patch);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    std::printf("\n");
    for (const char *name : {"arabic", "devanagari", "short_label"}) {
        const auto found = reporter.medians.find(std::string(name) + "/peer");
        if (found == reporter.medians.end())
            std::printf("peer %s: not measured\n", name);
        else
            std::printf("peer %s: %.1f us per %s\n", name, found->second,
                        std::string(name) == "short_label" ? "label" : "paragraph");
    }
    TTF_Quit();
    SDL_Quit();
    return 0;
}
