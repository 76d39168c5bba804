// Hostile fonts: deterministic mutations of real font files (truncated,
// bits flipped, whole tables zeroed, table directories pointing out of the
// file), opened through a load filter that serves them from memory, then
// measured and drawn with.  Each must either open and draw inside the clip
// rectangle, or fail with the failure reported: through SDL's error string
// for FreeType's refusals, on standard output for a face that isn't
// scalable.  Under the sanitizer build and valgrind, any bad access or leak
// on these paths fails too.
#include "test_support.h"
#include "surface_checks.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes read_file(const char *path) {
    Bytes bytes;
    std::FILE *file = std::fopen(path, "rb");
    if (!file) return bytes;
    unsigned char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

std::uint32_t be32(const Bytes &b, std::size_t at) {
    if (at + 4 > b.size()) return 0;
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint16_t be16(const Bytes &b, std::size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
void put_be32(Bytes &b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// One entry of an sfnt table directory: where the entry itself sits and
// the table it describes.
struct Table {
    char tag[5];
    std::size_t entry;
    std::uint32_t offset;
    std::uint32_t length;
};

// The tables of every face of a TrueType font or collection.
std::vector<Table> tables_of(const Bytes &font) {
    std::vector<std::size_t> directories;
    if (be32(font, 0) == 0x74746366) {  // 'ttcf'
        const std::uint32_t faces = be32(font, 8);
        for (std::uint32_t i = 0; i < faces && i < 16; ++i) directories.push_back(be32(font, 12 + 4 * i));
    } else {
        directories.push_back(0);
    }
    std::vector<Table> tables;
    for (std::size_t directory : directories) {
        const std::uint16_t count = be16(font, directory + 4);
        for (std::uint16_t i = 0; i < count; ++i) {
            Table table{};
            table.entry = directory + 12 + 16u * i;
            std::memcpy(table.tag, &font[table.entry], 4);
            table.offset = be32(font, table.entry + 8);
            table.length = be32(font, table.entry + 12);
            tables.push_back(table);
        }
    }
    return tables;
}

struct Mutation {
    std::string what;
    Bytes bytes;
};

// Every mutation is derived from the font and a fixed seed, so a failure
// names a case that can be rebuilt exactly.
std::vector<Mutation> mutations_of(const Bytes &font) {
    std::vector<Mutation> out;
    const auto truncated = [&](std::size_t length) {
        if (length >= font.size()) return;
        out.push_back({"truncated to " + std::to_string(length) + " bytes", Bytes(font.begin(), font.begin() + length)});
    };
    const std::vector<Table> tables = tables_of(font);

    for (std::size_t length : {0u, 1u, 4u, 11u, 12u}) truncated(length);
    if (!tables.empty()) truncated(tables.back().entry + 15);
    truncated(font.size() - 1);
    truncated(font.size() / 2);

    for (const Table &table : tables) {
        const std::string name = std::string("table ") + table.tag;
        truncated(table.offset);
        truncated(table.offset + table.length / 2);

        Mutation zeroed{name + " zeroed", font};
        for (std::size_t i = table.offset; i < std::size_t{table.offset} + table.length && i < font.size(); ++i)
            zeroed.bytes[i] = 0;
        out.push_back(zeroed);

        Mutation huge{name + " with length 0xFFFFFFFF", font};
        put_be32(huge.bytes, table.entry + 12, 0xFFFFFFFFu);
        out.push_back(huge);

        Mutation outside{name + " placed past the end", font};
        put_be32(outside.bytes, table.entry + 8, static_cast<std::uint32_t>(font.size()) + 64);
        out.push_back(outside);

        Mutation overlapping{name + " placed over the directory", font};
        put_be32(overlapping.bytes, table.entry + 8, 0);
        out.push_back(overlapping);
    }

    // Bit flips: two in the first bytes of each table, where its header and
    // counts are, and some anywhere in the file.
    std::uint32_t state = 0x9E3779B9u;
    const auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const auto flipped = [&](std::size_t at, const std::string &where) {
        if (at >= font.size()) return;
        const unsigned bit = next() % 8;
        Mutation m{"bit " + std::to_string(bit) + " of byte " + std::to_string(at) + " flipped (" + where + ")", font};
        m.bytes[at] ^= static_cast<unsigned char>(1u << bit);
        out.push_back(m);
    };
    for (const Table &table : tables)
        for (int i = 0; i < 2; ++i) flipped(table.offset + next() % (table.length < 64 ? table.length + 1 : 64), table.tag);
    for (int i = 0; i < 24; ++i) flipped(next() % font.size(), "anywhere");
    // Several flips at once, in the table directory and the headers.
    for (int i = 0; i < 8; ++i) {
        Mutation m{"8 bits flipped in the first 256 bytes, round " + std::to_string(i), font};
        for (int k = 0; k < 8; ++k) m.bytes[next() % std::min<std::size_t>(256, font.size())] ^= static_cast<unsigned char>(1u << (next() % 8));
        out.push_back(m);
    }
    return out;
}

// The font being tried, served under one name.
const Bytes *served = nullptr;
constexpr const char *kHostileName = "hostile-font";

// Set when SDL itself refuses to make the data source (sdl12-compat refuses a
// memory source of 0 bytes): the library then has no source and nothing for
// FreeType to report.
bool source_refused = false;

SDL_RWops *serve(const char *name) {
    if (!served || std::strcmp(name, kHostileName) != 0) return nullptr;
    static const unsigned char empty = 0;
    SDL_RWops *source = SDL_RWFromConstMem(served->empty() ? &empty : served->data(), static_cast<int>(served->size()));
    source_refused = source == nullptr;
    return source;
}

bool reported_by_freetype(const char *error) {
    return std::strncmp(error, "FreeType error ", 15) == 0 || std::strncmp(error, "FreeType : Unknown error : ", 27) == 0;
}

struct Pass {
    int size;
    int face_index;
    int style;
};
constexpr Pass kPasses[] = {
    {16, 0, 0},
    {14, 1, STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE},
};

// Opens, measures and draws with one mutated font.  The default font is
// missing, so a font that can't be opened ends each call with -1.
void try_font(const Mutation &mutation, const Uint16 *text) {
    SCOPED_TRACE(mutation.what);
    served = &mutation.bytes;
    ASSERT_EQ(SDL_InitFreeType(), 0) << SDL_GetError();
    std::strcpy(SDL_DefaultFont.name, FIXTURE_MISSING_FONT);

    SDL_ClearError();
    FT_Face direct = VellixFaceLoad(serve(kHostileName), 0);
    if (direct) {
        FT_Done_Face(direct);
    } else if (!source_refused) {
        EXPECT_TRUE(reported_by_freetype(SDL_GetError())) << SDL_GetError();
    }

    SDL_Surface *surface = vtest::patterned_surface(64, 32);
    ASSERT_NE(surface, nullptr);
    SDL_Rect clip = {8, 4, 48, 24};
    SDL_SetClipRect(surface, &clip);
    const std::vector<Uint8> before = vtest::pixels_of(surface);

    for (const Pass &pass : kPasses) {
        FontDesc desc = vtest::describe(kHostileName, pass.size);
        desc.face_index = pass.face_index;
        desc.style = pass.style;

        SDL_ClearError();
        vtest::StdoutCapture capture;
        const int opened = VellixGetFontFace(&desc);
        const std::string printed = capture.take();
        if (opened != 0 && !source_refused) {
            const bool not_scalable = printed.find("is not scalable !") != std::string::npos;
            EXPECT_TRUE(not_scalable || reported_by_freetype(SDL_GetError()))
                << "size " << pass.size << ", face " << pass.face_index << ": error \"" << SDL_GetError()
                << "\", printed \"" << printed << "\"";
        }

        vtest::StdoutCapture quiet;
        Sint32 width = -1;
        const int measured = SDL_GetTextSizeUNICODE(text, &desc, nullptr, &width, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr);
        const int drawn = SDL_RenderTextUNICODE(surface, 10, 20, text, &desc, nullptr);
        quiet.take();
        EXPECT_EQ(measured, opened == 0 ? 0 : -1);
        EXPECT_EQ(drawn, measured);
        EXPECT_TRUE(vtest::same_outside_clip(surface, before)) << "size " << pass.size;
    }

    SDL_FreeSurface(surface);
    EXPECT_EQ(SDL_DoneFreeType(), 0) << SDL_GetError();
    served = nullptr;
}

struct BaseFont {
    const char *label;
    const char *path;
};

class HostileFonts : public ::testing::TestWithParam<BaseFont> {
protected:
    void TearDown() override {
        VellixLoad_Filter = VellixFaceLoad_FileFilter;
        std::memset(SDL_DefaultFont.name, 0, sizeof SDL_DefaultFont.name);
        std::strcpy(SDL_DefaultFont.name, "font.ttf");
    }
};

TEST_P(HostileFonts, OpenMeasureAndDrawWithoutHarm) {
    const Bytes font = read_file(GetParam().path);
    ASSERT_FALSE(font.empty()) << GetParam().path;
    const std::vector<Mutation> mutations = mutations_of(font);
    ASSERT_GE(tables_of(font).size(), 8u) << "the table directory was not found";

    // Characters the fixture fonts map, one they don't, one only DejaVu has.
    Uint16 text[16];
    const unsigned code_points[] = {'A', 'V', 'W', ' ', 'x', '.', 'p', 0xE9, 0xA0, 'Z', 'H', 0x4E2D, 0};
    for (std::size_t i = 0; i < sizeof code_points / sizeof code_points[0]; ++i) {
        auto *b = reinterpret_cast<Uint8 *>(&text[i]);
        b[0] = static_cast<Uint8>(code_points[i] >> 8);
        b[1] = static_cast<Uint8>(code_points[i]);
    }

    VellixLoad_Filter = serve;
    for (const Mutation &mutation : mutations) {
        try_font(mutation, text);
        if (HasFatalFailure()) return;
    }
    RecordProperty("mutations", static_cast<int>(mutations.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, HostileFonts,
    ::testing::Values(BaseFont{"fixture", FIXTURE_PATH(FIXTURE_FONT)},
                      BaseFont{"collection", FIXTURE_PATH(FIXTURE_FONT_COLLECTION)},
                      BaseFont{"tall", FIXTURE_PATH(FIXTURE_FONT_TALL)},
                      BaseFont{"dejavu", VELLIX_DEJAVU_SANS}),
    [](const ::testing::TestParamInfo<BaseFont> &info) { return std::string(info.param.label); });

}  // namespace
