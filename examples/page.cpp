/*
 * Paints a page from top to bottom on one 32-bit software surface. heading() moves cursor_ down as
 * it draws, while draw(), label(), fill() and frame() paint at the coordinates they are given and
 * leave it alone. Text is described by a FontDesc from desc() and placed by its baseline. crop()
 * takes cursor_ as the final height, so it belongs after the last content.
 */
#include "page.h"

#include <cstdio>
#include <cstring>

namespace showcase {

namespace {

// Deep blue through violet to orange and sand: dark and bright ground alike.
constexpr Colour kWarmRamp[] = {{18, 40, 110}, {120, 50, 150}, {235, 120, 40}, {250, 220, 120}};
// Kept mid-dark throughout, so that faint white text still shows on it.
constexpr Colour kDeepRamp[] = {{20, 60, 120}, {30, 120, 120}, {130, 50, 120}, {170, 70, 40}};

}  // namespace

void paint_gradient(SDL_Surface *surface, int x, int y, int w, int h, bool deep) {
    const Colour *stops = deep ? kDeepRamp : kWarmRamp;
    const int segments = 3;
    for (int i = 0; i < w; ++i) {
        // pos runs from 0 to 768, 256 for each pair of stops. With w = 321 and i = 160 it is 384,
        // so s = 1, f = 128 and the warm ramp gives (177, 85, 95). The last column reaches 768:
        // holding s at 2 keeps s + 1 inside the array, and f = 256 lands exactly on the last stop.
        // A width of 1 takes the first stop, avoiding a division by zero.
        const int pos = w > 1 ? i * segments * 256 / (w - 1) : 0;
        const int s = pos / 256 < segments ? pos / 256 : segments - 1;
        const int f = pos - s * 256;
        const Colour &a = stops[s], &b = stops[s + 1];
        auto mix = [f](int u, int v) { return Uint8(u + (v - u) * f / 256); };
        SDL_Rect column = {Sint16(x + i), Sint16(y), 1, Uint16(h)};
        SDL_FillRect(surface, &column, SDL_MapRGB(surface->format, mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)));
    }
}

Page::Page(const Fonts &fonts, int width, int height) : fonts_(fonts) {
    surface_ = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    // surface_ stays null when creation fails, and fill() reads its format, hence the test.
    if (surface_) fill(0, 0, width, height, kBackground);
}

Page::~Page() {
    if (surface_) SDL_FreeSurface(surface_);
}

FontDesc Page::desc(const char *font, int size, Colour colour) const {
    FontDesc d;
    std::memset(&d, 0, sizeof d);  // the whole name field takes part in the font key
    d.r = colour.r;
    d.g = colour.g;
    d.b = colour.b;
    d.alpha = 255;
    d.size = size;
    std::snprintf(d.name, sizeof d.name, "%s", font);
    return d;
}

void Page::draw(int x, int y, const TaggedText &text, const FontDesc &desc) {
    SDL_RenderTextUNICODE(surface_, x, y, text.units(), &desc, nullptr);
}

void Page::heading(const char *title, const char *caption) {
    space(22);
    fill(margin(), cursor_, width() - 2 * margin(), 1, kRule);
    FontDesc head = desc(fonts_.sans, 21, kAccent);
    head.style = STYLE_BOLD;
    draw(margin(), advance(30), TaggedText().text(title), head);
    draw(margin(), advance(22), TaggedText().text(caption), desc(fonts_.sans, 13, kMuted));
    space(4);
}

void Page::label(int y, const char *text) {
    draw(margin(), y, TaggedText().text(text), desc(fonts_.sans, 13, kMuted));
}

void Page::fill(int x, int y, int w, int h, Colour colour) {
    SDL_Rect r = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_FillRect(surface_, &r, SDL_MapRGB(surface_->format, colour.r, colour.g, colour.b));
}

void Page::frame(int x, int y, int w, int h, Colour colour) {
    fill(x, y, w, 1, colour);
    fill(x, y + h - 1, w, 1, colour);
    fill(x, y, 1, h, colour);
    fill(x + w - 1, y, 1, h, colour);
}

// Leaves the page alone when the content reaches the bottom or the smaller surface can't be made.
// Otherwise the old surface is freed, so pointers to it taken earlier must not be used again.
void Page::crop() {
    if (!surface_ || cursor_ >= surface_->h) return;
    SDL_Surface *cut = SDL_CreateRGBSurface(SDL_SWSURFACE, surface_->w, cursor_, 32, 0x00FF0000, 0x0000FF00,
                                            0x000000FF, 0);
    if (!cut) return;
    SDL_Rect rows = {0, 0, Uint16(surface_->w), Uint16(cursor_)};
    SDL_BlitSurface(surface_, &rows, cut, nullptr);
    SDL_FreeSurface(surface_);
    surface_ = cut;
}

}  // namespace showcase
