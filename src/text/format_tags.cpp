// Format tags: reading one tag, applying it to a description, and the font
// change history of undo records that step-back tags pop.
#include "core/common.h"
#include "core/messages.h"
#include "core/text_forms.h"

#include <cstdlib>
#include <cstring>

namespace vellix::detail {
namespace {

constexpr unsigned kIntroducer = 0x0008;
constexpr unsigned kNameEnd = 0x0001;
constexpr int kMaxNameBytes = VELLIX_NAME_SIZE - 1;

// Introducer, flags, two style units, two size units, opacity, three colour
// units, face index and the name's closing unit, plus the longest name.
constexpr int kMaxUndoUnits = 12 + kMaxNameBytes;

// ------------------------------------------------------------------------
// Reading
// ------------------------------------------------------------------------

// Units come from one of two places.  A text ends at its first zero unit,
// and a tag cut short by that unit must not read past it.  An undo record
// is complete by construction and holds zero units as values (an old face
// index of -1, an old size that is a multiple of 65536...), so it is read
// by position alone; its end follows from its own flags.
enum class Source {
    text,
    record,
};

struct UnitReader {
    const Uint16 *pos;
    Source source;
    int count;  // units taken so far, the introducer included

    // False, taking nothing, when a text ends where a unit is due.
    bool take(unsigned &value) {
        if (source == Source::text && *pos == 0) return false;
        value = unit_value(pos);
        ++pos;
        ++count;
        return true;
    }
};

// One tag, read in full before anything is applied, so that a tag cut short
// by the end of its text changes nothing.
struct Tag {
    unsigned flags;  // low 8 bits of the flags unit
    unsigned style_action, style_operand;
    unsigned size_action, size_value;
    unsigned alpha;
    unsigned r, g, b;
    unsigned face_index;
    const Uint16 *name;      // first name unit
    std::size_t name_units;  // units before the closing U+0001
};

constexpr unsigned low8(unsigned value) { return value & 0xFFu; }

// Reads the parameters that tag.flags selects.  False when the text ends
// before the tag does; reader.count then stops on the terminating unit.
bool read_parameters(UnitReader &reader, Tag &tag) {
    if (tag.flags & TAG_STYLE) {
        if (!reader.take(tag.style_action) || !reader.take(tag.style_operand)) return false;
        tag.style_action = low8(tag.style_action);
    }
    if (tag.flags & TAG_SIZE) {
        if (!reader.take(tag.size_action) || !reader.take(tag.size_value)) return false;
        tag.size_action = low8(tag.size_action);
    }
    if (tag.flags & TAG_ALPHA) {
        if (!reader.take(tag.alpha)) return false;
        tag.alpha = low8(tag.alpha);
    }
    if (tag.flags & TAG_COLOR) {
        if (!reader.take(tag.r) || !reader.take(tag.g) || !reader.take(tag.b)) return false;
        tag.r = low8(tag.r);
        tag.g = low8(tag.g);
        tag.b = low8(tag.b);
    }
    if (tag.flags & TAG_FACE_INDEX) {
        if (!reader.take(tag.face_index)) return false;
        tag.face_index = low8(tag.face_index);
    }
    if (tag.flags & TAG_NAME) {
        tag.name = reader.pos;
        unsigned unit = 0;
        for (;;) {
            if (!reader.take(unit)) return false;
            if (unit == kNameEnd) break;
        }
        tag.name_units = static_cast<std::size_t>(reader.pos - tag.name) - 1;
    }
    return true;
}

// ------------------------------------------------------------------------
// Undo records
// ------------------------------------------------------------------------

// The undo of one tag, built unit by unit; its length is the number of
// units appended, never found by looking for a zero unit.
struct Undo {
    Uint16 units[kMaxUndoUnits];
    int length;

    void append(unsigned value) { units[length++] = static_cast<Uint16>(value); }
};

// Undo units are stored as values here and in UNICODE byte order in the
// record.  Old values travel in the same encodings as a tag's parameters,
// so that applying the undo as a tag sets them back.
void build_undo(const Tag &tag, const FontDesc &desc, Undo &undo) {
    undo.length = 0;
    undo.append(kIntroducer);
    undo.append(tag.flags & (TAG_STYLE | TAG_SIZE | TAG_ALPHA | TAG_COLOR | TAG_FACE_INDEX | TAG_NAME));
    const auto nonzero = [](unsigned value) { return value == 0 ? 1u : value; };
    if (tag.flags & TAG_STYLE) {
        undo.append(STYLE_ACTION_SET);
        undo.append((static_cast<Uint32>(desc.style) + 1u) & 0xFFFFu);
    }
    if (tag.flags & TAG_SIZE) {
        undo.append(SIZE_ACTION_SET);
        undo.append(static_cast<Uint32>(desc.size) & 0xFFFFu);
    }
    if (tag.flags & TAG_ALPHA) undo.append(nonzero(static_cast<Uint32>(desc.alpha) & 0xFFFFu));
    if (tag.flags & TAG_COLOR) {
        undo.append(nonzero(desc.r));
        undo.append(nonzero(desc.g));
        undo.append(nonzero(desc.b));
    }
    if (tag.flags & TAG_FACE_INDEX) undo.append((static_cast<Uint32>(desc.face_index) + 1u) & 0xFFFFu);
    if (tag.flags & TAG_NAME) {
        // Each byte goes in sign-extended, as a char widened to 16 bits; the
        // low 8 bits are the byte.  The scan stays inside the field.
        for (int i = 0; i < kMaxNameBytes && desc.name[i] != 0; ++i)
            undo.append(static_cast<Uint16>(static_cast<Sint16>(static_cast<signed char>(desc.name[i]))));
        undo.append(kNameEnd);
    }
}

FontChangeRecord *make_record(const Undo &undo) {
    std::size_t bytes = offsetof(FontChangeRecord, units) + static_cast<std::size_t>(undo.length) * sizeof(Uint16);
    if (bytes < sizeof(FontChangeRecord)) bytes = sizeof(FontChangeRecord);
    auto *record = static_cast<FontChangeRecord *>(std::malloc(bytes));
    if (!record) return nullptr;
    record->next = nullptr;
    for (int i = 0; i < undo.length; ++i) store_unit(&record->units[i], undo.units[i]);
    return record;
}

// ------------------------------------------------------------------------
// Applying
// ------------------------------------------------------------------------

void apply(const Tag &tag, FontDesc &desc) {
    if (tag.flags & TAG_STYLE) {
        // Operand - 1 in 32-bit arithmetic: an operand of 0 (only an undo
        // record can hold one) gives every bit set.
        const Sint32 bits = static_cast<Sint32>(tag.style_operand) - 1;
        switch (tag.style_action) {
        case STYLE_ACTION_SET: desc.style = bits; break;
        case STYLE_ACTION_ADD: desc.style |= bits; break;
        case STYLE_ACTION_REMOVE: desc.style &= ~bits; break;
        default: message("Unknown style set action %d !", static_cast<int>(tag.style_action)); break;
        }
    }
    if (tag.flags & TAG_SIZE) {
        switch (tag.size_action) {
        // The value is added unsigned; the sum wraps rather than overflow.
        case SIZE_ACTION_ADD: desc.size = static_cast<Sint32>(static_cast<Uint32>(desc.size) + tag.size_value); break;
        case SIZE_ACTION_SET: desc.size = static_cast<Sint32>(tag.size_value); break;
        default: message("Unknown size set action %d !", static_cast<int>(tag.size_action)); break;
        }
    }
    if (tag.flags & TAG_ALPHA) desc.alpha = tag.alpha == 1 ? 0 : static_cast<Sint32>(tag.alpha);
    if (tag.flags & TAG_COLOR) {
        desc.r = static_cast<Uint8>(tag.r);
        desc.g = static_cast<Uint8>(tag.g);
        desc.b = static_cast<Uint8>(tag.b);
    }
    if (tag.flags & TAG_FACE_INDEX) desc.face_index = static_cast<Sint32>(tag.face_index) - 1;
    if (tag.flags & TAG_NAME) {
        // The name goes to the start of the field with one zero byte after
        // it; the bytes beyond keep what they held, since the font key
        // compares the whole field.  A longer name keeps its first bytes.
        const std::size_t length = tag.name_units < static_cast<std::size_t>(kMaxNameBytes)
                                       ? tag.name_units
                                       : static_cast<std::size_t>(kMaxNameBytes);
        for (std::size_t i = 0; i < length; ++i) desc.name[i] = static_cast<char>(low8(unit_value(&tag.name[i])));
        desc.name[length] = 0;
    }
}

int process_tag(const Uint16 *at, FontDesc &desc, int mode, Source source);

// Applies the newest record without recording anything and pops it.
void step_back(FontDesc &desc) {
    FontChangeRecord *record = desc.history;
    if (!record) {
        message("Can`t step back in font change history !");
        return;
    }
    process_tag(record->units, desc, 0, Source::record);
    desc.history = record->next;
    std::free(record);
}

int process_tag(const Uint16 *at, FontDesc &desc, int mode, Source source) {
    const unsigned introducer = unit_value(at);
    if (introducer != kIntroducer) {
        message("Invalid format tag  : %c (%x) !", static_cast<int>(introducer), introducer);
        return 0;
    }
    UnitReader reader{at + 1, source, 1};
    Tag tag{};
    if (!reader.take(tag.flags)) return reader.count;
    tag.flags = low8(tag.flags);

    if (tag.flags == TAG_STEP_BACK) {
        if (mode != 0) step_back(desc);
        return 2;
    }
    if (!read_parameters(reader, tag)) return reader.count;

    // The record is had before the tag is applied: a tag whose undo can't be
    // kept is not applied either, so later step backs still pair with the
    // tags they close.
    if (mode == 1) {
        Undo undo;
        build_undo(tag, desc, undo);
        FontChangeRecord *record = make_record(undo);
        if (!record) {
            SDL_OutOfMemory();
            return reader.count;
        }
        record->next = desc.history;
        desc.history = record;
    }
    apply(tag, desc);
    return reader.count;
}

}  // namespace
}  // namespace vellix::detail

extern "C" VELLIX_API int VellixFormatTagProc(const Uint16 *tag, FontDesc *desc, int record) {
    return vellix::detail::process_tag(tag, *desc, record, vellix::detail::Source::text);
}

extern "C" VELLIX_API int VellixClearFontChangeHistory(FontDesc *desc) {
    int count = 0;
    while (FontChangeRecord *record = desc->history) {
        desc->history = record->next;
        std::free(record);
        ++count;
    }
    return count;
}
