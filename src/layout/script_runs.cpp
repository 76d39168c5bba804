// Script itemization over HarfBuzz's script property, with brackets paired
// by FriBidi's bracket property (the Unicode Bidi_Paired_Bracket data).
#include "layout/script_runs.h"

#include <fribidi.h>

namespace vellix::detail {
namespace {

bool has_own_script(hb_script_t script) {
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

// Open brackets waiting for their closing one.  Deeper nesting than this is
// not paired: such brackets simply take the script around them.
constexpr int kBracketDepth = 64;

struct OpenBracket {
    Uint32 id;  // the opening bracket's code point, as FriBidi names the pair
    Sint32 position;
};

// Latin text asks the same few hundred code points over and over: their
// script and bracket property are read from HarfBuzz and FriBidi once and
// kept, and the libraries answer the rest.
constexpr Uint32 kKeptProperties = 0x0300;

struct Properties {
    hb_script_t script;
    FriBidiBracketType bracket;
};

struct KeptProperties {
    Properties of[kKeptProperties];
    KeptProperties() {
        hb_unicode_funcs_t *unicode = hb_unicode_funcs_get_default();
        for (Uint32 c = 0; c < kKeptProperties; ++c) of[c] = Properties{hb_unicode_script(unicode, c), fribidi_get_bracket(c)};
    }
};

Properties properties(hb_unicode_funcs_t *unicode, Uint32 c) {
    static const KeptProperties kept;
    if (c < kKeptProperties) return kept.of[c];
    const hb_script_t script = hb_unicode_script(unicode, c);
    return Properties{script, has_own_script(script) ? FRIBIDI_NO_BRACKET : fribidi_get_bracket(c)};
}

}  // namespace

// Until the first character with a script, characters are marked
// HB_SCRIPT_INVALID and filled in when it comes.  A closing bracket reads
// its opening bracket's entry, which that filling has updated too.
void resolve_scripts(const Uint32 *text, Sint32 length, hb_script_t *scripts) {
    hb_unicode_funcs_t *unicode = hb_unicode_funcs_get_default();
    hb_script_t current = HB_SCRIPT_INVALID;
    OpenBracket open[kBracketDepth];
    int depth = 0;

    for (Sint32 i = 0; i < length; ++i) {
        const Properties props = properties(unicode, text[i]);
        hb_script_t script = props.script;
        if (has_own_script(script)) {
            if (current == HB_SCRIPT_INVALID) {
                for (Sint32 j = 0; j < i; ++j) scripts[j] = script;
            }
            current = script;
            scripts[i] = script;
            continue;
        }
        script = current;
        const FriBidiBracketType bracket = props.bracket;
        if (bracket != FRIBIDI_NO_BRACKET) {
            const Uint32 id = FRIBIDI_BRACKET_ID(bracket);
            if (FRIBIDI_IS_BRACKET_OPEN(bracket)) {
                if (depth < kBracketDepth) open[depth++] = OpenBracket{id, i};
            } else {
                // The nearest open bracket of the pair closes, and the ones
                // opened inside it are given up.
                for (int level = depth - 1; level >= 0; --level) {
                    if (open[level].id != id) continue;
                    script = scripts[open[level].position];
                    current = script;
                    depth = level;
                    break;
                }
            }
        }
        scripts[i] = script;
    }
    if (current == HB_SCRIPT_INVALID) {
        for (Sint32 j = 0; j < length; ++j) scripts[j] = HB_SCRIPT_COMMON;
    }
}

}  // namespace vellix::detail
