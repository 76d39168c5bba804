// How prepared-text creation scales with the text's length: for each family
// of input, VellixTextFromUTF8 (VellixTextFromMarkup for markup) and
// VellixTextFree of generated texts of 10 KB, 100 KB and 1 MB of UTF-8, with
// the options the family needs, shaped and per character.  A layout linear
// in its input takes as long per byte at 1 MB as at 10 KB; the target is at
// most 1.5 times as long.
//
// Benchmarks are named FAMILY/MODE/SIZE (SIZE 10k, 100k or 1m); after its
// table the program prints one line per benchmark it ran:
//   per KB FAMILY/MODE/SIZE: X us (B bytes)
// and, for each family and mode all of whose sizes it ran, the summary
//   FAMILY/MODE: X us per KB at 10 KB, Y at 100 KB, Z at 1 MB, ratio R (target 1.5[, missed])
// bench/run-scaling runs each size in a process of its own (the face, glyph
// and word caches and the heap that a 1 MB text leaves grown would
// otherwise carry over from one size to the next) and prints the summary.
//
// Each measured creation follows one unmeasured creation of the same text,
// so the caches are warm, as they are for a host that lays out the same
// kind of text again.  Times are the process's CPU time (the kernel's
// included: a 1 MB text's records take about 140 MB of fresh pages), not
// real time: the sizes are measured one after another, not interleaved,
// and on a loaded machine the time spent waiting for a processor would
// reach them unevenly.
#include "bench_support.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace bench;

constexpr int kNarrow = 120;  // a narrow wrap width, a dozen characters
constexpr int kWide = 800;    // a page's width

// UTF-8 of a code point.
std::string utf8(unsigned c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | c >> 6);
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | c >> 12);
        s += char(0x80 | (c >> 6 & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | c >> 18);
        s += char(0x80 | (c >> 12 & 0x3F));
        s += char(0x80 | (c >> 6 & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// A text of at least bytes bytes: head once, then piece (called with the
// piece's index) again and again.
template <class Piece>
std::string repeated(std::size_t bytes, const std::string &head, Piece piece) {
    std::string text = head;
    for (std::size_t i = 0; text.size() < bytes; ++i) text += piece(i);
    return text;
}

const char *const kWords[] = {"the", "lighthouse", "keeper", "climbed", "spiral", "stairs",
                              "every", "evening", "at", "dusk", "counting", "steps"};
const char *const kHebrewWords[] = {"שלום", "עולם", "מגדלור", "שומר", "מדרגות", "ערב"};
const char *const kArabicWords[] = {"المنارة", "الحارس", "الدرج", "المساء", "الضوء", "السفن"};

template <std::size_t N>
const char *pick(const char *const (&words)[N], std::size_t i) {
    return words[i % N];
}

// ---- the families ------------------------------------------------------------------

// Plain prose, wrapped to a page: the control, whose time per byte grows
// only as the text's records outgrow the processor's caches.
std::string prose(std::size_t bytes) {
    return repeated(bytes, "", [](std::size_t) { return std::string(kProse) + " "; });
}

// One base letter and nothing but combining acute accents after it.
std::string combining_marks(std::size_t bytes) {
    return repeated(bytes, "a", [](std::size_t) { return utf8(0x0301); });
}

// A word that fits a narrow line but not with an ellipsis after it, then
// nothing but U+200D ZERO WIDTH JOINER, which takes no room and allows no
// break, then a word for a second line: truncated to one line, the first
// line's end is taken back over every joiner until the ellipsis fits.
std::string zwj_line(std::size_t bytes) {
    std::string text = repeated(bytes - 5, "abcdefghijklm", [](std::size_t) { return utf8(0x200D); });
    return text + " tail";
}

// One word without a break opportunity, wrapped narrow: it breaks between
// characters on every line.
std::string long_word(std::size_t bytes) {
    return repeated(bytes, "", [](std::size_t i) { return std::string(1, char('a' + i % 26)); });
}

// Lines of two or three words each.
std::string short_lines(std::size_t bytes) {
    return repeated(bytes, "", [](std::size_t i) {
        return std::string(pick(kWords, i)) + " " + pick(kWords, i + 5) + (i % 3 ? "\n" : " 42\n");
    });
}

// One paragraph of Latin words alternating with Hebrew and Arabic ones.
std::string alternating(std::size_t bytes) {
    return repeated(bytes, "", [](std::size_t i) {
        return std::string(pick(kWords, i)) + " " + (i % 2 ? pick(kHebrewWords, i) : pick(kArabicWords, i)) + " ";
    });
}

// Embeddings and isolates nested 150 deep (deeper than the 125 levels the
// bidirectional algorithm can hold), a word at each depth, then closed
// again, over and over in one paragraph.
std::string deep_embeddings(std::size_t bytes) {
    constexpr int kDepth = 150;
    constexpr unsigned kOpeners[] = {0x202B, 0x202A, 0x2067, 0x2066, 0x202E, 0x202D, 0x2068};
    std::string nest;
    std::vector<unsigned> closers;
    for (int d = 0; d < kDepth; ++d) {
        const unsigned opener = kOpeners[d % 7];
        nest += utf8(opener);
        nest += d % 2 ? pick(kHebrewWords, std::size_t(d)) : pick(kWords, std::size_t(d));
        nest += ' ';
        closers.push_back(opener >= 0x2066 ? 0x2069u : 0x202Cu);
    }
    for (auto c = closers.rbegin(); c != closers.rend(); ++c) nest += utf8(*c) + "x ";
    return repeated(bytes, "", [&](std::size_t) { return nest; });
}

// A colour or size tag every few characters, in the UTF-8 form of format
// tags (introducer 08, step back 08 C2 80).
std::string tags_utf8(std::size_t bytes) {
    return repeated(bytes, "", [](std::size_t i) {
        const std::string word = pick(kWords, i);
        if (i % 2) return "\x08\x08\xC3\xBF" + std::string(1, char(1 + i % 120)) + "\x01" + word + "\x08\xC2\x80 ";
        return "\x08\x02\x02" + std::string(1, char(14 + i % 6)) + word + "\x08\xC2\x80 ";
    });
}

// The same in readable markup.
std::string tags_markup(std::size_t bytes) {
    return repeated(bytes, "", [](std::size_t i) {
        char tag[32];
        if (i % 2) {
            std::snprintf(tag, sizeof tag, "{#ff%02x01}", unsigned(i % 120));
        } else {
            std::snprintf(tag, sizeof tag, "{size=%u}", unsigned(14 + i % 6));
        }
        return tag + std::string(pick(kWords, i)) + "{/} ";
    });
}

// CJK ideographs, which only the last font of the fallback chain has, in
// words between Latin ones.
std::string fallback_text(std::size_t bytes) {
    return repeated(bytes, "", [](std::size_t i) {
        std::string s = pick(kWords, i);
        s += ' ';
        for (unsigned k = 0; k < 3; ++k) s += utf8(0x4E00 + unsigned((i * 7 + k * 131) % 2000));
        return s + ' ';
    });
}

// Tabs between short fields, several in a row, in wrapped paragraphs.
std::string tabs(std::size_t bytes) {
    return repeated(bytes, "", [](std::size_t i) {
        std::string s = pick(kWords, i);
        s += i % 3 ? "\t" : "\t\t\t";
        if (i % 40 == 39) s += "\n";
        return s;
    });
}

// Twenty-four fonts without CJK ideographs, then one with them.
std::vector<std::string> fallback_names() {
    std::vector<std::string> names;
    for (const char *script :
         {"Adlam", "Armenian", "Avestan", "Balinese", "Bamum", "BassaVah", "Batak", "Bengali", "Bhaiksuki", "Brahmi",
          "Buginese", "Buhid", "CanadianAboriginal", "Carian", "CaucasianAlbanian", "Chakma", "Cham", "Cherokee",
          "Coptic", "Cypriot", "Deseret", "Duployan", "Elbasan", "Ethiopic"})
        names.push_back(std::string("/usr/share/fonts/truetype/noto/NotoSans") + script + "-Regular.ttf");
    names.push_back(kCjkFont);
    return names;
}

struct Family {
    const char *name;
    std::string (*make)(std::size_t bytes);
    bool markup;
    Sint32 wrap_width, max_lines, tab_width;
    bool fallbacks;
};

const Family kFamilies[] = {
    {"prose", prose, false, kWide, 0, 0, false},
    {"combining_marks", combining_marks, false, 0, 0, 0, false},
    {"zwj_truncated", zwj_line, false, kNarrow, 1, 0, false},
    {"long_word", long_word, false, kNarrow, 0, 0, false},
    {"short_lines", short_lines, false, 0, 0, 0, false},
    {"alternating", alternating, false, kWide, 0, 0, false},
    {"deep_embeddings", deep_embeddings, false, kWide, 0, 0, false},
    {"tags", tags_utf8, false, kWide, 0, 0, false},
    {"tags_markup", tags_markup, true, kWide, 0, 0, false},
    {"fallback_chain", fallback_text, false, kWide, 0, 0, true},
    {"tabs", tabs, false, kWide, 0, 40, false},
};

struct Size {
    const char *name;
    std::size_t bytes;
};
const Size kSizes[] = {{"10k", 10 * 1024}, {"100k", 100 * 1024}, {"1m", 1024 * 1024}};

struct Mode {
    const char *name;
    Uint32 flags;
};
const Mode kModes[] = {{"shaped", 0}, {"per_character", VELLIX_TEXT_PER_CHARACTER}};

// The bytes of each benchmark's text, by name.
std::map<std::string, std::size_t> &text_bytes() {
    static std::map<std::string, std::size_t> bytes;
    return bytes;
}

void create(benchmark::State &state, const std::string &name, const Family &family, const Mode &mode,
            std::size_t bytes) {
    start_vellix(state);
    const std::string text = family.make(bytes);
    text_bytes()[name] = text.size();
    const FontDesc desc = describe(kLatinFont);
    std::vector<std::string> names;
    std::vector<const char *> chain;
    if (family.fallbacks) {
        names = fallback_names();
        for (const std::string &name : names) {
            if (std::FILE *f = std::fopen(name.c_str(), "rb")) {
                std::fclose(f);
            } else {
                return state.SkipWithError(("no font " + name).c_str());
            }
            chain.push_back(name.c_str());
        }
        chain.push_back(nullptr);
    }
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    options.wrap_width = family.wrap_width;
    options.max_lines = family.max_lines;
    options.tab_width = family.tab_width;
    options.flags = mode.flags;
    options.fallbacks = family.fallbacks ? chain.data() : nullptr;
    auto make = [&] {
        return family.markup ? VellixTextFromMarkup(text.c_str(), &desc, nullptr, &options)
                             : VellixTextFromUTF8(text.c_str(), &desc, nullptr, &options);
    };
    VellixText *warm = make();
    if (!warm) return state.SkipWithError(SDL_GetError());
    VellixTextFree(warm);
    for (auto _ : state) VellixTextFree(make());
    state.counters["bytes"] = double(text.size());
}

}  // namespace

int main(int argc, char **argv) {
    for (const Family &family : kFamilies)
        for (const Mode &mode : kModes)
            for (const Size &size : kSizes) {
                const std::string name = std::string(family.name) + "/" + mode.name + "/" + size.name;
                benchmark::RegisterBenchmark(name.c_str(),
                                             [name, &family, &mode, &size](benchmark::State &state) {
                                                 create(state, name, family, mode, size.bytes);
                                             })
                    ->Unit(benchmark::kMicrosecond);
            }
    MedianReporter reporter;
    reporter.cpu_time = true;
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    auto per_kb = [&](const std::string &name, double &out) {
        const auto time = reporter.medians.find(name);
        const auto bytes = text_bytes().find(name);
        if (time == reporter.medians.end() || bytes == text_bytes().end()) return false;
        out = time->second / (double(bytes->second) / 1024.0);
        return true;
    };
    for (const auto &entry : reporter.medians) {
        double us = 0;
        if (per_kb(entry.first, us))
            std::printf("per KB %s: %.3f us (%zu bytes)\n", entry.first.c_str(), us, text_bytes()[entry.first]);
    }
    for (const Family &family : kFamilies)
        for (const Mode &mode : kModes) {
            const std::string stem = std::string(family.name) + "/" + mode.name + "/";
            double small = 0, middle = 0, large = 0;
            if (!per_kb(stem + "10k", small) || !per_kb(stem + "100k", middle) || !per_kb(stem + "1m", large)) continue;
            const double ratio = large / small;
            std::printf("%s/%s: %.3f us per KB at 10 KB, %.3f at 100 KB, %.3f at 1 MB, ratio %.2f (target 1.5%s)\n",
                        family.name, mode.name, small, middle, large, ratio, ratio > 1.5 ? ", missed" : "");
        }
    stop_vellix();
    stop_peer();
    return 0;
}
