// Fuzzes whole sequences of calls between one start-up and one shut-down:
// drawing and measuring in every text form and from markup, tags applied
// directly in every mode, clearing histories, shut-down and start-up while
// descriptions still hold histories, changes of the default description and
// of the load filter, a memory font whose bytes differ from one load to
// the next, and prepared texts (from UTF-8, UNICODE and markup, with tags
// or without, shaped or one glyph per character, in mixed scripts and
// directions, wrapped, aligned, cut short, with tab stops), made, queried,
// given paragraph properties afterwards (wrap width, alignment, line
// spacing, tab stops, a box's height), drawn, rendered to labels and kept
// across restarts.  Three descriptions
// carry their state from call to call.  The surfaces are 8-, 16-, 24- and
// 32-bit, 32 pixels wide, so that each row is exactly its pixels and
// AddressSanitizer guards both ends of them.
//
// Input: a sequence of at most kMaxOps operations, each an opcode byte and
// its operands (see run_op).  Texts are read as tokens (see read_text):
// plain units, whole tags, and code points beyond ASCII, at most kMaxUnits
// units.
//
// A model follows every description: its fields, its face reference, and
// its history as a stack of records (pushes and pops), kept in a shadow
// description whose records are copies of the real ones.  The model walks
// each text the way the library defines the walk (tags through the tag
// processor on the shadow, a face lookup for each printable character
// whose face no longer fits, the fallback to SDL_DefaultFont that releases
// the records the text pushed and keeps the carried ones aside, -1 when the
// default can't be opened either).  Checked after every operation, with
// abort():
//   - every description equals its model: fields, face, and the history
//     record by record (the same records, holding the same units);
//   - results of calls equal the model's; a call without a destination
//     reports exactly the model's count of unended tags;
//   - drawing leaves every pixel outside the clip rectangle unchanged;
//   - drawing (or measuring) the same text twice from identical copies of
//     the description gives identical pixels, results and destinations: the
//     first call may find cold caches, the second finds them warm;
//   - measuring the text that was drawn, from identical copies, gives the
//     drawing's result and destination;
//   - the measured width is the pen's movement (a marker after the text
//     underlines a space where the pen stopped, drawn in two colours);
//   - the line metrics keep their signs;
//   - a prepared text is made exactly when the model's walk (with the
//     swap of the font alone) succeeds, leaves the descriptions as it says,
//     and a twin made from identical copies has the same box, lines, pixels
//     and destination; its lines stack without gaps and hold the source in
//     order, carets and hit tests stay on its lines, drawing stays within
//     the clip rectangle and the box and repeats itself, a label blitted by
//     SDL gives the drawn pixels within SDL's rounding on 24- and 32-bit
//     surfaces, and after a restart every query and drawing refuses;
//   - a paragraph property's setter gives 0 exactly for a value in range
//     on a text made since the last restart, and the text then passes the
//     checks above (lines in order within the box, with rows between them
//     once spaced or boxed).
// Sizes in texts are bounded (kMaxSetSize, kSizeBudget) and surfaces are
// small, so that a whole sequence runs in about a millisecond.
#include "vellix.h"
#include "fuzz_support.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using vfuzz::check;
using vfuzz::tag_length;
using vfuzz::value_of;

constexpr std::size_t kMaxUnits = 64;
// Markup converted to UNICODE may be longer than its bytes.
constexpr std::size_t kMaxModelUnits = 4 * kMaxUnits;
constexpr std::size_t kMaxOps = 16;
constexpr unsigned kMaxSetSize = 96;
constexpr unsigned kSizeBudget = 96;
constexpr int kDescs = 3;
constexpr int kSurfaceWidth = 32;
constexpr int kSurfaceHeight = 20;

constexpr const char *kNames[12] = {"t", "n", "c", "u", "l", "d", "b", "x", "v", "font.ttf", "nope", ""};
constexpr int kSizes[12] = {14, 16, 9, 24, 40, 0, -65535, 65536, INT_MIN, 0x7FFF0010, 1, 3};
constexpr int kFaceIndexes[4] = {0, 1, -1, 2};
constexpr int kAlphas[4] = {255, 0, 128, 77};
constexpr int kModes[4] = {1, 0, 2, -1};
constexpr int kDepths[4] = {8, 16, 24, 32};
constexpr SDL_Rect kClips[4] = {{4, 3, 24, 14}, {2, 2, 28, 16}, {9, 5, 3, 2}, {12, 6, 0, 0}};

// ---------------------------------------------------------------------------
// Input

struct Input {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;

    bool more() const { return at < size; }
    unsigned byte() { return at < size ? data[at++] : 0; }
};

// ---------------------------------------------------------------------------
// Fonts: the fixture fonts of fuzz_support.h, and "v", served from a fresh
// copy of another font file at every load, so that one name stands for
// different bytes from one load to the next.

constexpr const char *kVariants[3] = {"t", "n", "l"};
unsigned variant_loads = 0;
std::vector<unsigned char *> variant_copies;

SDL_RWops *calls_filter(const char *name) {
    if (std::strcmp(name, "v") != 0) return vfuzz::memory_filter(name);
    const vfuzz::FontBytes bytes = vfuzz::font(kVariants[variant_loads++ % 3]);
    auto *copy = static_cast<unsigned char *>(std::malloc(bytes.size));
    check(copy != nullptr);
    std::memcpy(copy, bytes.data, bytes.size);
    variant_copies.push_back(copy);
    return SDL_RWFromConstMem(copy, static_cast<int>(bytes.size));
}

// The copies stay alive as long as the faces reading them: until shut-down.
void release_variant_copies() {
    for (unsigned char *copy : variant_copies) std::free(copy);
    variant_copies.clear();
}

SDL_RWops *no_font_filter(const char *) { return nullptr; }

// Serves every name as the font of the next letter of the alphabet's fonts:
// the same font key reaches other bytes than with calls_filter.
SDL_RWops *shifted_filter(const char *name) {
    if (std::strcmp(name, "t") == 0) return vfuzz::memory_filter("u");
    if (std::strcmp(name, "u") == 0) return vfuzz::memory_filter("t");
    return calls_filter(name);
}

constexpr VellixLoadFilterFunc kFilters[3] = {calls_filter, no_font_filter, shifted_filter};

// ---------------------------------------------------------------------------
// Histories

// The number of units of a pushed record, from its own flags.
std::size_t record_length(const FontChangeRecord *record) {
    const unsigned flags = value_of(&record->units[1]) & 0xFF;
    std::size_t length = 2;
    constexpr int kUnits[5] = {2, 2, 1, 3, 1};
    for (int bit = 0; bit < 5; ++bit)
        if (flags & (1u << bit)) length += kUnits[bit];
    if (flags & TAG_NAME)
        while (value_of(&record->units[length++]) != 1) {
        }
    return length;
}

FontChangeRecord *copy_record(const FontChangeRecord *record) {
    const std::size_t length = record_length(record);
    auto *copy = static_cast<FontChangeRecord *>(
        std::malloc(offsetof(FontChangeRecord, units) + length * sizeof(Uint16)));
    check(copy != nullptr);
    copy->next = nullptr;
    std::memcpy(copy->units, record->units, length * sizeof(Uint16));
    return copy;
}

FontChangeRecord *copy_history(const FontChangeRecord *head) {
    FontChangeRecord *first = nullptr, **link = &first;
    for (; head; head = head->next) {
        *link = copy_record(head);
        link = &(*link)->next;
    }
    return first;
}

void free_history(FontChangeRecord *head) {
    while (head) {
        FontChangeRecord *next = head->next;
        std::free(head);
        head = next;
    }
}

bool same_records(const FontChangeRecord *a, const FontChangeRecord *b) {
    const std::size_t length = record_length(a);
    return record_length(b) == length && std::memcmp(a->units, b->units, length * sizeof(Uint16)) == 0;
}

// Two histories of the same records in content, newest first.
bool same_history(const FontChangeRecord *a, const FontChangeRecord *b) {
    for (; a && b; a = a->next, b = b->next)
        if (!same_records(a, b)) return false;
    return !a && !b;
}

bool same_fields(const FontDesc &a, const FontDesc &b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.alpha == b.alpha && a.style == b.style &&
           a.size == b.size && a.face_index == b.face_index && std::memcmp(a.name, b.name, sizeof a.name) == 0 &&
           a.face == b.face;
}

// A copy that shares nothing with the original: its history is copied too.
void deep_copy(FontDesc &to, const FontDesc &from) {
    std::memcpy(&to, &from, sizeof to);
    to.history = copy_history(from.history);
}

bool same_key(const FontDesc &desc, const FaceCacheEntry *face) {
    return face->key.size == desc.size && face->key.face_index == desc.face_index &&
           std::memcmp(face->key.name, desc.name, sizeof desc.name) == 0;
}

// ---------------------------------------------------------------------------
// Descriptions and their models

struct Tracked {
    FontDesc real;
    FontDesc shadow;  // same fields; its history holds copies of real's records
    // real's records, oldest first; null for one the last call pushed,
    // filled in when the history is compared
    std::vector<FontChangeRecord *> records;
};

Tracked descs[kDescs];

void reset_tracked(Tracked &t) {
    std::memset(&t.real, 0, sizeof t.real);
    t.real.r = t.real.g = t.real.b = 255;
    t.real.alpha = 255;
    t.real.size = 14;
    std::strcpy(t.real.name, "t");
    std::memcpy(&t.shadow, &t.real, sizeof t.shadow);
    t.records.clear();
}

// The description equals its model; records pushed since the last
// comparison get their real addresses.
void compare(Tracked &t) {
    check(same_fields(t.real, t.shadow));
    const FontChangeRecord *real = t.real.history;
    const FontChangeRecord *shadow = t.shadow.history;
    for (std::size_t k = t.records.size(); k-- > 0; real = real->next, shadow = shadow->next) {
        check(real != nullptr && shadow != nullptr);
        if (t.records[k]) check(real == t.records[k]);
        else t.records[k] = const_cast<FontChangeRecord *>(real);
        check(same_records(real, shadow));
    }
    check(real == nullptr && shadow == nullptr);
}

void compare_all() {
    for (Tracked &t : descs) compare(t);
}

// Clears a description's history, checking the count against the model.
void clear(Tracked &t) {
    check(VellixClearFontChangeHistory(&t.real) == static_cast<int>(t.records.size()));
    check(t.real.history == nullptr);
    free_history(t.shadow.history);
    t.shadow.history = nullptr;
    t.records.clear();
}

// A copy of a record that restores a name (and no face index), restoring
// face index face_index as well: the face index parameter goes where the
// tag syntax puts it, before the name.
FontChangeRecord *with_face_index(const FontChangeRecord *record, unsigned face_index) {
    const std::size_t length = record_length(record);
    const unsigned flags = value_of(&record->units[1]) & 0xFF;
    std::size_t before_name = 2;
    constexpr int kUnits[4] = {2, 2, 1, 3};
    for (int bit = 0; bit < 4; ++bit)
        if (flags & (1u << bit)) before_name += kUnits[bit];
    auto *copy = static_cast<FontChangeRecord *>(
        std::malloc(offsetof(FontChangeRecord, units) + (length + 1) * sizeof(Uint16)));
    check(copy != nullptr);
    copy->next = record->next;
    std::memcpy(copy->units, record->units, before_name * sizeof(Uint16));
    auto *bytes = reinterpret_cast<unsigned char *>(&copy->units[1]);
    bytes[0] = 0, bytes[1] = static_cast<unsigned char>(flags | TAG_FACE_INDEX);
    bytes = reinterpret_cast<unsigned char *>(&copy->units[before_name]);
    bytes[0] = 0, bytes[1] = static_cast<unsigned char>(face_index + 1);
    std::memcpy(copy->units + before_name + 1, record->units + before_name, (length - before_name) * sizeof(Uint16));
    return copy;
}

// ---------------------------------------------------------------------------
// The model of one walk over a UNICODE text (values, ended by 0)

struct ModelWalk {
    FontDesc work;
    std::vector<FontChangeRecord *> records;  // the model of work.history
    FontChangeRecord *orphans = nullptr;      // carried records a fallback put aside
    std::vector<FontChangeRecord *> orphan_records;
    bool fell_back = false;
    int result = 0;
    // The rules of prepared texts: tags may be off (U+0008 is then a control
    // character), and a font that can't be opened first swaps only the name
    // and face index for the default's.
    bool tags = true;
    bool swap_font_only = false;

    // The face for work, as a lookup finds it (after the real call, whose
    // lookups have filled the cache, a successful one only finds it again).
    bool look_up() {
        static FontDesc probe;
        std::memcpy(&probe, &work, sizeof probe);
        probe.face = nullptr;
        probe.history = nullptr;
        if (VellixGetFontFace(&probe) != 0 || !probe.face) return false;
        work.face = probe.face;
        return true;
    }

    // The working copy becomes the default: the records the text pushed are
    // released, those that came with the source are put aside.
    void fall_back() {
        while (!records.empty() && !records.back()) {
            FontChangeRecord *record = work.history;
            work.history = record->next;
            std::free(record);
            records.pop_back();
        }
        if (!fell_back) {
            orphans = work.history;
            orphan_records = records;
        } else {
            check(work.history == nullptr);
        }
        fell_back = true;
        std::memcpy(&work, &SDL_DefaultFont, sizeof work);
        work.history = nullptr;
        records.clear();
    }

    void run(const unsigned *units) {
        static Uint16 tag[kMaxModelUnits + 2];
        for (std::size_t at = 0;;) {
            const unsigned unit = units[at];
            if (unit == 0) return;
            if (unit == 0x0008 && tags) {
                std::size_t end = at;
                while (units[end]) ++end;
                for (std::size_t i = at; i <= end; ++i) {
                    auto *bytes = reinterpret_cast<unsigned char *>(&tag[i - at]);
                    bytes[0] = static_cast<unsigned char>(units[i] >> 8);
                    bytes[1] = static_cast<unsigned char>(units[i]);
                }
                FontChangeRecord *const before = work.history;
                const int used = VellixFormatTagProc(tag, &work, 1);
                if (work.history != before) {
                    if (work.history && work.history->next == before) records.push_back(nullptr);
                    else records.pop_back();
                }
                at += used > 0 ? static_cast<std::size_t>(used) : 1;
                continue;
            }
            if (unit < 0x20) {
                ++at;
                continue;
            }
            if (!(work.face && same_key(work, work.face))) {
                work.face = nullptr;
                if (!look_up() && !(swap_font_only && swap_font())) {
                    fall_back();
                    if (!work.face && !look_up()) {
                        result = -1;
                        return;
                    }
                }
            }
            ++at;
        }
    }

    // The font alone becomes the default's.  When that changes the face
    // index, the newest record the text pushed that restores a name (unless
    // a newer one restores a face index) restores the face index before the
    // swap as well, where a tag can carry it.
    bool swap_font() {
        const Sint32 face_index = work.face_index;
        std::memcpy(work.name, SDL_DefaultFont.name, sizeof work.name);
        work.face_index = SDL_DefaultFont.face_index;
        work.face = nullptr;
        if (!look_up()) return false;
        if (face_index != work.face_index && face_index >= 0 && face_index <= 254) {
            FontChangeRecord **link = &work.history;
            for (std::size_t k = records.size(); *link && k-- > 0 && !records[k]; link = &(*link)->next) {
                FontChangeRecord *const record = *link;
                const unsigned flags = value_of(&record->units[1]) & 0xFF;
                if (flags & TAG_FACE_INDEX) break;
                if (!(flags & TAG_NAME)) continue;
                *link = with_face_index(record, static_cast<unsigned>(face_index));
                std::free(record);
                break;
            }
        }
        return true;
    }

    void release() {
        free_history(orphans);
        orphans = nullptr;
        free_history(work.history);
        work.history = nullptr;
    }
};

// ---------------------------------------------------------------------------
// Texts

struct Text {
    unsigned values[kMaxUnits + 1];
    std::size_t length = 0;

    void push(unsigned value) {
        if (length < kMaxUnits) values[length++] = value & 0xFFFF;
        values[length] = 0;
    }
    void clear() {
        length = 0;
        values[0] = 0;
    }
};

unsigned nonzero(unsigned value) { return value ? value : 0x100; }

void push_name(Text &text, const char *name) {
    for (const char *c = name; *c; ++c) text.push(static_cast<unsigned char>(*c));
    text.push(1);
}

// One token of a text.
void read_token(Input &in, Text &text) {
    const unsigned t = in.byte();
    if (t < 0x80) {
        text.push(t ? t : 'A');
        return;
    }
    if (t < 0xC0) {
        switch (t & 15) {
        case 0: text.push(8), text.push(TAG_STEP_BACK); break;
        case 1: text.push(8), text.push(0x100 | TAG_STEP_BACK); break;
        case 2:
        case 3:
        case 4:
            text.push(8), text.push(TAG_STYLE), text.push((t & 15) - 1), text.push((in.byte() & 7) + 1);
            break;
        case 5: text.push(8), text.push(TAG_SIZE), text.push(SIZE_ACTION_SET), text.push(in.byte() % 48 + 1); break;
        case 6: text.push(8), text.push(TAG_SIZE), text.push(SIZE_ACTION_ADD), text.push(in.byte() % 8 + 1); break;
        case 7: text.push(8), text.push(TAG_ALPHA), text.push(nonzero(in.byte())); break;
        case 8:
            text.push(8), text.push(TAG_COLOR);
            for (int i = 0; i < 3; ++i) text.push(nonzero(in.byte()));
            break;
        case 9: text.push(8), text.push(TAG_FACE_INDEX), text.push(in.byte() % 4 + 1); break;
        case 10: text.push(8), text.push(TAG_NAME), push_name(text, kNames[in.byte() % 12]); break;
        case 11:
            text.push(8), text.push(0x3F), text.push(STYLE_ACTION_SET), text.push((in.byte() & 7) + 1);
            text.push(SIZE_ACTION_SET), text.push(in.byte() % 40 + 1), text.push(nonzero(in.byte()));
            for (int i = 0; i < 3; ++i) text.push(nonzero(in.byte()));
            text.push(in.byte() % 3 + 1), push_name(text, kNames[in.byte() % 12]);
            break;
        case 12: text.push(8), text.push(0x40); break;
        case 13: text.push(8), text.push(TAG_STYLE), text.push(0x77), text.push(2); break;
        case 14: text.push(8), text.push(TAG_SIZE), text.push(0x77), text.push(30); break;
        default: {
            // A name of raw units, which may cut the text short.
            text.push(8), text.push(TAG_NAME);
            for (unsigned n = in.byte() % 4; n > 0; --n) text.push(in.byte());
            text.push(1);
        }
        }
        return;
    }
    constexpr unsigned kCodePoints[8] = {0xE9, 0x4E2D, 0x20AC, 0xA0, 0xFFFD, 0xFFFF, 0xD800, 0x0108};
    // Other scripts and directions for shaping: Arabic (joining letters, a
    // lam-alef, a mark, digits), Hebrew, Devanagari with a virama, a
    // combining accent, and the directional marks, embeddings and isolates.
    constexpr unsigned kScripts[16] = {0x0627, 0x0644, 0x0628, 0x064B, 0x0661, 0x05D0, 0x05E9, 0x0915,
                                       0x094D, 0x0301, 0x200F, 0x200E, 0x202B, 0x202C, 0x2067, 0x2069};
    const unsigned b = in.byte();
    if (t >= 0xE0 && t < 0xF0) text.push(kScripts[b & 15]);
    else if (t < 0xF0) text.push(kCodePoints[b & 7]);
    else if (t < 0xF8) text.push(0x100 + b);
    else text.push(nonzero((b << 8) | in.byte()));
}

void read_text(Input &in, Text &text) {
    text.clear();
    for (unsigned n = in.byte() % (kMaxUnits / 2); n > 0 && in.more(); --n) read_token(in, text);
}

// Rewrites the size parameters of the text's tags so that sizes stay small:
// a size set above kMaxSetSize is folded down, and additions past the
// input's budget become an unknown action.
unsigned size_budget = 0;

void fold_sizes(Text &text) {
    for (std::size_t at = 0; at < text.length; ++at) {
        if (text.values[at] != 8 || at + 1 >= text.length) continue;
        const unsigned flags = text.values[at + 1] & 0xFF;
        if (flags == TAG_STEP_BACK) continue;
        std::size_t pos = at + 2 + ((flags & TAG_STYLE) ? 2 : 0);
        if (!(flags & TAG_SIZE) || pos + 1 >= text.length) continue;
        unsigned &action = text.values[pos];
        unsigned &value = text.values[pos + 1];
        if ((action & 0xFF) == SIZE_ACTION_SET && value > kMaxSetSize) value = value % kMaxSetSize + 1;
        if ((action & 0xFF) == SIZE_ACTION_ADD) {
            if (size_budget + value > kSizeBudget) action = 0x77;
            else size_budget += value;
        }
    }
}

enum Form {
    kUnicode,
    kWide,
    kAscii,
    kUtf8,
    kMarkup,
};

// A text as one form carries it, and the UNICODE values the library reads
// from that.
struct Encoded {
    unsigned char bytes[4 * (kMaxUnits + 8) + 4];
    unsigned units[kMaxUnits + 8];

    const Uint16 *wide() const { return reinterpret_cast<const Uint16 *>(bytes); }
    const char *chars() const { return reinterpret_cast<const char *>(bytes); }

    void encode(const Text &text, Form form) {
        std::size_t at = 0, n = 0;
        for (std::size_t i = 0; i <= text.length; ++i) {
            unsigned v = text.values[i];
            switch (form) {
            case kAscii:
                v &= 0xFF;
                bytes[at++] = static_cast<unsigned char>(v);
                break;
            case kWide: {
                const Uint16 unit = static_cast<Uint16>(v);
                std::memcpy(bytes + at, &unit, 2);
                at += 2;
                break;
            }
            case kUtf8:
                if (v >= 0xD800 && v <= 0xDFFF) v = 0xFFFD;
                at += vfuzz::put_utf8(v, bytes + at);
                break;
            default:
                bytes[at++] = static_cast<unsigned char>(v >> 8);
                bytes[at++] = static_cast<unsigned char>(v);
            }
            units[n++] = v;
            if (v == 0) break;
        }
        units[n] = 0;
    }
};

// ---------------------------------------------------------------------------
// Calls

struct Metrics {
    Sint32 m[7] = {};
    bool operator==(const Metrics &o) const { return std::memcmp(m, o.m, sizeof m) == 0; }
};

int measure(const Encoded &text, Form form, const FontDesc *src, FontDesc *dst, Metrics &out) {
    Sint32 *m = out.m;
    switch (form) {
    case kWide: return SDL_GetTextSizeWIDE(text.wide(), src, dst, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]);
    case kAscii: return SDL_GetTextSizeASCII(text.chars(), src, dst, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]);
    case kUtf8: return SDL_GetTextSizeUTF8(text.chars(), src, dst, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]);
    default:
        return SDL_GetTextSizeUNICODE(text.wide(), src, dst, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]);
    }
}

int draw(SDL_Surface *surface, int x, int y, const Encoded &text, Form form, const FontDesc *src, FontDesc *dst) {
    switch (form) {
    case kWide: return SDL_RenderTextWIDE(surface, x, y, text.wide(), src, dst);
    case kAscii: return SDL_RenderTextASCII(surface, x, y, text.chars(), src, dst);
    case kUtf8: return SDL_RenderTextUTF8(surface, x, y, text.chars(), src, dst);
    default: return SDL_RenderTextUNICODE(surface, x, y, text.wide(), src, dst);
    }
}

// Standard output goes to memory, so that the unended-tag report of a call
// can be read.
char output[1 << 16];

void start_output() {
    std::fflush(stdout);
    std::rewind(stdout);
}

// The unended-tag report the call ended with, or 0 without one; -1 when
// the output didn't fit.
long unended_report() {
    std::fflush(stdout);
    const long length = std::ftell(stdout);
    if (length < 0 || length >= static_cast<long>(sizeof output) - 1) return -1;
    static const char kTail[] = " unended tag(s) !\n";
    static const char kHead[] = "Invalid font change tagging - ";
    const std::size_t tail = sizeof kTail - 1;
    if (static_cast<std::size_t>(length) < tail || std::memcmp(output + length - tail, kTail, tail) != 0) return 0;
    long start = length - static_cast<long>(tail);
    while (start > 0 && output[start - 1] >= '0' && output[start - 1] <= '9') --start;
    const std::size_t head = sizeof kHead - 1;
    check(start >= static_cast<long>(head) && std::memcmp(output + start - head, kHead, head) == 0);
    return std::strtol(output + start, nullptr, 10);
}

SDL_Surface *surfaces[4];
const vfuzz::Snapshot *patterns[4];  // their pixels at the start of every input
VellixLoadFilterFunc filter = calls_filter;

bool in_int16(long value) { return value >= -32768 && value <= 32767; }

struct TextCall {
    bool drawing;
    Form form;
    int src, dst;  // dst: -1 for none
    SDL_Surface *surface;
    int x, y;
    bool twice, marker;
    Encoded text;
};

// The marker: a tag that sets underline alone, size 16, full opacity, a
// colour, face 0 and vellix-test.ttf, then a space, whose underline bar is
// kMarkerBar pixels wide and one row high there.
constexpr int kMarkerBar = 4;

// The caller leaves room for the marker after units.
void append_marker(Encoded &with, const unsigned *units, unsigned r, unsigned g, unsigned b) {
    static Text text;
    text.clear();
    for (const unsigned *u = units; *u; ++u) text.push(*u);
    const unsigned marker[] = {8, 0x3F, STYLE_ACTION_SET, STYLE_UNDERLINE + 1, SIZE_ACTION_SET, 16, 255, r, g, b, 1,
                               't', 1, ' '};
    for (unsigned unit : marker) text.push(unit);
    with.encode(text, kUnicode);
}

// The measured width is where the pen stops: drawn from copies of the
// source, the text followed by the marker in two colours differs exactly
// in the marker's bar.
void check_marker(const TextCall &call, const vfuzz::Snapshot &before) {
    if (filter != calls_filter) return;
    std::size_t length = 0;
    while (call.text.units[length]) ++length;
    // A cut tag at the end would swallow the marker.
    for (std::size_t at = 0; at < length;) {
        if (call.text.units[at] != 8) {
            ++at;
            continue;
        }
        static Uint16 tag[kMaxUnits + 2];
        for (std::size_t i = at; i <= length; ++i) {
            auto *bytes = reinterpret_cast<unsigned char *>(&tag[i - at]);
            bytes[0] = static_cast<unsigned char>(call.text.units[i] >> 8);
            bytes[1] = static_cast<unsigned char>(call.text.units[i]);
        }
        const long tag_units = tag_length(tag);
        if (tag_units < 0) return;
        at += static_cast<std::size_t>(tag_units);
    }
    if (length + 14 > kMaxUnits) return;

    static FontDesc copy;
    static Encoded plain, first, second;
    static Text text;
    text.clear();
    for (std::size_t i = 0; i < length; ++i) text.push(call.text.units[i]);
    plain.encode(text, kUnicode);
    Metrics metrics;
    deep_copy(copy, descs[call.src].real);
    if (measure(plain, kUnicode, &copy, nullptr, metrics) != 0) return;
    const long bar_x = static_cast<long>(call.x) + metrics.m[0];

    SDL_Surface *surface = call.surface;
    append_marker(first, call.text.units, 0x10, 0xF0, 0x20);
    append_marker(second, call.text.units, 0xE0, 0x08, 0xD0);
    static unsigned char image[kSurfaceHeight * kSurfaceWidth * 4];
    const std::size_t bytes = static_cast<std::size_t>(surface->h) * surface->pitch;
    check(bytes <= sizeof image);
    before.restore(surface);
    deep_copy(copy, descs[call.src].real);
    check(draw(surface, call.x, call.y, first, kUnicode, &copy, nullptr) == 0);
    std::memcpy(image, surface->pixels, bytes);
    before.restore(surface);
    deep_copy(copy, descs[call.src].real);
    check(draw(surface, call.x, call.y, second, kUnicode, &copy, nullptr) == 0);

    const bool colours_differ =
        SDL_MapRGB(surface->format, 0x10, 0xF0, 0x20) != SDL_MapRGB(surface->format, 0xE0, 0x08, 0xD0);
    if (!colours_differ || !in_int16(bar_x) || !in_int16(bar_x + kMarkerBar)) return;
    const SDL_Rect &clip = surface->clip_rect;
    const int bpp = surface->format->BytesPerPixel;
    for (int py = 0; py < surface->h; ++py) {
        for (int px = 0; px < surface->w; ++px) {
            const std::size_t at = static_cast<std::size_t>(py) * surface->pitch + static_cast<std::size_t>(px) * bpp;
            const bool differs = std::memcmp(image + at, static_cast<unsigned char *>(surface->pixels) + at, bpp) != 0;
            const bool inside = px >= clip.x && px < clip.x + clip.w && py >= clip.y && py < clip.y + clip.h;
            check(differs == (inside && py == call.y && px >= bar_x && px < bar_x + kMarkerBar));
        }
    }
}

// One call of the library with the text, from copies of the descriptions:
// the result, the pixels and the destination, for comparison.
struct Outcome {
    int result;
    Metrics metrics;
    FontDesc src, dst;
    bool has_dst;
};

int call_once(const TextCall &call, bool drawing, const FontDesc *src, FontDesc *dst, Metrics &metrics) {
    return drawing ? draw(call.surface, call.x, call.y, call.text, call.form, src, dst)
                   : measure(call.text, call.form, src, dst, metrics);
}

// The call (or, with drawing other than the call's, its measuring or
// drawing twin) from identical copies of the descriptions.  A source that
// isn't the destination hands its records to the call, unless the text is
// empty.
void call_copies(const TextCall &call, bool drawing, const Tracked &src, const Tracked *dst, bool empty_call,
                 Outcome &out) {
    deep_copy(out.src, src.real);
    out.has_dst = dst != nullptr;
    FontDesc *copy_dst = nullptr;
    if (dst == &src) copy_dst = &out.src;
    else if (dst) copy_dst = (deep_copy(out.dst, dst->real), &out.dst);
    out.metrics = Metrics{};
    out.result = call_once(call, drawing, &out.src, copy_dst, out.metrics);
    if (copy_dst != &out.src && !empty_call) out.src.history = nullptr;
}

// The copies' call ended as the real one did: the same result, and a
// destination with the same fields and records.
void check_outcome(const Outcome &out, int result, const Tracked &src, const Tracked *dst) {
    check(out.result == result);
    const FontDesc *copy_dst = dst == &src ? &out.src : dst ? &out.dst
                                                            : nullptr;
    if (!copy_dst) return;
    check(same_fields(*copy_dst, dst->real));
    check(same_history(copy_dst->history, dst->real.history));
}

void release_outcome(Outcome &out, const Tracked &src, const Tracked *dst) {
    free_history(out.src.history);
    out.src.history = nullptr;
    if (dst && dst != &src) free_history(out.dst.history);
    out.dst.history = nullptr;
}

// FUZZ_CALLS_TRACE=1 in the environment lists the operations an input
// makes on standard error, for reading a kept input.
bool tracing = false;

void trace_call(const TextCall &call) {
    if (!tracing) return;
    std::fprintf(stderr, "%s form %d src %d dst %d depth %d at %d,%d twice %d marker %d:", call.drawing ? "draw" : "measure",
                 static_cast<int>(call.form), call.src, call.dst,
                 call.surface ? call.surface->format->BitsPerPixel : 0, call.x, call.y, call.twice, call.marker);
    for (const unsigned *u = call.text.units; *u; ++u) std::fprintf(stderr, " %x", *u);
    std::fprintf(stderr, "\n");
}

// Walks the model over the text the library walked (UNICODE values, ended
// by 0), checks the call's result (0 or -1) and its report of unended tags
// against it, and moves the shadows as the call moved the descriptions.
void apply_model(Tracked &src, Tracked *dst, const unsigned *units, int result, long reported, bool tags,
                 bool swap_font_only) {
    static ModelWalk walk;
    walk = ModelWalk{};
    std::memcpy(&walk.work, &src.shadow, sizeof walk.work);
    walk.records = src.records;
    walk.tags = tags;
    walk.swap_font_only = swap_font_only;
    walk.run(units);
    check(result == walk.result);
    if (result == 0) {
        if (dst) {
            if (dst != &src) src.shadow.history = nullptr, src.records.clear();
            std::memcpy(&dst->shadow, &walk.work, sizeof dst->shadow);
            dst->records = walk.records;
            walk.work.history = nullptr;
            check(reported == 0);
        } else {
            if (reported >= 0) check(reported == static_cast<long>(walk.records.size()));
            src.shadow.history = nullptr;
            src.records.clear();
        }
    } else {
        if (dst == &src) {
            src.shadow.history = walk.orphans;
            src.records = walk.orphan_records;
            walk.orphans = nullptr;
        } else {
            src.shadow.history = nullptr;
            src.records.clear();
        }
    }
    walk.release();
    // A source that isn't the destination handed its history over.
    if (dst != &src) src.real.history = nullptr;
}

void text_op(TextCall &call) {
    trace_call(call);
    Tracked &src = descs[call.src];
    Tracked *dst = call.dst < 0 ? nullptr : &descs[call.dst];
    // Another description as destination: its own history would be
    // overwritten, so the host clears it first.
    if (dst && dst != &src) clear(*dst);
    const bool empty_call = call.form != kUnicode && call.text.units[0] == 0;

    vfuzz::Snapshot before(call.surface);
    // The marker's drawings, or the twins, not both: each costs calls.
    if (call.drawing && call.marker && !call.twice) check_marker(call, before);
    before.restore(call.surface);

    // The same call from identical copies, first.
    static Outcome copied;
    static unsigned char image[kSurfaceHeight * kSurfaceWidth * 4];
    const std::size_t bytes = static_cast<std::size_t>(call.surface->h) * call.surface->pitch;
    if (call.twice) {
        call_copies(call, call.drawing, src, dst, empty_call, copied);
        check(vfuzz::unchanged_outside_clip(call.surface, before));
        std::memcpy(image, call.surface->pixels, bytes);
        before.restore(call.surface);
    }
    // And a drawing's measuring twin: measuring and drawing agree on the
    // result and on what the destination receives.
    static Outcome twin;
    const bool measure_twin = call.twice && call.drawing;
    if (measure_twin) call_copies(call, false, src, dst, empty_call, twin);

    Metrics metrics;
    start_output();
    const int result = call_once(call, call.drawing, &src.real, dst ? &dst->real : nullptr, metrics);
    const long reported = unended_report();
    if (call.drawing) check(vfuzz::unchanged_outside_clip(call.surface, before));
    if (!call.drawing && result == 0) {
        const Sint32 *m = metrics.m;
        check(m[3] >= 0 && m[4] >= 0 && m[5] >= 0 && m[6] <= 0);
    }

    if (call.twice) {
        check_outcome(copied, result, src, dst);
        if (call.drawing) check(std::memcmp(image, call.surface->pixels, bytes) == 0);
        else if (result == 0) check(copied.metrics == metrics);
        release_outcome(copied, src, dst);
    }
    if (measure_twin) {
        check_outcome(twin, result, src, dst);
        release_outcome(twin, src, dst);
    }

    // The model.
    if (empty_call) {
        check(result == 0 && reported == 0);
        return;
    }
    apply_model(src, dst, call.text.units, result, reported, true, false);
}

// ---------------------------------------------------------------------------
// Prepared texts

// Option values, one in sixteen or so out of range.
constexpr Sint32 kWraps[16] = {0, 0, 0, 0, 1, 6, 9, 14, 20, 26, 32, 40, 70, 0, -1, 32768};
constexpr Sint32 kLineLimits[8] = {0, 0, 0, 0, 1, 2, 3, -1};
constexpr Sint32 kTabWidths[8] = {0, 0, 0, 1, 7, 13, 40, -2};
constexpr Sint32 kAligns[8] = {VELLIX_ALIGN_LEFT, VELLIX_ALIGN_LEFT, VELLIX_ALIGN_CENTER, VELLIX_ALIGN_RIGHT,
                               VELLIX_ALIGN_START, VELLIX_ALIGN_END, VELLIX_ALIGN_CENTER, 5};
constexpr Uint32 kDirections[8] = {0, 0, 0, VELLIX_TEXT_LTR, VELLIX_TEXT_RTL, VELLIX_TEXT_LTR, VELLIX_TEXT_RTL,
                                   VELLIX_TEXT_LTR | VELLIX_TEXT_RTL};
constexpr const char *kLanguages[4] = {nullptr, "en", "ar", ""};
constexpr const char *kSomeFallbacks[] = {"d", nullptr};
constexpr const char *kMoreFallbacks[] = {"nope", "t", "", nullptr};
constexpr const char *const *kFallbackLists[4] = {nullptr, kSomeFallbacks, kMoreFallbacks, nullptr};

bool options_valid(const VellixTextOptions &o) {
    constexpr Uint32 kKnown = VELLIX_TEXT_NO_TAGS | VELLIX_TEXT_PER_CHARACTER | VELLIX_TEXT_LTR | VELLIX_TEXT_RTL;
    return o.wrap_width >= 0 && o.wrap_width <= 32767 && o.tab_width >= 0 && o.tab_width <= 32767 &&
           o.max_lines >= 0 && o.align >= VELLIX_ALIGN_LEFT && o.align <= VELLIX_ALIGN_END &&
           (o.flags & ~kKnown) == 0 && (o.flags & (VELLIX_TEXT_LTR | VELLIX_TEXT_RTL)) != (VELLIX_TEXT_LTR | VELLIX_TEXT_RTL);
}

// Two prepared texts live from operation to operation, across restarts.
struct Slot {
    VellixText *text = nullptr;
    Sint32 length = 0;   // of its source, in the source's units
    bool stale = false;  // the library was shut down since it was made
    bool loose = false;  // line spacing or a box height was set on it
};
Slot slots[2];

void free_slot(Slot &slot) {
    VellixTextFree(slot.text);
    slot = Slot{};
}

enum class PreparedForm { kUtf8,
                          kUnicode,
                          kMarkup };

// Markup with every size kept small: a size takes at most two digits, a
// growth one.
void fold_markup_sizes(char *markup) {
    char *out = markup;
    for (const char *in = markup; *in;) {
        if (std::strncmp(in, "size=", 5) == 0) {
            std::memmove(out, in, 5);
            out += 5, in += 5;
            int digits = 2;
            if (*in == '+') *out++ = *in++, digits = 1;
            for (int kept = 0; *in >= '0' && *in <= '9'; ++in)
                if (kept++ < digits) *out++ = *in;
            continue;
        }
        *out++ = *in++;
    }
    *out = 0;
}

VellixText *prepare(PreparedForm form, const Encoded &text, const char *markup, const FontDesc *src, FontDesc *dst,
                    const VellixTextOptions &options) {
    switch (form) {
    case PreparedForm::kUtf8: return VellixTextFromUTF8(text.chars(), src, dst, &options);
    case PreparedForm::kUnicode: return VellixTextFromUNICODE(text.wide(), src, dst, &options);
    default: return VellixTextFromMarkup(markup, src, dst, &options);
    }
}

struct Box {
    Sint32 width = 0, height = 0;
    std::vector<VellixTextLine> lines;
    // Line spacing or a box's height were set: lines may have rows between
    // them and above and below them.
    bool loose = false;
    bool operator==(const Box &o) const {
        return width == o.width && height == o.height && lines.size() == o.lines.size() &&
               std::memcmp(lines.data(), o.lines.data(), lines.size() * sizeof(VellixTextLine)) == 0;
    }
};

// The box and lines of a text, checked: lines stack from the top without
// gaps to the box's height (loose: in order, within it) and hold ranges of
// the source in order.
Box box_of(const VellixText *text, Sint32 length, bool loose = false) {
    Box box;
    box.loose = loose;
    check(VellixTextGetSize(text, &box.width, &box.height) == 0);
    check(box.width >= 0 && box.height >= 0);
    const int count = VellixTextGetLineCount(text);
    check(count >= 1);
    VellixTextLine line;
    check(VellixTextGetLine(text, count, &line) == -1 && VellixTextGetLine(text, -1, &line) == -1);
    Sint32 top = 0, start = 0;
    for (int i = 0; i < count; ++i) {
        check(VellixTextGetLine(text, i, &line) == 0);
        check((loose ? line.y >= top : line.y == top) && line.height >= 0 && line.width >= 0);
        check(line.start >= start && line.length >= 0 && line.start + line.length <= length);
        top = line.y + line.height;
        start = line.start;
        box.lines.push_back(line);
    }
    check(loose ? top <= box.height || count == 1 : top == box.height);
    return box;
}

// The line whose rows hold row y, or null.
const VellixTextLine *line_at(const Box &box, Sint32 y) {
    for (const VellixTextLine &line : box.lines)
        if (y >= line.y && y < line.y + line.height) return &line;
    return nullptr;
}

// Carets lie in the box, on a line and as tall as it; hit tests inside the
// box give an offset within the source range of the line of the point's
// row, and outside it what the point held to the box gives.  Caret moves
// from every offset stay in the source and on carets, and a selection of
// the whole text has its rectangles inside the box.
void check_carets(const VellixText *text, Sint32 length, const Box &box) {
    Sint32 x, y, height;
    check(VellixTextGetCaret(text, -1, &x, &y, &height) == -1);
    check(VellixTextGetCaret(text, length + 1, &x, &y, &height) == -1);
    check(VellixTextGetCaret(text, length, &x, &y, &height) == 0);
    for (Sint32 offset = 0; offset <= length; ++offset) {
        if (VellixTextGetCaret(text, offset, &x, &y, &height) != 0) continue;
        check(x >= 0 && x <= box.width);
        bool on_a_line = false;
        for (const VellixTextLine &line : box.lines) on_a_line |= line.y == y && line.height == height;
        check(on_a_line);
    }
    const Sint32 points[][2] = {{0, 0},
                                {box.width, box.height - 1},
                                {box.width / 2, box.height / 2},
                                {box.width / 3, box.height - 1},
                                {box.width + 1, 0},
                                {0, box.height},
                                {-1, 0},
                                {0, -1}};
    if (tracing) {
        std::fprintf(stderr, "  box %d x %d:", static_cast<int>(box.width), static_cast<int>(box.height));
        for (const VellixTextLine &line : box.lines)
            std::fprintf(stderr, " [%d,%d %dx%d %d+%d]", static_cast<int>(line.x), static_cast<int>(line.y),
                         static_cast<int>(line.width), static_cast<int>(line.height), static_cast<int>(line.start),
                         static_cast<int>(line.length));
        std::fprintf(stderr, "\n");
    }
    for (Sint32 offset = 0; offset <= length; ++offset) {
        for (int move = VELLIX_CARET_PREVIOUS; move <= VELLIX_CARET_DOWN; ++move) {
            const Sint32 to = VellixTextMoveCaret(text, offset, move);
            check(to >= 0 && to <= length && VellixTextGetCaret(text, to, nullptr, nullptr, nullptr) == 0);
        }
    }
    VellixTextRect rects[16];
    const int count = VellixTextGetSelection(text, 0, length, rects, 16);
    check(count >= 0);
    for (int r = 0; r < count && r < 16; ++r) {
        check(rects[r].x >= 0 && static_cast<long long>(rects[r].x) + rects[r].width <= box.width);
        check(rects[r].y >= 0 && static_cast<long long>(rects[r].y) + rects[r].height <= box.height);
    }
    for (const auto &point : points) {
        const Sint32 offset = VellixTextHitTest(text, point[0], point[1]);
        if (tracing) std::fprintf(stderr, "  hit %d,%d: %d\n", static_cast<int>(point[0]), static_cast<int>(point[1]), static_cast<int>(offset));
        const bool inside = point[0] >= 0 && point[0] <= box.width && point[1] >= 0 && point[1] < box.height;
        if (!inside) {
            // As the point held to the box's sides and to the first and
            // last lines (lines may be empty, with no rows: row 0 then
            // belongs to the last line at it).
            const Sint32 x_in = std::clamp<Sint32>(point[0], 0, box.width);
            const Sint32 y_in = point[1] < 0 ? 0 : point[1] >= box.height ? box.lines.back().y
                                                                          : point[1];
            check(offset >= 0 && offset <= length);
            if (point[1] >= 0 || box.lines.front().height > 0) check(offset == VellixTextHitTest(text, x_in, y_in));
            continue;
        }
        check(offset >= 0 && offset <= length);
        check(VellixTextGetCaret(text, offset, &x, &y, &height) == 0);
        // The end of a wrapped line is also the start of the next, where
        // its caret goes, as do those of the tags between them.
        const VellixTextLine *line = line_at(box, point[1]);
        // Rows between lines, or above and below them in a box.
        if (!line && box.loose) continue;
        check(line != nullptr);
        if (offset < line->start) {
            // A line that starts inside a grapheme cluster (per character,
            // an over-wide word broken between its characters) and holds
            // no cluster's start has no caret of its own: its start's
            // caret, that of the cluster's start, is the one found.
            Sint32 start_x, start_y;
            check(VellixTextGetCaret(text, line->start, &start_x, &start_y, nullptr) == 0);
            check(start_x == x && start_y == y);
            continue;
        }
        if (offset > line->start + line->length) {
            Sint32 end_x, end_y, end_height;
            check(VellixTextGetCaret(text, line->start + line->length, &end_x, &end_y, &end_height) == 0);
            check(end_x == x && end_y == y && end_height == height);
        }
    }
}

// The text's ink box, relative to its box's top-left.
struct Ink {
    Sint32 x = 0, y = 0, width = 0, height = 0;
};

Ink ink_of(const VellixText *text) {
    Ink ink;
    check(VellixTextGetInkBox(text, &ink.x, &ink.y, &ink.width, &ink.height) == 0);
    check(ink.width >= 0 && ink.height >= 0);
    return ink;
}

// No pixel outside the clip rectangle and the ink box at (x, y) differs.
bool unchanged_outside_ink(const SDL_Surface *surface, const vfuzz::Snapshot &before, int x, int y, const Ink &ink) {
    // The rectangle both hold, compared around a run of bytes at a time.
    const SDL_Rect &clip = surface->clip_rect;
    const long long ink_left = static_cast<long long>(x) + ink.x, ink_top = static_cast<long long>(y) + ink.y;
    const long long left = std::max<long long>(clip.x, ink_left), top = std::max<long long>(clip.y, ink_top);
    const long long right = std::min<long long>(clip.x + clip.w, ink_left + ink.width);
    const long long bottom = std::min<long long>(clip.y + clip.h, ink_top + ink.height);
    const bool any = left < right && top < bottom;
    const std::size_t bpp = surface->format->BytesPerPixel;
    const std::size_t row_bytes = static_cast<std::size_t>(surface->w) * bpp;
    const auto *now = static_cast<const unsigned char *>(surface->pixels);
    for (int py = 0; py < surface->h; ++py) {
        const std::size_t row = static_cast<std::size_t>(py) * surface->pitch;
        if (!any || py < top || py >= bottom) {
            if (std::memcmp(now + row, before.pixels + row, row_bytes) != 0) return false;
            continue;
        }
        const std::size_t from = static_cast<std::size_t>(left) * bpp, to = static_cast<std::size_t>(right) * bpp;
        if (std::memcmp(now + row, before.pixels + row, from) != 0) return false;
        if (std::memcmp(now + row + to, before.pixels + row + to, row_bytes - to) != 0) return false;
    }
    return true;
}

// The largest label made from a text, in pixels.
constexpr long kMaxLabelPixels = 64 * 64;

// Draws a text: only within the clip rectangle and its ink box, the same pixels
// the second time (with its scratch surface grown), and a label surface
// blitted by SDL gives them within SDL's blend rounding (one step per layer
// over a pixel) on 32- and 24-bit surfaces.  The pixels drawn stay in
// image.  The label is made when asked.
void check_drawing(const VellixText *text, const Box &box, SDL_Surface *surface, int x, int y, unsigned char *image,
                   bool with_label) {
    const vfuzz::Snapshot before(surface);
    const std::size_t bytes = static_cast<std::size_t>(surface->h) * surface->pitch;
    check(VellixTextDraw(surface, x, y, text) == 0);
    const Ink ink = ink_of(text);
    check(unchanged_outside_ink(surface, before, x, y, ink));
    std::memcpy(image, surface->pixels, bytes);
    before.restore(surface);
    check(VellixTextDraw(surface, x, y, text) == 0);
    check(std::memcmp(image, surface->pixels, bytes) == 0);

    // A label covers the box and the ink box, its (0, 0) at (left, top)
    // from the box's top-left.
    Sint32 left = 0, top = 0, label_w = box.width, label_h = box.height;
    if (ink.width > 0) {
        left = std::min<Sint32>(0, ink.x);
        top = std::min<Sint32>(0, ink.y);
        label_w = std::max<Sint32>(box.width, ink.x + ink.width) - left;
        label_h = std::max<Sint32>(box.height, ink.y + ink.height) - top;
    }
    if (!with_label || static_cast<long>(label_w) * label_h > kMaxLabelPixels || label_w == 0 || label_h == 0)
        return;
    SDL_Surface *label = VellixTextToSurface(text);
    check(label != nullptr);
    check(label->w == label_w && label->h == label_h && label->format->BytesPerPixel == 4 &&
          label->format->Amask == 0xFF000000u && (label->flags & SDL_SRCALPHA));
    x += left;
    y += top;
    const int bpp = surface->format->BytesPerPixel;
    if (bpp >= 3 && x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767) {
        before.restore(surface);
        SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        check(SDL_BlitSurface(label, nullptr, surface, &at) == 0);
        // Where glyphs overlap, drawing blends each onto the surface and
        // rounds each time, while the label combines them first: a pixel
        // may then differ by one step per layer over it.  Where the label is
        // transparent, drawing left the pixel alone.
        Sint32 characters = 0;
        for (const VellixTextLine &line : box.lines) characters += line.length;
        // Two strikes per bold glyph, and an underline.
        const int layers = 2 * characters + 1;
        const auto *now = static_cast<const unsigned char *>(surface->pixels);
        const auto *label_pixels = static_cast<const unsigned char *>(label->pixels);
        for (int py = 0; py < surface->h; ++py) {
            for (int px = 0; px < surface->w; ++px) {
                int bound = 1;
                if (px >= x && px - x < label->w && py >= y && py - y < label->h) {
                    Uint32 argb;
                    std::memcpy(&argb, label_pixels + (py - y) * label->pitch + (px - x) * 4, 4);
                    if (argb >> 24) bound = layers;
                }
                for (int k = 0; k < 3; ++k) {
                    const std::size_t i = static_cast<std::size_t>(py) * surface->pitch + px * bpp + k;
                    const int difference = static_cast<int>(now[i]) - static_cast<int>(image[i]);
                    if (tracing && (difference < -bound || difference > bound))
                        std::fprintf(stderr, "  label at %d,%d: blitted %u, drawn %u, before %u\n", px, py, now[i],
                                     image[i], before.pixels[i]);
                    check(difference >= -bound && difference <= bound);
                }
            }
        }
    }
    SDL_FreeSurface(label);
    std::memcpy(surface->pixels, image, bytes);
}

// A stale text refuses every query and drawing; freeing it is safe.
void check_stale(const VellixText *text, SDL_Surface *surface) {
    Sint32 a, b, c;
    VellixTextLine line;
    check(VellixTextGetSize(text, &a, &b) == -1);
    check(VellixTextGetLineCount(text) == -1);
    check(VellixTextGetLine(text, 0, &line) == -1);
    check(VellixTextGetCaret(text, 0, &a, &b, &c) == -1);
    check(VellixTextHitTest(text, 0, 0) == -1);
    check(VellixTextMoveCaret(text, 0, VELLIX_CARET_NEXT) == -1);
    check(VellixTextGetSelection(text, 0, 0, nullptr, 0) == -1);
    const vfuzz::Snapshot before(surface);
    check(VellixTextDraw(surface, 0, 0, text) == -1);
    check(std::memcmp(before.pixels, surface->pixels, before.size) == 0);
    check(VellixTextToSurface(text) == nullptr);
}

void trace_prepared(PreparedForm form, int src, int dst, const VellixTextOptions &o, const Encoded &text,
                    const char *markup) {
    if (!tracing) return;
    std::fprintf(stderr, "prepare form %d src %d dst %d wrap %d lines %d align %d tab %d flags %x:",
                 static_cast<int>(form), src, dst, static_cast<int>(o.wrap_width), static_cast<int>(o.max_lines),
                 static_cast<int>(o.align), static_cast<int>(o.tab_width), static_cast<unsigned>(o.flags));
    if (form == PreparedForm::kMarkup)
        for (const char *c = markup; *c; ++c) std::fprintf(stderr, " %02x", static_cast<unsigned char>(*c));
    else
        for (const unsigned *u = text.units; *u; ++u) std::fprintf(stderr, " %x", *u);
    std::fprintf(stderr, "\n");
}

// Makes a prepared text into a slot: from UTF-8, UNICODE or markup, with
// options from the input, checked against the model like a drawing call
// (but with the prepared texts' swap of the font alone), and, when asked,
// against a twin made first from identical copies (cold caches against
// warm ones: the same box, lines, pixels and destination).
void prepared_op(Input &in) {
    const unsigned how = in.byte();
    const auto form = static_cast<PreparedForm>(how % 3);
    const int src_index = static_cast<int>((how >> 2) % kDescs);
    const unsigned target = (how >> 4) & 3;
    const int dst_index = target == 0 ? -1 : target == 1 ? src_index
                                                         : static_cast<int>((src_index + target - 1) % kDescs);
    Slot &slot = slots[(how >> 6) & 1];
    const bool twice = how & 0x80;

    VellixTextOptions options;
    std::memset(&options, 0, sizeof options);
    const unsigned o1 = in.byte(), o2 = in.byte();
    options.flags = (o1 & (VELLIX_TEXT_NO_TAGS | VELLIX_TEXT_PER_CHARACTER)) | kDirections[(o1 >> 2) & 7];
    options.align = kAligns[(o1 >> 5) & 7];
    options.wrap_width = kWraps[o2 & 15];
    options.max_lines = kLineLimits[(o2 >> 4) & 7];
    const unsigned o3 = in.byte();
    options.tab_width = kTabWidths[o3 & 7];
    options.language = kLanguages[(o3 >> 3) & 3];
    options.fallbacks = kFallbackLists[(o3 >> 5) & 3];
    if (o3 == 0xFF) options.flags |= 0x100;  // unknown

    static Text text;
    static Encoded encoded;
    static char markup[kMaxUnits + 1];
    static unsigned model_units[kMaxModelUnits + 1];
    Sint32 length = 0;
    bool converted = true;
    if (form == PreparedForm::kMarkup) {
        const std::size_t n = in.byte() % kMaxUnits;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned c = in.byte();
            markup[i] = static_cast<char>(c ? c : 'x');
        }
        markup[n] = 0;
        fold_markup_sizes(markup);
        length = static_cast<Sint32>(std::strlen(markup));
        Uint16 *units = VellixMarkupToUNICODE(markup);
        converted = units != nullptr;
        std::size_t k = 0;
        for (const Uint16 *u = units; u && value_of(u) && k < kMaxModelUnits; ++u) model_units[k++] = value_of(u);
        if (units && value_of(units + k) != 0) {
            std::free(units);
            return;  // longer than the model takes
        }
        model_units[k] = 0;
        std::free(units);
    } else {
        read_text(in, text);
        fold_sizes(text);
        encoded.encode(text, form == PreparedForm::kUtf8 ? kUtf8 : kUnicode);
        std::size_t k = 0;
        for (; encoded.units[k]; ++k) model_units[k] = encoded.units[k];
        model_units[k] = 0;
        length = form == PreparedForm::kUtf8 ? static_cast<Sint32>(std::strlen(encoded.chars()))
                                             : static_cast<Sint32>(k);
    }
    trace_prepared(form, src_index, dst_index, options, encoded, markup);
    if (tracing) {
        const FontDesc &d = descs[src_index].real;
        std::fprintf(stderr, "  from %.12s size %d style %d alpha %d colour %d,%d,%d face %d\n", d.name,
                     static_cast<int>(d.size), static_cast<int>(d.style), static_cast<int>(d.alpha), d.r, d.g, d.b,
                     static_cast<int>(d.face_index));
    }

    Tracked &src = descs[src_index];
    Tracked *dst = dst_index < 0 ? nullptr : &descs[dst_index];
    if (dst && dst != &src) clear(*dst);
    free_slot(slot);
    // Refused before any walk: src and dst stay as they are.
    // Markup's elements are its only tags: it refuses to be taken without.
    const bool refused = !options_valid(options) || !converted ||
                         (form == PreparedForm::kMarkup && (options.flags & VELLIX_TEXT_NO_TAGS));

    static Outcome copied;
    static VellixText *copy = nullptr;
    if (twice && !refused) {
        deep_copy(copied.src, src.real);
        FontDesc *copy_dst = nullptr;
        if (dst == &src) copy_dst = &copied.src;
        else if (dst) copy_dst = (deep_copy(copied.dst, dst->real), &copied.dst);
        copy = prepare(form, encoded, markup, &copied.src, copy_dst, options);
        copied.result = copy ? 0 : -1;
        if (copy_dst != &copied.src) copied.src.history = nullptr;
    }

    start_output();
    VellixText *made = prepare(form, encoded, markup, &src.real, dst ? &dst->real : nullptr, options);
    const long reported = unended_report();
    if (refused) {
        check(made == nullptr && reported == 0);
        return;
    }
    if (twice) {
        check_outcome(copied, made ? 0 : -1, src, dst);
        release_outcome(copied, src, dst);
    }
    const bool tags = (options.flags & VELLIX_TEXT_NO_TAGS) == 0;
    apply_model(src, dst, model_units, made ? 0 : -1, reported, tags, true);
    if (!made) {
        VellixTextFree(copy);
        copy = nullptr;
        return;
    }
    slot.text = made;
    slot.length = length;
    const Box box = box_of(made, length);
    check_carets(made, length, box);
    if (options.wrap_width > 0) check(box.width == options.wrap_width);
    if (copy) {
        check(box_of(copy, length) == box);
        static unsigned char image[kSurfaceHeight * kSurfaceWidth * 4], twin_image[kSurfaceHeight * kSurfaceWidth * 4];
        SDL_Surface *surface = surfaces[3];
        SDL_SetClipRect(surface, nullptr);
        const vfuzz::Snapshot before(surface);
        check_drawing(copy, box, surface, 1, 1, twin_image, false);
        before.restore(surface);
        check_drawing(made, box, surface, 1, 1, image, true);
        check(std::memcmp(image, twin_image, before.size) == 0);
        before.restore(surface);
        VellixTextFree(copy);
        copy = nullptr;
    }
}

// Sets a paragraph property of a slot's text, how's bits 2-4 choosing
// which (1 wrap width, 2 alignment, 3 line spacing, 4 tab stops, 5 box),
// to a value from value: a value in range gives 0, one out of range -1; a
// stale text refuses every value.
void set_paragraph(Slot &slot, unsigned which, unsigned value) {
    VellixText *text = slot.text;
    int result = 0;
    bool valid = true;
    switch (which) {
    case 1: {
        const Sint32 wrap = kWraps[value & 15];
        valid = wrap >= 0 && wrap <= 32767;
        result = VellixTextSetWrapWidth(text, wrap);
        break;
    }
    case 2: {
        const Sint32 align = kAligns[value & 7];
        valid = align <= VELLIX_ALIGN_END;
        result = VellixTextSetAlign(text, align);
        break;
    }
    case 3: {
        const Sint32 extra = value == 255 ? -1 : static_cast<Sint32>(value % 40);
        valid = extra >= 0;
        result = VellixTextSetLineSpacing(text, extra);
        if (valid && extra > 0) slot.loose = !slot.stale;
        break;
    }
    case 4: {
        VellixTabStop stops[3];
        const int count = static_cast<int>(value & 3);
        for (int i = 0; i < count; ++i) stops[i] = {static_cast<Sint32>((value >> 2) * (i + 1) * 3), static_cast<Sint32>((value >> i) & 3)};
        valid = value != 0xFF;
        if (!valid) stops[0].align = 4;
        result = VellixTextSetTabStops(text, stops, valid ? count : 1);
        break;
    }
    default: {
        const Sint32 valign = static_cast<Sint32>(value >> 6);
        valid = valign <= VELLIX_VALIGN_BOTTOM;
        result = VellixTextSetBox(text, static_cast<Sint32>(value % 64), valign);
        if (valid && value % 64 > 0) slot.loose = !slot.stale;
        break;
    }
    }
    if (tracing) std::fprintf(stderr, "  set %u to %u: %d\n", which, value, result);
    check(result == (valid && !slot.stale ? 0 : -1));
}

// Uses a prepared text made earlier: sets a paragraph property (see
// set_paragraph), draws it onto a surface and queries it, or frees it.  One
// made before the last restart refuses everything.
void use_prepared_op(Input &in) {
    const unsigned how = in.byte();
    Slot &slot = slots[how & 1];
    const unsigned which = (how >> 2) & 7;
    const unsigned value = which >= 1 && which <= 5 ? in.byte() : 0;
    const unsigned where = in.byte();
    SDL_Surface *surface = surfaces[where & 3];
    SDL_SetClipRect(surface, &kClips[(where >> 2) & 3]);
    const int x = static_cast<int>(in.byte() % 48) - 16;
    const int y = static_cast<int>(in.byte() % 32) - 8;
    if (tracing)
        std::fprintf(stderr, "use slot %u%s at %d,%d depth %d clip %u\n", how & 1, (how & 2) ? ", free" : "", x, y,
                     surface->format->BitsPerPixel, (where >> 2) & 3);
    if (!slot.text) return;
    if (which >= 1 && which <= 5) set_paragraph(slot, which, value);
    if (slot.stale) {
        check_stale(slot.text, surface);
    } else {
        static unsigned char image[kSurfaceHeight * kSurfaceWidth * 4];
        const Box box = box_of(slot.text, slot.length, slot.loose);
        if (which >= 1 && which <= 5) check_carets(slot.text, slot.length, box);
        check_drawing(slot.text, box, surface, x, y, image, true);
    }
    if (how & 2) free_slot(slot);
}

// ---------------------------------------------------------------------------
// Operations

FontChangeRecord default_history_record;  // not from the allocator: freeing it shows

void set_fields(FontDesc &desc, Input &in) {
    const unsigned what = in.byte();
    if (what & 1) {
        // As a host writes a name: the bytes after the terminator stay.
        const char *name = kNames[in.byte() % 12];
        std::memcpy(desc.name, name, std::strlen(name) + 1);
    }
    if (what & 2) desc.size = kSizes[in.byte() % 12];
    if (what & 4) desc.style = static_cast<Sint32>(in.byte() & 7);
    if (what & 8) desc.alpha = kAlphas[in.byte() & 3];
    if (what & 16) {
        desc.r = static_cast<Uint8>(in.byte());
        desc.g = static_cast<Uint8>(in.byte());
        desc.b = static_cast<Uint8>(in.byte());
    }
    if (what & 32) desc.face_index = kFaceIndexes[in.byte() & 3];
    if (what & 64) desc.face = nullptr;
}

void restart() {
    SDL_DoneFreeType();
    release_variant_copies();
    check(SDL_InitFreeType() == 0);
    check(SDL_DefaultFont.face == nullptr);
    // Faces are gone; histories stay with their descriptions, prepared
    // texts with the host.
    for (Tracked &t : descs) t.real.face = t.shadow.face = nullptr;
    for (Slot &slot : slots) slot.stale = slot.text != nullptr;
}

void run_op(Input &in) {
    const unsigned op = in.byte();
    if (tracing && op % 12 > 3 && op % 12 < 10) std::fprintf(stderr, "op %u\n", op % 12);
    switch (op % 12) {
    case 0:
    case 1:
    case 2:
    case 3: {
        // Draw (0, 1) or measure (2, 3) a text.
        static TextCall call;
        static Text text;
        const unsigned how = in.byte();
        call.drawing = op % 12 < 2;
        call.form = static_cast<Form>(how % 5);
        call.src = static_cast<int>((how >> 3) % kDescs);
        const unsigned target = (how >> 5) & 3;
        call.dst = target == 0 ? -1 : target == 1 ? call.src
                                                  : static_cast<int>((call.src + target - 1) % kDescs);
        const unsigned where = in.byte();
        call.surface = surfaces[where & 3];
        SDL_SetClipRect(call.surface, &kClips[(where >> 2) & 3]);
        call.twice = where & 0x10;
        call.marker = where & 0x20;
        call.x = static_cast<int>(in.byte() % 48) - 8;
        call.y = static_cast<int>(in.byte() % 32) - 4;
        if (call.form == kMarkup) {
            static char markup[kMaxUnits + 1];
            std::size_t n = in.byte() % kMaxUnits;
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned c = in.byte();
                markup[i] = static_cast<char>(c ? c : 'x');
            }
            markup[n] = 0;
            Uint16 *converted = VellixMarkupToUNICODE(markup);
            if (!converted) return;
            text.clear();
            for (const Uint16 *u = converted; value_of(u); ++u) text.push(value_of(u));
            std::free(converted);
            call.form = kUnicode;
        } else {
            read_text(in, text);
        }
        fold_sizes(text);
        call.text.encode(text, call.form);
        text_op(call);
        break;
    }
    case 4: {
        // A tag applied directly, in any mode.
        static Text text;
        static Uint16 units[kMaxUnits + 1];
        Tracked &t = descs[in.byte() % kDescs];
        const int mode = kModes[in.byte() & 3];
        read_text(in, text);
        fold_sizes(text);
        if (text.length == 0) text.push(8);
        for (std::size_t i = 0; i <= text.length; ++i) {
            auto *bytes = reinterpret_cast<unsigned char *>(&units[i]);
            bytes[0] = static_cast<unsigned char>(text.values[i] >> 8);
            bytes[1] = static_cast<unsigned char>(text.values[i]);
        }
        FontChangeRecord *const real_head = t.real.history, *const shadow_head = t.shadow.history;
        const int count = VellixFormatTagProc(units, &t.real, mode);
        check(count == VellixFormatTagProc(units, &t.shadow, mode));
        const bool real_pushed = t.real.history != real_head && t.real.history && t.real.history->next == real_head;
        const bool shadow_pushed =
            t.shadow.history != shadow_head && t.shadow.history && t.shadow.history->next == shadow_head;
        check(real_pushed == shadow_pushed);
        check((t.real.history != real_head) == (t.shadow.history != shadow_head));
        if (shadow_pushed) t.records.push_back(nullptr);
        else if (t.shadow.history != shadow_head) t.records.pop_back();
        break;
    }
    case 5: clear(descs[in.byte() % kDescs]); break;
    case 6: restart(); break;
    case 7: {
        // The host changes the default description.
        const unsigned what = in.byte();
        set_fields(SDL_DefaultFont, in);
        if (what & 1) vfuzz::default_font_available = !vfuzz::default_font_available;
        if (what & 2) VellixGetFontFace(&SDL_DefaultFont);
        if (what & 4) SDL_DefaultFont.history = (what & 8) ? &default_history_record : nullptr;
        break;
    }
    case 8: {
        filter = kFilters[in.byte() % 3];
        VellixLoad_Filter = filter;
        break;
    }
    case 10: prepared_op(in); break;
    case 11: use_prepared_op(in); break;
    default: {
        // The host changes a description's fields (never its history).
        Tracked &t = descs[in.byte() % kDescs];
        const unsigned face = in.byte();
        set_fields(t.real, in);
        if (face & 1) VellixGetFontFace(&t.real);
        FontChangeRecord *const history = t.shadow.history;
        std::memcpy(&t.shadow, &t.real, sizeof t.shadow);
        t.shadow.history = history;
    }
    }
    compare_all();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    vfuzz::load_fonts();
    tracing = std::getenv("FUZZ_CALLS_TRACE") != nullptr;
    FILE *memory = fmemopen(output, sizeof output, "w");
    if (!memory) std::abort();
    stdout = memory;
    for (int i = 0; i < 4; ++i) {
        surfaces[i] = vfuzz::make_surface(kSurfaceWidth, kSurfaceHeight, kDepths[i]);
        patterns[i] = new vfuzz::Snapshot(surfaces[i]);
    }
    default_history_record.next = nullptr;
    // The introducer and a flags unit of 0: a record that changes nothing.
    default_history_record.units[0] = 0x0800;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in{data, size};
    size_budget = 0;
    variant_loads = 0;
    filter = calls_filter;
    VellixLoad_Filter = filter;
    vfuzz::default_font_available = true;
    for (Tracked &t : descs) reset_tracked(t);
    // Start-up writes the default's name and its terminator only.
    std::memset(SDL_DefaultFont.name, 0, sizeof SDL_DefaultFont.name);
    // What an input draws stays on the surfaces for its next operations,
    // not for the next input.
    for (int i = 0; i < 4; ++i) patterns[i]->restore(surfaces[i]);
    check(SDL_InitFreeType() == 0);

    for (std::size_t n = 0; n < kMaxOps && in.more(); ++n) run_op(in);

    for (Tracked &t : descs) clear(t);
    SDL_DefaultFont.history = nullptr;
    SDL_DoneFreeType();
    // Freeing a prepared text is safe after shut-down.
    for (Slot &slot : slots) free_slot(slot);
    release_variant_copies();
    VellixLoad_Filter = VellixFaceLoad_FileFilter;
    return 0;
}
