// Format tags and the font change history: what each tag does to a
// description, the undo record it pushes, step backs, modes, messages and
// clearing.
#include "test_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A UNICODE text: each value becomes one unit stored high byte first, and a
// zero unit ends it.
std::vector<Uint16> text(const std::vector<unsigned> &values) {
    // The extra element is already zero and serves as the terminator. A zero among the values
    // would end the text early for a reader that stops at the first zero unit.
    std::vector<Uint16> out(values.size() + 1, 0);
    std::size_t i = 0;
    for (unsigned value : values) {
        // Writing the two bytes one by one gives the same memory on hosts of either byte order:
        // 0x118 is stored as 01 18. Bits above the low 16 are dropped by the casts.
        auto *bytes = reinterpret_cast<unsigned char *>(&out[i++]);
        bytes[0] = static_cast<unsigned char>(value >> 8);
        bytes[1] = static_cast<unsigned char>(value);
    }
    return out;
}

// The first n units of a record, read from its memory bytes high byte first.
std::vector<unsigned> record_units(const FontChangeRecord *record, std::size_t n) {
    // The record's length is not checked here, so the caller must ask for no more units than the
    // record holds. A zero unit doesn't end the reading, because records can carry zeros as data.
    std::vector<unsigned> out;
    const auto *bytes = reinterpret_cast<const unsigned char *>(record->units);
    for (std::size_t i = 0; i < n; ++i) out.push_back(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return out;
}

// Counts the open changes by following the next links; a null history gives 0.
std::size_t history_length(const FontDesc &desc) {
    std::size_t n = 0;
    for (const FontChangeRecord *r = desc.history; r; r = r->next) ++n;
    return n;
}

// The expected records in the tables below depend on the remaining values too: style 0, alpha 255,
// colour 255, 255, 255 and face index 0. A change to these defaults changes the undo units the
// tests expect.
FontDesc default_desc() { return vtest::describe("font.ttf", 14); }

// Two descriptions are the same when every byte before the history matches
// (colour, opacity, style, font key with the whole name field, face).
void expect_same_desc(const FontDesc &actual, const FontDesc &expected, const std::string &label) {
    // The history is left out on purpose: a snapshot taken before a tag and the description after
    // its step back are compared by content, and the tests check the list separately.
    EXPECT_EQ(actual.r, expected.r) << label;
    EXPECT_EQ(actual.g, expected.g) << label;
    EXPECT_EQ(actual.b, expected.b) << label;
    EXPECT_EQ(actual.alpha, expected.alpha) << label;
    EXPECT_EQ(actual.style, expected.style) << label;
    EXPECT_EQ(actual.size, expected.size) << label;
    EXPECT_EQ(actual.face_index, expected.face_index) << label;
    // memcmp covers the whole field, because a string comparison would stop at the first zero byte
    // and miss changes in the leftover bytes behind it.
    EXPECT_EQ(std::memcmp(actual.name, expected.name, sizeof actual.name), 0)
        << label << ": name field \"" << actual.name << "\", expected \"" << expected.name << "\"";
    EXPECT_EQ(actual.face, expected.face) << label;
}

// Turns units into text so that a failed comparison prints them in hexadecimal. A 16-bit unit
// takes four digits and a space, which fits in buf with its zero byte.
std::string hex(const std::vector<unsigned> &values) {
    std::string out;
    char buf[8];
    for (unsigned v : values) {
        std::snprintf(buf, sizeof buf, "%04X ", v);
        out += buf;
    }
    return out;
}

// Applies tag in mode 1 and returns its result with what it printed.
int apply_tag(const std::vector<Uint16> &tag, FontDesc &desc, int mode, std::string *printed = nullptr) {
    // The capture starts before the call and is taken right after it, so the text belongs to this
    // one tag. With a null printed the text is dropped, and the caller won't notice a message.
    vtest::StdoutCapture capture;
    const int count = VellixFormatTagProc(tag.data(), &desc, mode);
    const std::string out = capture.take();
    if (printed) *printed = out;
    return count;
}

// A step back needs 0x80 alone in the low 8 bits of the flags. The tables below show 0x81 working
// as a style tag and 0xC0 as a tag without parameters, while 0x180 and 0x280 are step backs too.
const std::vector<Uint16> kStepBack = text({0x08, 0x80});

// ---------------------------------------------------------------------------
// Each tag on the default description: count, effect, record, and the step
// back that gives the description back.
// ---------------------------------------------------------------------------

struct TagCase {
    // One row of the table. The tag and the record are given as unit values without their zero
    // unit; text() adds it for the tag.
    const char *label;
    std::vector<unsigned> tag;
    // Applied to a copy of the default description to build the expected result, so it must set
    // just the fields the tag is meant to change.
    void (*change)(FontDesc &);
    // Units consumed, from the 0x08 through the last parameter. A name's closing 0x01 counts, the
    // terminator doesn't: name x.ttf gives 2 + 5 + 1 = 8.
    int count;
    // Undo units, laid out like a tag that sets the old values. Style and face index are stored
    // plus 1, so the default style 0 and face index 0 both appear as 0x01, and the size 14 as
    // 0x0E.
    std::vector<unsigned> record;
};

// The tail of a record whose tag changes the name: the old name unit by unit, then the 0x01 that
// ends it.
const std::vector<unsigned> kOldNameUndo = {'f', 'o', 'n', 't', '.', 't', 't', 'f', 0x01};

std::vector<unsigned> concat(std::vector<unsigned> head, const std::vector<unsigned> &tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Copies up to and including the first zero byte and leaves the rest of the field as it was, just
// as a name tag does. A name with a zero byte inside can't be set this way, and the caller must
// keep the name within the field.
void set_name(FontDesc &desc, const char *name) { std::memcpy(desc.name, name, std::strlen(name) + 1); }

// clang-format off
const TagCase kTagCases[] = {
    {"style set 0", {0x08, 0x01, 0x01, 0x01}, [](FontDesc &d) { d.style = 0; }, 4, {0x08, 0x01, 0x01, 0x01}},
    {"bold on", {0x08, 0x01, 0x02, 0x02}, [](FontDesc &d) { d.style = 1; }, 4, {0x08, 0x01, 0x01, 0x01}},
    {"italic off", {0x08, 0x01, 0x03, 0x03}, [](FontDesc &) {}, 4, {0x08, 0x01, 0x01, 0x01}},
    {"size set 24", {0x08, 0x02, 0x02, 0x18}, [](FontDesc &d) { d.size = 24; }, 4, {0x08, 0x02, 0x02, 0x0E}},
    {"size add 4", {0x08, 0x02, 0x01, 0x04}, [](FontDesc &d) { d.size = 18; }, 4, {0x08, 0x02, 0x02, 0x0E}},
    {"alpha 128", {0x08, 0x04, 0x80}, [](FontDesc &d) { d.alpha = 128; }, 3, {0x08, 0x04, 0xFF}},
    {"alpha 1 means 0", {0x08, 0x04, 0x01}, [](FontDesc &d) { d.alpha = 0; }, 3, {0x08, 0x04, 0xFF}},
    {"colour", {0x08, 0x08, 0xFF, 0x01, 0x01}, [](FontDesc &d) { d.g = d.b = 1; }, 5,
     {0x08, 0x08, 0xFF, 0xFF, 0xFF}},
    {"face index 1", {0x08, 0x10, 0x02}, [](FontDesc &d) { d.face_index = 1; }, 3, {0x08, 0x10, 0x01}},
    {"name x.ttf", {0x08, 0x20, 'x', '.', 't', 't', 'f', 0x01}, [](FontDesc &d) { set_name(d, "x.ttf"); }, 8,
     concat({0x08, 0x20}, kOldNameUndo)},
    {"size and colour", {0x08, 0x0A, 0x02, 0x20, 0xFF, 0xFF, 0x01},
     [](FontDesc &d) {
         // Flags 0x0A are 0x02 | 0x08, size and colour. The parameters come in the order of their
         // bits, lowest first: action 2 sets the size to 0x20 = 32, then the three colour units
         // follow.
         d.size = 32;
         d.b = 1;
     },
     7, {0x08, 0x0A, 0x02, 0x0E, 0xFF, 0xFF, 0xFF}},
    {"flags 0x40", {0x08, 0x40}, [](FontDesc &) {}, 2, {0x08, 0x00}},
    {"flags 0xC0", {0x08, 0xC0}, [](FontDesc &) {}, 2, {0x08, 0x00}},
    {"flags 0x81 is a style tag", {0x08, 0x81, 0x02, 0x05}, [](FontDesc &d) { d.style = 4; }, 4,
     {0x08, 0x01, 0x01, 0x01}},
    {"flags U+0100 change nothing", {0x08, 0x100}, [](FontDesc &) {}, 2, {0x08, 0x00}},
    {"all six",
     {0x08, 0x3F, 0x01, 0x02, 0x02, 0x10, 0x80, 0xFF, 0x80, 0x40, 0x01, 'x', '.', 't', 't', 'f', 0x01},
     [](FontDesc &d) {
         // The 17 units split into 0x08 and the flags (2), style (2), size (2), alpha (1), colour
         // (3), face index (1) and the name with its end (6). Style action 2 turns bits on, and
         // its operand is the bits plus 1, so 0x02 gives style 1.
         d.style = 1;
         d.size = 16;
         d.alpha = 128;
         d.r = 255;
         d.g = 128;
         d.b = 64;
         d.face_index = 0;
         set_name(d, "x.ttf");
     },
     17, concat({0x08, 0x3F, 0x01, 0x01, 0x02, 0x0E, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, kOldNameUndo)},
    // Positions taken as their low 8 bits ignore the high byte; full code
    // points (style operand, size value, the name's U+0001) do not.
    {"high bytes ignored", {0x08, 0x11C, 0x280, 0x3FF, 0x400, 0x503, 0x1FF},
     [](FontDesc &d) {
         // Flags 0x11C count as 0x1C = 0x04 | 0x08 | 0x10. Alpha 0x280 gives 0x80 = 128, the
         // colour units give 255, 0 and 3, and the face unit 0x1FF gives 0xFF - 1 = 254. Red isn't
         // set here because it was 255 already.
         d.alpha = 128;
         d.g = 0;
         d.b = 3;
         d.face_index = 254;
     },
     7, {0x08, 0x1C, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    {"high bytes of actions ignored", {0x08, 0x103, 0x102, 0x03, 0x201, 0x10},
     [](FontDesc &d) {
         // Action 0x102 counts as 2, which turns on the bits of operand 3 - 1 = 2. Size action
         // 0x201 counts as 1, which adds: 14 + 0x10 = 30.
         d.style = 2;
         d.size = 30;
     },
     6, {0x08, 0x03, 0x01, 0x01, 0x02, 0x0E}},
    {"full style operand", {0x08, 0x01, 0x101, 0x1FF}, [](FontDesc &d) { d.style = 0x1FE; }, 4,
     {0x08, 0x01, 0x01, 0x01}},
    {"full size value", {0x08, 0x02, 0x102, 0x118}, [](FontDesc &d) { d.size = 0x118; }, 4,
     {0x08, 0x02, 0x02, 0x0E}},
    {"size add U+FFFF", {0x08, 0x02, 0x01, 0xFFFF}, [](FontDesc &d) { d.size = 14 + 65535; }, 4,
     {0x08, 0x02, 0x02, 0x0E}},
    {"name unit U+0101 is a byte 01, not the end", {0x08, 0x20, 0x178, 0x101, 0x179, 0x01},
     [](FontDesc &d) { set_name(d, "x\x01y"); }, 6, concat({0x08, 0x20}, kOldNameUndo)},
};
// clang-format on

class FormatTagTest : public vtest::LibraryTest {};

TEST_F(FormatTagTest, AppliesRecordsAndStepsBack) {
    for (const TagCase &c : kTagCases) {
        SCOPED_TRACE(c.label);
        FontDesc desc = default_desc();
        const FontDesc before = desc;
        FontDesc expected = desc;
        // Starting from the old description means that fields the tag should leave alone are
        // checked along with the changed ones.
        c.change(expected);

        std::string printed;
        EXPECT_EQ(apply_tag(text(c.tag), desc, 1, &printed), c.count);
        EXPECT_EQ(printed, "");
        expect_same_desc(desc, expected, "after the tag");
        // This must stop the test on failure, since the next line reads through desc.history.
        ASSERT_EQ(history_length(desc), 1u);
        // Compares just the units listed for the case. The record's flags keep the six parameter
        // bits alone, so a tag with flags 0xC0 is recorded as 0x00 and one with 0x81 as 0x01.
        EXPECT_EQ(hex(record_units(desc.history, c.record.size())), hex(c.record));

        EXPECT_EQ(apply_tag(kStepBack, desc, 1, &printed), 2);
        EXPECT_EQ(printed, "");
        expect_same_desc(desc, before, "after the step back");
        // A null history shows that the step back removed the record as well as applying it.
        EXPECT_EQ(desc.history, nullptr);
    }
}

// The name goes to the start of the field; the rest of the field keeps the
// old bytes, and the step back writes the old name over them.
TEST_F(FormatTagTest, NameKeepsTheRestOfTheField) {
    FontDesc desc = default_desc();
    ASSERT_EQ(apply_tag(text({0x08, 0x20, 'x', '.', 't', 't', 'f', 0x01}), desc, 1), 8);
    // The new name and its zero byte cover six bytes of the old nine, so "tf" and the old zero
    // byte remain behind them.
    EXPECT_EQ(std::memcmp(desc.name, "x.ttf\0tf\0\0", 10), 0);
    ASSERT_EQ(apply_tag(kStepBack, desc, 1), 2);
    EXPECT_EQ(std::memcmp(desc.name, "font.ttf\0\0", 10), 0);

    // An empty name writes only its zero byte.
    EXPECT_EQ(apply_tag(text({0x08, 0x20, 0x01}), desc, 1), 3);
    // Byte 0 becomes zero and "ont.ttf" stays, which gives the next tag known bytes to write over.
    EXPECT_EQ(std::memcmp(desc.name, "\0ont.ttf\0", 9), 0);

    // A unit whose low 8 bits are 0 is a zero byte inside the name; the
    // bytes after it are written all the same.
    EXPECT_EQ(apply_tag(text({0x08, 0x20, 'a', 0x100, 'b', 0x01}), desc, 1), 6);
    // Four bytes are written: a, zero, b and the closing zero. The field's byte 4 is therefore
    // still the old '.', followed by "ttf".
    EXPECT_EQ(std::memcmp(desc.name, "a\0b\0.ttf\0", 9), 0);
    // The two records belong to the empty name and to the name with the zero byte; the first name
    // change was closed by its step back.
    EXPECT_EQ(VellixClearFontChangeHistory(&desc), 2);
}

// A text with a bracketed change, walked the way the drawing calls walk it.
TEST_F(FormatTagTest, BracketedChangeInAText) {
    const std::vector<Uint16> units = text({0x41, 0x08, 0x08, 0xFF, 0x01, 0x01, 0x42, 0x08, 0x80, 0x43});
    FontDesc desc = default_desc();
    struct Seen {
        unsigned letter;
        Uint8 r, g, b;
        std::size_t records;
    };
    std::vector<Seen> seen;
    std::vector<int> counts;
    // The walk has no other end than the zero unit, so a count that included the terminator would
    // carry i past it and out of the text.
    for (std::size_t i = 0; units[i] != 0;) {
        // The low byte is enough to tell letters from tags because every unit in this text is
        // below 0x100.
        const unsigned value = reinterpret_cast<const unsigned char *>(&units[i])[1];
        if (value == 0x08) {
            const int count = VellixFormatTagProc(&units[i], &desc, 1);
            // A count of 0 would leave i where it is and the loop would never end, hence the
            // assertion.
            ASSERT_GT(count, 0);
            counts.push_back(count);
            i += static_cast<std::size_t>(count);
        } else {
            seen.push_back({value, desc.r, desc.g, desc.b, history_length(desc)});
            ++i;
        }
    }
    // The colour tag takes units 1 to 5 and the step back units 7 and 8, which leaves the letters
    // at 0, 6 and 9.
    EXPECT_EQ(counts, (std::vector<int>{5, 2}));
    ASSERT_EQ(seen.size(), 3u);
    const Seen expected[] = {{'A', 255, 255, 255, 0}, {'B', 255, 1, 1, 1}, {'C', 255, 255, 255, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(std::string(1, static_cast<char>(expected[i].letter)));
        EXPECT_EQ(seen[i].letter, expected[i].letter);
        EXPECT_EQ(seen[i].r, expected[i].r);
        EXPECT_EQ(seen[i].g, expected[i].g);
        EXPECT_EQ(seen[i].b, expected[i].b);
        EXPECT_EQ(seen[i].records, expected[i].records);
    }
    EXPECT_EQ(desc.history, nullptr);
}

// Nested tags close newest first.
TEST_F(FormatTagTest, StepBacksCloseTheNewestChangeFirst) {
    FontDesc desc = default_desc();
    const FontDesc before = desc;
    ASSERT_EQ(apply_tag(text({0x08, 0x08, 0xFF, 0x01, 0x01}), desc, 1), 5);
    // The state between the two tags. The second record must hold this colour, 255, 1, 1, and not
    // the original white, or the first step back would skip a level.
    const FontDesc red = desc;
    ASSERT_EQ(apply_tag(text({0x08, 0x0A, 0x02, 0x30, 0x01, 0xFF, 0x01}), desc, 1), 7);
    EXPECT_EQ(history_length(desc), 2u);
    apply_tag(kStepBack, desc, 1);
    expect_same_desc(desc, red, "first step back");
    apply_tag(kStepBack, desc, 1);
    expect_same_desc(desc, before, "second step back");
    EXPECT_EQ(desc.history, nullptr);
}

// ---------------------------------------------------------------------------
// Modes
// ---------------------------------------------------------------------------

TEST_F(FormatTagTest, ModesDecideRecordingAndStepBacks) {
    const std::vector<Uint16> colour = text({0x08, 0x08, 0x10, 0x20, 0x30});
    const std::vector<Uint16> step_back_16 = text({0x08, 0x180});
    for (int mode : {0, 2, -1}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        FontDesc desc = default_desc();
        ASSERT_EQ(apply_tag(text({0x08, 0x04, 0x80}), desc, 1), 3);
        // Keeping the pointer lets the checks below tell whether this very record is still on top;
        // a length alone would miss a pop followed by a push.
        FontChangeRecord *const pushed = desc.history;

        // Applied, not recorded.
        EXPECT_EQ(apply_tag(colour, desc, mode), 5);
        EXPECT_EQ(desc.r, 0x10);
        EXPECT_EQ(desc.g, 0x20);
        EXPECT_EQ(desc.b, 0x30);
        EXPECT_EQ(desc.history, pushed);

        // Mode 0 only consumes a step back; the others perform it.
        std::string printed;
        EXPECT_EQ(apply_tag(step_back_16, desc, mode, &printed), 2);
        EXPECT_EQ(printed, "");
        if (mode == 0) {
            EXPECT_EQ(desc.history, pushed);
            EXPECT_EQ(desc.alpha, 128);
            EXPECT_EQ(VellixClearFontChangeHistory(&desc), 1);
        } else {
            // The step back closes the alpha tag, the only one that was recorded. Its record
            // carries no colour, so the colour applied in this mode stays.
            EXPECT_EQ(desc.history, nullptr);
            EXPECT_EQ(desc.alpha, 255);
            EXPECT_EQ(desc.r, 0x10);
        }
    }
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

struct MessageCase {
    const char *label;
    std::vector<unsigned> tag;
    int mode;
    // 0 means that the text doesn't begin with a tag and nothing was consumed. An unknown action
    // or an impossible step back still gives the full length, so that a caller can move on past
    // the tag.
    int count;
    // The exact text, which has no line break; two messages from one tag therefore follow each
    // other directly. An invalid introducer is shown as its low byte and then as the full code
    // point in hexadecimal.
    std::string printed;
};

// clang-format off
const MessageCase kMessageCases[] = {
    {"not a tag", {'A', 0x08}, 1, 0, "Invalid format tag  : A (41) !"},
    {"introducer is the full code point", {0x108, 0x40}, 1, 0, "Invalid format tag  : \x08 (108) !"},
    {"step back on an empty history", {0x08, 0x80}, 1, 2, "Can`t step back in font change history !"},
    {"step back in mode 5", {0x08, 0x280}, 5, 2, "Can`t step back in font change history !"},
    {"step back in mode 0", {0x08, 0x80}, 0, 2, ""},
    {"style action 4", {0x08, 0x01, 0x04, 0x02}, 1, 4, "Unknown style set action 4 !"},
    {"style action low 8 bits", {0x08, 0x01, 0x100, 0x02}, 1, 4, "Unknown style set action 0 !"},
    {"size action 3", {0x08, 0x02, 0x03, 0x05}, 1, 4, "Unknown size set action 3 !"},
    {"size action 255", {0x08, 0x02, 0xFF, 0x05}, 2, 4, "Unknown size set action 255 !"},
    {"both run together", {0x08, 0x03, 0x09, 0x02, 0x07, 0x10}, 1, 6,
     "Unknown style set action 9 !Unknown size set action 7 !"},
};
// clang-format on

TEST_F(FormatTagTest, MessagesAndTheirCounts) {
    for (const MessageCase &c : kMessageCases) {
        SCOPED_TRACE(c.label);
        FontDesc desc = default_desc();
        const FontDesc before = desc;
        std::string printed;
        EXPECT_EQ(apply_tag(text(c.tag), desc, c.mode, &printed), c.count);
        EXPECT_EQ(printed, c.printed);
        expect_same_desc(desc, before, "description");
        // The number of records differs by case, so the result isn't checked: a tag with an
        // unknown action is still recorded in mode 1, but a text that isn't a tag leaves nothing
        // to free.
        VellixClearFontChangeHistory(&desc);
    }
}

// An unknown action leaves its field alone but the tag's other parameters
// take effect, and its record still holds the old value.
TEST_F(FormatTagTest, UnknownActionKeepsTheRestOfTheTag) {
    FontDesc desc = default_desc();
    // A style other than the default makes the recorded old value recognisable: 2 is stored as
    // 0x03.
    desc.style = 2;
    const FontDesc before = desc;
    std::string printed;
    EXPECT_EQ(apply_tag(text({0x08, 0x0B, 0x09, 0x02, 0x07, 0x10, 0xFF, 0x80, 0x40}), desc, 1, &printed), 9);
    EXPECT_EQ(printed, "Unknown style set action 9 !Unknown size set action 7 !");
    EXPECT_EQ(desc.style, 2);
    EXPECT_EQ(desc.size, 14);
    EXPECT_EQ(desc.g, 0x80);
    EXPECT_EQ(desc.b, 0x40);
    ASSERT_NE(desc.history, nullptr);
    // Flags 0x0B are style, size and colour. Both refused parameters are recorded as sets of their
    // old values, so undoing them writes back what is already there.
    EXPECT_EQ(hex(record_units(desc.history, 9)), hex({0x08, 0x0B, 0x01, 0x03, 0x02, 0x0E, 0xFF, 0xFF, 0xFF}));
    apply_tag(kStepBack, desc, 1);
    expect_same_desc(desc, before, "after the step back");
}

// ---------------------------------------------------------------------------
// What a step back restores
// ---------------------------------------------------------------------------

struct RestoreCase {
    // A row gives an old value, a tag that overwrites it, and what is left of the old value after
    // its trip through the record. Style and face index travel plus 1, in 16 and 8 bits; size
    // travels in 16 bits, and alpha and colour in 8 with 0 stored as 1.
    const char *label;
    void (*set_old)(FontDesc &);
    std::vector<unsigned> tag;
    void (*restored)(FontDesc &);  // turns the old description into the restored one
};

// clang-format off
const RestoreCase kRestoreCases[] = {
    {"alpha 0", [](FontDesc &d) { d.alpha = 0; }, {0x08, 0x04, 0x80}, [](FontDesc &) {}},
    {"alpha 1 comes back as 0", [](FontDesc &d) { d.alpha = 1; }, {0x08, 0x04, 0x80},
     [](FontDesc &d) { d.alpha = 0; }},
    {"alpha 2", [](FontDesc &d) { d.alpha = 2; }, {0x08, 0x04, 0x80}, [](FontDesc &) {}},
    {"alpha 300 keeps its low 8 bits", [](FontDesc &d) { d.alpha = 300; }, {0x08, 0x04, 0x80},
     [](FontDesc &d) { d.alpha = 300 & 0xFF; }},
    {"black comes back as 1, 1, 1",
     [](FontDesc &d) { d.r = d.g = d.b = 0; }, {0x08, 0x08, 0x80, 0x80, 0x80},
     [](FontDesc &d) { d.r = d.g = d.b = 1; }},
    {"one zero component", [](FontDesc &d) { d.r = 0, d.g = 128, d.b = 255; }, {0x08, 0x08, 0x40, 0x40, 0x40},
     [](FontDesc &d) { d.r = 1; }},
    {"style -1 (a zero unit)", [](FontDesc &d) { d.style = -1; }, {0x08, 0x01, 0x01, 0x03}, [](FontDesc &) {}},
    {"style 65534", [](FontDesc &d) { d.style = 65534; }, {0x08, 0x01, 0x01, 0x03}, [](FontDesc &) {}},
    {"style 65535 wraps to -1", [](FontDesc &d) { d.style = 65535; }, {0x08, 0x01, 0x01, 0x03},
     [](FontDesc &d) { d.style = -1; }},
    {"style 65536 wraps to 0", [](FontDesc &d) { d.style = 65536; }, {0x08, 0x01, 0x01, 0x03},
     [](FontDesc &d) { d.style = 0; }},
    {"size 65536 (a zero unit)", [](FontDesc &d) { d.size = 65536; }, {0x08, 0x02, 0x02, 0x10},
     [](FontDesc &d) { d.size = 0; }},
    {"size 70000 keeps its low 16 bits", [](FontDesc &d) { d.size = 70000; }, {0x08, 0x02, 0x02, 0x10},
     [](FontDesc &d) { d.size = 70000 & 0xFFFF; }},
    {"face index -1 (a zero unit)", [](FontDesc &d) { d.face_index = -1; }, {0x08, 0x10, 0x03},
     [](FontDesc &) {}},
    {"face index 254", [](FontDesc &d) { d.face_index = 254; }, {0x08, 0x10, 0x03}, [](FontDesc &) {}},
    {"face index 255 wraps to -1", [](FontDesc &d) { d.face_index = 255; }, {0x08, 0x10, 0x03},
     [](FontDesc &d) { d.face_index = -1; }},
    {"face index 300", [](FontDesc &d) { d.face_index = 300; }, {0x08, 0x10, 0x03},
     [](FontDesc &d) { d.face_index = (301 % 256) - 1; }},
    {"name with bytes above 0x7F", [](FontDesc &d) { set_name(d, "\xE9t\xFF.ttf"); }, {0x08, 0x20, 'x', 0x01},
     [](FontDesc &) {}},
    {"name cut at byte 0x01", [](FontDesc &d) { set_name(d, "ab\x01" "cd"); }, {0x08, 0x20, 'x', 0x01},
     [](FontDesc &d) { std::memcpy(d.name, "ab\0cd", 6); }},
    // Every field of the record is restored, those after its zero unit too.
    {"all six over a face index of -1",
     [](FontDesc &d) {
         // The record becomes 08 3F 01 06 02 14 28 0A 14 1E 00, then "old.ttf" and 01. The face
         // index -1 gives the zero unit in front of the name, so a step back that took zero for
         // the end would lose the old name.
         d.r = 10, d.g = 20, d.b = 30, d.alpha = 40, d.style = 5, d.size = 20, d.face_index = -1;
         set_name(d, "old.ttf");
     },
     {0x08, 0x3F, 0x01, 0x02, 0x02, 0x10, 0x80, 0xFF, 0x80, 0x40, 0x01, 'x', '.', 't', 't', 'f', 0x01},
     [](FontDesc &) {}},
};
// clang-format on

TEST_F(FormatTagTest, StepBackRestoresAsTheEncodingsCarry) {
    for (const RestoreCase &c : kRestoreCases) {
        SCOPED_TRACE(c.label);
        FontDesc desc = default_desc();
        c.set_old(desc);
        FontDesc expected = desc;
        // Gives the expected loss. For example, face index 300 is stored as 301 % 256 = 45 and
        // comes back as 44, and size 70000 comes back as 70000 - 65536 = 4464.
        c.restored(expected);
        // Each tag in the table is complete and stands alone, so its count is its number of units.
        ASSERT_EQ(apply_tag(text(c.tag), desc, 1), static_cast<int>(c.tag.size()));
        ASSERT_EQ(apply_tag(kStepBack, desc, 1), 2);
        expect_same_desc(desc, expected, "after the step back");
        EXPECT_EQ(desc.history, nullptr);
    }
}

// Old values as a record carries them: a size that is a multiple of 65536
// and a face index of -1 give zero units, name bytes above 0x7F go in
// sign-extended.
TEST_F(FormatTagTest, RecordUnitsOfUnusualOldValues) {
    FontDesc desc = default_desc();
    desc.face_index = -1;
    desc.size = 65536;
    set_name(desc, "\xE9t\x80");
    ASSERT_EQ(apply_tag(text({0x08, 0x32, 0x02, 0x10, 0x02, 'x', 0x01}), desc, 1), 7);
    // Size 65536 keeps 0 in its low 16 bits and face index -1 plus 1 is 0. The byte 0xE9 read as a
    // signed char is -23, which is 0xFFE9 as a unit; its low 8 bits still hold the original byte.
    EXPECT_EQ(hex(record_units(desc.history, 9)), hex({0x08, 0x32, 0x02, 0x00, 0x00, 0xFFE9, 't', 0xFF80, 0x01}));
    EXPECT_EQ(VellixClearFontChangeHistory(&desc), 1);
}

// ---------------------------------------------------------------------------
// Long names and the longest record
// ---------------------------------------------------------------------------

// A description followed by guard bytes; the bytes of the description after
// the name field (padding and face) are guards too.
struct GuardedDesc {
    FontDesc desc;
    // Catches writes that run past the end of the whole description.
    unsigned char guard[64];
};

TEST_F(FormatTagTest, LongNameStopsAtTheEndOfTheField) {
    // More than the field can hold, so the name has to be cut while the tag is still read to its
    // end.
    constexpr std::size_t kNameUnits = 10000;
    std::vector<unsigned> values = {0x08, 0x20};
    values.insert(values.end(), kNameUnits, 'a');
    values.push_back(0x01);
    const std::vector<Uint16> units = text(values);

    for (int mode : {1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        GuardedDesc guarded;
        std::memset(&guarded, 0xA5, sizeof guarded);
        // The fill pattern would otherwise be taken for a pointer to an older record, and the walk
        // or the step back would follow it.
        guarded.desc.history = nullptr;
        std::memcpy(guarded.desc.name, "font.ttf", 9);
        const GuardedDesc before = guarded;

        // The units that don't fit are consumed too: 0x08, the flags, 10000 letters and the
        // closing 0x01 make 10003. Otherwise a drawing loop would go on in the middle of the name.
        ASSERT_EQ(VellixFormatTagProc(units.data(), &guarded.desc, mode), static_cast<int>(kNameUnits + 3));
        const std::string expected_name(VELLIX_NAME_SIZE - 1, 'a');
        // c_str() supplies the final zero, so this also checks that the last byte of the field
        // ends the cut name.
        EXPECT_EQ(std::memcmp(guarded.desc.name, expected_name.c_str(), VELLIX_NAME_SIZE), 0);

        const auto *after = reinterpret_cast<const unsigned char *>(&guarded);
        const auto *was = reinterpret_cast<const unsigned char *>(&before);
        const std::size_t field_end = offsetof(FontDesc, name) + VELLIX_NAME_SIZE;
        for (std::size_t i = field_end; i < sizeof guarded; ++i) {
            // The history pointer lies in the checked range but changes rightly in mode 1, when
            // the tag pushes its record.
            if (i >= offsetof(FontDesc, history) && i < offsetof(FontDesc, history) + sizeof(void *)) continue;
            ASSERT_EQ(after[i], was[i]) << "byte " << i - field_end << " after the name field";
        }
        if (mode == 1) {
            ASSERT_EQ(apply_tag(kStepBack, guarded.desc, 1), 2);
            EXPECT_EQ(std::memcmp(guarded.desc.name, "font.ttf", 9), 0);
            // The old name and its zero byte fill bytes 0 to 8, so byte 9 is the first one left
            // over from the long name.
            EXPECT_EQ(guarded.desc.name[9], 'a');
        } else {
            EXPECT_EQ(guarded.desc.history, nullptr);
        }
    }
}

// All six parameters over a name of 8191 bytes: the longest record, 8203
// units, applied back in full.
TEST_F(FormatTagTest, LongestRecord) {
    FontDesc desc = default_desc();
    std::memset(desc.name, 'n', VELLIX_NAME_SIZE - 1);
    desc.name[VELLIX_NAME_SIZE - 1] = 0;
    // A face index other than 0 makes its unit, 3 + 1 = 0x04, distinct from the default's 0x01.
    desc.face_index = 3;
    const FontDesc before = desc;
    const std::vector<Uint16> tag =
        text({0x08, 0x3F, 0x01, 0x02, 0x02, 0x10, 0x80, 0xFF, 0x80, 0x40, 0x01, 'x', '.', 't', 't', 'f', 0x01});
    ASSERT_EQ(apply_tag(tag, desc, 1), 17);

    // 8203 is 2 units for 0x08 and the flags, 9 for the five parameters before the name, 8191 name
    // bytes and the closing 0x01.
    const std::vector<unsigned> units = record_units(desc.history, 8203);
    EXPECT_EQ(hex(std::vector<unsigned>(units.begin(), units.begin() + 11)),
              hex({0x08, 0x3F, 0x01, 0x01, 0x02, 0x0E, 0xFF, 0xFF, 0xFF, 0xFF, 0x04}));
    // The range stops one short of the end to leave out the 0x01, which is checked by itself
    // below.
    EXPECT_EQ(std::vector<unsigned>(units.begin() + 11, units.end() - 1),
              std::vector<unsigned>(VELLIX_NAME_SIZE - 1, 'n'));
    EXPECT_EQ(units.back(), 0x01u);

    ASSERT_EQ(apply_tag(kStepBack, desc, 1), 2);
    // The tag overwrote just the first six bytes of the name, yet the step back writes all 8191
    // and the zero byte, which fills the field exactly.
    expect_same_desc(desc, before, "after the step back");
}

// ---------------------------------------------------------------------------
// Clearing
// ---------------------------------------------------------------------------

TEST_F(FormatTagTest, ClearingCountsTheOpenRecords) {
    FontDesc desc = default_desc();
    EXPECT_EQ(VellixClearFontChangeHistory(&desc), 0);
    EXPECT_EQ(desc.history, nullptr);

    const FontDesc before = desc;
    apply_tag(text({0x08, 0x40}), desc, 1);
    apply_tag(text({0x08, 0x04, 0x20}), desc, 1);
    apply_tag(text({0x08, 0x10, 0x05}), desc, 1);
    apply_tag(kStepBack, desc, 1);
    apply_tag(text({0x08, 0x02, 0x02, 0x30}), desc, 1);
    // Four tags were recorded and the step back closed the face index tag, which leaves the empty
    // tag, alpha and size. An empty tag counts like any other.
    EXPECT_EQ(VellixClearFontChangeHistory(&desc), 3);
    EXPECT_EQ(desc.history, nullptr);

    // Nothing is applied: the changes stay.
    EXPECT_EQ(desc.alpha, 0x20);
    EXPECT_EQ(desc.size, 0x30);
    // The face index had been 4 and is back at its old value through the step back, not through
    // the clearing.
    EXPECT_EQ(desc.face_index, before.face_index);
    // Clearing leaves an empty list behind, so a second call finds nothing to free.
    EXPECT_EQ(VellixClearFontChangeHistory(&desc), 0);
}

// A tag that changes nothing still opens a change: its step back pops it.
TEST_F(FormatTagTest, EmptyTagPairsWithItsStepBack) {
    FontDesc desc = default_desc();
    apply_tag(text({0x08, 0x04, 0x20}), desc, 1);
    apply_tag(text({0x08, 0x100}), desc, 1);
    EXPECT_EQ(history_length(desc), 2u);
    apply_tag(kStepBack, desc, 1);
    // The step back used up the empty tag's record. Had that tag pushed none, the alpha change
    // would have been undone here, one level too early.
    EXPECT_EQ(desc.alpha, 0x20);
    EXPECT_EQ(history_length(desc), 1u);
    EXPECT_EQ(VellixClearFontChangeHistory(&desc), 1);
}

}  // namespace
