// The caches under memory pressure and at release: every allocation a face
// or glyph lookup makes may fail, and each failure must leave nothing
// behind; shut-down frees glyph entries newest first, face by face.
//
// This program replaces malloc, calloc, realloc and free with forwarders to
// the C library's own, which can be told to fail the n-th allocation and
// which count live blocks and log frees.  A sanitizer brings an allocator of
// its own, so under one the program only reports itself skipped.
#include "test_support.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VTEST_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VTEST_OWN_ALLOCATOR 0
#endif
#endif
#ifndef VTEST_OWN_ALLOCATOR
#define VTEST_OWN_ALLOCATOR 1
#endif

#if VTEST_OWN_ALLOCATOR

extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);
}

namespace {

// Plain globals only: these run inside every allocation of the process.
bool watching = false;
long fail_at = -1;     // index of the allocation to fail; -1 for none
long allocations = 0;  // allocations asked for while watching
bool failed = false;   // whether the armed failure happened
long live = 0;         // blocks allocated minus blocks freed while watching
constexpr std::size_t kFreeLogSize = 1 << 16;
void *free_log[kFreeLogSize];
std::size_t frees_logged = 0;
bool logging_frees = false;

bool refuse() {
    if (!watching) return false;
    if (allocations++ == fail_at) {
        failed = true;
        return true;
    }
    return false;
}

}  // namespace

extern "C" void *malloc(std::size_t size) {
    if (refuse()) return nullptr;
    void *p = __libc_malloc(size);
    if (p && watching) ++live;
    return p;
}

extern "C" void *calloc(std::size_t count, std::size_t size) {
    if (refuse()) return nullptr;
    void *p = __libc_calloc(count, size);
    if (p && watching) ++live;
    return p;
}

extern "C" void *realloc(void *old, std::size_t size) {
    if (refuse()) return nullptr;
    void *p = __libc_realloc(old, size);
    if (watching && !old && p) ++live;
    return p;
}

extern "C" void free(void *p) {
    if (!p) return;
    if (watching) --live;
    if (logging_frees && frees_logged < kFreeLogSize) free_log[frees_logged++] = p;
    __libc_free(p);
}

namespace {

// Watches the allocations of one call, failing the n-th (from 0) if asked.
class Watch {
public:
    explicit Watch(long fail_index) {
        fail_at = fail_index;
        allocations = 0;
        failed = false;
        live = 0;
        watching = true;
    }
    ~Watch() { stop(); }
    void stop() {
        watching = false;
        fail_at = -1;
    }
    bool failure_happened() const { return failed; }
    long live_blocks() const { return live; }
};

using vtest::describe;

class CacheMemoryTest : public vtest::LibraryTest {};

std::vector<FaceCacheEntry *> face_list() {
    std::vector<FaceCacheEntry *> list;
    for (FaceCacheEntry *e = SDL_FaceCache; e; e = e->next) list.push_back(e);
    return list;
}

// The font file in memory, so that opening a data source costs one
// allocation that fails cleanly (SDL_RWFromFile keeps its FILE open when
// that allocation fails, which would be SDL's leak, not the cache's).
std::vector<unsigned char> font_bytes;

SDL_RWops *memory_filter(const char *) {
    return SDL_RWFromConstMem(font_bytes.data(), static_cast<int>(font_bytes.size()));
}

bool read_font(const char *path) {
    std::FILE *file = std::fopen(path, "rb");
    if (!file) return false;
    unsigned char buffer[4096];
    std::size_t got;
    font_bytes.clear();
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) font_bytes.insert(font_bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return !font_bytes.empty();
}

// Fails each allocation of a face cache miss in turn, up to the first run
// in which none is left to fail.  A failed lookup changes nothing, holds no
// memory, and the same key opens on the next try.
TEST_F(CacheMemoryTest, FaceLookupSurvivesEachFailedAllocation) {
    // sdl12-compat builds a memory data source from two blocks and keeps the
    // first when the second can't be had: its leak, not the cache's.
    if (SDL_Linked_Version()->patch >= 50) GTEST_SKIP() << "sdl12-compat's memory data source leaks on failure";
    ASSERT_TRUE(read_font(FIXTURE_PATH(FIXTURE_FONT)));
    VellixLoad_Filter = memory_filter;
    FontDesc held = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    ASSERT_EQ(VellixGetFontFace(&held), 0);  // FreeType's one-time set-up is done
    long failures = 0;
    for (long n = 0;; ++n) {
        FontDesc desc = held;
        desc.face = held.face;
        desc.name[VELLIX_NAME_SIZE - 2] = static_cast<char>(1 + n % 255);  // a new key every time
        desc.name[VELLIX_NAME_SIZE - 3] = static_cast<char>(1 + n / 255);
        const auto before = face_list();
        vtest::StdoutCapture capture;
        Watch watch(n);
        const int result = VellixGetFontFace(&desc);
        watch.stop();
        const std::string printed = capture.take();
        EXPECT_EQ(printed, "") << "allocation " << n;
        if (!watch.failure_happened()) {
            ASSERT_EQ(result, 0) << "no allocation failed, yet the lookup did";
            EXPECT_EQ(face_list().size(), before.size() + 1);
            break;
        }
        ++failures;
        if (result == 0) {
            // FreeType may get by without a block it asked for.
            ASSERT_EQ(SDL_FaceCache, desc.face) << "allocation " << n;
            EXPECT_EQ(desc.face->ascent, held.face->ascent) << "allocation " << n;
            EXPECT_EQ(desc.face->line_skip, held.face->line_skip) << "allocation " << n;
            continue;
        }
        EXPECT_EQ(desc.face, held.face) << "allocation " << n;
        EXPECT_EQ(face_list(), before) << "allocation " << n;
        EXPECT_EQ(watch.live_blocks(), 0) << "allocation " << n << ": a failed lookup keeps memory";
        FontDesc retry = desc;
        EXPECT_EQ(VellixGetFontFace(&retry), 0) << "allocation " << n << ": " << SDL_GetError();
        ASSERT_LT(n, 100000) << "runaway";
    }
    EXPECT_GT(failures, 2);
}

// The same for glyph lookups, through the index's growth at 8, 16 and 32
// cached glyphs.
TEST_F(CacheMemoryTest, GlyphLookupSurvivesEachFailedAllocation) {
    FontDesc desc = describe(VELLIX_DEJAVU_SANS, 14);
    ASSERT_EQ(VellixGetFontFace(&desc), 0);
    ASSERT_NE(VellixGetGlyph(&desc, 0), nullptr);
    for (Uint32 index = 1; index <= 40; ++index) {
        for (long n = 0;; ++n) {
            GlyphCacheEntry *const head = desc.face->glyphs;
            Watch watch(n);
            GlyphCacheEntry *g = VellixGetGlyph(&desc, index);
            watch.stop();
            if (!watch.failure_happened() || g) {
                ASSERT_NE(g, nullptr) << "glyph " << index << " allocation " << n;
                ASSERT_EQ(desc.face->glyphs, g);
                ASSERT_EQ(g->next, head);
                break;
            }
            // FreeType's glyph slot may keep what it had allocated until
            // the next load, so leaks here are left to the valgrind run.
            EXPECT_EQ(desc.face->glyphs, head) << "glyph " << index << " allocation " << n;
        }
    }
    for (Uint32 index = 0; index <= 40; ++index) {
        GlyphCacheEntry *g = VellixGetGlyph(&desc, index);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->index, index);
    }
    std::size_t cached = 0;
    for (GlyphCacheEntry *g = desc.face->glyphs; g; g = g->next) ++cached;
    EXPECT_EQ(cached, 41u) << "each glyph cached once";
}

// Styled drawing (outline, blurred shadow) against each failed allocation,
// from a fresh library each time so that every allocation of stroking is
// reached: a failed drawing returns -1 or draws all the same, and caches
// nothing half made (a glyph FreeType failed to load is not taken for a
// bitmap and dilated), so the next drawing gives the pixels of one that
// never failed.
TEST_F(CacheMemoryTest, StyledDrawingSurvivesEachFailedAllocation) {
    VellixDrawStyle style;
    std::memset(&style, 0, sizeof style);
    style.size = sizeof style;
    style.outline = 2;
    style.outline_alpha = 255;
    style.shadow_x = style.shadow_y = 3;
    style.shadow_blur = 2;
    style.shadow_alpha = 200;
    SDL_Surface *clean = SDL_CreateRGBSurface(SDL_SWSURFACE, 120, 40, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_Surface *again = SDL_CreateRGBSurface(SDL_SWSURFACE, 120, 40, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_TRUE(clean && again);
    const auto fresh_text = [] {
        SDL_DoneFreeType();
        SDL_InitFreeType();
        FontDesc desc = describe(VELLIX_DEJAVU_SANS, 20);
        return VellixTextFromMarkup("Ou{i}t{/}{u}l{/}ine", &desc, nullptr, nullptr);
    };
    VellixText *text = fresh_text();
    ASSERT_NE(text, nullptr);
    SDL_FillRect(clean, nullptr, 0);
    ASSERT_EQ(VellixTextDrawStyled(clean, 4, 4, text, &style), 0);
    VellixTextFree(text);
    for (long n = 0;; ++n) {
        text = fresh_text();
        ASSERT_NE(text, nullptr);
        SDL_FillRect(again, nullptr, 0);
        Watch watch(n);
        const int drawn = VellixTextDrawStyled(again, 4, 4, text, &style);
        watch.stop();
        if (!watch.failure_happened()) {
            ASSERT_EQ(drawn, 0);
            EXPECT_GT(n, 20) << "the first drawing strokes glyphs and makes the shadow's mask";
            VellixTextFree(text);
            break;
        }
        SDL_FillRect(again, nullptr, 0);
        ASSERT_EQ(VellixTextDrawStyled(again, 4, 4, text, &style), 0) << "allocation " << n;
        ASSERT_EQ(std::memcmp(clean->pixels, again->pixels, static_cast<std::size_t>(clean->pitch) * clean->h), 0)
            << "allocation " << n;
        VellixTextFree(text);
    }
    SDL_FreeSurface(clean);
    SDL_FreeSurface(again);
}

// A first and a repeated start-up against each failed allocation.  A start
// that fails changes nothing and holds no memory; a repeated start with no
// room to keep the running library goes on with it, so the faces opened in
// it stay usable, and frees the library it had just made.
TEST_F(CacheMemoryTest, StartUpSurvivesEachFailedAllocation) {
    SDL_SetError("ready");  // SDL's error string may be set up on first use
    bool kept_running = false;
    for (int repeated = 0; repeated <= 1; ++repeated) {
        for (long n = 0;; ++n) {
            ASSERT_EQ(SDL_DoneFreeType(), 0) << SDL_GetError();
            FontDesc desc = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
            if (repeated) {
                ASSERT_EQ(SDL_InitFreeType(), 0);
                ASSERT_EQ(VellixGetFontFace(&desc), 0) << SDL_GetError();
            }
            const FT_Library running = VellixLibrary;
            SDL_DefaultFont.size = 99;
            Watch watch(n);
            const int result = SDL_InitFreeType();
            watch.stop();
            const std::string what = (repeated ? "repeated start, allocation " : "start, allocation ") +
                                     std::to_string(n);
            if (result != 0) {
                ASSERT_TRUE(watch.failure_happened()) << what;
                EXPECT_EQ(SDL_DefaultFont.size, 99) << what;
                EXPECT_EQ(VellixLibrary, running) << what;
                EXPECT_EQ(watch.live_blocks(), 0) << what;
                EXPECT_EQ(std::string(SDL_GetError()).rfind("FreeType error ", 0), 0u) << what << ": " << SDL_GetError();
                if (!repeated) {
                    ASSERT_EQ(SDL_InitFreeType(), 0) << what;
                }
            } else {
                EXPECT_EQ(SDL_DefaultFont.size, 14) << what;
                ASSERT_NE(VellixLibrary, nullptr) << what;
                if (VellixLibrary == running) {
                    EXPECT_TRUE(repeated && watch.failure_happened()) << what;
                    EXPECT_EQ(watch.live_blocks(), 0) << what << ": the new library is not freed";
                    kept_running = true;
                }
                if (repeated) {
                    EXPECT_NE(VellixGetGlyph(&desc, 1), nullptr) << what;
                }
            }
            if (!watch.failure_happened()) break;
            ASSERT_LT(n, 100000) << "runaway";
        }
    }
    EXPECT_TRUE(kept_running) << "no repeated start ran out of room for the running library";
}

// What a host reads of a prepared text's layout: size, lines and carets.
std::string layout_of(const VellixText *text) {
    std::string out;
    Sint32 w = 0, h = 0;
    if (VellixTextGetSize(text, &w, &h) != 0) return "unusable";
    out += std::to_string(w) + "x" + std::to_string(h);
    VellixTextLine line;
    for (int i = 0; VellixTextGetLine(text, i, &line) == 0; ++i)
        out += " [" + std::to_string(line.x) + "," + std::to_string(line.y) + " " + std::to_string(line.width) + " " +
               std::to_string(line.start) + "+" + std::to_string(line.length) + "]";
    Sint32 x = 0, y = 0;
    for (Sint32 offset = 0; VellixTextGetCaret(text, offset, &x, &y, nullptr) == 0; ++offset)
        out += " " + std::to_string(x) + "," + std::to_string(y);
    return out;
}

// Each paragraph property's setter against each failed allocation: a
// setter that fails leaves the text as it was and usable (its old value
// laid out again), and the same call then succeeds with the layout a
// setter that never failed gives.  The texts are ones whose layout never
// asks ICU's iterators (no line overflows where the Latin letters alone
// don't tell, no wrapped line truncated): ICU 72 itself crashes when
// cloning a break iterator runs out of memory.  (A box only drops lines,
// which takes no memory the text doesn't have.)
TEST_F(CacheMemoryTest, ParagraphSettersSurviveEachFailedAllocation) {
    static const VellixTabStop stops[] = {{90, VELLIX_TAB_RIGHT}, {40, VELLIX_TAB_DECIMAL}, {160, VELLIX_TAB_CENTER}};
    const struct {
        const char *name;
        const char *source;
        Sint32 wrap;
        int (*set)(VellixText *);
    } setters[] = {
        {"tab stops", "Ada\t12.5\tone\n\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\t3.75\tfour", 0,
         [](VellixText *t) { return VellixTextSetTabStops(t, stops, 3); }},
        {"wrap width", "one two three four five six seven eight", 120,
         [](VellixText *t) { return VellixTextSetWrapWidth(t, 70); }},
    };
    FontDesc desc = describe(VELLIX_DEJAVU_SANS, 14);
    for (const auto &setter : setters) {
        const VellixTextOptions options = {setter.wrap, 0, VELLIX_ALIGN_LEFT, 0, 0, nullptr, nullptr};
        VellixText *made = VellixTextFromUTF8(setter.source, &desc, nullptr, &options);
        ASSERT_NE(made, nullptr) << SDL_GetError();
        const std::string before = layout_of(made);
        ASSERT_EQ(setter.set(made), 0) << setter.name;
        const std::string after = layout_of(made);
        ASSERT_NE(after, before) << setter.name;
        VellixTextFree(made);
        long failures = 0;
        for (long n = 0;; ++n) {
            VellixText *text = VellixTextFromUTF8(setter.source, &desc, nullptr, &options);
            ASSERT_NE(text, nullptr);
            Watch watch(n);
            const int result = setter.set(text);
            watch.stop();
            const std::string what = std::string(setter.name) + ", allocation " + std::to_string(n);
            if (!watch.failure_happened()) {
                EXPECT_EQ(result, 0) << what;
                EXPECT_EQ(layout_of(text), after) << what;
                VellixTextFree(text);
                break;
            }
            if (result != 0) {
                ++failures;
                EXPECT_EQ(layout_of(text), before) << what;
                EXPECT_EQ(setter.set(text), 0) << what;
            }
            EXPECT_EQ(layout_of(text), after) << what;
            VellixTextFree(text);
            ASSERT_LT(n, 100000) << "runaway";
        }
        EXPECT_GT(failures, 0) << setter.name << ": no allocation of the setter failed it";
    }
}

// Shut-down frees the glyph entries of each face from the head of its list,
// newest first, and all of a newer face's before any of an older one's.
TEST_F(CacheMemoryTest, ShutDownFreesGlyphsNewestFirst) {
    FontDesc older = describe(FIXTURE_PATH(FIXTURE_FONT), 14);
    FontDesc newer = describe(FIXTURE_PATH(FIXTURE_FONT), 16);
    ASSERT_EQ(VellixGetFontFace(&older), 0);
    ASSERT_EQ(VellixGetFontFace(&newer), 0);
    for (Uint32 index : {3u, 0u, 7u}) {
        ASSERT_NE(VellixGetGlyph(&older, index), nullptr);
        ASSERT_NE(VellixGetGlyph(&newer, index), nullptr);
    }
    std::vector<void *> expected;  // newest face first, each list from its head
    for (FaceCacheEntry *e = SDL_FaceCache; e; e = e->next)
        for (GlyphCacheEntry *g = e->glyphs; g; g = g->next) expected.push_back(g);
    std::vector<void *> entries = {newer.face, older.face};
    ASSERT_EQ(expected.size(), 6u);

    frees_logged = 0;
    logging_frees = true;
    const int result = SDL_DoneFreeType();
    logging_frees = false;
    ASSERT_EQ(result, 0);

    std::vector<void *> glyph_frees;
    std::vector<std::size_t> entry_free_at;
    for (std::size_t i = 0; i < frees_logged; ++i) {
        for (void *g : expected)
            if (free_log[i] == g) glyph_frees.push_back(g);
        for (void *e : entries)
            if (free_log[i] == e) entry_free_at.push_back(glyph_frees.size());
    }
    EXPECT_EQ(glyph_frees, expected);
    // Each entry is freed after its own glyphs and before the next face's.
    EXPECT_EQ(entry_free_at, (std::vector<std::size_t>{3, 6}));
}

}  // namespace

#else  // a sanitizer's allocator is in charge

TEST(CacheMemoryTest, NeedsTheCLibrarysAllocator) { GTEST_SKIP() << "built with a sanitizer"; }

#endif
