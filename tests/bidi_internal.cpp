// Paragraph levels from FriBidi and the reordering of a line.
#include "layout/bidi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vellix::detail::BaseDirection;
using vellix::detail::BidiParagraph;

// Hebrew letters and Arabic-Indic digits spelled out, so the cases read in
// logical order whatever the editor shows.
constexpr Uint32 kAlef = 0x05D0, kBet = 0x05D1, kGimel = 0x05D2;
constexpr Uint32 kArabicOne = 0x0661;

// Each char widens to one Uint32, so a position in the literal is also a position in the text and
// in its levels. The argument must stay ASCII: a byte above 7F is negative where char is signed
// and would widen to a huge value.
std::vector<Uint32> ascii(const char *text) { return std::vector<Uint32>(text, text + std::char_traits<char>::length(text)); }

std::vector<Uint32> join(std::initializer_list<std::vector<Uint32>> parts) {
    std::vector<Uint32> out;
    for (const auto &part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

const std::vector<Uint32> kHebrew{kAlef, kBet, kGimel};

// One paragraph in logical order and what analyze must make of it. The size of levels is also the
// length expected, so it needs one entry for each code point of text.
struct LevelCase {
    const char *name;
    std::vector<Uint32> text;
    BaseDirection direction;
    int base_level;
    std::vector<int> levels;
};

TEST(BidiParagraph, LevelsAndBaseDirection) {
    // Under an automatic direction the first strong character decides. In "1. " before Hebrew the
    // digit and the full stop are not strong, so the base level is 1; the digit then takes 2, the
    // even level above it, while the full stop and the space stay at 1.
    const LevelCase cases[] = {
        {"latin, automatic", ascii("ab c"), BaseDirection::automatic, 0, {0, 0, 0, 0}},
        {"hebrew first", join({kHebrew, ascii(" ab")}), BaseDirection::automatic, 1, {1, 1, 1, 1, 2, 2}},
        {"latin first", join({ascii("ab "), kHebrew}), BaseDirection::automatic, 0, {0, 0, 0, 1, 1, 1}},
        {"neutrals before the first strong", join({ascii("1. "), kHebrew}), BaseDirection::automatic, 1, {2, 1, 1, 1, 1, 1}},
        {"no strong character", ascii("12 !"), BaseDirection::automatic, 0, {0, 0, 0, 0}},
        {"forced right to left", ascii("ab"), BaseDirection::right_to_left, 1, {2, 2}},
        {"forced left to right", kHebrew, BaseDirection::left_to_right, 0, {1, 1, 1}},
        {"european digits in hebrew", join({kHebrew, ascii(" 12")}), BaseDirection::automatic, 1, {1, 1, 1, 1, 2, 2}},
        {"arabic-indic digits", std::vector<Uint32>{0x0639, 0x0020, kArabicOne, kArabicOne}, BaseDirection::automatic, 1, {1, 1, 2, 2}},
        {"empty, forced right to left", {}, BaseDirection::right_to_left, 1, {}},
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.name);
        BidiParagraph paragraph;
        ASSERT_TRUE(paragraph.analyze(c.text.data(), static_cast<Sint32>(c.text.size()), c.direction));
        EXPECT_EQ(paragraph.base_level(), c.base_level);
        ASSERT_EQ(paragraph.length(), static_cast<Sint32>(c.levels.size()));
        EXPECT_EQ(std::vector<int>(paragraph.levels(), paragraph.levels() + paragraph.length()), c.levels);
    }
}

// Whitespace that ends a line goes back to the paragraph's level, wherever
// the paragraph put it; inside the line it keeps its level.
TEST(BidiParagraph, LineEndWhitespaceTakesTheParagraphLevel) {
    // Ten code points: "ab " at 0 to 2, Hebrew at 3 to 5, the space under test at 6 and Hebrew
    // again at 7 to 9. The base level is 0 because Latin comes first.
    const std::vector<Uint32> text = join({ascii("ab "), kHebrew, ascii(" "), kHebrew});
    BidiParagraph paragraph;
    ASSERT_TRUE(paragraph.analyze(text.data(), static_cast<Sint32>(text.size()), BaseDirection::automatic));
    EXPECT_EQ(paragraph.levels()[6], 1) << "a space between two right-to-left words";
    Uint8 line[7];
    ASSERT_TRUE(paragraph.line_levels(0, 7, line));
    EXPECT_EQ(std::vector<int>(line, line + 7), (std::vector<int>{0, 0, 0, 1, 1, 1, 0}));
    // The second argument is a count and the output is numbered from the line's start: 3 and 4
    // cover characters 3 to 6, so the space that drops from 1 to 0 is line[3].
    ASSERT_TRUE(paragraph.line_levels(3, 4, line));
    EXPECT_EQ(std::vector<int>(line, line + 4), (std::vector<int>{1, 1, 1, 0}));
    // Ranges outside the paragraph are refused: 5 and 6 would run to 11 in a text of ten, and a
    // start can't be negative.
    EXPECT_FALSE(paragraph.line_levels(5, 6, line));
    EXPECT_FALSE(paragraph.line_levels(-1, 2, line));
    EXPECT_EQ(paragraph.levels()[6], 1) << "the paragraph's own levels are left alone";
}

// Embeddings and isolates nested past the deepest level, 125: those that
// would go deeper are ignored (their isolates' characters keep the level in
// force), and what follows them gets its levels as ever.  FriBidi itself
// reads freed memory on such a paragraph (valgrind runs this program).
TEST(BidiParagraph, NestingPastTheDeepestLevelIsIgnored) {
    constexpr Uint32 kRle = 0x202B, kPdf = 0x202C, kLri = 0x2066, kRli = 0x2067, kPdi = 0x2069;
    // 64 embeddings, each to the next odd level: the 64th would pass 125.
    std::vector<Uint32> embeddings;
    for (int pass = 0; pass < 2; ++pass) {
        embeddings.insert(embeddings.end(), 64, kRle);
        embeddings.push_back('a');
        embeddings.insert(embeddings.end(), 64, kPdf);
        embeddings.push_back('b');
    }
    BidiParagraph paragraph;
    ASSERT_TRUE(paragraph.analyze(embeddings.data(), static_cast<Sint32>(embeddings.size()), BaseDirection::automatic));
    EXPECT_EQ(paragraph.base_level(), 0);
    for (const int at : {64, 194}) EXPECT_EQ(paragraph.levels()[at], 126) << "a letter at level 125, raised";
    for (const int at : {129, 259}) EXPECT_EQ(paragraph.levels()[at], 0) << "every embedding closed";

    // 130 isolates, each one level deeper: the 126th to the 130th overflow,
    // and so do their PDIs, the first five.
    std::vector<Uint32> isolates;
    for (int k = 0; k < 130; ++k) isolates.push_back(k % 2 ? kLri : kRli);
    isolates.push_back('a');
    isolates.insert(isolates.end(), 130, kPdi);
    isolates.push_back('b');
    ASSERT_TRUE(paragraph.analyze(isolates.data(), static_cast<Sint32>(isolates.size()), BaseDirection::automatic));
    const Uint8 *levels = paragraph.levels();
    EXPECT_EQ(levels[124], 124) << "the deepest isolate that opens";
    for (int at = 125; at < 130; ++at) EXPECT_EQ(levels[at], 125) << "overflowing initiator " << at;
    EXPECT_EQ(levels[130], 126);
    for (int at = 131; at < 136; ++at) EXPECT_EQ(levels[at], 125) << "overflowing PDI " << at;
    EXPECT_EQ(levels[136], 124) << "the PDI of the deepest isolate";
    EXPECT_EQ(levels[261], 0);
}

struct OrderCase {
    const char *name;
    std::vector<Uint8> levels;
    // Indexed by place on the line from the left, holding the logical index drawn there. For
    // levels 1 1 2 2 1, reversing the run at 2 gives 0 1 3 2 4, and reversing everything at 1 or
    // above gives 4 2 3 1 0.
    std::vector<Sint32> order;
};

TEST(VisualOrder, ReversesFromTheHighestLevelDown) {
    const OrderCase cases[] = {
        {"left to right", {0, 0, 0}, {0, 1, 2}},
        {"one embedded right-to-left word", {0, 0, 1, 1, 1, 0}, {0, 1, 4, 3, 2, 5}},
        {"digits in a right-to-left paragraph", {1, 1, 2, 2, 1}, {4, 2, 3, 1, 0}},
        {"two right-to-left words apart", {1, 0, 1, 1}, {0, 1, 3, 2}},
        {"even levels alone reorder nothing", {2, 4, 4, 2}, {0, 1, 2, 3}},
        {"level three inside two", {2, 3, 3, 2}, {0, 2, 1, 3}},
        {"nothing", {}, {}},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // No logical index is -1, so a slot that visual_order leaves unwritten shows up as a
        // mismatch.
        std::vector<Sint32> order(c.levels.size(), -1);
        vellix::detail::visual_order(c.levels.data(), static_cast<Sint32>(c.levels.size()), order.data());
        EXPECT_EQ(order, c.order);
    }
}

}  // namespace
