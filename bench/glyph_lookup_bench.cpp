// A cached glyph lookup must cost the same however many glyphs the face has
// cached: a CJK text caches thousands per face, and drawing looks one up per
// character.  Each case caches N glyphs on its own face entry, then looks
// cached glyphs up:
//   CachedGlyphLookup/N     - the 10 glyphs cached first, the deepest in the
//                             face's newest-first list;
//   CachedGlyphLookupSpread/N - all N cached glyphs in a scattered order,
//                             as a long text with many distinct characters;
//   GlyphListWalk/N         - for contrast, a walk of the public list to the
//                             oldest glyph, which is what a lookup by list
//                             would cost.
// The 10000 case of CachedGlyphLookup is to stay within 1.5x of the 10 case.
#include "vellix.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

// One face entry per case, each at its own size so each is its own entry,
// with glyphs 1..N cached in order.  Built once, kept until the end.
FontDesc *face_with(int cached) {
    static std::map<int, FontDesc> faces;
    auto found = faces.find(cached);
    if (found != faces.end()) return &found->second;
    FontDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.r = desc.g = desc.b = 255;
    desc.alpha = 255;
    desc.size = 16 + static_cast<int>(faces.size());
    std::snprintf(desc.name, sizeof desc.name, "%s", VELLIX_BENCH_CJK_FONT);
    if (VellixGetFontFace(&desc) != 0 || desc.face->face->num_glyphs <= cached) return nullptr;
    for (int index = 1; index <= cached; ++index) {
        if (!VellixGetGlyph(&desc, static_cast<Uint32>(index))) return nullptr;
    }
    return &faces.emplace(cached, desc).first->second;
}

void CachedGlyphLookup(benchmark::State &state) {
    FontDesc *desc = face_with(static_cast<int>(state.range(0)));
    if (!desc) {
        state.SkipWithError("no font with enough glyphs: set VELLIX_BENCH_CJK_FONT");
        return;
    }
    Uint32 index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VellixGetGlyph(desc, index + 1));
        index = index == 9 ? 0 : index + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void CachedGlyphLookupSpread(benchmark::State &state) {
    const Uint32 cached = static_cast<Uint32>(state.range(0));
    FontDesc *desc = face_with(static_cast<int>(cached));
    if (!desc) {
        state.SkipWithError("no font with enough glyphs: set VELLIX_BENCH_CJK_FONT");
        return;
    }
    Uint32 step = 0;
    for (auto _ : state) {
        // 7919 is prime, so the steps visit every cached glyph.
        benchmark::DoNotOptimize(VellixGetGlyph(desc, 1 + static_cast<Uint32>((step * 7919ull) % cached)));
        step = step + 1 == cached ? 0 : step + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void GlyphListWalk(benchmark::State &state) {
    FontDesc *desc = face_with(static_cast<int>(state.range(0)));
    if (!desc) {
        state.SkipWithError("no font with enough glyphs: set VELLIX_BENCH_CJK_FONT");
        return;
    }
    for (auto _ : state) {
        GlyphCacheEntry *g = desc->face->glyphs;
        while (g && g->index != 1) g = g->next;
        benchmark::DoNotOptimize(g);
    }
}

BENCHMARK(CachedGlyphLookup)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(CachedGlyphLookupSpread)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(GlyphListWalk)->Arg(10)->Arg(1000)->Arg(10000);

}  // namespace

int main(int argc, char **argv) {
    if (SDL_InitFreeType() != 0) {
        std::fprintf(stderr, "SDL_InitFreeType: %s\n", SDL_GetError());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return SDL_DoneFreeType() == 0 ? 0 : 1;
}
