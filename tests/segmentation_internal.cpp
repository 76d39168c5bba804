// Segmentation answers in character indices, whatever UTF-16 ICU is
// handed, with the language's tailoring, and survives the library's
// shut-down and a new start.
#include "layout/segmentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using vellix::detail::Char;
using vellix::detail::Segmenter;
using vellix::detail::SegmentKind;

std::vector<Char> chars_of(std::initializer_list<Uint32> code_points) {
    std::vector<Char> chars;
    for (const Uint32 c : code_points) {
        Char ch{};
        ch.code_point = c;
        chars.push_back(ch);
    }
    return chars;
}

// Every boundary from 0 to count, found by walking following(), checked
// against preceding() and is_boundary() at every index.
std::vector<Uint32> boundaries(const std::vector<Char> &chars, SegmentKind kind, const char *language = nullptr) {
    Segmenter walk(chars.data(), chars.size(), kind, language);
    std::vector<Uint32> found{0};
    while (found.back() < chars.size()) found.push_back(walk.following(found.back()));
    Segmenter random(chars.data(), chars.size(), kind, language);
    for (Uint32 i = 0; i <= chars.size(); ++i) {
        const bool listed = std::find(found.begin(), found.end(), i) != found.end();
        EXPECT_EQ(random.is_boundary(i), listed) << "at " << i;
        if (i > 0) {
            const Uint32 before = *(std::lower_bound(found.begin(), found.end(), i) - 1);
            EXPECT_EQ(random.preceding(i), before) << "before " << i;
        }
    }
    EXPECT_FALSE(walk.failed());
    EXPECT_FALSE(random.failed());
    return found;
}

using Expected = std::vector<Uint32>;

TEST(Segmentation, LineOpportunitiesInCharacterIndices) {
    // "ab cd": after the space.
    EXPECT_EQ(boundaries(chars_of({'a', 'b', ' ', 'c', 'd'}), SegmentKind::line), (Expected{0, 3, 5}));
    // Emoji outside the basic plane take two UTF-16 units each; ideographs
    // break between them.
    EXPECT_EQ(boundaries(chars_of({0x1F600, 0x4E00, 0x1F600, ' ', 'x'}), SegmentKind::line),
              (Expected{0, 1, 2, 4, 5}));
    // Code points that are no scalar values go over as U+FFFD, which breaks
    // as a letter does.
    EXPECT_EQ(boundaries(chars_of({'a', 0xD800, 0x110000, 'b'}), SegmentKind::line), (Expected{0, 4}));
    EXPECT_EQ(boundaries({}, SegmentKind::line), (Expected{0}));
}

TEST(Segmentation, MandatoryBreaksAreTold) {
    const auto chars = chars_of({'a', '\n', 'b', ' ', 'c'});
    Segmenter lines(chars.data(), chars.size(), SegmentKind::line, nullptr);
    EXPECT_EQ(lines.following(0), 2u);
    EXPECT_TRUE(lines.mandatory());
    EXPECT_EQ(lines.following(2), 4u);
    EXPECT_FALSE(lines.mandatory());
    EXPECT_TRUE(lines.is_boundary(2));
    EXPECT_TRUE(lines.mandatory());
    EXPECT_EQ(lines.preceding(5), 4u);
    EXPECT_FALSE(lines.mandatory());
}

TEST(Segmentation, LanguageTailorsLineBreaking) {
    // Hiragana with a small kana and a prolonged sound mark: the root's
    // rules keep them with the kana before; Japanese breaks before them
    // (ICU's normal line breaking for the language), and its BCP 47 tag
    // for loose breaking also before the iteration mark.
    const auto kana = chars_of({0x3042, 0x3041, 0x3042, 0x30FC, 0x3042, 0x3005, 0x3042});
    EXPECT_EQ(boundaries(kana, SegmentKind::line), (Expected{0, 2, 4, 6, 7}));
    EXPECT_EQ(boundaries(kana, SegmentKind::line, "ja"), (Expected{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(boundaries(kana, SegmentKind::line, "ja-JP"), (Expected{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(boundaries(kana, SegmentKind::line, "ja-u-lb-loose"), (Expected{0, 1, 2, 3, 4, 5, 6, 7}));
    // A name that is no language tag is handed to ICU as it is.
    EXPECT_EQ(boundaries(kana, SegmentKind::line, "ja_JP"), (Expected{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(boundaries(kana, SegmentKind::line, "not a language"), (Expected{0, 2, 4, 6, 7}));
}

TEST(Segmentation, GraphemeClusters) {
    // e + acute, a family joined by ZWJs, two flags, CR LF and a Hangul
    // syllable in jamo.
    const auto chars = chars_of({'e', 0x301, 0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467, 0x1F1EB, 0x1F1F7, 0x1F1E9,
                                 0x1F1EA, '\r', '\n', 0x1100, 0x1161, 0x11A8, 'x'});
    EXPECT_EQ(boundaries(chars, SegmentKind::grapheme), (Expected{0, 2, 7, 9, 11, 13, 16, 17}));
    // The language changes nothing.
    EXPECT_EQ(boundaries(chars, SegmentKind::grapheme, "ja"), (Expected{0, 2, 7, 9, 11, 13, 16, 17}));
}

TEST(Segmentation, WordBoundaries) {
    const auto chars = chars_of({'c', 'a', 'n', '\'', 't', ',', ' ', 0x1F600, ' ', '4', '.', '5'});
    EXPECT_EQ(boundaries(chars, SegmentKind::word), (Expected{0, 5, 6, 7, 8, 9, 12}));
}

TEST(Segmentation, RestartedAtABoundaryAnswersAsTheWholeText) {
    // Numbers, quotes and brackets with spaces, emoji with modifiers and
    // joiners, flags, Hangul, kana, Thai (dictionary breaking) and marks.
    const auto chars = chars_of({'T', 'h', 'e', ' ', '"', '(', ' ', '1', '2', '.', '5', '%', ')', '"', ' ', '-', '3',
                                 ' ', ' ', 'a', '-', 'b', 0x1F466, 0x1F3FB, 0x200D, 0x1F467, 0x1F1EB, 0x1F1F7,
                                 0x1F1E9, 0xD55C, 0xAD6D, 0x3002, 0x3041, 0x3042, 0x30FC, 0x0E20, 0x0E32, 0x0E29,
                                 0x0E32, 0x0E44, 0x0E17, 0x0E22, ' ', 'e', 0x301, 0x2014, 0x2014, 'x', 0x200B, ' ',
                                 'y', 0xA0, 'z', '\n', 'q'});
    for (const char *language : {static_cast<const char *>(nullptr), "ja"}) {
        const auto whole = boundaries(chars, SegmentKind::line, language);
        Segmenter restarted(chars.data(), chars.size(), SegmentKind::line, language);
        for (std::size_t k = 0; k + 1 < whole.size(); ++k) {
            restarted.restart(whole[k]);
            for (std::size_t j = k + 1; j < whole.size(); ++j)
                EXPECT_EQ(restarted.following(whole[j - 1]), whole[j]) << "from " << whole[k];
        }
    }
}

TEST(Segmentation, KeptIteratorsFreedAndOpenedAgain) {
    const auto chars = chars_of({'a', ' ', 'b'});
    for (int round = 0; round < 3; ++round) {
        for (const char *language : {"en", "ja", "zh-Hant", static_cast<const char *>(nullptr)}) {
            Segmenter lines(chars.data(), chars.size(), SegmentKind::line, language);
            EXPECT_EQ(lines.following(0), 2u);
            EXPECT_FALSE(lines.failed());
        }
        vellix::detail::free_segmentation();
    }
    // More languages than are kept: the oldest kept make room.
    char language[8];
    for (int k = 0; k < 40; ++k) {
        std::snprintf(language, sizeof language, "x%02d", k);
        Segmenter lines(chars.data(), chars.size(), SegmentKind::line, language);
        EXPECT_EQ(lines.following(0), 2u);
    }
    vellix::detail::free_segmentation();
}

}  // namespace
