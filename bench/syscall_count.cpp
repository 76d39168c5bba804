// Makes a prepared text again and again, for counting the system calls one
// creation makes (bench/run-syscalls runs it under strace):
//   vellix_syscall_count cjk|arabic|devanagari N
// starts the library, makes the paragraph once (the face is opened and its
// glyphs cached), then makes and frees it N more times.  The difference
// between the counts of two runs with different N, divided by the
// difference in N, is what one warm creation costs.
#include "bench_support.h"
#include "pango_peer.h"
#include "world_paragraphs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s cjk|arabic|devanagari N\n", argv[0]);
        return 2;
    }
    if (SDL_InitFreeType() != 0) return 1;
    const std::string which = argv[1];
    const int count = std::atoi(argv[2]);
    FontDesc desc;
    std::string text;
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    if (which == "cjk") {
        desc = bench::describe(bench::kCjkFont);
        text = bench::cjk_paragraph();
        options.wrap_width = bench::kPeerWrapWidth;
    } else {
        const bool arabic = which == "arabic";
        desc = bench::describe(arabic ? bench_text::kArabicFont : bench_text::kDevanagariFont);
        desc.size = bench_text::kParagraphSize;
        text = arabic ? bench::joined(bench_text::kArabicLines) : bench::joined(bench_text::kDevanagariLines);
        options.wrap_width = 1024 - 2 * bench_text::kParagraphLeft;
    }
    if (text.empty()) return 1;
    for (int i = 0; i <= count; ++i) {
        VellixText *made = VellixTextFromUTF8(text.c_str(), &desc, nullptr, &options);
        if (!made) {
            std::fprintf(stderr, "%s\n", SDL_GetError());
            return 1;
        }
        VellixTextFree(made);
    }
    SDL_DoneFreeType();
    return 0;
}
