// What a prepared text holds and what making one again and again costs:
//
//   held:    the heap a text holds once made (glibc's mallinfo2: bytes in
//            use, mapped blocks included, after creation less before),
//            per character, for the Latin prose wrapped at 800 pixels,
//            the benchmark's lines joined by line breaks, and 100 000
//            characters of the prose, each shaped and per character;
//   loop:    the lines joined by line breaks, wrapped at 800 pixels, per
//            character, made and freed again and again while another text
//            (the same, made once) stays alive, as a host keeps the text
//            it draws, against SDL_GetTextSizeUTF8 of each of the lines;
//            shaped as well, for its own figure.
//
// After its table the program prints
//   held NAME: X bytes per character (C characters, target 50)
//   loop per character vs measure: ours X us, peer Y us, ratio R (target 1.50)
// bench/run-memory runs it twice, with glibc's default settings and with
// its trim and mmap thresholds raised (GLIBC_TUNABLES, for that run only),
// and compares the loops: a text freed and made again should cost the
// same either way, that is, not pay for fresh pages each time.
#include "bench_support.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace bench;

constexpr int kWrapWidth = 800;

std::string joined_lines() {
    std::string text;
    for (const std::string &line : latin_lines()) text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::size_t characters(const std::string &utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

VellixTextOptions options_for(Sint32 wrap_width, Uint32 flags) {
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    options.wrap_width = wrap_width;
    options.flags = flags;
    return options;
}

std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The bytes a text holds per character, made while a text made before it
// stays alive (so that neither the caches that one fills nor blocks that
// freed texts leave for the next are counted: the library is restarted
// first, which frees those).
void print_held(const char *name, const std::string &source, Sint32 wrap_width, Uint32 flags) {
    SDL_DoneFreeType();
    SDL_InitFreeType();
    const FontDesc desc = describe(kLatinFont);
    const VellixTextOptions options = options_for(wrap_width, flags);
    VellixText *warm = VellixTextFromUTF8(source.c_str(), &desc, nullptr, &options);
    const std::size_t before = heap_in_use();
    VellixText *text = VellixTextFromUTF8(source.c_str(), &desc, nullptr, &options);
    const std::size_t after = heap_in_use();
    VellixTextFree(warm);
    if (!text) {
        std::printf("held %s: not measured (%s)\n", name, SDL_GetError());
        return;
    }
    const std::size_t n = characters(source);
    const double per_char = double(after) - double(before);
    std::printf("held %s: %.1f bytes per character (%zu characters, target 50%s)\n", name, per_char / double(n), n,
                per_char / double(n) > 50 ? ", missed" : "");
    VellixTextFree(text);
}

void loop(benchmark::State &state, Uint32 flags) {
    start_vellix(state);
    const FontDesc desc = describe(kLatinFont);
    const std::string source = joined_lines();
    const VellixTextOptions options = options_for(kWrapWidth, flags);
    // The text a host keeps and draws, made before the loop.
    VellixText *kept = VellixTextFromUTF8(source.c_str(), &desc, nullptr, &options);
    if (!kept) return state.SkipWithError(SDL_GetError());
    VellixTextFree(VellixTextFromUTF8(source.c_str(), &desc, nullptr, &options));
    for (auto _ : state) VellixTextFree(VellixTextFromUTF8(source.c_str(), &desc, nullptr, &options));
    VellixTextFree(kept);
}

void loop_per_character(benchmark::State &state) { loop(state, VELLIX_TEXT_PER_CHARACTER); }
void loop_shaped(benchmark::State &state) { loop(state, 0); }

void measure_lines(benchmark::State &state) {
    start_vellix(state);
    const FontDesc desc = describe(kLatinFont);
    Sint32 width = 0;
    auto pass = [&] {
        for (const std::string &line : latin_lines())
            SDL_GetTextSizeUTF8(line.c_str(), &desc, nullptr, &width, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
    };
    pass();
    for (auto _ : state) pass();
    benchmark::DoNotOptimize(width);
}

BENCHMARK(loop_per_character)->Name("loop/per_character")->Apply(timed);
BENCHMARK(loop_shaped)->Name("loop/shaped")->Apply(timed);
BENCHMARK(measure_lines)->Name("loop/measure")->Apply(timed);

}  // namespace

int main(int argc, char **argv) {
    MedianReporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    print_line(reporter, "loop per character vs measure", "loop/per_character", "loop/measure", 1.5);
    print_line(reporter, "loop shaped vs measure", "loop/shaped", "loop/measure");
    if (vellix_running()) {
        std::string long_prose;
        while (characters(long_prose) < 100000) long_prose += std::string(kProse) + " ";
        const std::string lines = joined_lines();
        print_held("prose wrapped per character", kProse, kWrapWidth, VELLIX_TEXT_PER_CHARACTER);
        print_held("prose wrapped shaped", kProse, kWrapWidth, 0);
        print_held("lines wrapped per character", lines, kWrapWidth, VELLIX_TEXT_PER_CHARACTER);
        print_held("lines wrapped shaped", lines, kWrapWidth, 0);
        print_held("100 000 characters wrapped per character", long_prose, kWrapWidth, VELLIX_TEXT_PER_CHARACTER);
        print_held("100 000 characters wrapped shaped", long_prose, kWrapWidth, 0);
    }
    stop_vellix();
    stop_peer();
    return 0;
}
