// Prepared-text creation of one base followed by combining acute accents,
// at 10 KB and 1 MB of UTF-8: time per byte stays the same (a shaping
// call sees at most 30 of them in a row, layout/shaper_hb.h), where one
// HarfBuzz call over the whole row costs time in the square of its length.
//
//   build-bench/bench/vellix_combining_marks_bench
//
// prints Google Benchmark's table; bytes_per_second is the figure to
// compare between the two sizes.
#include "vellix.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr const char *kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void marks(benchmark::State &state) {
    if (SDL_InitFreeType() != 0) return state.SkipWithError("SDL_InitFreeType failed");
    std::string text = "x";
    while (text.size() + 2 <= static_cast<std::size_t>(state.range(0))) text += "\xCC\x81";
    FontDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.size = 16;
    desc.alpha = 255;
    std::strcpy(desc.name, kFont);
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    for (auto _ : state) {
        VellixText *prepared = VellixTextFromUTF8(text.c_str(), &desc, nullptr, &options);
        if (!prepared) return state.SkipWithError(SDL_GetError());
        VellixTextFree(prepared);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    SDL_DoneFreeType();
}

}  // namespace

BENCHMARK(marks)->Name("combining marks")->Arg(10 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
