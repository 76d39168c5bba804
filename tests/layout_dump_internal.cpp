// Worked texts laid out and dumped pass by pass, against the golden dumps
// in tests/layouts/.  A change to a pass shows as a change to its section
// of some dump; when the change is meant, run the test with
// VELLIX_UPDATE_LAYOUTS=1 to write the dumps anew and review the diff.
#include "layout/layout_dump.h"
#include "layout/prepared_text.h"

#include "test_support.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kNoto = "/usr/share/fonts/truetype/noto/";

struct WorkedText {
    const char *name;  // tests/layouts/<name>.txt
    std::string font;
    int size;
    const char *text;  // UTF-8 with tags, or markup when markup is set
    bool markup;
    Sint32 wrap_width, max_lines, align, tab_width;
    Uint32 flags;
    const char *fallback;  // one fallback font, or null
};

const WorkedText kWorkedTexts[] = {
    {"latin-wrapped", VELLIX_DEJAVU_SANS, 16, "The keeper climbed the stair; the lamp was lit at dusk.", false, 120, 0,
     VELLIX_ALIGN_LEFT, 0, 0, nullptr},
    {"latin-wrapped-per-character", VELLIX_DEJAVU_SANS, 16, "The keeper climbed the stair; the lamp was lit at dusk.",
     false, 120, 0, VELLIX_ALIGN_LEFT, 0, VELLIX_TEXT_PER_CHARACTER, nullptr},
    {"fixture-tags-per-character", FIXTURE_PATH(FIXTURE_FONT), 16,
     "A{#ff0000}B{b}C{/}{u}D E{/}{size=32}F{/}G", true, 0, 0, VELLIX_ALIGN_LEFT, 0, VELLIX_TEXT_PER_CHARACTER,
     nullptr},
    {"fixture-ligatures", FIXTURE_PATH(FIXTURE_FONT_LIGA), 16, "fi office\nffi", false, 0, 0, VELLIX_ALIGN_CENTER, 0, 0,
     nullptr},
    {"line-ends-and-hanging-spaces", VELLIX_DEJAVU_SANS, 16, "one  two   \r\nthree\n\nfour    five six", false, 60, 0,
     VELLIX_ALIGN_RIGHT, 0, 0, nullptr},
    {"tabs", VELLIX_DEJAVU_SANS, 16, "a\tbb\tccc\n\tx\t\ty", false, 0, 0, VELLIX_ALIGN_LEFT, 40, 0, nullptr},
    {"truncated", VELLIX_DEJAVU_SANS, 16, "A long line of words that cannot all fit in two short lines at all", false,
     90, 2, VELLIX_ALIGN_LEFT, 0, 0, nullptr},
    {"mixed-directions", VELLIX_DEJAVU_SANS, 16,
     "Hi \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 (ok).", false, 0, 0, VELLIX_ALIGN_START,
     0, 0, nullptr},
    {"arabic-wrapped", kNoto + "NotoSansArabic-Regular.ttf", 18,
     "\xD9\x84\xD8\xA7 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85 "
     "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 2024",
     false, 80, 0, VELLIX_ALIGN_START, 0, 0, nullptr},
    {"devanagari", kNoto + "NotoSansDevanagari-Regular.ttf", 18,
     "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 "
     "\xE0\xA4\x95\xE0\xA4\xBF\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA4\xBF",
     false, 0, 0, VELLIX_ALIGN_LEFT, 0, 0, nullptr},
    {"fallback-chain", VELLIX_DEJAVU_SANS, 16, "Tea: \xE8\x8C\xB6 and \xE6\xB0\xB4.", false, 0, 0, VELLIX_ALIGN_LEFT, 0,
     0, VELLIX_WQY_ZENHEI},
    {"combining-marks", VELLIX_DEJAVU_SANS, 16, "e\xCC\x81 a\xCC\x8A\xCC\x81 x", false, 0, 0, VELLIX_ALIGN_LEFT, 0, 0,
     nullptr},
    // The per-character shaper's kerning partners: across a control
    // character and a tag, set by U+2028 (the next line drops its kerning),
    // and none after a character from a fallback font.
    {"kerning-partners-per-character", FIXTURE_PATH(FIXTURE_FONT), 16,
     "A\x01VA\xE2\x80\xA8VA\x08\x01\x02\x02V\x08\xC2\x80"
     "A",
     false, 0, 0, VELLIX_ALIGN_LEFT, 0, VELLIX_TEXT_PER_CHARACTER, nullptr},
    {"fallback-chain-per-character", VELLIX_DEJAVU_SANS, 16, "AV\xE8\x8C\xB6VA", false, 0, 0, VELLIX_ALIGN_LEFT, 0,
     VELLIX_TEXT_PER_CHARACTER, VELLIX_WQY_ZENHEI},
};

std::string dump_of(const VellixText &text) {
    vellix::detail::Array<char> dump;
    vellix::detail::dump_layout(text, dump);
    return std::string(dump.begin(), dump.end());
}

// The first line where two dumps differ, for the failure message.
std::string first_difference(const std::string &expected, const std::string &actual) {
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool more_a = static_cast<bool>(std::getline(a, la));
        const bool more_b = static_cast<bool>(std::getline(b, lb));
        if (!more_a && !more_b) return "none";
        if (!more_a || !more_b || la != lb) {
            return "line " + std::to_string(line) + ": expected \"" + (more_a ? la : "<end>") + "\", got \"" +
                   (more_b ? lb : "<end>") + "\"";
        }
    }
}

class LayoutDumpTest : public vtest::LibraryTest, public ::testing::WithParamInterface<WorkedText> {};

TEST_P(LayoutDumpTest, MatchesItsGoldenDump) {
    const WorkedText &w = GetParam();
    FontDesc desc = vtest::describe(w.font.c_str(), w.size);
    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    options.wrap_width = w.wrap_width;
    options.max_lines = w.max_lines;
    options.align = w.align;
    options.tab_width = w.tab_width;
    options.flags = w.flags;
    const char *fallbacks[] = {w.fallback, nullptr};
    if (w.fallback) options.fallbacks = fallbacks;
    VellixText *text = w.markup ? VellixTextFromMarkup(w.text, &desc, nullptr, &options)
                                : VellixTextFromUTF8(w.text, &desc, nullptr, &options);
    ASSERT_NE(text, nullptr) << SDL_GetError();
    const std::string dump = dump_of(*text);
    VellixTextFree(text);

    const std::string path = std::string(VELLIX_LAYOUT_DIR "/") + w.name + ".txt";
    if (std::getenv("VELLIX_UPDATE_LAYOUTS")) {
        std::ofstream(path, std::ios::binary) << dump;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path << " is missing: run with VELLIX_UPDATE_LAYOUTS=1 to write it";
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(golden.str(), dump) << w.name << ": first difference at " << first_difference(golden.str(), dump);
}

INSTANTIATE_TEST_SUITE_P(WorkedTexts, LayoutDumpTest, ::testing::ValuesIn(kWorkedTexts),
                         [](const ::testing::TestParamInfo<WorkedText> &info) {
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// Laying a text out again at another wrap width gives exactly the layout
// of the text made at that width, in both layouts, from every width to
// every other (0: not wrapped), truncated or not, with tabs, line ends,
// hanging spaces and both directions.
struct LaidOutAgain {
    const char *name;
    std::string font;
    int size;
    const char *text;  // markup when markup is set
    bool markup;
    Sint32 max_lines, align, tab_width;
    Uint32 flags;
};

const LaidOutAgain kLaidOutAgain[] = {
    {"latin", VELLIX_DEJAVU_SANS, 16, "The keeper climbed the stair; the lamp was lit at dusk.", false, 0,
     VELLIX_ALIGN_LEFT, 0, 0},
    {"latin_per_character", VELLIX_DEJAVU_SANS, 16, "The keeper climbed the stair; the lamp was lit at dusk.", false, 0,
     VELLIX_ALIGN_CENTER, 0, VELLIX_TEXT_PER_CHARACTER},
    {"tags_per_character", FIXTURE_PATH(FIXTURE_FONT), 16, "A{#ff0000}B{b}C{/}{u}D E{/}{size=32}F{/}G H{s}IJ{/} K",
     true, 0, VELLIX_ALIGN_RIGHT, 0, VELLIX_TEXT_PER_CHARACTER},
    {"truncated", VELLIX_DEJAVU_SANS, 16, "A long line of words that cannot all fit in two short lines at all", false, 2,
     VELLIX_ALIGN_LEFT, 0, 0},
    {"truncated_per_character", VELLIX_DEJAVU_SANS, 16,
     "A long line of words that cannot all fit in two short lines at all", false, 2, VELLIX_ALIGN_LEFT, 0,
     VELLIX_TEXT_PER_CHARACTER},
    {"line_ends", VELLIX_DEJAVU_SANS, 16, "one  two   \r\nthree\n\nfour    five six\n", false, 0, VELLIX_ALIGN_RIGHT, 0,
     0},
    {"line_ends_per_character", VELLIX_DEJAVU_SANS, 16, "one  two   \r\nthree\n\nfour    five six\n", false, 0,
     VELLIX_ALIGN_START, 0, VELLIX_TEXT_PER_CHARACTER},
    {"tabs", VELLIX_DEJAVU_SANS, 16, "a\tbb\tccc dd\n\tx\t\ty zz", false, 0, VELLIX_ALIGN_LEFT, 40, 0},
    {"tabs_per_character", VELLIX_DEJAVU_SANS, 16, "a\tbb\tccc dd\n\tx\t\ty zz", false, 3, VELLIX_ALIGN_LEFT, 0,
     VELLIX_TEXT_PER_CHARACTER},
    {"mixed_directions", VELLIX_DEJAVU_SANS, 16,
     "Hi \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 (ok) and more words.", false, 0,
     VELLIX_ALIGN_START, 0, 0},
    {"right_to_left_truncated", VELLIX_DEJAVU_SANS, 16,
     "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 42 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
     "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
     false, 2, VELLIX_ALIGN_END, 0, VELLIX_TEXT_RTL},
    {"arabic", kNoto + "NotoSansArabic-Regular.ttf", 18,
     "\xD9\x84\xD8\xA7 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85 "
     "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 2024",
     false, 0, VELLIX_ALIGN_START, 0, 0},
    {"combining_marks_per_character", VELLIX_DEJAVU_SANS, 16,
     "e\xCC\x81 a\xCC\x8A\xCC\x81 x e\xCC\x81"
     "e\xCC\x81"
     "e",
     false, 0, VELLIX_ALIGN_LEFT, 0, VELLIX_TEXT_PER_CHARACTER},
};

void PrintTo(const LaidOutAgain &w, std::ostream *os) { *os << w.name; }

class LayOutAgainTest : public vtest::LibraryTest, public ::testing::WithParamInterface<LaidOutAgain> {
protected:
    VellixText *make(Sint32 wrap_width) {
        const LaidOutAgain &w = GetParam();
        FontDesc desc = vtest::describe(w.font.c_str(), w.size);
        VellixTextOptions options;
        std::memset(&options, 0, sizeof options);
        options.wrap_width = wrap_width;
        options.max_lines = w.max_lines;
        options.align = w.align;
        options.tab_width = w.tab_width;
        options.flags = w.flags;
        return w.markup ? VellixTextFromMarkup(w.text, &desc, nullptr, &options)
                        : VellixTextFromUTF8(w.text, &desc, nullptr, &options);
    }
};

TEST_P(LayOutAgainTest, GivesTheLayoutOfATextMadeAtTheNewWidth) {
    const Sint32 widths[] = {0, 30, 75, 120, 1000};
    for (const Sint32 from : widths) {
        for (const Sint32 to : widths) {
            VellixText *text = make(from);
            VellixText *fresh = make(to);
            ASSERT_NE(text, nullptr) << SDL_GetError();
            ASSERT_NE(fresh, nullptr) << SDL_GetError();
            text->options.wrap_width = to;
            EXPECT_TRUE(vellix::detail::lay_out_again(*text)) << SDL_GetError();
            // A second time from the text laid out again: nothing is left
            // over from the layout before.
            const std::string once = dump_of(*text);
            EXPECT_TRUE(vellix::detail::lay_out_again(*text)) << SDL_GetError();
            const std::string expected = dump_of(*fresh);
            EXPECT_EQ(expected, once) << "from " << from << " to " << to << ": first difference at "
                                      << first_difference(expected, once);
            EXPECT_EQ(once, dump_of(*text)) << "from " << from << " to " << to << ", laid out twice";
            VellixTextFree(text);
            VellixTextFree(fresh);
        }
    }
}

// The fused path of wrapped per-character lines gives exactly what
// breaking, reordering and then positioning give.
TEST_P(LayOutAgainTest, FusedPerCharacterPathMatchesBreakingThenPositioning) {
    if (!(GetParam().flags & VELLIX_TEXT_PER_CHARACTER)) GTEST_SKIP() << "shaped texts take no fused path";
    for (const Sint32 width : {1, 30, 75, 120, 1000}) {
        VellixText *text = make(width);
        ASSERT_NE(text, nullptr) << SDL_GetError();
        vellix::detail::clear_layout(*text);
        ASSERT_TRUE(vellix::detail::break_lines(*text) && vellix::detail::reorder_lines(*text) &&
                    vellix::detail::position_lines(*text))
            << SDL_GetError();
        const std::string plain = dump_of(*text);
        vellix::detail::clear_layout(*text);
        ASSERT_TRUE(vellix::detail::break_and_place_per_character(*text) && vellix::detail::reorder_lines(*text) &&
                    vellix::detail::position_lines(*text))
            << SDL_GetError();
        const std::string fused = dump_of(*text);
        EXPECT_EQ(plain, fused) << "at " << width << ": first difference at " << first_difference(plain, fused);
        VellixTextFree(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, LayOutAgainTest, ::testing::ValuesIn(kLaidOutAgain),
                         [](const ::testing::TestParamInfo<LaidOutAgain> &info) { return info.param.name; });

// Texts made from the blocks that freed texts leave (the spare blocks) are
// laid out exactly as texts made with none: each text of a sequence of
// lengths, made after the one before was freed, against the same text made
// right after a restart (which frees the spares); and the last laid out
// again at other widths, which grows blocks it took.
TEST(SpareBlocksTest, TextsMadeFromSpareBlocksAreLaidOutAsFreshOnes) {
    const std::string words = "The keeper climbed the stair; the lamp was lit at dusk. ";
    const std::size_t lengths[] = {720, 3000, 1500, 9000, 6000, 700};
    const Uint32 modes[] = {0, VELLIX_TEXT_PER_CHARACTER};
    const FontDesc desc = vtest::describe(VELLIX_DEJAVU_SANS, 16);
    for (const Uint32 flags : modes) {
        VellixTextOptions options;
        std::memset(&options, 0, sizeof options);
        options.wrap_width = 300;
        options.flags = flags;
        std::vector<std::string> sources, fresh;
        for (const std::size_t length : lengths) {
            std::string source;
            while (source.size() < length) source += words;
            source.resize(length);
            sources.push_back(source);
            ASSERT_EQ(SDL_InitFreeType(), 0);
            VellixText *text = VellixTextFromUTF8(source.c_str(), &desc, nullptr, &options);
            ASSERT_NE(text, nullptr) << SDL_GetError();
            fresh.push_back(dump_of(*text));
            VellixTextFree(text);
            SDL_DoneFreeType();
        }
        ASSERT_EQ(SDL_InitFreeType(), 0);
        VellixText *last = nullptr;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            SCOPED_TRACE(lengths[i]);
            VellixTextFree(last);
            last = VellixTextFromUTF8(sources[i].c_str(), &desc, nullptr, &options);
            ASSERT_NE(last, nullptr) << SDL_GetError();
            EXPECT_EQ(dump_of(*last), fresh[i]) << first_difference(fresh[i], dump_of(*last));
        }
        // Narrower lines: more lines and draws than the blocks were made for.
        ASSERT_EQ(VellixTextSetWrapWidth(last, 60), 0) << SDL_GetError();
        ASSERT_EQ(VellixTextSetWrapWidth(last, 300), 0) << SDL_GetError();
        EXPECT_EQ(dump_of(*last), fresh.back());
        VellixTextFree(last);
        SDL_DoneFreeType();
    }
}

// The pool keeps blocks of 16 KiB to 1 MiB, 1 MiB in all, only while live,
// and hands out a block only for a request it holds and that needs more
// than half of it.
TEST(SpareBlocksTest, KeepsAndHandsOutBlocksWithinItsBounds) {
    using vellix::detail::SpareBlocks;
    SpareBlocks pool;
    void *block = std::malloc(64 << 10);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(pool.give(block, 64 << 10)) << "kept before it is live";
    pool.start();
    void *small = std::malloc(1024);
    EXPECT_FALSE(pool.give(small, 1024));
    std::free(small);
    ASSERT_TRUE(pool.give(block, 64 << 10));
    std::size_t got = 0;
    EXPECT_EQ(pool.take(65 << 10, &got), nullptr) << "smaller than asked";
    EXPECT_EQ(pool.take(31 << 10, &got), nullptr) << "more than twice what is asked";
    EXPECT_EQ(pool.take(40 << 10, &got), block);
    EXPECT_EQ(got, std::size_t{64} << 10);
    EXPECT_EQ(pool.take(40 << 10, &got), nullptr) << "handed out twice";
    // 1 MiB in all.
    void *big = std::malloc(SpareBlocks::kBound);
    ASSERT_NE(big, nullptr);
    ASSERT_TRUE(pool.give(big, SpareBlocks::kBound));
    EXPECT_FALSE(pool.give(block, 64 << 10)) << "past the bound";
    pool.release();
    EXPECT_FALSE(pool.give(block, 64 << 10)) << "kept after release";
    std::free(block);
}

}  // namespace
