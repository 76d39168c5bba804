// Readable markup: the units each element becomes, the errors malformed
// markup gets, what the tags do to a description, and drawing markup text
// against drawing the same tags written by hand.
#include "test_support.h"
#include "unicode_units.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vtest::code_points;
using vtest::same_pixels;
using vtest::unicode;

// Takes the first list by value, so it can append to its own copy and return it. That lets calls
// nest inside the case tables, where a tag's fixed units, a run of name bytes and the closing unit
// are joined into one list.
std::vector<unsigned> concat(std::vector<unsigned> a, const std::vector<unsigned> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reading each char as unsigned char keeps bytes above 0x7F as they are: 0xC3 becomes 195, where a
// signed char would widen to 0xFFFFFFC3 and match no unit.
std::vector<unsigned> bytes_of(const std::string &s) {
    std::vector<unsigned> out;
    for (unsigned char c : s) out.push_back(c);
    return out;
}

// Owns the converted text and releases it with free when the scope ends. Refused markup leaves
// text null, which free accepts, so the error tests can use it too. Don't copy one: both copies
// would free the same buffer.
struct Converted {
    Uint16 *text;
    explicit Converted(const char *markup) : text(VellixMarkupToUNICODE(markup)) {}
    ~Converted() { std::free(text); }
};

// ---------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------

struct UnitCase {
    // Printed when a case fails; the markup itself may hold raw bytes or thousands of characters.
    const char *name;
    std::string markup;
    // The expected units without the terminating zero, so empty markup expects an empty list.
    std::vector<unsigned> units;
};

TEST(MarkupToUNICODE, EveryElementBecomesItsTag) {
    // A std::string, so that the long path row can join it into the markup with + and also pass it
    // to bytes_of for the expected units.
    const std::string font_path = FIXTURE_PATH(FIXTURE_FONT_COLLECTION);
    // A tag is the unit 8, a tag code and its values. The text ends at the first zero unit, so a
    // value of 0 has to be written as something else: style bits and face indexes are stored plus
    // one (face 0 as 1, face 254 as 255), a colour component of 0 as 0x100, and opacity 0 as 1.
    // Sizes start at 1 and go in unchanged. A font name takes one unit per byte and ends with the
    // unit 1.
    const std::vector<UnitCase> cases = {
        {"empty markup", "", {}},
        {"plain text", "AB c", {'A', 'B', ' ', 'c'}},
        {"UTF-8 text", "\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},
        {"malformed UTF-8 in text",
         "A\xC3"
         "B\xF0\x9F\x98\x80",
         {'A', 0xFFFD, 'B', 0xFFFD}},
        {"escaped brace", "{{b}", {'{', 'b', '}'}},
        {"lone closing brace", "a}b", {'a', '}', 'b'}},
        {"control characters pass", "a\nb\tc", {'a', '\n', 'b', '\t', 'c'}},
        {"bold", "{b}", {8, TAG_STYLE, STYLE_ACTION_ADD, STYLE_BOLD + 1}},
        {"italic", "{i}", {8, TAG_STYLE, STYLE_ACTION_ADD, STYLE_ITALIC + 1}},
        {"underline", "{u}", {8, TAG_STYLE, STYLE_ACTION_ADD, STYLE_UNDERLINE + 1}},
        {"strikethrough", "{s}", {8, TAG_STYLE, STYLE_ACTION_ADD, STYLE_STRIKETHROUGH + 1}},
        {"colour", "{#FF8040}", {8, TAG_COLOR, 0xFF, 0x80, 0x40}},
        {"colour, lower-case hex", "{#0a0b0c}", {8, TAG_COLOR, 0x0A, 0x0B, 0x0C}},
        {"colour components of 0", "{#000100}", {8, TAG_COLOR, 0x100, 0x01, 0x100}},
        {"opacity 0", "{a=0}", {8, TAG_ALPHA, 1}},
        {"opacity 2", "{a=2}", {8, TAG_ALPHA, 2}},
        {"opacity 255 with leading zero", "{a=0255}", {8, TAG_ALPHA, 255}},
        {"size set", "{size=24}", {8, TAG_SIZE, SIZE_ACTION_SET, 24}},
        {"size set, largest", "{size=65535}", {8, TAG_SIZE, SIZE_ACTION_SET, 65535}},
        {"size grown", "{size=+3}", {8, TAG_SIZE, SIZE_ACTION_ADD, 3}},
        {"face index 0", "{face=0}", {8, TAG_FACE_INDEX, 1}},
        {"face index 254", "{face=254}", {8, TAG_FACE_INDEX, 255}},
        {"font name", "{font=x.ttf}", concat({8, TAG_NAME}, concat(bytes_of("x.ttf"), {1}))},
        {"font name as its UTF-8 bytes", "{font=\xC3\xA9.ttf}", {8, TAG_NAME, 0xC3, 0xA9, '.', 't', 't', 'f', 1}},
        {"font name with = and {", "{font=a={b}", {8, TAG_NAME, 'a', '=', '{', 'b', 1}},
        {"empty font name", "{font=}", {8, TAG_NAME, 1}},
        {"step back", "{b}{/}", {8, 1, 2, 2, 8, TAG_STEP_BACK}},
        {"bracketed colour", "A{#ff0101}B{/}C", {'A', 8, 8, 0xFF, 1, 1, 'B', 8, 0x80, 'C'}},
        {"nesting", "{b}{u}x{/}y{/}", {8, 1, 2, 2, 8, 1, 2, 5, 'x', 8, 0x80, 'y', 8, 0x80}},
        {"unclosed elements are kept", "{i}{a=128}z", {8, 1, 2, 3, 8, 4, 128, 'z'}},
        {"long font path", "{font=" + font_path + "}", concat({8, TAG_NAME}, concat(bytes_of(font_path), {1}))},
        {"longest font name", "{font=" + std::string(8191, 'n') + "}",
         concat({8, TAG_NAME}, concat(std::vector<unsigned>(8191, 'n'), {1}))},
    };
    for (const auto &c : cases) {
        Converted converted(c.markup.c_str());
        // Stops the whole test on null, since the next line reads the text. A wrong list of units
        // only marks its own row as failed and the loop goes on.
        ASSERT_NE(converted.text, nullptr) << c.name << ": " << SDL_GetError();
        EXPECT_EQ(code_points(converted.text), c.units) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

struct ErrorCase {
    // A std::string because the row with the overlong font name is built at run time.
    std::string markup;
    const char *message;
};

// Offsets count bytes, not characters: an é before the brace takes two bytes, so the error is at
// byte 2. Within an element the offset is that of its opening brace, even when the problem lies
// further in. An unknown element is quoted up to 16 bytes and then cut with "...", so 17 letters
// show the first 16.
TEST(MarkupToUNICODE, MalformedMarkupIsRefusedWithOffsetAndProblem) {
    // The numeric rows sit just outside the accepted ranges, whose ends the units test converts:
    // opacity 256 against 255, size 65536 against 65535, face 255 against 254, and a name of 8192
    // bytes against 8191. The 20-digit size is too large even for a 64-bit integer, so it must be
    // refused and not wrap into range. The lower-case hint appears only if the element would be
    // well formed in lower case: {Size=12} gets it, {SIZE} and {B=1} don't.
    const std::vector<ErrorCase> cases = {
        {"ab{b", "markup error at byte 2: { without a closing }"},
        {"{", "markup error at byte 0: { without a closing }"},
        {"x{}", "markup error at byte 1: empty element {}"},
        {"{bold}", "markup error at byte 0: unknown element {bold}"},
        {"{ b}", "markup error at byte 0: unknown element { b}"},
        // Two likely slips get a hint after the problem, which stays as it
        // was; every other unknown element gets none.
        {"{B}", "markup error at byte 0: unknown element {B}; element names are lower case"},
        {"x{I}", "markup error at byte 1: unknown element {I}; element names are lower case"},
        {"{U}", "markup error at byte 0: unknown element {U}; element names are lower case"},
        {"{Size=12}", "markup error at byte 0: unknown element {Size=12}; element names are lower case"},
        {"{SIZE=+2}", "markup error at byte 0: unknown element {SIZE=+2}; element names are lower case"},
        {"{A=128}", "markup error at byte 0: unknown element {A=128}; element names are lower case"},
        {"{Face=1}", "markup error at byte 0: unknown element {Face=1}; element names are lower case"},
        {"{FONT=a.ttf}", "markup error at byte 0: unknown element {FONT=a.ttf}; element names are lower case"},
        {"{b}x{/b}", "markup error at byte 4: unknown element {/b}; close an element with {/}"},
        {"{/B}", "markup error at byte 0: unknown element {/B}; close an element with {/}"},
        {"{b}{/size=1234567890123}",
         "markup error at byte 3: unknown element {/size=1234567890...}; close an element with {/}"},
        {"{BOLD}", "markup error at byte 0: unknown element {BOLD}"},
        {"{SIZE}", "markup error at byte 0: unknown element {SIZE}"},
        {"{B=1}", "markup error at byte 0: unknown element {B=1}"},
        {"{Sizes=1}", "markup error at byte 0: unknown element {Sizes=1}"},
        {"{abcdefghijklmnopq}", "markup error at byte 0: unknown element {abcdefghijklmnop...}"},
        {"\xC3\xA9{x}", "markup error at byte 2: unknown element {x}"},
        {"a{/}", "markup error at byte 1: {/} with no element open"},
        {"{b}{/}{/}", "markup error at byte 6: {/} with no element open"},
        {"{#12345}", "markup error at byte 0: colour needs 6 hex digits, as in {#ff8000}"},
        {"{#1234567}", "markup error at byte 0: colour needs 6 hex digits, as in {#ff8000}"},
        {"{#12345g}", "markup error at byte 0: colour needs 6 hex digits, as in {#ff8000}"},
        {"{a=}", "markup error at byte 0: opacity must be a number from 0 to 255"},
        {"{a=256}", "markup error at byte 0: opacity must be a number from 0 to 255"},
        {"{a=-1}", "markup error at byte 0: opacity must be a number from 0 to 255"},
        {"{a=1}", "markup error at byte 0: opacity 1 can't be expressed; use 0 or 2"},
        {"{size=0}", "markup error at byte 0: size must be a number from 1 to 65535"},
        {"{size=65536}", "markup error at byte 0: size must be a number from 1 to 65535"},
        {"{size=99999999999999999999}", "markup error at byte 0: size must be a number from 1 to 65535"},
        {"{size=1 }", "markup error at byte 0: size must be a number from 1 to 65535"},
        {"{size=+0}", "markup error at byte 0: size step must be a number from 1 to 65535"},
        {"{size=+65536}", "markup error at byte 0: size step must be a number from 1 to 65535"},
        {"{size=-2}", "markup error at byte 0: sizes can only grow; set a smaller size with {size=N}"},
        {"{face=255}", "markup error at byte 0: face index must be a number from 0 to 254"},
        {"{face=x}", "markup error at byte 0: face index must be a number from 0 to 254"},
        {"{font=" + std::string(8192, 'n') + "}", "markup error at byte 0: font name longer than 8191 bytes"},
        {"{font=a\x01}", "markup error at byte 0: control byte in font name"},
        {"ok {font=a\nb}", "markup error at byte 3: control byte in font name"},
        {"AB\x08\x08\xFF\x01\x01", "markup error at byte 2: raw format tag byte 0x08; write markup elements"},
    };
    for (const auto &c : cases) {
        // Clears the message of the row before, so that a refusal which sets no message of its own
        // can't pass on an old one.
        SDL_ClearError();
        Converted converted(c.markup.c_str());
        EXPECT_EQ(converted.text, nullptr) << c.markup;
        EXPECT_STREQ(SDL_GetError(), c.message) << c.markup;
    }
}

// Null is an error, unlike empty markup, which converts to an empty text. The message keeps the
// usual form with offset 0.
TEST(MarkupToUNICODE, NullMarkupIsRefused) {
    SDL_ClearError();
    EXPECT_EQ(VellixMarkupToUNICODE(nullptr), nullptr);
    EXPECT_STREQ(SDL_GetError(), "markup error at byte 0: no markup (null text)");
}

// ---------------------------------------------------------------------------
// What the tags do
// ---------------------------------------------------------------------------

class MarkupTags : public vtest::LibraryTest {};

// Applies every tag of a converted markup text to desc as the drawing calls
// would (mode 1), skipping text units.
void apply(const char *markup, FontDesc *desc) {
    Converted converted(markup);
    // A failed ASSERT only returns from this helper; the calling test carries on with desc as it
    // was.
    ASSERT_NE(converted.text, nullptr) << markup << ": " << SDL_GetError();
    // The step is taken in the body, because a tag covers several units and a character just one.
    // Zero is the same in either byte order, so the end can be tested on the unit itself.
    for (const Uint16 *unit = converted.text; *unit != 0;) {
        // The units are stored high byte first whatever the machine, so the unit 8 is the bytes 0,
        // 8. Comparing *unit with 8 would miss it on a little-endian machine, where it reads as
        // 0x0800.
        const auto *bytes = reinterpret_cast<const unsigned char *>(unit);
        if (bytes[0] == 0 && bytes[1] == 8) {
            const int taken = VellixFormatTagProc(unit, desc, 1);
            // The loop relies on progress: a result of 0 would repeat the same tag for ever and a
            // negative one would walk backwards.
            ASSERT_GT(taken, 0) << markup;
            // Skips the tag together with its values. They must not be looked at one by one, since
            // a value can itself be 8: the colour tag is 8, 8, red, green, blue, and its second
            // unit would be taken for a new tag.
            unit += taken;
        } else {
            ++unit;
        }
    }
}

TEST_F(MarkupTags, ElementsChangeTheDescriptionAsTheySay) {
    FontDesc desc = vtest::describe("base.ttf", 14);
    // Starts with a style bit already set, so that adding bits can be told from replacing them.
    desc.style = STYLE_ITALIC;

    apply("{b}{u}", &desc);
    EXPECT_EQ(desc.style, STYLE_ITALIC | STYLE_BOLD | STYLE_UNDERLINE) << "style bits are added";
    // Each 0 travels as 0x100 and has to come back as 0.
    apply("{#000000}", &desc);
    EXPECT_EQ(desc.r, 0);
    EXPECT_EQ(desc.g, 0);
    EXPECT_EQ(desc.b, 0);
    apply("{#ff8001}", &desc);
    EXPECT_EQ(desc.r, 0xFF);
    EXPECT_EQ(desc.g, 0x80);
    EXPECT_EQ(desc.b, 0x01);
    // Opacity 0 travels as 1 and must be read back as 0, while 2 below stands for itself. That is
    // why the markup refuses opacity 1.
    apply("{a=0}", &desc);
    EXPECT_EQ(desc.alpha, 0);
    apply("{a=2}", &desc);
    EXPECT_EQ(desc.alpha, 2);
    // The second element adds to the size the first one set, 300 + 7 = 307. A size above 255 also
    // shows that both bytes of the unit are read.
    apply("{size=300}{size=+7}", &desc);
    EXPECT_EQ(desc.size, 307);
    apply("{face=0}", &desc);
    EXPECT_EQ(desc.face_index, 0);
    apply("{face=254}", &desc);
    EXPECT_EQ(desc.face_index, 254);
    apply("{font=x.ttf}", &desc);
    EXPECT_STREQ(desc.name, "x.ttf");
    apply("{font=\xC3\xA9}", &desc);
    EXPECT_STREQ(desc.name, "\xC3\xA9") << "the name keeps its UTF-8 bytes";
    // No element above was closed, so each left its record: two styles, two colours, two
    // opacities, two sizes, two face indexes and two names make 12. The call also releases them.
    EXPECT_EQ(VellixClearFontChangeHistory(&desc), 12) << "one record per opening element";
}

TEST_F(MarkupTags, EachClosingElementUndoesOneElement) {
    const FontDesc start = vtest::describe("base.ttf", 14);
    // Six elements that each change a different field, so the fields show exactly which ones have
    // been undone.
    const std::string opened = "{size=20}{#102030}{b}{font=other.ttf}{face=3}{a=9}";

    FontDesc desc = start;
    // Closing goes from the newest element back: the first {/} undoes {a=9}, the second {face=3}.
    // The font name, bold, colour and size stay in force.
    apply((opened + "x{/}{/}").c_str(), &desc);
    EXPECT_EQ(desc.alpha, 255);
    EXPECT_EQ(desc.face_index, 0);
    EXPECT_STREQ(desc.name, "other.ttf");
    EXPECT_EQ(desc.style, STYLE_BOLD);
    // Six records less two leaves four. They have to be released here, before desc is overwritten
    // below and the pointer to them is lost.
    EXPECT_EQ(VellixClearFontChangeHistory(&desc), 4);

    desc = start;
    apply((opened + "x{/}{/}{/}{/}{/}{/}").c_str(), &desc);
    EXPECT_EQ(desc.history, nullptr);
    // Compares the whole structure, so the bytes of the name after its terminator must be restored
    // as well as the visible string.
    EXPECT_EQ(std::memcmp(&desc, &start, sizeof desc), 0) << "all six elements undone";
}

// ---------------------------------------------------------------------------
// Drawing markup text against hand-written tags
// ---------------------------------------------------------------------------

SDL_Surface *blank_surface() { return vtest::filled_surface(160, 48, 20, 40, 60); }

struct RoundTrip {
    const char *name;
    std::string markup;
    std::vector<unsigned> by_hand;  // the same text with its tags written out
};

TEST_F(MarkupTags, DrawingMarkupMatchesDrawingHandWrittenTags) {
    const std::string wide = FIXTURE_PATH(FIXTURE_FONT_COLLECTION);
    // The hand-written lists use plain numbers, so a wrong tag constant can't cancel out on both
    // sides. The last row leaves two elements open, which gives the comparison of the record
    // counts below something to count.
    const std::vector<RoundTrip> cases = {
        {"colour", "A{#ff0000}V{/}W", {'A', 8, 8, 0xFF, 0x100, 0x100, 'V', 8, 0x80, 'W'}},
        {"bold and italic", "{b}HI{/} {i}AV{/}", {8, 1, 2, 2, 'H', 'I', 8, 0x80, ' ', 8, 1, 2, 3, 'A', 'V', 8, 0x80}},
        {"underline at opacity 0", "{u}A{a=0}V{/}W{/}x", {8, 1, 2, 5, 'A', 8, 4, 1, 'V', 8, 0x80, 'W', 8, 0x80, 'x'}},
        {"sizes", "{size=+4}A{size=12}B{/}{/}H", {8, 2, 1, 4, 'A', 8, 2, 2, 12, 'B', 8, 0x80, 8, 0x80, 'H'}},
        {"font and face", "A{font=" + wide + "}{face=1}AB{/}B{/}p",
         concat(concat({'A', 8, TAG_NAME}, bytes_of(wide)), {1, 8, TAG_FACE_INDEX, 2, 'A', 'B', 8, 0x80, 'B', 8, 0x80, 'p'})},
        {"open at the end", "V{#00ff80}{a=128}AV", {'V', 8, 8, 0x100, 0xFF, 0x80, 8, 4, 0x80, 'A', 'V'}},
    };
    for (const auto &c : cases) {
        // Made anew for each row and only read by the drawing calls; what the tags change ends up
        // in the two copies, after_markup and after_tags.
        const FontDesc src = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), FIXTURE_CRISP_SIZE);
        SDL_Surface *from_markup = blank_surface();
        SDL_Surface *from_tags = blank_surface();
        SDL_Surface *untouched = blank_surface();
        ASSERT_TRUE(from_markup && from_tags && untouched);

        Converted converted(c.markup.c_str());
        ASSERT_NE(converted.text, nullptr) << c.name << ": " << SDL_GetError();
        FontDesc after_markup = src, after_tags = src;
        EXPECT_EQ(SDL_RenderTextUNICODE(from_markup, 4, 30, converted.text, &src, &after_markup), 0) << c.name;
        const std::vector<Uint16> by_hand = unicode(c.by_hand);
        EXPECT_EQ(SDL_RenderTextUNICODE(from_tags, 4, 30, by_hand.data(), &src, &after_tags), 0) << c.name;

        // Checked against a blank surface first, because two calls that both drew nothing would
        // also give equal pixels.
        EXPECT_FALSE(same_pixels(from_markup, untouched)) << c.name << ": nothing drawn";
        EXPECT_TRUE(same_pixels(from_markup, from_tags)) << c.name;
        // Both texts must leave the same number of open elements. This call also releases the
        // records, and it must come before the memcmp: the two histories are separate lists at
        // different addresses.
        EXPECT_EQ(VellixClearFontChangeHistory(&after_markup), VellixClearFontChangeHistory(&after_tags)) << c.name;
        // Takes the face pointers out of the comparison, which is about the fields the tags set.
        after_markup.face = after_tags.face = nullptr;
        EXPECT_EQ(std::memcmp(&after_markup, &after_tags, sizeof after_markup), 0) << c.name;

        SDL_FreeSurface(from_markup);
        SDL_FreeSurface(from_tags);
        SDL_FreeSurface(untouched);
    }
}

TEST_F(MarkupTags, IssueExampleDrawsLikeItsAsciiTags) {
    const FontDesc src = vtest::describe(FIXTURE_PATH(FIXTURE_FONT), FIXTURE_CRISP_SIZE);
    SDL_Surface *from_markup = blank_surface();
    SDL_Surface *from_ascii = blank_surface();
    ASSERT_TRUE(from_markup && from_ascii);
    Converted converted("{#ff0101}AVW{/}BIp");
    ASSERT_NE(converted.text, nullptr);
    // No destination is needed, as the one element is closed and leaves no open tag to carry on.
    EXPECT_EQ(SDL_RenderTextUNICODE(from_markup, 2, 20, converted.text, &src, nullptr), 0);
    EXPECT_EQ(SDL_RenderTextASCII(from_ascii, 2, 20,
                                  "\x08\x08\xff\x01\x01"
                                  "AVW\x08\x80"
                                  "BIp",
                                  &src, nullptr),
              0);
    EXPECT_TRUE(same_pixels(from_markup, from_ascii));
    SDL_FreeSurface(from_markup);
    SDL_FreeSurface(from_ascii);
}

}  // namespace
