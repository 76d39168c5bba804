// Draw-time effects against plain drawing and against SDL_ttf 2.0's
// outline, in one run (interleaved by bench/run):
//   outline:  the benchmark's lines as one prepared text, drawn warm with a
//             1-pixel outline, against the same text drawn plain, and
//             against TTF_SetFontOutline(font, 1) + TTF_RenderUTF8_Blended
//             + blit + free of each line;
//   shadow:   a 10-character label drawn with a shadow of blur radius 4,
//             against the same label drawn plain (the label keeps its
//             blurred mask from one draw to the next; shadow/remade
//             changes the style's outline alpha, which draws nothing
//             without an outline but is part of what a kept mask is made
//             from, at each draw, so that every draw makes and blurs its
//             mask anew, as a first draw does);
//   emoji:    a line of 10 colour emoji (the COLR emoji fixture, through
//             the fallback chain of DejaVu Sans), drawn warm, against a
//             line of 10 Latin letters at the same size.
#include "bench_support.h"

#include <cstring>
#include <string>

namespace {

using namespace bench;

std::string joined_lines() {
    std::string text;
    for (const std::string &line : latin_lines()) text += (text.empty() ? "" : "\n") + line;
    return text;
}

VellixText *lines_text = nullptr;
VellixText *label_text = nullptr;

const VellixText *prepared_lines() {
    if (!lines_text) {
        const FontDesc desc = describe(kLatinFont);
        lines_text = VellixTextFromUTF8(joined_lines().c_str(), &desc, nullptr, nullptr);
    }
    return lines_text;
}

const VellixText *prepared_label() {
    if (!label_text) {
        FontDesc desc = describe(kLatinFont);
        desc.size = 24;
        label_text = VellixTextFromUTF8("Score 1234", &desc, nullptr, nullptr);
    }
    return label_text;
}

VellixText *emoji_text = nullptr;
VellixText *letters_text = nullptr;

VellixText *chained(const char *utf8) {
    static const char *const chain[] = {VELLIX_BENCH_EMOJI_FONT, nullptr};
    FontDesc desc = describe(kLatinFont);
    desc.size = 24;
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    options.fallbacks = chain;
    return VellixTextFromUTF8(utf8, &desc, nullptr, &options);
}

const VellixText *prepared_emoji() {
    if (!emoji_text)
        emoji_text = chained(
            "\xF0\x9F\x91\xA8\xF0\x9F\x91\xA9\xF0\x9F\x91\xA7\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
            "\xF0\x9F\x91\xA8\xF0\x9F\x91\xA9\xF0\x9F\x91\xA7\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    return emoji_text;
}

const VellixText *prepared_letters() {
    if (!letters_text) letters_text = chained("abcdefghij");
    return letters_text;
}

VellixDrawStyle outline_style() {
    VellixDrawStyle s;
    std::memset(&s, 0, sizeof s);
    s.size = sizeof s;
    s.outline = 1;
    s.outline_alpha = 255;
    return s;
}

VellixDrawStyle shadow_style() {
    VellixDrawStyle s;
    std::memset(&s, 0, sizeof s);
    s.size = sizeof s;
    s.shadow_x = s.shadow_y = 3;
    s.shadow_blur = 4;
    s.shadow_alpha = 200;
    return s;
}

void draw(benchmark::State &state, const VellixText *(*make)(), const VellixDrawStyle *style, int x, int y) {
    start_vellix(state);
    const VellixText *text = make();
    SDL_Surface *dst = destination();
    if (!text) return state.SkipWithError(SDL_GetError());
    if (VellixTextDrawStyled(dst, x, y, text, style) != 0) return state.SkipWithError(SDL_GetError());
    for (auto _ : state) VellixTextDrawStyled(dst, x, y, text, style);
    benchmark::DoNotOptimize(dst->pixels);
}

void outline_ours(benchmark::State &state) {
    const VellixDrawStyle s = outline_style();
    draw(state, prepared_lines, &s, kLeft, kFirstBaseline - kSize);
}
void outline_plain(benchmark::State &state) { draw(state, prepared_lines, nullptr, kLeft, kFirstBaseline - kSize); }

void outline_peer(benchmark::State &state) {
    TTF_Font *font = peer_font(kLatinFont);
    if (!font) return state.SkipWithError("TTF_OpenFont failed");
    SDL_Surface *dst = destination();
    const SDL_Color white = {255, 255, 255, 0};
    const auto &lines = latin_lines();
    TTF_SetFontOutline(font, 1);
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
    TTF_SetFontOutline(font, 0);
}

void shadow_ours(benchmark::State &state) {
    const VellixDrawStyle s = shadow_style();
    draw(state, prepared_label, &s, 300, 300);
}
void shadow_plain(benchmark::State &state) { draw(state, prepared_label, nullptr, 300, 300); }

void shadow_remade(benchmark::State &state) {
    start_vellix(state);
    const VellixText *text = prepared_label();
    SDL_Surface *dst = destination();
    if (!text) return state.SkipWithError(SDL_GetError());
    VellixDrawStyle styles[2] = {shadow_style(), shadow_style()};
    styles[1].outline_alpha = 1;
    int k = 0;
    for (auto _ : state) {
        VellixTextDrawStyled(dst, 300, 300, text, &styles[k]);
        k = 1 - k;
    }
    benchmark::DoNotOptimize(dst->pixels);
}

void emoji_ours(benchmark::State &state) { draw(state, prepared_emoji, nullptr, 300, 200); }
void emoji_letters(benchmark::State &state) { draw(state, prepared_letters, nullptr, 300, 200); }

BENCHMARK(emoji_ours)->Name("emoji/ours")->Apply(timed);
BENCHMARK(emoji_letters)->Name("emoji/letters")->Apply(timed);
BENCHMARK(outline_ours)->Name("outline/ours")->Apply(timed);
BENCHMARK(outline_plain)->Name("outline/plain")->Apply(timed);
BENCHMARK(outline_peer)->Name("outline/peer")->Apply(timed);
BENCHMARK(shadow_ours)->Name("shadow/ours")->Apply(timed);
BENCHMARK(shadow_plain)->Name("shadow/plain")->Apply(timed);
BENCHMARK(shadow_remade)->Name("shadow/remade")->Apply(timed);

}  // namespace

int main(int argc, char **argv) {
    MedianReporter reporter;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    print_line(reporter, "outlined draw vs plain", "outline/ours", "outline/plain", 2.5);
    print_line(reporter, "outlined draw vs peer outline", "outline/ours", "outline/peer", 1.0);
    print_line(reporter, "shadowed label vs plain", "shadow/ours", "shadow/plain", 3.0);
    print_line(reporter, "shadowed label remade vs plain", "shadow/remade", "shadow/plain", 0.0);
    print_line(reporter, "emoji line vs latin line", "emoji/ours", "emoji/letters", 2.0);
    VellixTextFree(lines_text);
    VellixTextFree(label_text);
    VellixTextFree(emoji_text);
    VellixTextFree(letters_text);
    stop_vellix();
    stop_peer();
    return 0;
}
