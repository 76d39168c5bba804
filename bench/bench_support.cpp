/*
 * Supplies the inputs, library lifetimes and result lines that the benchmark programs share. The
 * Latin lines, CJK characters, CJK paragraph, destination surface and peer fonts are built on
 * first use and kept in function-level statics, so a timed loop that asks again gets the stored
 * object. The two library starters leave their library running for later benchmarks, and the
 * matching stop functions undo them. run_benchmarks feeds results to a MedianReporter, whose map
 * print_line then reads by benchmark name.
 */
#include "bench_support.h"

#include <cstdio>
#include <cstring>

namespace bench {

// About 2 000 characters of plain English prose.
const char *const kProse =
    "The lighthouse keeper climbed the spiral stairs every evening at dusk, counting the steps as his father "
    "had taught him, one hundred and twelve of them, worn smooth in the middle by a century of boots. At the "
    "top he trimmed the wick, polished the great lens with a soft cloth, and checked the clockwork that turned "
    "the light. Ships he would never meet depended on that slow revolving beam, and he liked to imagine their "
    "captains, far out on the dark water, catching the flash and nodding to themselves. The island was small "
    "and bare, with a vegetable garden sheltered behind a stone wall, a shed full of paraffin tins, and a "
    "rowing boat that he took out only in the calmest weather. Supplies came once a fortnight on a supply "
    "vessel, which also brought letters, newspapers a week old, and sometimes a crate of oranges from the "
    "mainland grocer who had known him as a boy. In winter the storms came in from the west, hurling spray "
    "against the lantern glass and shaking the tower until the cups rattled on their hooks. He kept a log of "
    "every gale, noting the wind, the height of the waves, and the hours he stayed awake. In summer the sea "
    "grew quiet and blue, seals basked on the rocks below, and puffins nested in burrows along the cliff top. "
    "He read a great deal: histories, novels, manuals on navigation, and an old encyclopaedia whose volumes "
    "had swollen with damp. On clear nights, after the lamp was lit, he sat on the gallery with a mug of tea "
    "and watched the stars wheel overhead, naming the constellations aloud because there was no one else to "
    "hear. People on the mainland sometimes asked whether he was lonely. He would think about the question "
    "honestly, and answer that he was alone, which was not the same thing at all. The light needed him, the "
    "sea was never the same two days running, and there was always something to mend, to paint or to learn. "
    "When at last the service sent word that the lighthouse would be automated, he packed his books into "
    "crates, took a final walk around the island, and climbed the stairs one last time, counting every step.";

namespace {

// Greedy filling: each word joins the current line if it still fits. The loop also handles the
// terminating NUL as a word end, so the last word isn't lost. A word longer than columns is not
// split and gets a line of its own.
std::vector<std::string> wrap(const char *prose, int columns) {
    std::vector<std::string> lines;
    std::string line, word;
    for (const char *p = prose;; ++p) {
        if (*p == ' ' || *p == '\0') {
            // The 1 is the joining space: with 80 columns, a line of 74 takes a 5-letter word (74
            // + 1 + 5 = 80), while a 6-letter word starts the next line.
            if (!line.empty() && int(line.size() + 1 + word.size()) > columns) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool vellix_started = false;

std::map<std::string, TTF_Font *> &peer_fonts() {
    static std::map<std::string, TTF_Font *> fonts;
    return fonts;
}

}  // namespace

const std::vector<std::string> &latin_lines() {
    static const std::vector<std::string> lines = wrap(kProse, kColumns);
    return lines;
}

void for_each_latin_glyph(const std::function<void(const GlyphCacheEntry *glyph, int x, int y)> &place) {
    FontDesc desc = describe(kLatinFont);
    if (VellixGetFontFace(&desc) != 0) return;
    const FaceCacheEntry *face = desc.face;
    int y = kFirstBaseline;
    for (const std::string &line : latin_lines()) {
        int pen = kLeft;
        // Reset for each line, so the first glyph isn't kerned against the end of the line above.
        FT_UInt previous = 0;
        for (unsigned char c : line) {
            const FT_UInt index = FT_Get_Char_Index(face->face, c);
            if (face->kerning && previous && index) {
                FT_Vector delta;
                FT_Get_Kerning(face->face, previous, index, FT_KERNING_DEFAULT, &delta);
                // FreeType gives kerning in 1/64 pixel, so a delta of -64 moves the pen back by 1.
                pen += int(delta.x >> 6);
            }
            previous = index;
            const GlyphCacheEntry *glyph = VellixGetGlyph(&desc, index);
            if (!glyph) continue;
            // Blank glyphs are not handed to place, but the pen still advances past them.
            if (c != ' ' && glyph->bitmap.width > 0 && glyph->bitmap.rows > 0)
                place(glyph, pen + glyph->left, y - glyph->top);
            pen += glyph->advance;
        }
        y += kLineSkip;
    }
}

const std::vector<Uint16> &cjk_code_points() {
    constexpr std::size_t kCount = 1000;
    static std::vector<Uint16> chosen;
    // Only a full choice counts as done: after a failure the vector is still empty, and the next
    // call tries again.
    if (!chosen.empty()) return chosen;
    FontDesc desc = describe(kCjkFont);
    if (VellixGetFontFace(&desc) != 0) return chosen;
    std::vector<Uint16> mapped;
    for (unsigned cp = 0x4E00; cp <= 0x9FA5; ++cp)
        if (FT_Get_Char_Index(desc.face->face, cp)) mapped.push_back(Uint16(cp));
    if (mapped.size() < kCount) return chosen;
    // Integer scaling spreads the picks: with 20000 mapped characters, i = 1 takes entry 20 and i
    // = 999 entry 19980. The size check above keeps the entries distinct.
    for (std::size_t i = 0; i < kCount; ++i) chosen.push_back(mapped[i * mapped.size() / kCount]);
    return chosen;
}

const std::string &cjk_paragraph() {
    static std::string text;
    if (!text.empty()) return text;
    for (const Uint16 cp : cjk_code_points()) {
        // Three bytes suit every character here, as all lie between U+0800 and U+FFFF: U+4E00
        // becomes E4 B8 80.
        text += char(0xE0 | (cp >> 12));
        text += char(0x80 | ((cp >> 6) & 0x3F));
        text += char(0x80 | (cp & 0x3F));
    }
    return text;
}

SDL_Surface *destination() {
    static SDL_Surface *surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 1024, 768, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    return surface;
}

FontDesc describe(const char *font) {
    FontDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.r = desc.g = desc.b = 255;
    desc.alpha = 255;
    desc.size = kSize;
    std::snprintf(desc.name, sizeof desc.name, "%s", font);
    return desc;
}

void start_vellix(benchmark::State &state) {
    // The flag is set only after a successful start, so a failed one is tried again by the next
    // benchmark.
    if (!vellix_started && SDL_InitFreeType() != 0) {
        state.SkipWithError("SDL_InitFreeType failed");
        return;
    }
    vellix_started = true;
}

void stop_vellix() {
    if (vellix_started) SDL_DoneFreeType();
    vellix_started = false;
}

bool vellix_running() { return vellix_started; }

TTF_Font *peer_font(const char *path) {
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    // The reference is to the map's own slot, so the assignment below stores the font. A failed
    // open leaves a null there, which is retried on the next call and skipped by stop_peer.
    TTF_Font *&font = peer_fonts()[path];
    if (!font) font = TTF_OpenFont(path, kSize);
    return font;
}

void stop_peer() {
    // Fonts are closed before SDL_ttf quits, since they depend on its FreeType library. Clearing
    // the map keeps peer_font from returning a closed font.
    for (auto &entry : peer_fonts())
        if (entry.second) TTF_CloseFont(entry.second);
    peer_fonts().clear();
    while (TTF_WasInit()) TTF_Quit();
}

void timed(benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMicrosecond)->UseRealTime(); }

void MedianReporter::ReportRuns(const std::vector<Run> &runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        if (run.error_occurred) continue;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Without repetitions no median aggregate is reported, so the single run stands in for it.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!median && !single) continue;
        // Adjusted times are per iteration in the run's own unit: 2.5 ms is stored as 2500, and
        // the last factor converts seconds.
        const double us = (cpu_time ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime()) *
                          (run.time_unit == benchmark::kMicrosecond   ? 1.0
                           : run.time_unit == benchmark::kMillisecond ? 1e3
                           : run.time_unit == benchmark::kNanosecond  ? 1e-3
                                                                      : 1e6);
        // The key leaves out arguments and suffixes such as real_time, so print_line can look up
        // the plain registered name. Runs differing only in arguments share a key, and the last
        // one reported stays.
        medians[run.run_name.function_name] = us;
    }
}

void print_line(const MedianReporter &r, const char *name, const char *ours, const char *peer, double target) {
    const auto o = r.medians.find(ours), p = r.medians.find(peer);
    if (o == r.medians.end() || p == r.medians.end()) {
        std::printf("%s: not measured\n", name);
        return;
    }
    // A peer time of zero yields ratio 0 instead of a division by zero.
    const double ratio = p->second > 0 ? o->second / p->second : 0.0;
    std::printf("%s: ours %.1f us, peer %.1f us, ratio %.3f", name, o->second, p->second, ratio);
    // Ours 30 and peer 10 with target 2.5 prints ratio 3.000 (target 2.50, missed); a target of 0
    // prints no target.
    if (target > 0) std::printf(" (target %.2f%s)", target, ratio > target ? ", missed" : "");
    std::printf("\n");
}

bool run_benchmarks(int argc, char **argv, MedianReporter &reporter) {
    // Initialize removes the flags it recognises from argv, so whatever the next check finds is
    // unknown and ends the call before anything runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    std::printf("\n");
    return true;
}

}  // namespace bench
