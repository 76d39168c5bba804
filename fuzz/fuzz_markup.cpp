// Fuzzes the readable-markup converter on arbitrary bytes.
//
// Input: the markup itself, up to its first zero byte (the converter takes a
// C string), held in an allocation of exactly its size so that a read past
// the terminator shows.
//
// Checked, with abort():
//   - a null result leaves "markup error at byte N: <problem>" in SDL's
//     error string, N a byte offset inside the markup;
//   - a text result leaves SDL's error string as it was, and is a UNICODE
//     text whose every U+0008 starts a complete tag: walked with the tag
//     processor in the recording mode, each tag's count is the length its
//     syntax gives and ends before the terminator;
//   - every step back has an element of its own to close (the record it
//     pops was pushed by this text), so none reaches an empty history and
//     prints its complaint; the records left at the end are the elements
//     left open.
#include "vellix.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using vfuzz::check;
using vfuzz::tag_length;
using vfuzz::value_of;

constexpr const char kUntouched[] = "error string before the conversion";
constexpr const char kErrorPrefix[] = "markup error at byte ";

// A null result: the error names a byte of the markup.
void check_error(std::size_t length) {
    const char *error = SDL_GetError();
    check(std::strncmp(error, kErrorPrefix, sizeof kErrorPrefix - 1) == 0);
    const char *digits = error + sizeof kErrorPrefix - 1;
    char *after = nullptr;
    const unsigned long offset = std::strtoul(digits, &after, 10);
    check(after != digits && *digits >= '0' && *digits <= '9');
    check(after[0] == ':' && after[1] == ' ' && after[2] != 0);
    check(offset < length);
}

// A text result: walks it as drawing would, every tag through the processor.
void check_text(const Uint16 *text) {
    long end = 0;
    while (value_of(&text[end]) != 0) ++end;

    static FontDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.r = desc.g = desc.b = desc.alpha = 255;
    desc.size = 14;
    std::strcpy(desc.name, "font.ttf");

    long open = 0;
    long at = 0;
    while (at < end) {
        if (value_of(&text[at]) != 0x0008) {
            ++at;
            continue;
        }
        const long expected = tag_length(text + at);
        check(expected > 0 && at + expected <= end);
        const bool step_back = (value_of(&text[at + 1]) & 0xFF) == TAG_STEP_BACK;
        FontChangeRecord *const head = desc.history;
        if (step_back) check(open > 0 && head != nullptr);
        FontChangeRecord *const older = head ? head->next : nullptr;  // a step back frees head

        const int count = VellixFormatTagProc(text + at, &desc, 1);
        check(count == expected);
        check(std::memchr(desc.name, 0, sizeof desc.name) != nullptr);
        if (step_back) {
            check(desc.history == older);
            --open;
        } else {
            check(desc.history != nullptr && desc.history->next == head);
            ++open;
        }
        at += count;
    }
    check(VellixClearFontChangeHistory(&desc) == open);
    check(desc.history == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    vfuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const void *zero = std::memchr(data, 0, size);
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t *>(zero) - data) : size;
    char *markup = static_cast<char *>(std::malloc(length + 1));
    check(markup != nullptr);
    std::memcpy(markup, data, length);
    markup[length] = 0;

    SDL_SetError("%s", kUntouched);
    Uint16 *text = VellixMarkupToUNICODE(markup);
    if (text) {
        check(std::strcmp(SDL_GetError(), kUntouched) == 0);
        check_text(text);
        std::free(text);
    } else {
        check_error(length);
    }
    std::free(markup);
    return 0;
}
