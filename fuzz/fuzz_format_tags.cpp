// Fuzzes the tag processor on arbitrary unit arrays, in every mode, with one
// description whose history is carried from text to text.
//
// Input: a first byte that shapes the starting description, then segments
// of [header][length][payload]:
//   header bits 0-2  the mode (index into kModes)
//          bit  3    payload is bytes, one unit each (as ASCII text carries
//                    tags); otherwise big-endian 16-bit units
//          bit  4    length counts 64-unit blocks, for long names
//          bit  5    also hand the processor the text's first unit directly,
//                    whatever it is
// Each payload, ended by a zero unit, is walked the way measuring and
// drawing walk a text: every U+0008 goes to the processor.  Checked after
// each call, with abort():
//   - the count never passes the terminating unit, is at least 1 for a tag,
//     is the tag's full length when the tag is complete, and stops exactly
//     on the terminator when the text cuts the tag short;
//   - a unit other than U+0008 gives 0 and leaves the description as it was;
//   - the name field holds a zero byte within its 8192 bytes;
//   - the history changed by at most one push or one pop, as the mode says;
//     pushes minus pops equals what clearing counts at the end.
#include "vellix.h"
#include "fuzz_support.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kModes[8] = {1, 0, 2, -1, INT_MAX, INT_MIN, 1, 1};
constexpr std::size_t kMaxUnits = 64 * 255;

Uint16 be_unit(unsigned value) {
    Uint16 unit;
    auto *bytes = reinterpret_cast<unsigned char *>(&unit);
    bytes[0] = static_cast<unsigned char>(value >> 8);
    bytes[1] = static_cast<unsigned char>(value);
    return unit;
}

using vfuzz::check;
using vfuzz::tag_length;
using vfuzz::value_of;

struct Walk {
    FontDesc desc;
    long pushes = 0;
    long pops = 0;

    // One tag at text[at]; end is the terminator's position.  Returns the
    // processor's count.
    long tag(const Uint16 *text, long at, long end, int mode) {
        FontChangeRecord *const head = desc.history;
        FontChangeRecord *const older = head ? head->next : nullptr;
        const long expected = tag_length(text + at);
        const bool complete = expected > 0;
        const bool step_back = complete && (value_of(&text[at + 1]) & 0xFF) == TAG_STEP_BACK;

        const int count = VellixFormatTagProc(text + at, &desc, mode);

        check(count >= 1 && at + count <= end);
        if (complete) check(count == expected);
        else check(at + count == end);
        check(std::memchr(desc.name, 0, sizeof desc.name) != nullptr);

        if (desc.history != head) {
            if (head && desc.history == older) {
                check(step_back && mode != 0);
                ++pops;
            } else {
                check(desc.history && desc.history->next == head);
                check(mode == 1 && !step_back);
                ++pushes;
            }
        } else if (complete && mode == 1 && !step_back) {
            check(false);  // every complete tag in mode 1 pushes one record
        } else if (step_back && mode != 0) {
            check(head == nullptr);  // a step back pops when it can
        }
        return count;
    }

    void text(const Uint16 *text, long end, int mode) {
        long at = 0;
        while (at < end) at += value_of(&text[at]) == 0x0008 ? tag(text, at, end, mode) : 1;
    }

    // Any unit other than U+0008: 0, and the description untouched.
    void not_a_tag(const Uint16 *text, int mode) {
        static FontDesc before;
        std::memcpy(&before, &desc, sizeof desc);
        check(VellixFormatTagProc(text, &desc, mode) == 0);
        check(std::memcmp(&before, &desc, sizeof desc) == 0);
    }
};

void start_description(FontDesc &desc, std::uint8_t shape) {
    std::memset(&desc, 0, sizeof desc);
    desc.r = desc.g = desc.b = (shape & 1) ? 0 : 255;
    desc.alpha = (shape & 2) ? 0 : 255;
    desc.style = (shape & 4) ? -1 : 0;
    desc.size = (shape & 8) ? INT_MAX : 14;
    desc.face_index = (shape & 16) ? -1 : 0;
    if (shape & 32) {
        // The longest name the field holds, with bytes that sign-extend.
        std::memset(desc.name, (shape & 64) ? 0xE9 : 'a', VELLIX_NAME_SIZE - 1);
    } else {
        std::strcpy(desc.name, "font.ttf");
        // Leftovers of an earlier, longer name after the terminator.
        if (shape & 64) std::memset(desc.name + 9, 0x01, 100);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    vfuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    static Walk walk;
    walk.pushes = walk.pops = 0;
    start_description(walk.desc, data[0]);

    static Uint16 text[kMaxUnits + 1];
    std::size_t at = 1;
    while (at + 2 <= size) {
        const std::uint8_t header = data[at];
        std::size_t length = data[at + 1];
        at += 2;
        if (header & 0x10) length *= 64;
        const bool bytes = header & 0x08;
        const std::size_t available = bytes ? size - at : (size - at) / 2;
        if (length > available) length = available;

        long end = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned value = bytes ? data[at + i] : (data[at + 2 * i] << 8) | data[at + 2 * i + 1];
            text[i] = be_unit(value);
        }
        text[length] = 0;
        at += bytes ? length : 2 * length;
        while (value_of(&text[end]) != 0) ++end;

        const int mode = kModes[header & 7];
        if ((header & 0x20) && value_of(&text[0]) != 0x0008) walk.not_a_tag(text, mode);
        walk.text(text, end, mode);
    }

    check(VellixClearFontChangeHistory(&walk.desc) == walk.pushes - walk.pops);
    check(walk.desc.history == nullptr);
    check(VellixClearFontChangeHistory(&walk.desc) == 0);
    return 0;
}
