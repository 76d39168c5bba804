// Unicode's LineBreakTest.txt through the public calls, shaped and per
// character: at every position where the library's lines can show it,
// whether a line starts there is what the file says.
//
// A position k (before the file's code point k) shows in a wrapped text
// whose width lets the paragraph's characters before k fit and the
// character at k overflow: the paragraph's first line then ends at the last
// opportunity up to k, or at k when no opportunity lies before it (the
// characters of an over-wide word are broken apart).  The width comes from the widths of
// the paragraph's prefixes, each laid out alone without wrapping; a
// position shows only where the character at k takes room (3 pixels or
// more, so that a pixel of kerning or rounding between the prefix alone
// and the whole text doesn't matter): line ends, hanging white space (which
// never overflows a line) and characters that take no room are passed
// over.
//
// The positions where the library answers otherwise are the deviations
// the README lists: shaped, no line starts inside a cluster, and ICU's
// reading of numbers (kNumberDeviations).  A deviation not listed fails,
// and a listed one that passes is reported.
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One test case of the file: its code points and, for each position 1 to
// count - 1, whether the file breaks there.
struct Case {
    int line;  // in the file, from 1
    std::vector<Uint32> code_points;
    std::vector<bool> breaks;  // breaks[k]: before code point k
};

std::vector<Case> read_cases(const char *path) {
    std::vector<Case> cases;
    std::ifstream file(path);
    std::string text;
    int number = 0;
    while (std::getline(file, text)) {
        ++number;
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        std::string word;
        Case c{number, {}, {}};
        while (words >> word) {
            if (word == "\xC3\xB7") {  // ÷
                c.breaks.push_back(true);
            } else if (word == "\xC3\x97") {  // ×
                c.breaks.push_back(false);
            } else {
                c.code_points.push_back(static_cast<Uint32>(std::stoul(word, nullptr, 16)));
            }
        }
        if (!c.code_points.empty()) cases.push_back(c);
    }
    return cases;
}

bool is_line_end(Uint32 c) { return c == 0x0A || c == 0x0D || c == 0x2028 || c == 0x2029; }

// White space that hangs at a line's end (it never overflows a line).
bool hangs(Uint32 c) {
    return c == 0x20 || c == 0x09 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x205F ||
           c == 0x3000;
}

// A position of the file: its line and k (before code point k).
struct Position {
    int line;
    int k;
    bool operator<(const Position &o) const { return std::tie(line, k) < std::tie(o.line, o.k); }
};

// Deviations, shaped and per character alike: ICU reads numbers by the
// regular expression that UAX #14 gives as a tailoring of its rule LB25,
// where the file follows the rule's pairs ("equals .35 cents": no break
// between "." and "35" after a space; "A.2", "A.3", "A.4" after Hangul).
const std::set<Position> kNumberDeviations = {{7477, 8}, {7477, 9}, {7584, 6}, {7585, 6}, {7586, 5}};

class LineBreakConformance : public vtest::LibraryTest {
protected:
    // The UTF-8 of code points [from, to) of a case, and where each code
    // point starts in it.
    static std::string utf8_of(const Case &c, std::size_t from, std::size_t to, std::vector<Sint32> *starts = nullptr) {
        std::string bytes;
        for (std::size_t k = from; k < to; ++k) {
            if (starts) starts->push_back(static_cast<Sint32>(bytes.size()));
            const Uint32 cp = c.code_points[k];
            if (cp < 0x80) {
                bytes += static_cast<char>(cp);
            } else if (cp < 0x800) {
                bytes += static_cast<char>(0xC0 | (cp >> 6));
                bytes += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                bytes += static_cast<char>(0xE0 | (cp >> 12));
                bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                bytes += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                bytes += static_cast<char>(0xF0 | (cp >> 18));
                bytes += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                bytes += static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        if (starts) starts->push_back(static_cast<Sint32>(bytes.size()));
        return bytes;
    }

    VellixText *make(const std::string &utf8, bool shaped, Sint32 wrap) {
        VellixTextOptions options{};
        options.wrap_width = wrap;
        options.flags = VELLIX_TEXT_NO_TAGS | (shaped ? 0u : VELLIX_TEXT_PER_CHARACTER);
        return VellixTextFromUTF8(utf8.c_str(), &font_, nullptr, &options);
    }

    // The width of code points [from, to) laid out alone without wrapping.
    Sint32 width_of(const Case &c, std::size_t from, std::size_t to, bool shaped) {
        VellixText *text = make(utf8_of(c, from, to), shaped, 0);
        Sint32 width = -1;
        VellixTextLine line;
        if (text && VellixTextGetLine(text, 0, &line) == 0) width = line.width;
        VellixTextFree(text);
        return width;
    }

    FontDesc font_ = vtest::describe(VELLIX_DEJAVU_SANS, 20);
};

TEST_F(LineBreakConformance, EveryShownPositionAsTheFileSays) {
    const std::vector<Case> cases = read_cases(VELLIX_LINE_BREAK_TEST);
    ASSERT_GT(cases.size(), 7000u) << VELLIX_LINE_BREAK_TEST;
    const char *dump_path = std::getenv("VELLIX_LINE_BREAK_DUMP");
    FILE *dump = dump_path ? std::fopen(dump_path, "w") : nullptr;
    std::set<Position> numbers[2];
    int shown[2] = {0, 0}, passed[2] = {0, 0}, in_clusters = 0;
    for (const Case &c : cases) {
        std::vector<Sint32> starts;
        const std::string utf8 = utf8_of(c, 0, c.code_points.size(), &starts);
        for (const bool shaped : {false, true}) {
            // Where lines start unwrapped (after line ends), and wrapped one
            // pixel wide (everywhere but before hanging white space and
            // inside a cluster).
            std::set<Sint32> unwrapped_starts, narrow_starts;
            for (const Sint32 wrap : {0, 1}) {
                VellixText *text = make(utf8, shaped, wrap);
                ASSERT_NE(text, nullptr) << SDL_GetError();
                for (int i = 0; i < VellixTextGetLineCount(text); ++i) {
                    VellixTextLine line;
                    ASSERT_EQ(VellixTextGetLine(text, i, &line), 0);
                    (wrap ? narrow_starts : unwrapped_starts).insert(line.start);
                }
                VellixTextFree(text);
            }
            const auto inside_cluster = [&](std::size_t k) {
                return shaped && !narrow_starts.count(starts[k]) && !hangs(c.code_points[k]);
            };
            std::size_t paragraph = 0;  // where the paragraph holding k starts
            std::map<std::size_t, Sint32> widths;
            const auto prefix = [&](std::size_t to) {
                auto at = widths.find(to);
                if (at == widths.end()) at = widths.emplace(to, width_of(c, paragraph, to, shaped)).first;
                return at->second;
            };
            for (std::size_t k = 1; k < c.code_points.size(); ++k) {
                const Position here{c.line, static_cast<int>(k)};
                if (is_line_end(c.code_points[k - 1]) && !(c.code_points[k - 1] == 0x0D && c.code_points[k] == 0x0A)) {
                    // A paragraph starts after a line end, wrapped or not.
                    paragraph = k;
                    widths.clear();
                    ++shown[shaped];
                    EXPECT_TRUE(c.breaks[k] && unwrapped_starts.count(starts[k])) << "line " << c.line << ", " << k;
                    passed[shaped] += c.breaks[k] && unwrapped_starts.count(starts[k]);
                    continue;
                }
                if (is_line_end(c.code_points[k]) || hangs(c.code_points[k])) continue;
                const Sint32 before = prefix(k), after = prefix(k + 1);
                if (before < 0 || after < 0 || after - before < 3) continue;
                VellixText *text = make(utf8, shaped, (before + after) / 2);
                ASSERT_NE(text, nullptr) << SDL_GetError();
                // Where the paragraph's first line ends, in code points.
                std::size_t ends_at = c.code_points.size() + 1;
                for (int i = 0; i < VellixTextGetLineCount(text); ++i) {
                    VellixTextLine line;
                    ASSERT_EQ(VellixTextGetLine(text, i, &line), 0);
                    if (line.start != starts[paragraph]) continue;
                    const auto end = std::find(starts.begin(), starts.end(), line.start + line.length);
                    ends_at = static_cast<std::size_t>(end - starts.begin());
                }
                VellixTextFree(text);
                // At the last opportunity up to k; an over-wide word breaks
                // at k when no opportunity lies before it in its paragraph.
                std::size_t expected = k;
                while (expected > paragraph + 1 && !c.breaks[expected]) --expected;
                if (!c.breaks[expected]) expected = k;
                ++shown[shaped];
                if (ends_at == expected) {
                    ++passed[shaped];
                    continue;
                }
                if (dump) {
                    std::fprintf(dump, "%d %zu %s ends-at-%zu:", c.line, k, shaped ? "shaped" : "per-char", ends_at);
                    for (std::size_t j = 0; j < c.code_points.size(); ++j)
                        std::fprintf(dump, " %s%04X", j == k ? "|" : "", c.code_points[j]);
                    std::fprintf(dump, "\n");
                }
                // Shaped, no line starts inside a cluster: not where the
                // file breaks, nor between the characters of an over-wide
                // word.
                if (inside_cluster(expected) || inside_cluster(k)) {
                    ++in_clusters;
                    continue;
                }
                numbers[shaped].insert(here);
                EXPECT_TRUE(kNumberDeviations.count(here))
                    << "line " << c.line << ", before code point " << k << (shaped ? ", shaped" : ", per character")
                    << ": the line ends before code point " << ends_at << ", the file says " << expected;
            }
        }
    }
    if (dump) std::fclose(dump);
    std::printf(
        "LineBreakTest.txt: per character %d of %d shown positions pass, shaped %d of %d "
        "(%d inside clusters)\n",
        passed[0], shown[0], passed[1], shown[1], in_clusters);
    if (in_clusters == 0) std::printf("no deviation inside a cluster any more\n");
    for (const bool shaped : {false, true})
        for (const Position &d : kNumberDeviations)
            if (!numbers[shaped].count(d))
                std::printf("listed deviation now passes: line %d, before code point %d, %s\n", d.line, d.k,
                            shaped ? "shaped" : "per character");
}

}  // namespace
