// The showcase page: a 32-bit surface with a running baseline cursor and a
// few drawing helpers for headings, labels, rules and boxes.
#pragma once

#include "vellix.h"

#include "tagged_text.h"

#include <string>

namespace showcase {

struct Colour {
    Uint8 r, g, b;
};

constexpr Colour kBackground = {24, 27, 34};
constexpr Colour kInk = {236, 238, 242};
constexpr Colour kMuted = {146, 154, 168};
constexpr Colour kAccent = {122, 190, 255};
constexpr Colour kRule = {58, 64, 78};
constexpr Colour kFrame = {96, 104, 122};
constexpr Colour kBaseline = {80, 150, 255};
constexpr Colour kInkTop = {255, 150, 70};
constexpr Colour kInkBox = {110, 210, 130};

struct Fonts {
    std::string sans;
    std::string serif;
    std::string cjk;
};

// Fills a rectangle of any surface with a left-to-right colour ramp: a warm
// one that ends bright, or a deep one that stays dark.
void paint_gradient(SDL_Surface *surface, int x, int y, int w, int h, bool deep = false);

class Page {
public:
    Page(const Fonts &fonts, int width, int height);
    ~Page();
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;

    SDL_Surface *surface() const { return surface_; }
    int width() const { return surface_->w; }
    int margin() const { return 40; }
    int column() const { return 190; }  // where a labelled row's content starts

    // Moves the cursor down by dy and returns the new baseline row.
    int advance(int dy) { return cursor_ += dy; }
    void space(int dy) { cursor_ += dy; }

    // A description of font at size in colour, otherwise the defaults.
    FontDesc desc(const char *font, int size, Colour colour) const;
    FontDesc desc(const std::string &font, int size, Colour colour) const { return desc(font.c_str(), size, colour); }

    void draw(int x, int y, const TaggedText &text, const FontDesc &desc);
    void heading(const char *title, const char *caption);
    void label(int y, const char *text);

    void fill(int x, int y, int w, int h, Colour colour);
    void frame(int x, int y, int w, int h, Colour colour);
    void gradient(int x, int y, int w, int h) { paint_gradient(surface_, x, y, w, h, true); }

    // Cuts the page to the rows used so far.
    void crop();

private:
    const Fonts &fonts_;
    SDL_Surface *surface_ = nullptr;
    int cursor_ = 0;
};

}  // namespace showcase
