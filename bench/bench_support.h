// What the libvellix-against-SDL_ttf benchmarks share: the Latin prose and
// its lines, the fonts, the destination surface, starting each library once,
// and the summary of medians each program prints after its table:
//   "<name>: ours X us, peer Y us, ratio Z"
#pragma once

#include "vellix.h"

#include "SDL_ttf.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

constexpr const char *kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char *kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kSize = 16;
constexpr int kColumns = 80;
constexpr int kLineSkip = 20;
constexpr int kLeft = 8;
constexpr int kFirstBaseline = 20;

// About 2 000 characters of plain English prose, one paragraph.
extern const char *const kProse;

// The prose in lines of at most kColumns characters, broken at spaces.
const std::vector<std::string> &latin_lines();

// Every inked glyph of the prose's lines in kLatinFont, placed as the plain
// calls place them (kerning table, advances, baselines from kFirstBaseline
// kLineSkip apart, lines from kLeft): the glyph and its bitmap's top-left.
// Does nothing when the font can't be opened.
void for_each_latin_glyph(const std::function<void(const GlyphCacheEntry *glyph, int x, int y)> &place);

// 1 000 Han characters spread evenly over the unified ideographs that
// kCjkFont maps (the library must run: the font is asked through it);
// empty when the font is missing or maps fewer.
const std::vector<Uint16> &cjk_code_points();

// Those characters as UTF-8, one paragraph.
const std::string &cjk_paragraph();

// Lines joined into one text by line feeds.
template <std::size_t N>
std::string joined(const char *const (&lines)[N]) {
    std::string text;
    for (const char *line : lines) text += (text.empty() ? "" : "\n") + std::string(line);
    return text;
}

// A 1024x768 32-bit surface without alpha, made once.
SDL_Surface *destination();

// White, opaque, kSize pixels, font, every other field 0.
FontDesc describe(const char *font);

// Starts libvellix unless it runs already (it stays running).
void start_vellix(benchmark::State &state);
// Stops it, for a benchmark that starts from a stopped library.
void stop_vellix();
bool vellix_running();

// SDL_ttf's font at kSize, opened once per path (null when it can't be).
TTF_Font *peer_font(const char *path);
// Stops SDL_ttf, closing the fonts peer_font opened.
void stop_peer();

// Microseconds, real time.
void timed(benchmark::internal::Benchmark *b);

// Keeps the median of each benchmark (or its only run without repetitions),
// in microseconds, besides the usual console output.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;
    std::map<std::string, double> medians;
    bool cpu_time = false;  // keep CPU time instead of real time
};

// One summary line: ours against peer by their medians, or "not measured";
// a target (the largest ratio wanted) is printed after the ratio, with
// "missed" when the ratio exceeds it.
void print_line(const MedianReporter &r, const char *name, const char *ours, const char *peer,
                double target = 0);

// Runs the registered benchmarks with a MedianReporter and returns it.
// false when the arguments weren't understood.
bool run_benchmarks(int argc, char **argv, MedianReporter &reporter);

}  // namespace bench
