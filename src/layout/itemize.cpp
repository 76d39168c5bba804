// Itemizing: the shared text walk turns the source into characters and
// runs, with tags, faces and fallbacks exactly as the drawing calls take
// them.
#include "layout/itemize.h"

#include "core/font_desc.h"
#include "core/messages.h"

namespace vellix::detail {
namespace {

constexpr Uint32 kLineFeed = 0x000A;
constexpr Uint32 kCarriageReturn = 0x000D;
constexpr Uint32 kTab = 0x0009;
constexpr Uint32 kLineSeparator = 0x2028;
constexpr Uint32 kParagraphSeparator = 0x2029;

// White space that hangs past the end of a wrapped line: the space, the tab
// and the other spaces that UAX #14 lets a line break after (not the
// no-break ones).
bool hangs(Uint32 c) {
    if (c < 0x1680) return c == 0x0020 || c == kTab;
    return c == 0x0020 || c == kTab || c == 0x1680 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x205F ||
           c == 0x3000;
}

bool same_paint(const Run &run, const FaceCacheEntry *face, const FontDesc &work) {
    const GlyphPaint &p = run.paint;
    return run.face == face && p.r == work.r && p.g == work.g && p.b == work.b && p.alpha == work.alpha &&
           p.italic == ((work.style & STYLE_ITALIC) != 0) && p.bold == ((work.style & STYLE_BOLD) != 0 && face) &&
           run.underline == ((work.style & STYLE_UNDERLINE) != 0) &&
           run.strike == ((work.style & STYLE_STRIKETHROUGH) != 0);
}

class Itemizer {
public:
    Itemizer(VellixText &text, const WalkSource &source, const TextWalk &walk)
        : text_(text), source_(source), walk_(walk) {
        // The name's 8192 bytes are left unwritten: they are read only once
        // have_last_ is set, when a whole key has been copied in.
        last_key_.size = 0;
        last_key_.face_index = 0;
    }

    void face(const FaceCacheEntry &) {}

    // A printable character in the face the walk chose for it; U+2028 and
    // U+2029 end lines instead.  Its glyphs are the shapers' to find.
    void glyph(const FontDesc &work, const WalkStep &step) {
        const bool ends_line = step.code_point == kLineSeparator || step.code_point == kParagraphSeparator;
        add(step.code_point, step.at, step.units, ends_line ? CharKind::line_end : CharKind::printable, work,
            step.face);
    }

    // The control characters the walk skips: tabs and line ends take their
    // part in the layout, the others are kept only for their offsets.
    void control(const FontDesc &work, Uint32 code_point, const Uint16 *at) {
        // CR LF is one line end.
        if (code_point == kLineFeed && last_cr_ && at == last_cr_ + 1 && !text_.chars.empty()) {
            Char &cr = text_.chars.back();
            cr.length = static_cast<Uint8>(offset(at + 1) - cr.offset);
            cr.code_point = kLineFeed;
            last_cr_ = nullptr;
            return;
        }
        CharKind kind = CharKind::control;
        if (code_point == kTab) kind = CharKind::tab;
        if (code_point == kLineFeed || code_point == kCarriageReturn) kind = CharKind::line_end;
        add(code_point, at, 1, kind, work, face_in_force(work));
        if (code_point == kCarriageReturn) last_cr_ = at;
    }

    // The state at the end of the text: the run an empty last line uses.
    void finish(const FontDesc &work) {
        FaceCacheEntry *face = face_in_force(work);
        text_.end_run = run_for(work, face);
    }

    bool failed() const { return failed_; }

private:
    Sint32 offset(const Uint16 *at) const {
        const std::ptrdiff_t unit = at - source_.units;
        return source_.offsets ? source_.offsets[unit] : static_cast<Sint32>(unit);
    }

    // The character, written in place at the end of the text's characters
    // (null when memory runs out).
    Char *add(Uint32 code_point, const Uint16 *at, int units, CharKind kind, const FontDesc &work,
              FaceCacheEntry *face) {
        const Uint32 run = run_for(work, face);
        // Everything read before the record is cleared, which the compiler
        // can't tell from the other memory it would read again.
        const std::ptrdiff_t unit = at - source_.units;
        Sint32 start = static_cast<Sint32>(unit);
        Sint32 end = start + units;
        if (source_.offsets) {
            start = source_.offsets[unit];
            end = source_.offsets[unit + units];
        }
        Char *c = text_.chars.append();
        if (!c) {
            failed_ = true;
            return nullptr;
        }
        c->code_point = code_point;
        c->offset = start;
        c->length = static_cast<Uint8>(end - start);
        c->kind = kind;
        c->hangs = hangs(code_point);
        c->run = run;
        if (kind != CharKind::line_end || code_point != kCarriageReturn) last_cr_ = nullptr;
        return c;
    }

    // The run of the characters drawn from here: the current one while face
    // and paint stay, a new one otherwise.
    Uint32 run_for(const FontDesc &work, FaceCacheEntry *face) {
        // The paint stays while the walk leaves the working copy alone.
        if (have_run_ && run_at_ == walk_.changes() && run_face_ == face && !text_.runs.empty())
            return static_cast<Uint32>(text_.runs.size() - 1);
        have_run_ = true;
        run_at_ = walk_.changes();
        run_face_ = face;
        return find_run(work, face);
    }

    // A new run is rare beside the characters it serves: kept out of line,
    // so that run_for's test stays in the itemizer's loop.
    __attribute__((noinline)) Uint32 find_run(const FontDesc &work, FaceCacheEntry *face) {
        if (!text_.runs.empty() && same_paint(text_.runs.back(), face, work))
            return static_cast<Uint32>(text_.runs.size() - 1);
        Run run;
        std::memset(&run, 0, sizeof run);
        run.face = face;
        run.colour = face && face->face && FT_HAS_COLOR(face->face);
        run.paint.r = work.r;
        run.paint.g = work.g;
        run.paint.b = work.b;
        run.paint.alpha = work.alpha;
        run.paint.italic = (work.style & STYLE_ITALIC) != 0;
        run.paint.bold = (work.style & STYLE_BOLD) != 0 && face;
        run.paint.bold_offset = face ? face->bold_offset : 0;
        run.underline = (work.style & STYLE_UNDERLINE) != 0;
        run.strike = (work.style & STYLE_STRIKETHROUGH) != 0;
        if (face) {
            if (run.strike) set_strike_bar(run, face);
            run.underline_height = face->underline_height;
            run.line_skip = face->line_skip;
            run.ascender = face->face && face->face->size ? static_cast<Sint32>(face->face->size->metrics.ascender >> 6) : 0;
        }
        if (!text_.runs.push(run)) failed_ = true;
        return static_cast<Uint32>(text_.runs.size() - 1);
    }

    // The walk resolves faces only for printable characters; at a control
    // character the face in force is the working copy's when its key still
    // matches, or what its key resolves to (without messages: the plain
    // calls print none for control characters either).
    // The answer is kept until the walk next changes the working copy.
    FaceCacheEntry *face_in_force(const FontDesc &work) {
        if (have_answer_ && answered_at_ == walk_.changes()) return answer_;
        answer_ = find_face_in_force(work);
        answered_at_ = walk_.changes();
        have_answer_ = true;
        return answer_;
    }

    FaceCacheEntry *find_face_in_force(const FontDesc &work) {
        // The walk knows when it compared the key with its face already.
        if (FaceCacheEntry *checked = walk_.checked_face()) return checked;
        if (work.face && same_font_key(work, work.face->key)) return work.face;
        if (have_last_ && same_font_key(work, last_key_)) return last_face_;
        copy_font_key(last_key_, work);
        have_last_ = true;
        last_face_ = quiet_face(work);
        return last_face_;
    }

    VellixText &text_;
    const WalkSource &source_;
    const Uint16 *last_cr_ = nullptr;
    bool failed_ = false;
    bool have_last_ = false;
    FontKey last_key_;
    FaceCacheEntry *last_face_ = nullptr;
    const TextWalk &walk_;
    bool have_run_ = false;
    unsigned long run_at_ = 0;
    const FaceCacheEntry *run_face_ = nullptr;
    bool have_answer_ = false;
    unsigned long answered_at_ = 0;
    FaceCacheEntry *answer_ = nullptr;
};

}  // namespace

FaceCacheEntry *quiet_face(const FontDesc &desc) {
    const QuietMessages quiet;
    FontDesc probe;
    std::memcpy(&probe, &desc, sizeof probe);
    probe.history = nullptr;
    probe.face = nullptr;
    if (VellixGetFontFace(&probe) == 0 && probe.face) return probe.face;
    std::memcpy(probe.name, SDL_DefaultFont.name, sizeof probe.name);
    probe.face_index = SDL_DefaultFont.face_index;
    if (VellixGetFontFace(&probe) == 0 && probe.face) return probe.face;
    if (SDL_DefaultFont.face) return SDL_DefaultFont.face;
    std::memcpy(&probe, &SDL_DefaultFont, sizeof probe);
    probe.history = nullptr;
    if (VellixGetFontFace(&probe) == 0 && probe.face) return probe.face;
    return nullptr;
}

int itemize(VellixText &text, const WalkSource &source, TextWalk &walk) {
    // No more characters than units: room for them all at once.
    std::size_t units = 0;
    while (source.units[units] != 0) ++units;
    if (!text.chars.reserve(units)) {
        SDL_OutOfMemory();
        return -2;
    }
    Itemizer itemizer(text, source, walk);
    Sint32 pen = 0;
    if (walk.run(source.units, pen, itemizer) != 0) return -1;
    itemizer.finish(walk.work);
    if (itemizer.failed()) {
        SDL_OutOfMemory();
        return -2;
    }
    return 0;
}

}  // namespace vellix::detail
