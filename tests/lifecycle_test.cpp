// The whole life of the library, twice over, as a host lives it: start,
// open several faces at several sizes through tags, draw and measure tagged
// text in every text form, fall back to the default font, step back, carry
// tags from call to call, leave tags open, shut down, start again, shut
// down.  valgrind watches this program (valgrind_lifecycle.cmake): every
// face, glyph, data source, record and converted text must be gone at the
// end.
#include "test_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// ASCII text can carry tags as bytes; these build them.
std::string size_set(int size) { return std::string{'\x08', TAG_SIZE, SIZE_ACTION_SET, static_cast<char>(size)}; }
std::string name_tag(const char *name) { return std::string{'\x08', TAG_NAME} + name + '\x01'; }
std::string colour(int r, int g, int b) {
    return std::string{'\x08', TAG_COLOR, static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
}
std::string style_add(int bits) { return std::string{'\x08', TAG_STYLE, STYLE_ACTION_ADD, static_cast<char>(bits + 1)}; }
std::string face_index(int index) { return std::string{'\x08', TAG_FACE_INDEX, static_cast<char>(index + 1)}; }
const std::string step_back{'\x08', static_cast<char>(TAG_STEP_BACK)};

int cache_entries() {
    int n = 0;
    for (const FaceCacheEntry *e = SDL_FaceCache; e; e = e->next) ++n;
    return n;
}

void one_life(SDL_Surface *surface, int round) {
    ASSERT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
    std::strcpy(SDL_DefaultFont.name, FIXTURE_PATH(FIXTURE_FONT));

    FontDesc desc = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 14 + round);
    const std::string tagged = "AV" + size_set(16) + colour(255, 1, 1) + "W." + step_back + name_tag(VELLIX_DEJAVU_SANS) +
                               style_add(STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE) + "Hello" + step_back + step_back +
                               size_set(20) + "p\xE9" + name_tag(FIXTURE_PATH(FIXTURE_FONT_COLLECTION)) + face_index(1) +
                               "AW" + step_back + step_back + step_back + step_back + "x";
    Sint32 width = 0;
    {
        vtest::StdoutCapture quiet;
        EXPECT_EQ(SDL_GetTextSizeASCII(tagged.c_str(), &desc, nullptr, &width, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr),
                  0);
        EXPECT_EQ(SDL_RenderTextASCII(surface, 2, 30, tagged.c_str(), &desc, nullptr), 0);
    }
    EXPECT_GT(width, 0);
    EXPECT_GE(cache_entries(), 5) << "faces at several sizes and from several files";

    // Tags carried from one call into the next through the same description,
    // then closed by step backs in a later call, in the other text forms.
    FontDesc carried = vtest::describe(VELLIX_DEJAVU_SANS, 12);
    const std::string open_tags = colour(1, 200, 1) + size_set(18) + "Open";
    EXPECT_EQ(SDL_RenderTextASCII(surface, 2, 20, open_tags.c_str(), &carried, &carried), 0);
    EXPECT_EQ(carried.size, 18);
    const Uint16 wide_close[] = {0x0008, TAG_STEP_BACK, 'a', 0x0008, TAG_STEP_BACK, 'b', 0};
    EXPECT_EQ(SDL_GetTextSizeWIDE(wide_close, &carried, &carried, &width, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr),
              0);
    EXPECT_EQ(carried.history, nullptr);
    EXPECT_EQ(carried.size, 12);
    const std::string utf8 = size_set(15) +
                             "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC \xE4\xB8\xAD";
    EXPECT_EQ(SDL_RenderTextUTF8(surface, 2, 10, utf8.c_str(), &carried, &carried), 0);
    EXPECT_EQ(VellixClearFontChangeHistory(&carried), 1);

    // Readable markup becomes a UNICODE text the host frees.
    if (Uint16 *marked = VellixMarkupToUNICODE("{b}Bold{/} {size=18}big{/}")) {
        EXPECT_EQ(SDL_RenderTextUNICODE(surface, 2, 36, marked, &desc, nullptr), 0);
        std::free(marked);
    } else {
        ADD_FAILURE() << SDL_GetError();
    }

    // A missing font falls back to the default; records pushed before the
    // fallback and tags left open at the end are released by the call.
    const std::string fallback = colour(9, 9, 9) + size_set(17) + "A" + name_tag(FIXTURE_MISSING_FONT) + "V" +
                                 colour(2, 2, 2) + "W" + size_set(19);
    {
        vtest::StdoutCapture capture;
        EXPECT_EQ(SDL_RenderTextASCII(surface, 2, 30, fallback.c_str(), &desc, nullptr), 0);
        EXPECT_EQ(SDL_GetTextSizeASCII(fallback.c_str(), &desc, nullptr, &width, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr),
                  0);
        const std::string printed = capture.take();
        EXPECT_NE(printed.find("Can`t find font"), std::string::npos) << printed;
        EXPECT_NE(printed.find("unended tag(s)"), std::string::npos) << printed;
    }

    // With the default font missing too, the call gives up midway, and
    // still leaves nothing behind.
    std::strcpy(SDL_DefaultFont.name, FIXTURE_MISSING_FONT);
    {
        vtest::StdoutCapture capture;
        EXPECT_EQ(SDL_RenderTextASCII(surface, 2, 30, fallback.c_str(), &desc, nullptr), -1);
        EXPECT_NE(capture.take().find("Permanent font error !"), std::string::npos);
    }

    // A face the host opened itself and left open is closed at shut-down.
    if (round == 0) {
        EXPECT_NE(VellixFaceLoad(VellixFaceLoad_FileFilter(FIXTURE_PATH(FIXTURE_FONT_TALL)), 0), nullptr);
    }

    EXPECT_EQ(SDL_DoneFreeType(), 0) << SDL_GetError();
    EXPECT_EQ(SDL_FaceCache, nullptr);
    EXPECT_EQ(VellixCharSurface, nullptr);
}

TEST(Lifecycle, TwoLivesWithTagsFallbacksAndStepBacks) {
    SDL_Surface *surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 240, 48, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0);
    ASSERT_NE(surface, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("life " + std::to_string(round + 1));
        one_life(surface, round);
        if (HasFatalFailure()) break;
    }
    SDL_FreeSurface(surface);
    std::memset(SDL_DefaultFont.name, 0, sizeof SDL_DefaultFont.name);
    std::strcpy(SDL_DefaultFont.name, "font.ttf");
}

}  // namespace
