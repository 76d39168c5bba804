// Break opportunities found in windows give exactly libunibreak's verdicts
// over the whole text, and so exactly its lines at every wrap width.
#include "layout/break_finder.h"

#include <linebreak.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vellix::detail::BreakFinder;
using vellix::detail::Char;
using vellix::detail::code_point_for_breaking;

using Text = std::vector<Uint32>;

Text ascii(const char *text) { return Text(text, text + std::char_traits<char>::length(text)); }

Text join(std::initializer_list<Text> parts) {
    Text out;
    for (const auto &part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// With times at 0 or below the result is empty.
Text repeat(const Text &part, int times) {
    Text out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
    return out;
}

constexpr Uint32 kNbsp = 0x00A0, kSoftHyphen = 0x00AD, kZwsp = 0x200B, kWordJoiner = 0x2060, kBom = 0xFEFF;
constexpr Uint32 kAcute = 0x0301, kGrave = 0x0300, kLineSeparator = 0x2028, kParagraphSeparator = 0x2029;
constexpr Uint32 kNextLine = 0x0085, kHyphen = 0x2010, kEmDash = 0x2014, kLeftQuote = 0x201C, kRightQuote = 0x201D;
constexpr Uint32 kGuillemetLeft = 0x00AB, kGuillemetRight = 0x00BB, kObject = 0xFFFC, kNoncharacter = 0xFFFF;
constexpr Uint32 kIdeographs[] = {0x4E00, 0x4E8C, 0x4E09, 0x56DB};
constexpr Uint32 kIdeographicComma = 0x3001, kIdeographicStop = 0x3002, kIterationMark = 0x3005;
constexpr Uint32 kHiragana[] = {0x3042, 0x3041, 0x304B};
constexpr Uint32 kKatakanaLong = 0x30FC, kSmallKatakana = 0x30A1;
constexpr Uint32 kHangul[] = {0xD55C, 0xAD6D, 0xC5B4, 0xAC00};  // syllables of both kinds
// A leading consonant, a vowel and a trailing consonant, which in this order form one syllable and
// must not be parted; two copies in a row put a syllable boundary between jamo.
constexpr Uint32 kJamo[] = {0x1100, 0x1161, 0x11A8};
constexpr Uint32 kThai[] = {0x0E20, 0x0E32, 0x0E29, 0x0E32, 0x0E44, 0x0E17, 0x0E22};
constexpr Uint32 kThaiBaht = 0x0E3F;
constexpr Uint32 kGrinning = 0x1F600, kSkinTone = 0x1F3FB, kZwj = 0x200D, kVariation = 0xFE0F;
constexpr Uint32 kIndicatorF = 0x1F1EB, kIndicatorR = 0x1F1F7, kIndicatorD = 0x1F1E9, kIndicatorE = 0x1F1EA;
constexpr Uint32 kHebrew[] = {0x05E9, 0x05DC, 0x05D5, 0x05DD};
// Text holds bare 32-bit values, so a lone surrogate such as D800 can be put to the finder like
// any other code point.
constexpr Uint32 kEuro = 0x20AC, kSection = 0x00A7, kCircledOne = 0x2460, kLonePair = 0xD800, kPrivate = 0xE000;

Text from(std::initializer_list<Uint32> code_points) { return Text(code_points); }
// Takes the constant arrays whole, with N deduced from the argument, so a character added to an
// array reaches every text built from it.
template <std::size_t N>
Text from(const Uint32 (&code_points)[N]) {
    return Text(code_points, code_points + N);
}

struct Case {
    const char *name;
    Text text;
};

// Texts that stress what the windows start at and widen over.
std::vector<Case> tricky_texts() {
    // Two complete pairs. Regional indicators pair up from the start of their run, so a window
    // that began on the second of a pair would pair the rest wrongly and move the breaks.
    const Text flags = from({kIndicatorF, kIndicatorR, kIndicatorD, kIndicatorE});
    std::vector<Case> cases = {
        {"prose", ascii("The quick brown fox jumps over the lazy dog, twice; then it rests.")},
        {"spaces before punctuation", ascii("a  (b)  [c]   {d}  \"e\"  'f'   ( g )  x\"  \"y  z")},
        {"quotes", join({ascii("say "), from({kLeftQuote}), ascii("hi"), from({kRightQuote}), ascii(" and "),
                         from({kGuillemetLeft, ' '}), ascii("salut"), from({' ', kGuillemetRight}), ascii(" ok")})},
        {"numbers", join({ascii("$12.50 (3.5%) 1,000,000 -42 +7 #9 12:30 "), from({kEuro}), ascii("5 5"),
                          from({kEuro}), ascii(" 1/2 3-4 "), from({kThaiBaht}), ascii("20")})},
        {"hyphens and slashes", join({ascii("well-known e-mail and/or http://x.org/a/b -x x- x--y "), from({kHyphen}),
                                      ascii("y"), from({kEmDash}), ascii("z")})},
        {"glue", join({ascii("a"), from({kNbsp}), ascii("b "), from({kNbsp, ' ', kNbsp}), ascii("c d"),
                       from({kWordJoiner}), ascii("e "), from({kWordJoiner, ' '}), ascii("f"), from({kBom}), ascii("g")})},
        {"zero width space", join({ascii("ab"), from({kZwsp}), ascii("cd"), from({kZwsp, ' ', ' '}), ascii("ef"),
                                   from({' ', kZwsp}), ascii(" g"), from({kZwsp, kZwsp}), ascii("h")})},
        {"combining marks", join({ascii("e"), from({kAcute}), ascii("a "), from({kAcute}), ascii("b  "),
                                  from({kGrave, kAcute}), ascii("c ("), from({kAcute}), ascii(") "),
                                  from({kAcute, ' ', kGrave}), ascii("x")})},
        {"controls", join({ascii("a\tb \t c\t\td"), from({0x01, 'e', 0x1B, ' ', 0x7F, 'f'})})},
        {"line ends", join({ascii("ab\ncd\r\nef\rgh"), from({kLineSeparator}), ascii("ij"), from({kParagraphSeparator}),
                            ascii(" kl"), from({kNextLine}), ascii("  mn\n\n op\x0B"), ascii("q\x0C r\n")})},
        {"spaces after line ends", join({ascii("a\n b\n  "), from({kAcute}), ascii("c\r\n"), from({kAcute}), ascii(" d")})},
        {"soft hyphen", join({ascii("hyp"), from({kSoftHyphen}), ascii("hen"), from({kSoftHyphen}), ascii("a"),
                              from({kSoftHyphen, kSoftHyphen}), ascii(" b")})},
        {"ideographs", join({from(kIdeographs), from({kIdeographicComma}), from(kIdeographs), from({kIdeographicStop}),
                             ascii("(abc)"), from(kIdeographs), from({kIterationMark, ' '}), from(kIdeographs)})},
        {"kana", join({from(kHiragana), from({kKatakanaLong, kSmallKatakana}), from(kHiragana), ascii("!? "),
                       from(kHiragana), from({kIdeographicStop})})},
        {"hangul", join({from(kHangul), ascii(" "), from(kJamo), from(kJamo), ascii(" "), from(kHangul), from(kJamo)})},
        {"thai", join({from(kThai), from(kThai), ascii(" "), from(kThai), ascii("x")})},
        {"emoji", join({ascii("hi "), from({kGrinning, kGrinning, ' ', kGrinning, kSkinTone, kZwj, kGrinning}),
                        ascii("ok"), from({kVariation, kGrinning}), ascii(".")})},
        {"regional indicators", join({ascii("go "), flags, ascii(" now"), flags, flags, ascii("x"),
                                      from({kIndicatorF, ' ', kIndicatorF})})},
        {"hebrew", join({from(kHebrew), ascii("-"), from(kHebrew), ascii(" "), from(kHebrew)})},
        {"unusual classes", from({kSection, 'a', kCircledOne, ' ', kObject, 'b', kObject, ' ', kLonePair, kPrivate,
                                  kNoncharacter, 'c', kNoncharacter, ' ', 0x0378, 0x0E01, 0x17D4, 0x0F0B})},
        {"long word", join({ascii("a "), repeat(ascii("abcdefghij"), 12), ascii(" b")})},
        {"no two alike", repeat(ascii("a b-c.d "), 14)},
        {"one paragraph a line", repeat(ascii("x y z\n"), 12)},
        {"spaces only", ascii("        ")},
    };
    // Every case above, run together in a scrambled order, for what one
    // leaves behind for the next.
    Text all;
    // The step must share no factor with the number of cases, or some texts would be repeated and
    // others left out. With 24 cases, 7 visits 0, 7, 14, 21, 4 and so on, each once; with 28 it
    // would only ever reach 0, 7, 14 and 21.
    std::size_t step = 7;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Text &part = cases[(i * step) % cases.size()].text;
        all.insert(all.end(), part.begin(), part.end());
    }
    // Added after the loop, because the loop takes its modulus from cases.size() and the joined
    // text must not contain itself.
    cases.push_back({"everything", all});
    return cases;
}

// No language; languages with tables of their own in libunibreak (one
// named by a longer tag); and Japanese, which has none but resolves
// ambiguous characters as ideographs.
const char *const kLanguages[] = {nullptr, "en", "ja", "zh-Hant", "fr", "de"};

// A small rule that covers the marks used in these texts: combining marks 0300 to 036F, the
// joiner, the variation selector and the skin tones. After a joiner only the joiner itself counts
// as continuing; the emoji that follows it does not.
bool continues_cluster(Uint32 c) {
    return (c >= 0x0300 && c < 0x0370) || c == kZwj || c == kVariation || (c >= 0x1F3FB && c <= 0x1F3FF);
}

std::vector<Char> chars_of(const Text &text) {
    std::vector<Char> chars(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        chars[i] = Char{};
        chars[i].code_point = text[i];
        // The first character never continues anything, even when it is a combining mark, since
        // there is no character before it to join.
        chars[i].continues = i > 0 && continues_cluster(text[i]);
    }
    return chars;
}

// libunibreak over the whole text, from the given position on.
std::vector<char> whole_verdicts(const Text &text, std::size_t from, const char *language) {
    std::vector<utf32_t> code_points;
    // The same mapping is applied to the full text and to every later start, so two runs can
    // differ only through where they begin. They all go on to the end of the text, so its last
    // verdict is reached under the same conditions too.
    for (std::size_t i = from; i < text.size(); ++i) code_points.push_back(code_point_for_breaking(text[i]));
    std::vector<char> verdicts(code_points.size());
    // libunibreak writes one verdict for each code point, so both vectors must have the same size.
    // Entry j tells whether a line may break after character from + j.
    set_linebreaks_utf32(code_points.data(), code_points.size(), language, verdicts.data());
    return verdicts;
}

// What the line breaker asks, answered from the whole text's verdicts.
Uint32 reference_last_before(const std::vector<char> &verdicts, const std::vector<Char> &chars, Uint32 first,
                             Uint32 end) {
    // k runs one ahead of the character looked at, because an unsigned index counted down to first
    // would wrap when first is 0.
    for (Uint32 k = end; k > first; --k) {
        const Uint32 j = k - 1;
        // Only an optional break counts; a mandatory one is not an answer here. A break in front
        // of a character that continues a cluster is passed over, and the search goes on to the
        // left.
        if (verdicts[j] == LINEBREAK_ALLOWBREAK && (j + 1 >= chars.size() || !chars[j + 1].continues)) return j;
    }
    // No break found. Every real answer is below end, so end can't be mistaken for one. In "ab
    // cde", [0, 5) gives 2, the space, while [3, 5) gives 5.
    return end;
}

// Wherever the finder would start a window, libunibreak started there
// gives the whole text's verdicts from there on; and every question the
// line breaker can ask gets the whole text's answer.
TEST(BreakFinder, WindowsGiveTheWholeTextsVerdicts) {
    for (const Case &c : tricky_texts()) {
        for (const char *language : kLanguages) {
            SCOPED_TRACE(std::string(c.name) + ", language " + (language ? language : "none"));
            const std::vector<char> whole = whole_verdicts(c.text, 0, language);
            std::vector<Char> chars = chars_of(c.text);
            const std::size_t n = chars.size();
            BreakFinder probe(chars.data(), n, language);
            for (std::size_t at = 0; at < n; ++at) {
                // Only the starts the finder itself accepts have to hold. Elsewhere the verdicts
                // may depend on characters to the left, which a window starting there would not
                // see.
                if (!probe.fresh_at(at)) continue;
                const std::vector<char> window = whole_verdicts(c.text, at, language);
                // The window's verdicts are numbered from its own start, hence j - at. The
                // comparison runs to the end of the text because a wrong state at the start could
                // show up much later.
                for (std::size_t j = at; j < n; ++j) ASSERT_EQ(window[j - at], whole[j]) << "started at " << at << ", after " << j;
            }
            // Lines up to 64 characters long anywhere, and from the text's
            // start to anywhere: windows widened several times, and some
            // that reach the text's start.
            for (Uint32 end = 1; end <= n; ++end) {
                // At least 1, because the inner loop steps from 0 to this value and would stay at
                // 0 for good if it were 0.
                const Uint32 nearest = end > 64 ? end - 64 : 1;
                // For end 100, first takes 0 and then 36 to 99: one line of 100 characters, then
                // lines of 64 down to 1. Trying every start for every end would grow with the
                // square of the text, and each question may read far back.
                for (Uint32 first = 0; first < end; first = first == 0 ? nearest : first + 1) {
                    // A new finder for each question, so no answer can lean on what an earlier
                    // question left behind. SameLinesAtEveryWidth covers the opposite use, one
                    // finder asked again and again.
                    BreakFinder finder(chars.data(), n, language);
                    Uint32 found = 0;
                    ASSERT_TRUE(finder.last_before(first, end, found));
                    ASSERT_EQ(found, reference_last_before(whole, chars, first, end)) << "in [" << first << ", " << end << ")";
                }
            }
        }
    }
}

// The characters that close a line whatever its width. The vertical tab and the form feed in the
// texts are not among them, so line_ends counts each as an ordinary character one pixel wide.
bool line_end(Uint32 c) { return c == '\n' || c == '\r' || c == kLineSeparator || c == kParagraphSeparator || c == kNextLine; }

// Lines as the line breaker cuts them, every character one pixel wide and
// spaces hanging, asking one finder for every line in turn.  The ends of
// the lines.
template <class LastBefore>
std::vector<Uint32> line_ends(const std::vector<Char> &chars, Uint32 width, LastBefore last_before) {
    const Uint32 n = static_cast<Uint32>(chars.size());
    std::vector<Uint32> ends;
    for (Uint32 first = 0; first < n;) {
        // end is the first character not yet on the line, and pen is the width used so far.
        // Hanging spaces and continuing characters move end but not pen.
        Uint32 end = first, pen = 0;
        while (end < n) {
            const Uint32 c = chars[end].code_point;
            if (line_end(c)) {
                // The line end belongs to the line it closes, so the next line starts after it.
                ++end;
                break;
            }
            const bool hangs = c == ' ';
            // A space or a continuing character never overflows, so even a cut without a break
            // opportunity falls in front of a character that starts a cluster. The test end >
            // first keeps a line from being empty, which at width 0 would repeat the same line
            // forever.
            if (!hangs && !chars[end].continues && pen + 1 > width && end > first) {
                const Uint32 last = last_before(first, end);
                // An answer of end means there is no opportunity, and the line is cut in front of
                // the character that didn't fit. Otherwise the break lies after last. "ab cd" at
                // width 3 overflows at d with end 4, gets 2 for the space and ends at 3, so the
                // ends are 3 and 5; at width 1 the first line is cut after a.
                if (last != end) end = last + 1;
                break;
            }
            if (!hangs && !chars[end].continues) ++pen;
            ++end;
        }
        ends.push_back(end);
        // What was taken back from this line is measured again on the next, with pen at 0.
        first = end;
    }
    return ends;
}

TEST(BreakFinder, SameLinesAtEveryWidth) {
    for (const Case &c : tricky_texts()) {
        for (const char *language : kLanguages) {
            SCOPED_TRACE(std::string(c.name) + ", language " + (language ? language : "none"));
            const std::vector<char> whole = whole_verdicts(c.text, 0, language);
            // From one visible character a line to a width that no text can overflow, where only
            // line ends cut and last_before is not asked at all.
            for (Uint32 width = 1; width <= c.text.size() + 1; ++width) {
                std::vector<Char> chars = chars_of(c.text);
                // Kept for all the lines of one width, so its questions move forward through the
                // text and each follows on from the state the earlier ones left.
                BreakFinder finder(chars.data(), chars.size(), language);
                const auto windowed = line_ends(chars, width, [&](Uint32 first, Uint32 end) {
                    Uint32 found = 0;
                    // An ASSERT returns without a value and so can't be used in a lambda that
                    // returns the position; EXPECT records the failure and goes on.
                    EXPECT_TRUE(finder.last_before(first, end, found));
                    return found;
                });
                // The same cutting code runs over the same characters, so a difference in the ends
                // can only come from an answer of the finder. Each cut also decides where the next
                // line starts, so one wrong answer can shift the later ends as well.
                const auto reference = line_ends(chars, width, [&](Uint32 first, Uint32 end) {
                    return reference_last_before(whole, chars, first, end);
                });
                ASSERT_EQ(windowed, reference) << "at width " << width;
            }
        }
    }
}

}  // namespace
