// The script each character of a paragraph is shaped in.
#include "layout/script_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds short code point sequences to resolve_scripts and compares the script written for each
// character with a table of expected answers.
constexpr Uint32 kAlef = 0x05D0, kBet = 0x05D1;
constexpr Uint32 kCyrillicA = 0x0430, kCombiningAcute = 0x0301;
constexpr Uint32 kDevaNa = 0x0928, kDevaMa = 0x092E, kDanda = 0x0964;

// C is expected only in the row with no letter to lend its script; elsewhere neutrals and marks
// take a real one.
constexpr hb_script_t L = HB_SCRIPT_LATIN, H = HB_SCRIPT_HEBREW, C = HB_SCRIPT_COMMON, Y = HB_SCRIPT_CYRILLIC,
                      D = HB_SCRIPT_DEVANAGARI;

std::vector<Uint32> units(std::initializer_list<Uint32> code_points) { return code_points; }

struct ScriptCase {
    const char *name;
    std::vector<Uint32> text;
    // One entry per element of text, in the same order.
    std::vector<hb_script_t> scripts;
};

TEST(ResolveScripts, CommonAndInheritedTakeTheSurroundingScript) {
    // In the nested row, ')' follows the Latin b yet resolves to H like its '(', and ']' returns
    // to L like its '['.
    const ScriptCase cases[] = {
        {"one script", units({'a', ' ', 'b'}), {L, L, L}},
        {"leading neutrals take the first script", units({' ', '1', 'a'}), {L, L, L}},
        {"a space after a word stays with it", units({'a', ' ', kAlef, kBet}), {L, L, H, H}},
        {"no script at all", units({'1', ' ', '!'}), {C, C, C}},
        {"a combining mark takes its base's script", units({kCyrillicA, kCombiningAcute, 'a'}), {Y, Y, L}},
        {"danda in devanagari", units({kDevaNa, kDevaMa, kDanda, ' ', 'a'}), {D, D, D, D, L}},
        {"brackets around another script", units({'a', ' ', '(', kAlef, kBet, ')', ' ', 'b'}), {L, L, L, H, H, L, L, L}},
        {"leading bracket pair", units({'(', kAlef, ')', 'a'}), {H, H, H, L}},
        {"nested brackets close in order", units({'a', '[', kAlef, '(', 'b', ')', kBet, ']', '.'}), {L, L, H, H, L, H, H, L, L}},
        {"an unpaired closing bracket is a neutral", units({kAlef, ')', 'a'}), {H, H, L}},
        {"empty", {}, {}},
    };
    for (const ScriptCase &c : cases) {
        // A mismatch doesn't stop the loop, so the trace tells which row failed.
        SCOPED_TRACE(c.name);
        // Sized beforehand because resolve_scripts writes through a bare pointer; no row expects
        // HB_SCRIPT_INVALID, so a skipped character fails the comparison.
        std::vector<hb_script_t> scripts(c.text.size(), HB_SCRIPT_INVALID);
        vellix::detail::resolve_scripts(c.text.data(), static_cast<Sint32>(c.text.size()), scripts.data());
        EXPECT_EQ(scripts, c.scripts);
    }
}

}  // namespace
