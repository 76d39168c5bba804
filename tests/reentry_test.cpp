// Re-entry: the message hook and a load filter run inside a call that is
// still using its faces, glyphs and scratch surface.  SDL_DoneFreeType() and
// SDL_InitFreeType() made from there are refused (-1, SDL's error string
// naming where they were made) and change nothing: the running call goes on
// and gives what it gives without them.  Run under the sanitizers, any use
// of a freed face or glyph fails the test.
#include "walk_helpers.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// What host code makes from inside the library, and what it got back.
enum class Action {
    done,
    init,
};

struct HostCalls {
    Action action = Action::done;
    std::vector<int> results;
    std::vector<std::string> errors;
};

HostCalls host;

void call_back_in() {
    host.results.push_back(host.action == Action::done ? SDL_DoneFreeType() : SDL_InitFreeType());
    host.errors.emplace_back(SDL_GetError());
}

void quiet_hook(const char *) {}
void reentering_hook(const char *) { call_back_in(); }

SDL_RWops *reentering_filter(const char *name) {
    call_back_in();
    return VellixFaceLoad_FileFilter(name);
}

// Where the host code runs.  The hook is reached by a step back (U+0080,
// in UTF-8) with nothing open, between glyphs; the filter by a size tag
// between glyphs, whose new font key opens a face while the first one is in
// use.
enum class Site {
    hook,
    filter,
};

const char *text_for(Site site) { return site == Site::hook ? "AV\x08\xC2\x80VA" : "AV\x08\x02\x02\x14VA"; }

// What a call gave: its status, its width where it measures, and the
// pixels of the surface it drew on.
struct Outcome {
    int status = 0;
    Sint32 width = 0;
    std::vector<Uint32> pixels;

    bool operator==(const Outcome &other) const {
        return status == other.status && width == other.width && pixels == other.pixels;
    }
};

FontDesc source() { return vtest::describe(FIXTURE_PATH(FIXTURE_FONT), 16); }

Outcome draw(Site site) {
    walk::Surface surface(80, 32);
    const FontDesc src = source();
    Outcome out;
    out.status = SDL_RenderTextUTF8(surface.get(), 2, 20, text_for(site), &src, nullptr);
    out.pixels = surface.pixels();
    return out;
}

Outcome measure(Site site) {
    const FontDesc src = source();
    Outcome out;
    out.status = SDL_GetTextSizeUTF8(text_for(site), &src, nullptr, &out.width, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
    return out;
}

// A face opened, then a second: for the hook, a font that opens but isn't
// scalable, whose refusal is a message.
Outcome open_face(Site site) {
    FontDesc first = source();
    FontDesc second = vtest::describe(site == Site::hook ? FIXTURE_PATH(FIXTURE_FONT_BITMAP) : FIXTURE_PATH(FIXTURE_FONT), 20);
    Outcome out;
    out.status = VellixGetFontFace(&first) * 2 + VellixGetFontFace(&second);
    VellixFontMetrics metrics{};
    if (VellixGetFontMetrics(&first, &metrics) == 0) out.width = metrics.max_advance;
    return out;
}

Outcome prepare(Site site, Uint32 flags) {
    const FontDesc src = source();
    VellixTextOptions options{};
    options.flags = flags;
    VellixText *text = VellixTextFromUTF8(text_for(site), &src, nullptr, &options);
    Outcome out;
    out.status = text ? 0 : -1;
    if (!text) return out;
    Sint32 height = 0;
    VellixTextGetSize(text, &out.width, &height);
    walk::Surface surface(80, 32);
    out.status = VellixTextDraw(surface.get(), 2, 2, text);
    out.pixels = surface.pixels();
    VellixTextFree(text);
    return out;
}

Outcome prepare_shaped(Site site) { return prepare(site, 0); }
Outcome prepare_per_character(Site site) { return prepare(site, VELLIX_TEXT_PER_CHARACTER); }

struct CallCase {
    const char *label;
    Outcome (*run)(Site);
};

constexpr CallCase kCalls[] = {
    {"drawing", draw},
    {"measuring", measure},
    {"opening a face", open_face},
    {"creating a shaped prepared text", prepare_shaped},
    {"creating a per-character prepared text", prepare_per_character},
};

class Reentry : public vtest::LibraryTest {
protected:
    void TearDown() override {
        VellixMessageHook = nullptr;
        vtest::LibraryTest::TearDown();
    }

    // A fresh start, so every face is opened again and the filter runs.
    static void restart() {
        VellixMessageHook = nullptr;
        VellixLoad_Filter = VellixFaceLoad_FileFilter;
        ASSERT_EQ(SDL_DoneFreeType(), 0) << SDL_GetError();
        ASSERT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
    }
};

TEST_F(Reentry, StartAndStopFromTheHookOrAFilterAreRefused) {
    for (const CallCase &call : kCalls) {
        for (Site site : {Site::hook, Site::filter}) {
            for (Action action : {Action::done, Action::init}) {
                SCOPED_TRACE(std::string(call.label) + (site == Site::hook ? ", from the hook" : ", from a filter") +
                             (action == Action::done ? ", SDL_DoneFreeType" : ", SDL_InitFreeType"));
                restart();
                VellixMessageHook = quiet_hook;
                const Outcome plain = call.run(site);

                restart();
                host = HostCalls{};
                host.action = action;
                const FT_Library library = VellixLibrary;
                if (site == Site::hook) {
                    VellixMessageHook = reentering_hook;
                } else {
                    VellixMessageHook = quiet_hook;
                    VellixLoad_Filter = reentering_filter;
                }
                const Outcome reentered = call.run(site);
                VellixMessageHook = nullptr;
                VellixLoad_Filter = VellixFaceLoad_FileFilter;

                ASSERT_FALSE(host.results.empty()) << "the host code never ran";
                const char *where = site == Site::hook ? "inside the message hook" : "inside a load filter";
                const char *name = action == Action::done ? "SDL_DoneFreeType: " : "SDL_InitFreeType: ";
                for (std::size_t i = 0; i < host.results.size(); ++i) {
                    EXPECT_EQ(host.results[i], -1);
                    EXPECT_EQ(host.errors[i].rfind(name, 0), 0u) << host.errors[i];
                    EXPECT_NE(host.errors[i].find(where), std::string::npos) << host.errors[i];
                }
                // Nothing changed under the call: it gave what it gives
                // without the host code, in the library it started in.
                EXPECT_TRUE(reentered == plain);
                EXPECT_EQ(VellixLibrary, library);
                EXPECT_NE(SDL_FaceCache, nullptr);
            }
        }
    }
}

// Outside host code both calls work as ever, also right after one was
// refused, and the hook and filter may still call what needs no start-up.
TEST_F(Reentry, RefusalLastsOnlyWhileTheHostCodeRuns) {
    static std::string version;
    VellixMessageHook = [](const char *) {
        call_back_in();
        version = VellixGetVersion();
    };
    host = HostCalls{};
    walk::Surface surface(40, 24);
    const FontDesc src = source();
    EXPECT_EQ(SDL_RenderTextUTF8(surface.get(), 2, 20, "A\x08\xC2\x80", &src, nullptr), 0);
    VellixMessageHook = nullptr;
    ASSERT_EQ(host.results, std::vector<int>{-1});
    EXPECT_EQ(version, "1.2.0");

    EXPECT_EQ(SDL_DoneFreeType(), 0) << SDL_GetError();
    EXPECT_EQ(VellixLibrary, nullptr);
    EXPECT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
    EXPECT_NE(VellixLibrary, nullptr);
}

}  // namespace
