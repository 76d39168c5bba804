// The ellipsis of a truncated line is cut in between grapheme clusters: a
// cluster whose characters take room of their own (per character: a flag's
// two regional indicators, a Hangul syllable's jamo) is kept whole or
// hidden whole.
#include "test_support.h"

#include <string>

namespace {

class Truncation : public vtest::LibraryTest {
protected:
    VellixText *make(const std::string &text, Sint32 wrap, Sint32 max_lines) {
        VellixTextOptions options{};
        options.wrap_width = wrap;
        options.max_lines = max_lines;
        options.flags = VELLIX_TEXT_PER_CHARACTER;
        return VellixTextFromUTF8(text.c_str(), &font_, nullptr, &options);
    }
    Sint32 width_of(const std::string &text) {
        VellixText *t = make(text, 0, 0);
        Sint32 width = -1, height = 0;
        if (t) VellixTextGetSize(t, &width, &height);
        VellixTextFree(t);
        return width;
    }

    FontDesc font_ = vtest::describe(VELLIX_DEJAVU_SANS, 20);
};

TEST_F(Truncation, EllipsisCutsBetweenGraphemeClusters) {
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        const char *name;
        std::string kept, cluster_start, cluster_rest;
    } cases[] = {
        {"flag", "ab", "\xF0\x9F\x87\xAB", "\xF0\x9F\x87\xB7"},  // U+1F1EB U+1F1F7
        {"jamo", "ab", "\xE1\x84\x80", "\xE1\x85\xA1"},          // U+1100 U+1161
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The ellipsis fits after the cluster's first character, not
        // after the whole cluster: the cut goes before the cluster.
        const Sint32 wrap = width_of(c.kept + c.cluster_start + ellipsis);
        ASSERT_LT(wrap, width_of(c.kept + c.cluster_start + c.cluster_rest + ellipsis));
        VellixText *text = make(c.kept + c.cluster_start + c.cluster_rest + "cd\nnext", wrap, 1);
        ASSERT_NE(text, nullptr) << SDL_GetError();
        VellixTextLine line;
        ASSERT_EQ(VellixTextGetLine(text, 0, &line), 0);
        EXPECT_EQ(line.width, width_of(c.kept + ellipsis));
        VellixTextFree(text);
        // Wide enough for the whole cluster, the cut goes after it.
        const Sint32 wider = width_of(c.kept + c.cluster_start + c.cluster_rest + ellipsis);
        text = make(c.kept + c.cluster_start + c.cluster_rest + "cd\nnext", wider, 1);
        ASSERT_NE(text, nullptr) << SDL_GetError();
        ASSERT_EQ(VellixTextGetLine(text, 0, &line), 0);
        EXPECT_EQ(line.width, wider);
        VellixTextFree(text);
    }
}

}  // namespace
