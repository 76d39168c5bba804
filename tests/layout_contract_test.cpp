// Prepared text against the plain calls' contract: texts without tags,
// the destination description, messages, a font that can't be opened,
// shut-down, and bad input.  Texts are written as code points, so that one
// table drives the UTF-8 and the UNICODE forms alike; format tags are
// spelled out unit by unit.
#include "counting_source.h"
#include "layout_helpers.h"
#include "unicode_units.h"

#include <climits>

namespace {

using layout::options;
using layout::Prepared;
using layout::ranges_of;
using CodePoints = std::vector<unsigned>;

// Tags as code points.
CodePoints colour(unsigned r, unsigned g, unsigned b) { return {8, TAG_COLOR, r, g, b}; }
CodePoints size_set(unsigned size) { return {8, TAG_SIZE, SIZE_ACTION_SET, size}; }
CodePoints style_set(unsigned bits) { return {8, TAG_STYLE, STYLE_ACTION_SET, bits + 1}; }
CodePoints step_back() { return {8, TAG_STEP_BACK}; }
CodePoints name(const char *font) {
    CodePoints out{8, TAG_NAME};
    for (const char *p = font; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
    out.push_back(1);
    return out;
}
CodePoints chars(const char *ascii) {
    CodePoints out;
    for (const char *p = ascii; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
    return out;
}
CodePoints join(std::initializer_list<CodePoints> parts) {
    CodePoints out;
    for (const CodePoints &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The UTF-8 form of code points up to U+FFFF.
std::string utf8(const CodePoints &text) {
    std::string out;
    for (const unsigned v : text) {
        if (v < 0x80) {
            out += static_cast<char>(v);
        } else if (v < 0x800) {
            out += static_cast<char>(0xC0 | (v >> 6));
            out += static_cast<char>(0x80 | (v & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (v >> 12));
            out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (v & 0x3F));
        }
    }
    return out;
}

// The undo records of a history, newest first, each as its tag's units.
std::vector<CodePoints> history_of(const FontDesc &desc) {
    std::vector<CodePoints> out;
    for (const FontChangeRecord *r = desc.history; r; r = r->next) {
        const auto unit = [&](std::size_t i) {
            const auto *bytes = reinterpret_cast<const unsigned char *>(&r->units[i]);
            return static_cast<unsigned>(bytes[0] << 8 | bytes[1]);
        };
        CodePoints record{unit(0), unit(1)};
        const unsigned flags = unit(1) & 0xFF;
        std::size_t length = 2;
        constexpr int kParameters[5] = {2, 2, 1, 3, 1};  // style, size, opacity, colour, face index
        for (int bit = 0; bit < 5; ++bit)
            if (flags & (1u << bit)) length += static_cast<std::size_t>(kParameters[bit]);
        for (std::size_t i = 2; i < length; ++i) record.push_back(unit(i));
        if (flags & TAG_NAME) {
            for (std::size_t i = length; unit(i) != 1; ++i) record.push_back(unit(i));
            record.push_back(1);
        }
        out.push_back(record);
    }
    return out;
}

// Everything a description holds but its history pointer, and the history
// by content.
void expect_same_state(const FontDesc &got, const FontDesc &want) {
    FontDesc a, b;
    std::memcpy(&a, &got, sizeof a);
    std::memcpy(&b, &want, sizeof b);
    a.history = b.history = nullptr;
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.g, b.g);
    EXPECT_EQ(a.b, b.b);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.face_index, b.face_index);
    EXPECT_EQ(a.face, b.face);
    EXPECT_EQ(std::memcmp(a.name, b.name, sizeof a.name), 0) << a.name << " against " << b.name;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "some byte of the description differs";
    EXPECT_EQ(history_of(got), history_of(want));
}

enum class Form { utf8,
                  unicode };

const char *form_name(Form f) { return f == Form::utf8 ? "UTF-8" : "UNICODE"; }

class LayoutContractTest : public walk::CrispTest {
protected:
    VellixText *make(Form form, const CodePoints &text, const FontDesc *src, FontDesc *dst,
                     const VellixTextOptions &o) {
        if (form == Form::utf8) return VellixTextFromUTF8(utf8(text).c_str(), src, dst, &o);
        const std::vector<Uint16> units = vtest::unicode(text);
        return VellixTextFromUNICODE(units.data(), src, dst, &o);
    }
    int render(Form form, const CodePoints &text, const FontDesc *src, FontDesc *dst) {
        walk::Surface s(64, 32);
        if (form == Form::utf8) return SDL_RenderTextUTF8(s.get(), 0, 20, utf8(text).c_str(), src, dst);
        const std::vector<Uint16> units = vtest::unicode(text);
        return SDL_RenderTextUNICODE(s.get(), 0, 20, units.data(), src, dst);
    }
    int measure(Form form, const CodePoints &text, const FontDesc *src, FontDesc *dst, Sint32 *width = nullptr) {
        if (form == Form::utf8)
            return SDL_GetTextSizeUTF8(utf8(text).c_str(), src, dst, width, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
        const std::vector<Uint16> units = vtest::unicode(text);
        return SDL_GetTextSizeUNICODE(units.data(), src, dst, width, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
    }
    // The crisp description with n records of its own, as a host leaves it
    // after drawing a text with unended tags into it.
    FontDesc carrying(int n) {
        FontDesc d = desc;
        d.history = nullptr;
        walk::push_records(d, n);
        return d;
    }

    const VellixTextOptions plain = options(0, VELLIX_ALIGN_LEFT, 0, 0, VELLIX_TEXT_PER_CHARACTER);
};

// ---------------------------------------------------------------------------
// Texts without tags
// ---------------------------------------------------------------------------

// With VELLIX_TEXT_NO_TAGS, U+0008 is a control character like U+0001: it
// takes no room, keeps a kerning pair together, and what follows it is
// drawn as the characters it is.  The text lays out and draws as the same
// text with its introducers removed (the plain calls' way of drawing
// untrusted text), opens no font it names, prints nothing and leaves the
// state the disarmed text leaves.
TEST_F(LayoutContractTest, NoTagsMakesU0008AnOrdinaryControlCharacter) {
    struct Case {
        const char *what;
        CodePoints text;
    };
    const Case cases[] = {
        {"name tag", join({chars("A"), name("other.ttf"), chars("B")})},
        {"step back", join({chars("AB"), step_back(), chars("I")})},
        {"colour and size", join({colour(200, 30, 40), size_set(40), chars("AB")})},
        {"between a kerning pair", {'A', 8, 'V', 8}},
        {"only introducers", {8, 8, 8}},
        {"cut tag", {'A', 8}},
    };
    for (const Form form : {Form::utf8, Form::unicode}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + form_name(form));
            CodePoints disarmed;
            for (const unsigned v : c.text)
                if (v != 8) disarmed.push_back(v);

            vtest::CountingFilter filter;
            vtest::StdoutCapture printed;
            FontDesc dst = walk::sentinel();
            const VellixTextOptions untrusted =
                options(0, VELLIX_ALIGN_LEFT, 0, 0, VELLIX_TEXT_NO_TAGS | VELLIX_TEXT_PER_CHARACTER);
            Prepared text(make(form, c.text, &desc, &dst, untrusted));
            Prepared reference(make(form, disarmed, &desc, nullptr, plain));
            EXPECT_EQ(printed.take(), "");
            ASSERT_TRUE(text) << SDL_GetError();
            ASSERT_TRUE(reference) << SDL_GetError();
            for (int i = 0; i < filter.calls(); ++i) EXPECT_EQ(filter.source(i).name, walk::crisp_path());

            // One line holding the whole source, as wide as the disarmed
            // text is for the plain measuring call.
            const std::size_t length = form == Form::utf8 ? utf8(c.text).size() : c.text.size();
            EXPECT_EQ(ranges_of(text.get()), "0+" + std::to_string(length));
            Sint32 w = -1, h = -1, plain_w = 0;  // an empty text leaves it
            ASSERT_EQ(VellixTextGetSize(text.get(), &w, &h), 0);
            ASSERT_EQ(measure(form, disarmed, &desc, nullptr, &plain_w), 0);
            EXPECT_EQ(w, plain_w);
            std::vector<layout::LineBox> lines = layout::lines_of(reference.get());
            ASSERT_EQ(lines.size(), 1u);
            lines[0].length = static_cast<Sint32>(length);
            EXPECT_EQ(layout::lines_of(text.get()), lines);

            // The same pixels as the disarmed text.
            walk::Surface drawn(80, 30, 20, 40, 60), expected(80, 30, 20, 40, 60);
            ASSERT_EQ(VellixTextDraw(drawn.get(), 3, 2, text.get()), 0);
            ASSERT_EQ(VellixTextDraw(expected.get(), 3, 2, reference.get()), 0);
            EXPECT_EQ(drawn.pixels(), expected.pixels());

            // The state at the end is what the plain call leaves after the
            // disarmed text (which has nothing to draw when it is empty).
            FontDesc want = desc;
            if (!disarmed.empty()) {
                ASSERT_EQ(render(form, disarmed, &desc, &want), 0);
            }
            expect_same_state(dst, want);
        }
    }
}

// ---------------------------------------------------------------------------
// The destination description
// ---------------------------------------------------------------------------

// The destination receives what the plain drawing and measuring calls
// leave in theirs, from the same source with the same records carried in,
// for a destination of its own and for the source itself: every byte of
// the description, and the history record by record.
TEST_F(LayoutContractTest, DestinationReceivesTheEndStateAsTheDrawingCallsLeaveIt) {
    struct Case {
        const char *what;
        int carried;  // records the source brings
        CodePoints text;
    };
    const Case cases[] = {
        {"no tags", 0, chars("AB")},
        {"an unended colour", 0, join({chars("A"), colour(1, 2, 3), chars("B")})},
        {"size and style, one ended", 0,
         join({size_set(20), chars("A"), style_set(STYLE_BOLD | STYLE_ITALIC), chars("B"), step_back(), chars("I")})},
        {"tags after the last character", 0, join({chars("AB"), size_set(22), colour(9, 9, 9)})},
        {"across line ends", 0, join({colour(5, 6, 7), chars("A\nB"), size_set(18), chars("\r\nI")})},
        {"into the carried records", 2, join({chars("A"), step_back(), chars("B")})},
        {"past the carried records", 1, join({chars("A"), step_back(), step_back(), chars("B")})},
        {"carried and new", 3, join({step_back(), size_set(12), chars("AV"), colour(0, 0, 255)})},
        {"another face index", 0, join({{8, TAG_FACE_INDEX, 1}, {8, TAG_ALPHA, 77}, chars("A")})},
    };
    for (const Form form : {Form::utf8, Form::unicode}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + form_name(form));
            vtest::StdoutCapture quiet;
            // Into a destination of its own.
            FontDesc src = carrying(c.carried), dst = walk::sentinel();
            Prepared text(make(form, c.text, &src, &dst, plain));
            ASSERT_TRUE(text) << SDL_GetError();
            FontDesc drawn_src = carrying(c.carried), drawn = walk::sentinel();
            ASSERT_EQ(render(form, c.text, &drawn_src, &drawn), 0);
            FontDesc measured_src = carrying(c.carried), measured = walk::sentinel();
            ASSERT_EQ(measure(form, c.text, &measured_src, &measured), 0);
            {
                SCOPED_TRACE("against drawing");
                expect_same_state(dst, drawn);
            }
            {
                SCOPED_TRACE("against measuring");
                expect_same_state(dst, measured);
            }
            // Into the source itself.
            FontDesc self = carrying(c.carried), drawn_self = carrying(c.carried);
            Prepared again(make(form, c.text, &self, &self, plain));
            ASSERT_TRUE(again) << SDL_GetError();
            ASSERT_EQ(render(form, c.text, &drawn_self, &drawn_self), 0);
            {
                SCOPED_TRACE("source as destination");
                expect_same_state(self, drawn);
                expect_same_state(drawn_self, drawn);
            }
            for (FontDesc *d : {&dst, &drawn, &measured, &self, &drawn_self}) VellixClearFontChangeHistory(d);
        }
    }

    // An empty text leaves what the UNICODE call leaves for one, in every
    // form (the plain UTF-8 calls leave an empty text alone).
    for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE("empty text in form " + std::to_string(form));
        FontDesc src = carrying(2), dst = walk::sentinel();
        const Uint16 nothing[] = {0};
        Prepared text(form == 0   ? VellixTextFromUTF8("", &src, &dst, &plain)
                      : form == 1 ? VellixTextFromUNICODE(nothing, &src, &dst, &plain)
                                  : VellixTextFromMarkup("", &src, &dst, &plain));
        ASSERT_TRUE(text) << SDL_GetError();
        FontDesc drawn_src = carrying(2), drawn = walk::sentinel();
        walk::Surface s(8, 8);
        ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 0, 4, nothing, &drawn_src, &drawn), 0);
        expect_same_state(dst, drawn);
        VellixClearFontChangeHistory(&dst);
        VellixClearFontChangeHistory(&drawn);
    }

    // Markup leaves what its UNICODE text leaves.
    const char *const markups[] = {"{b}A{/}{size=20}B", "{#102030}{u}A\nB{/}"};
    for (const char *markup : markups) {
        SCOPED_TRACE(markup);
        vtest::StdoutCapture quiet;
        FontDesc src = carrying(1), dst = walk::sentinel();
        Prepared text(VellixTextFromMarkup(markup, &src, &dst, &plain));
        ASSERT_TRUE(text) << SDL_GetError();
        Uint16 *units = VellixMarkupToUNICODE(markup);
        ASSERT_NE(units, nullptr) << SDL_GetError();
        FontDesc drawn_src = carrying(1), drawn = walk::sentinel();
        walk::Surface s(64, 32);
        ASSERT_EQ(SDL_RenderTextUNICODE(s.get(), 0, 20, units, &drawn_src, &drawn), 0);
        std::free(units);
        expect_same_state(dst, drawn);
        VellixClearFontChangeHistory(&dst);
        VellixClearFontChangeHistory(&drawn);
    }
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

// The messages the library hands to VellixMessageHook while this lives,
// one string per call.
class HookedMessages {
public:
    HookedMessages() : previous_(VellixMessageHook) {
        into_ = &got;
        VellixMessageHook = [](const char *message) { into_->push_back(message); };
    }
    ~HookedMessages() {
        VellixMessageHook = previous_;
        into_ = nullptr;
    }
    HookedMessages(const HookedMessages &) = delete;
    HookedMessages &operator=(const HookedMessages &) = delete;

    std::vector<std::string> got;

private:
    static inline std::vector<std::string> *into_ = nullptr;
    VellixMessageFunc previous_;
};

std::string joined(const std::vector<std::string> &messages) {
    std::string out;
    for (const std::string &m : messages) out += m;
    return out;
}

// Messages come while the text is made, each once (one call of the hook)
// and worded byte for byte as the plain drawing call words it, and are
// printed so when no hook is set; drawing, querying, making a label and
// freeing say nothing.  A missing font is reported as the plain calls
// report it, although a prepared text then swaps only the font (so the name
// tag's record stays open, and is reported unended without a destination,
// where the plain calls' whole fallback releases it).
TEST_F(LayoutContractTest, MessagesComeOnceAtCreationWordedAsThePlainCallsWordThem) {
    struct Case {
        const char *what;
        CodePoints text;
        bool with_dst;
        std::vector<std::string> messages;
        bool as_plain;  // the plain drawing call says the same
    };
    const std::string fallback = "Can`t find font " FIXTURE_MISSING_FONT " - using default\n";
    const std::string step = "Can`t step back in font change history !";
    const Case cases[] = {
        {"nothing to say", chars("AB"), false, {}, true},
        {"step back with nothing open", join({chars("A"), step_back(), chars("B")}), true, {step}, true},
        {"two step backs", join({step_back(), chars("A"), step_back()}), true, {step, step}, true},
        {"unended tags without a destination", join({colour(1, 2, 3), chars("A"), size_set(20), chars("B")}), false, {"Invalid font change tagging - 2 unended tag(s) !\n"}, true},
        {"unended tags with a destination", join({colour(1, 2, 3), chars("A")}), true, {}, true},
        {"an unknown size action", join({{8, TAG_SIZE, 7, 3}, chars("A")}), true, {"Unknown size set action 7 !"}, true},
        {"step back and unended", join({step_back(), colour(1, 2, 3), chars("AB\nI")}), false, {step, "Invalid font change tagging - 1 unended tag(s) !\n"}, true},
        {"a missing font", join({name(FIXTURE_MISSING_FONT), chars("AB")}), true, {fallback}, true},
        {"a missing font, no destination", join({name(FIXTURE_MISSING_FONT), chars("AB")}), false, {fallback, "Invalid font change tagging - 1 unended tag(s) !\n"}, false},
        {"a font that isn't scalable, at a line end first",
         join({name(FIXTURE_PATH(FIXTURE_FONT_BITMAP)), chars("\n\tA")}),
         true,
         {"Font " FIXTURE_PATH(FIXTURE_FONT_BITMAP) " is not scalable !",
          "Can`t find font " FIXTURE_PATH(FIXTURE_FONT_BITMAP) " - using default\n"},
         true},
        {"a font that isn't scalable, never used", join({name(FIXTURE_PATH(FIXTURE_FONT_BITMAP)), chars("\r\n")}), true, {}, true},
        {"a missing font twice",
         join({name(FIXTURE_MISSING_FONT), chars("A"), step_back(), name(FIXTURE_MISSING_FONT), chars("B")}),
         true,
         {fallback, fallback},
         false},
    };
    for (const Form form : {Form::utf8, Form::unicode}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + form_name(form));
            FontDesc dst = walk::sentinel();
            Prepared text;
            {
                vtest::StdoutCapture printed;
                HookedMessages hooked;
                text.reset(make(form, c.text, &desc, c.with_dst ? &dst : nullptr, plain));
                ASSERT_TRUE(text) << SDL_GetError();
                EXPECT_EQ(hooked.got, c.messages);
                EXPECT_EQ(printed.take(), "") << "printed although a hook is set";
            }
            if (c.with_dst) VellixClearFontChangeHistory(&dst);
            {
                vtest::StdoutCapture printed;
                Prepared again(make(form, c.text, &desc, c.with_dst ? &dst : nullptr, plain));
                EXPECT_EQ(printed.take(), joined(c.messages)) << "without a hook";
                if (c.with_dst) VellixClearFontChangeHistory(&dst);
            }
            if (c.as_plain) {
                FontDesc plain_dst = walk::sentinel();
                HookedMessages hooked;
                ASSERT_EQ(render(form, c.text, &desc, c.with_dst ? &plain_dst : nullptr), 0);
                EXPECT_EQ(hooked.got, c.messages) << "the plain call";
                if (c.with_dst) VellixClearFontChangeHistory(&plain_dst);
            }

            vtest::StdoutCapture printed;
            HookedMessages hooked;
            walk::Surface s(60, 60);
            EXPECT_EQ(VellixTextDraw(s.get(), 1, 1, text.get()), 0);
            SDL_Surface *label = VellixTextToSurface(text.get());
            EXPECT_NE(label, nullptr);
            SDL_FreeSurface(label);
            Sint32 w = 0, h = 0, x = 0, y = 0, lh = 0;
            EXPECT_EQ(VellixTextGetSize(text.get(), &w, &h), 0);
            VellixTextLine line;
            for (int i = 0; i < VellixTextGetLineCount(text.get()); ++i) VellixTextGetLine(text.get(), i, &line);
            VellixTextGetCaret(text.get(), 0, &x, &y, &lh);
            VellixTextHitTest(text.get(), w / 2, h / 2);
            text.reset();
            EXPECT_EQ(hooked.got, std::vector<std::string>{}) << "after creation";
            EXPECT_EQ(printed.take(), "") << "after creation";
        }
    }
}

// ---------------------------------------------------------------------------
// A font that can't be opened
// ---------------------------------------------------------------------------

// Only the font changes, to SDL_DefaultFont's name and face index (here the
// collection's wide face): the size, colour, opacity and style in force
// stay, and so does the history, so that a step back finds the name tag's
// record and returns to the font before it.
TEST_F(LayoutContractTest, AMissingFontSwapsOnlyTheFont) {
    std::memset(SDL_DefaultFont.name, 0, sizeof SDL_DefaultFont.name);
    std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", FIXTURE_PATH(FIXTURE_FONT_COLLECTION));
    SDL_DefaultFont.face_index = FIXTURE_COLLECTION_WIDE_FACE;
    SDL_DefaultFont.size = 30;
    SDL_DefaultFont.r = SDL_DefaultFont.g = SDL_DefaultFont.b = 255;

    FontDesc src = desc;
    src.r = 10, src.g = 20, src.b = 30, src.alpha = 200, src.style = STYLE_UNDERLINE;
    walk::Probe wide(FIXTURE_PATH(FIXTURE_FONT_COLLECTION), 20, FIXTURE_COLLECTION_WIDE_FACE);
    walk::Probe narrow(walk::crisp_path(), 20);
    ASSERT_TRUE(wide.ok());

    struct Case {
        const char *what;
        CodePoints text;
        bool swapped_at_end;
        int records;
        Sint32 width;
    };
    const Case cases[] = {
        {"to the end", join({size_set(20), colour(7, 8, 9), name(FIXTURE_MISSING_FONT), chars("AB")}), true, 3,
         wide.width("AB")},
        {"and back", join({size_set(20), colour(7, 8, 9), name(FIXTURE_MISSING_FONT), chars("A"), step_back(), chars("B")}),
         false, 2, wide.width("A") + narrow.width("B")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FontDesc dst = walk::sentinel();
        vtest::StdoutCapture printed;
        Prepared text(make(Form::unicode, c.text, &src, &dst, plain));
        EXPECT_EQ(printed.take(), "Can`t find font " FIXTURE_MISSING_FONT " - using default\n");
        ASSERT_TRUE(text) << SDL_GetError();
        Sint32 w = 0;
        ASSERT_EQ(VellixTextGetSize(text.get(), &w, nullptr), 0);
        EXPECT_EQ(w, c.width);

        EXPECT_EQ(dst.size, 20);
        EXPECT_EQ(dst.r, 7);
        EXPECT_EQ(dst.g, 8);
        EXPECT_EQ(dst.b, 9);
        EXPECT_EQ(dst.alpha, 200);
        EXPECT_EQ(dst.style, STYLE_UNDERLINE);
        EXPECT_EQ(walk::history_length(dst), c.records);
        if (c.swapped_at_end) {
            EXPECT_EQ(std::memcmp(dst.name, SDL_DefaultFont.name, sizeof dst.name), 0);
            EXPECT_EQ(dst.face_index, FIXTURE_COLLECTION_WIDE_FACE);
            ASSERT_NE(dst.face, nullptr);
            EXPECT_EQ(dst.face->key.size, 20);
            EXPECT_EQ(dst.face->key.face_index, FIXTURE_COLLECTION_WIDE_FACE);
            // The name tag's record brings the font before it back.
            std::vector<Uint16> back = vtest::unicode(step_back());
            EXPECT_EQ(VellixFormatTagProc(back.data(), &dst, 1), 2);
            EXPECT_STREQ(dst.name, walk::crisp_path());
            EXPECT_EQ(dst.face_index, 0);
        } else {
            // (the bytes after the terminator keep the default's, as a
            // name tag leaves them)
            EXPECT_STREQ(dst.name, src.name);
            EXPECT_EQ(dst.face_index, 0);
        }
        VellixClearFontChangeHistory(&dst);
    }
}

// ---------------------------------------------------------------------------
// Shut-down
// ---------------------------------------------------------------------------

// After SDL_DoneFreeType, and after a new start-up too, every call on a text
// made before fails with SDL's error string set and writes nothing; freeing
// it stays safe.  Nothing can be made while the library is stopped.
TEST_F(LayoutContractTest, AfterShutDownEveryCallFailsAndFreeingStaysSafe) {
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "started again" : "stopped");
        const VellixTextOptions o = options(30, VELLIX_ALIGN_CENTER);
        Prepared text(VellixTextFromUTF8("AB AB\nI", &desc, nullptr, &o));
        ASSERT_TRUE(text);
        walk::Surface s(60, 60, 1, 2, 3);
        ASSERT_EQ(VellixTextDraw(s.get(), 0, 0, text.get()), 0);  // its scratch surface exists
        ASSERT_EQ(SDL_DoneFreeType(), 0);
        if (restarted) {
            ASSERT_EQ(SDL_InitFreeType(), 0);
            std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", walk::crisp_path());
        }
        const std::vector<Uint32> before = s.pixels();
        const auto fails = [&](const char *call, auto result, auto failure) {
            EXPECT_EQ(result, failure) << call;
            EXPECT_STRNE(SDL_GetError(), "stale") << call;
            SDL_SetError("stale");
        };
        SDL_SetError("stale");
        Sint32 a = 77, b = 77, c = 77;
        VellixTextLine line;
        std::memset(&line, 0x5A, sizeof line);
        fails("size", VellixTextGetSize(text.get(), &a, &b), -1);
        fails("line count", VellixTextGetLineCount(text.get()), -1);
        fails("line", VellixTextGetLine(text.get(), 0, &line), -1);
        fails("caret", VellixTextGetCaret(text.get(), 0, &a, &b, &c), -1);
        fails("hit test", VellixTextHitTest(text.get(), 1, 1), -1);
        fails("draw", VellixTextDraw(s.get(), 0, 0, text.get()), -1);
        fails("label", VellixTextToSurface(text.get()), static_cast<SDL_Surface *>(nullptr));
        EXPECT_EQ(a, 77);
        EXPECT_EQ(b, 77);
        EXPECT_EQ(c, 77);
        EXPECT_EQ(line.x, 0x5A5A5A5A);
        EXPECT_EQ(s.pixels(), before);
        text.reset();
        if (!restarted) {
            const Uint16 units[] = {0};
            fails("from UTF-8", VellixTextFromUTF8("A", &desc, nullptr, nullptr), static_cast<VellixText *>(nullptr));
            fails("from UNICODE", VellixTextFromUNICODE(units, &desc, nullptr, nullptr),
                  static_cast<VellixText *>(nullptr));
            fails("from markup", VellixTextFromMarkup("A", &desc, nullptr, nullptr),
                  static_cast<VellixText *>(nullptr));
            ASSERT_EQ(SDL_InitFreeType(), 0);
            std::snprintf(SDL_DefaultFont.name, sizeof SDL_DefaultFont.name, "%s", walk::crisp_path());
        }
    }
    VellixTextFree(nullptr);
}

// ---------------------------------------------------------------------------
// Bad input
// ---------------------------------------------------------------------------

// Creation refuses what it can't lay out with null and SDL's error string,
// writing no destination and taking over no record of the source; the
// edges of every range are accepted.
TEST_F(LayoutContractTest, CreationRefusesBadInputAndWritesNothing) {
    struct Case {
        const char *what;
        VellixTextOptions o;
        bool ok;
    };
    const auto with = [](auto set) {
        VellixTextOptions o = options();
        set(o);
        return o;
    };
    const Case cases[] = {
        {"negative wrap width", with([](auto &o) { o.wrap_width = -1; }), false},
        {"wrap width past 32767", with([](auto &o) { o.wrap_width = 32768; }), false},
        {"huge wrap width", with([](auto &o) { o.wrap_width = INT_MAX; }), false},
        {"most negative wrap width", with([](auto &o) { o.wrap_width = INT_MIN; }), false},
        {"widest wrap width", with([](auto &o) { o.wrap_width = 32767; }), true},
        {"negative line limit", with([](auto &o) { o.max_lines = -1; }), false},
        {"most negative line limit", with([](auto &o) { o.max_lines = INT_MIN; }), false},
        {"huge line limit", with([](auto &o) { o.max_lines = INT_MAX; }), true},
        {"negative tab width", with([](auto &o) { o.tab_width = -8; }), false},
        {"tab width past 32767", with([](auto &o) { o.tab_width = 32768; }), false},
        {"widest tab width", with([](auto &o) { o.tab_width = 32767; }), true},
        {"alignment below", with([](auto &o) { o.align = -1; }), false},
        {"alignment above", with([](auto &o) { o.align = VELLIX_ALIGN_END + 1; }), false},
        {"last alignment", with([](auto &o) { o.align = VELLIX_ALIGN_END; }), true},
        {"left to right and right to left", with([](auto &o) { o.flags = VELLIX_TEXT_LTR | VELLIX_TEXT_RTL; }),
         false},
        {"an unknown flag", with([](auto &o) { o.flags = 0x10; }), false},
        {"the top flag", with([](auto &o) { o.flags = 0x80000000u; }), false},
        {"known flags that fit together",
         with([](auto &o) { o.flags = VELLIX_TEXT_PER_CHARACTER | VELLIX_TEXT_RTL; }), true},
    };
    const Uint16 units[] = {0x4100, 0x4200, 0};  // "AB"
    for (const Case &c : cases) {
        for (int form = 0; form < 3; ++form) {
            SCOPED_TRACE(std::string(c.what) + " in form " + std::to_string(form));
            FontDesc src = carrying(2);
            const FontChangeRecord *const records = src.history;
            FontDesc dst = walk::sentinel();
            const FontDesc untouched = dst;
            SDL_SetError("stale");
            VellixText *text = form == 0   ? VellixTextFromUTF8("AB", &src, &dst, &c.o)
                               : form == 1 ? VellixTextFromUNICODE(units, &src, &dst, &c.o)
                                           : VellixTextFromMarkup("AB", &src, &dst, &c.o);
            EXPECT_EQ(text != nullptr, c.ok) << SDL_GetError();
            if (text) {
                VellixTextFree(text);
                EXPECT_EQ(walk::history_length(dst), 2);
                VellixClearFontChangeHistory(&dst);
                continue;
            }
            EXPECT_STRNE(SDL_GetError(), "stale");
            EXPECT_EQ(std::memcmp(&dst, &untouched, sizeof dst), 0) << "the destination was written";
            EXPECT_EQ(src.history, records);
            EXPECT_EQ(walk::history_length(src), 2) << "the source's records were taken";
            VellixClearFontChangeHistory(&src);
        }
    }

    // Markup's elements are tags: "no tags" is refused for it.
    {
        SCOPED_TRACE("markup without tags");
        FontDesc src = carrying(1);
        FontDesc dst = walk::sentinel();
        const FontDesc untouched = dst;
        const VellixTextOptions o = options(0, VELLIX_ALIGN_LEFT, 0, 0, VELLIX_TEXT_NO_TAGS);
        SDL_SetError("stale");
        EXPECT_EQ(VellixTextFromMarkup("{b}A{/}", &src, &dst, &o), nullptr);
        EXPECT_STRNE(SDL_GetError(), "stale");
        EXPECT_EQ(std::memcmp(&dst, &untouched, sizeof dst), 0);
        EXPECT_EQ(walk::history_length(src), 1);
        VellixClearFontChangeHistory(&src);
    }

    // Null text or source, in every form.
    FontDesc src = carrying(1);
    FontDesc dst = walk::sentinel();
    const FontDesc untouched = dst;
    const VellixTextOptions o = options();
    for (int form = 0; form < 3; ++form) {
        for (const bool null_text : {true, false}) {
            SCOPED_TRACE(std::to_string(form) + (null_text ? " null text" : " null source"));
            const FontDesc *from = null_text ? &src : nullptr;
            SDL_SetError("stale");
            VellixText *text = form == 0   ? VellixTextFromUTF8(null_text ? nullptr : "AB", from, &dst, &o)
                               : form == 1 ? VellixTextFromUNICODE(null_text ? nullptr : units, from, &dst, &o)
                                           : VellixTextFromMarkup(null_text ? nullptr : "AB", from, &dst, &o);
            EXPECT_EQ(text, nullptr);
            EXPECT_STRNE(SDL_GetError(), "stale");
        }
    }
    EXPECT_EQ(std::memcmp(&dst, &untouched, sizeof dst), 0);
    EXPECT_EQ(walk::history_length(src), 1);
    VellixClearFontChangeHistory(&src);
}

// Malformed markup fails as VellixMarkupToUNICODE fails on it: the same
// error string, naming the byte.
TEST_F(LayoutContractTest, MarkupErrorsAreReportedAsTheConversionReportsThem) {
    const char *const markups[] = {"{b}A", "A{/}", "{B}bold{/}", "{b}x{/b}", "{size=}A{/}", "{#12}A{/}",
                                   "text {", "{font=}A{/}", "{a=300}A{/}", "}"};
    for (const char *markup : markups) {
        SCOPED_TRACE(markup);
        SDL_SetError("stale");
        Uint16 *units = VellixMarkupToUNICODE(markup);
        const std::string conversion = SDL_GetError();
        std::free(units);
        if (units) continue;  // not malformed after all: nothing to compare
        ASSERT_NE(conversion, "stale");
        FontDesc dst = walk::sentinel();
        const FontDesc untouched = dst;
        SDL_SetError("stale");
        const VellixTextOptions o = options();
        EXPECT_EQ(VellixTextFromMarkup(markup, &desc, &dst, &o), nullptr);
        EXPECT_EQ(SDL_GetError(), conversion);
        EXPECT_EQ(std::memcmp(&dst, &untouched, sizeof dst), 0);
    }
}

// Queries refuse offsets and lines outside the text, and null
// texts, surfaces and lines, with SDL's error string set and nothing
// written; out-parameters that are null are skipped.
TEST_F(LayoutContractTest, QueriesRefuseWhatLiesOutsideTheTextAndWriteNothing) {
    const VellixTextOptions o = options(30);
    Prepared text(VellixTextFromUTF8("AB \xC3\xA9I\nB", &desc, nullptr, &o));  // 8 bytes, 3 lines
    ASSERT_TRUE(text);
    Sint32 w = 0, h = 0;
    ASSERT_EQ(VellixTextGetSize(text.get(), &w, &h), 0);
    ASSERT_EQ(VellixTextGetLineCount(text.get()), 3);

    const auto refused = [](const char *what, long long result) {
        EXPECT_EQ(result, -1) << what;
        EXPECT_STRNE(SDL_GetError(), "stale") << what;
        SDL_SetError("stale");
    };
    SDL_SetError("stale");
    for (const Sint32 offset : {-1, 9, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(offset);
        Sint32 x = 77, y = 77, lh = 77;
        refused("caret", VellixTextGetCaret(text.get(), offset, &x, &y, &lh));
        EXPECT_EQ(x, 77);
        EXPECT_EQ(y, 77);
        EXPECT_EQ(lh, 77);
    }
    for (const int index : {-1, 3, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        VellixTextLine line;
        std::memset(&line, 0x5A, sizeof line);
        refused("line", VellixTextGetLine(text.get(), index, &line));
        EXPECT_EQ(line.start, 0x5A5A5A5A);
    }
    refused("null line", VellixTextGetLine(text.get(), 0, nullptr));
    {
        // SDL 1.2 keeps a surface's row length in 16 bits: no label is
        // wider than 16383 pixels.
        const VellixTextOptions wide = options(16384);
        Prepared box(VellixTextFromUTF8("AB", &desc, nullptr, &wide));
        ASSERT_TRUE(box);
        EXPECT_EQ(VellixTextToSurface(box.get()), nullptr);
        EXPECT_STRNE(SDL_GetError(), "stale");
        SDL_SetError("stale");
        const VellixTextOptions widest = options(16383);
        Prepared fits(VellixTextFromUTF8("AB", &desc, nullptr, &widest));
        SDL_Surface *label = VellixTextToSurface(fits.get());
        EXPECT_NE(label, nullptr) << SDL_GetError();
        if (label) {
            EXPECT_EQ(label->w, 16383);
        }
        SDL_FreeSurface(label);
    }
    refused("null surface", VellixTextDraw(nullptr, 0, 0, text.get()));

    walk::Surface s(10, 10);
    Sint32 x = 77;
    refused("size of null", VellixTextGetSize(nullptr, &x, &x));
    refused("lines of null", VellixTextGetLineCount(nullptr));
    refused("line of null", VellixTextGetLine(nullptr, 0, nullptr));
    refused("caret of null", VellixTextGetCaret(nullptr, 0, &x, &x, &x));
    refused("hit test of null", VellixTextHitTest(nullptr, 0, 0));
    refused("draw null", VellixTextDraw(s.get(), 0, 0, nullptr));
    EXPECT_EQ(VellixTextToSurface(nullptr), nullptr);
    EXPECT_STRNE(SDL_GetError(), "stale");
    EXPECT_EQ(x, 77);

    // The edges are inside; null out-parameters are skipped.
    EXPECT_EQ(VellixTextGetSize(text.get(), nullptr, nullptr), 0);
    EXPECT_EQ(VellixTextGetCaret(text.get(), 8, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(VellixTextGetCaret(text.get(), 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(VellixTextHitTest(text.get(), w, h - 1), 8);
    EXPECT_EQ(VellixTextHitTest(text.get(), 0, 0), 0);
}

// A character wider than the wrap width makes its line wider than the box;
// carets past the box's edge are shown at the edge, and hit testing finds
// them there.
TEST_F(LayoutContractTest, HitTestsFindCaretsWhereTheyAreShownOnOverWideLines) {
    for (const Sint32 wrap : {3, 5, 8}) {
        SCOPED_TRACE(wrap);
        const VellixTextOptions o = options(wrap);
        Prepared text(VellixTextFromUTF8("AB", &desc, nullptr, &o));  // A 9, B 8: a line each
        ASSERT_TRUE(text);
        for (const Sint32 offset : {0, 1, 2}) {
            SCOPED_TRACE(offset);
            Sint32 x = -1, y = -1, hx = -1, hy = -1;
            ASSERT_EQ(VellixTextGetCaret(text.get(), offset, &x, &y, nullptr), 0);
            EXPECT_LE(x, wrap);
            const Sint32 hit = VellixTextHitTest(text.get(), x, y);
            ASSERT_EQ(VellixTextGetCaret(text.get(), hit, &hx, &hy, nullptr), 0);
            EXPECT_EQ(hx, x);
            EXPECT_EQ(hy, y);
        }
        EXPECT_EQ(VellixTextHitTest(text.get(), wrap, 0), 1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts the fuzzer found
// ---------------------------------------------------------------------------

// U+FFFF, which the line breaker takes for the end of its input, is a
// character like any other (glyph 0 here, 8 wide), wrapped or not; a text
// may start with a line feed.
TEST_F(LayoutContractTest, NoncharacterFFFFAndALeadingLineFeedLayOut) {
    struct Case {
        CodePoints text;
        Sint32 wrap;
        const char *utf8_ranges, *unicode_ranges;
    };
    const Case cases[] = {
        {{'A', 0xFFFF, 'B'}, 0, "0+5", "0+3"},
        {{'A', 0xFFFF, ' ', 'B', 0xFFFF}, 20, "0+5 5+4", "0+3 3+2"},
        {{0xFFFF}, 5, "0+3", "0+1"},
        {{'\n', 'A'}, 0, "0+1 1+1", "0+1 1+1"},
        {{'\n', '\r', '\n'}, 0, "0+1 1+2 3+0", "0+1 1+2 3+0"},
    };
    for (const Form form : {Form::utf8, Form::unicode}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(utf8(c.text) + " in " + form_name(form));
            const VellixTextOptions o = options(c.wrap);
            Prepared text(make(form, c.text, &desc, nullptr, o));
            ASSERT_TRUE(text) << SDL_GetError();
            EXPECT_EQ(ranges_of(text.get()), form == Form::utf8 ? c.utf8_ranges : c.unicode_ranges);
            walk::Surface s(40, 60);
            EXPECT_EQ(VellixTextDraw(s.get(), 0, 0, text.get()), 0);
        }
    }
    Prepared text(make(Form::unicode, {'A', 0xFFFF, 'B'}, &desc, nullptr, plain));
    Sint32 w = 0;
    ASSERT_EQ(VellixTextGetSize(text.get(), &w, nullptr), 0);
    EXPECT_EQ(w, 9 + 8 + 8);
}
