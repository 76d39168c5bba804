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

// Kept code points also say, in one comparison, whether they go on in
// the script in force: (current ^ script) & mask is 0 for a character of
// that script (mask all ones) and for one of no script and no bracket,
// which takes any (mask 0).  A bracket never does.
struct GoesOn {
    Uint32 script;
    Uint32 mask;
};

struct KeptProperties {
    Properties of[kKeptProperties];
    GoesOn goes_on[kKeptProperties];
    KeptProperties() {
        hb_unicode_funcs_t *unicode = hb_unicode_funcs_get_default();
        for (Uint32 c = 0; c < kKeptProperties; ++c) {
            of[c] = Properties{hb_unicode_script(unicode, c), fribidi_get_bracket(c)};
            if (has_own_script(of[c].script)) {
                goes_on[c] = GoesOn{static_cast<Uint32>(of[c].script), ~0u};
            } else if (of[c].bracket == FRIBIDI_NO_BRACKET) {
                goes_on[c] = GoesOn{0, 0};
            } else {
                goes_on[c] = GoesOn{kNoScript, ~0u};
            }
        }
    }
    // Equal to no script in force, not even HB_SCRIPT_INVALID.
    static constexpr Uint32 kNoScript = 0xFFFFFFFFu;
};

const KeptProperties &kept_properties() {
    static const KeptProperties kept;
    return kept;
}

Properties properties(const KeptProperties &kept, hb_unicode_funcs_t *unicode, Uint32 c) {
    if (c < kKeptProperties) return kept.of[c];
    const hb_script_t script = hb_unicode_script(unicode, c);
    return Properties{script, has_own_script(script) ? FRIBIDI_NO_BRACKET : fribidi_get_bracket(c)};
}

// The state of one paragraph's resolution: the script in force and the
// open brackets.
class Resolver {
public:
    Resolver(const Uint32 *text, hb_script_t *scripts) : text_(text), scripts_(scripts) {}

    void resolve(Sint32 length) {
        const KeptProperties &kept = kept_properties();
        const Uint32 *const text = text_;
        hb_script_t *const scripts = scripts_;
        for (Sint32 i = 0; i < length; ++i) {
            // Most characters of a run go on in its script, or are spaces
            // and punctuation that take it.
            const hb_script_t current = current_;
            for (; i < length; ++i) {
                const Uint32 c = text[i];
                // One test for letters and spaces alike: they alternate as
                // words do, which a branch on each would mispredict.
                if (c >= kKeptProperties) break;
                const GoesOn &on = kept.goes_on[c];
                if (((static_cast<Uint32>(current) ^ on.script) & on.mask) != 0) break;
                scripts[i] = current;
            }
            if (i < length) take(kept, i);
        }
        if (current_ == HB_SCRIPT_INVALID) {
            for (Sint32 j = 0; j < length; ++j) scripts_[j] = HB_SCRIPT_COMMON;
        }
    }

private:
    // Until the first character with a script, characters are marked
    // HB_SCRIPT_INVALID and filled in when it comes.  A closing bracket
    // reads its opening bracket's entry, which that filling has updated too.
    __attribute__((noinline)) void take(const KeptProperties &kept, Sint32 i) {
        const Properties props = properties(kept, unicode_, text_[i]);
        hb_script_t script = props.script;
        if (has_own_script(script)) {
            if (current_ == HB_SCRIPT_INVALID) {
                for (Sint32 j = 0; j < i; ++j) scripts_[j] = script;
            }
            current_ = script;
            scripts_[i] = script;
            return;
        }
        script = current_;
        const FriBidiBracketType bracket = props.bracket;
        if (bracket != FRIBIDI_NO_BRACKET) {
            const Uint32 id = FRIBIDI_BRACKET_ID(bracket);
            if (FRIBIDI_IS_BRACKET_OPEN(bracket)) {
                if (depth_ < kBracketDepth) open_[depth_++] = OpenBracket{id, i};
            } else {
                // The nearest open bracket of the pair closes, and the ones
                // opened inside it are given up.
                for (int level = depth_ - 1; level >= 0; --level) {
                    if (open_[level].id != id) continue;
                    script = scripts_[open_[level].position];
                    current_ = script;
                    depth_ = level;
                    break;
                }
            }
        }
        scripts_[i] = script;
    }

    const Uint32 *const text_;
    hb_script_t *const scripts_;
    hb_unicode_funcs_t *const unicode_ = hb_unicode_funcs_get_default();
    hb_script_t current_ = HB_SCRIPT_INVALID;
    OpenBracket open_[kBracketDepth];
    int depth_ = 0;
};

}  // namespace

void resolve_scripts(const Uint32 *text, Sint32 length, hb_script_t *scripts) {
    Resolver(text, scripts).resolve(length);
}

}  // namespace vellix::detail
