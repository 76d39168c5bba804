// Shows the finished showcase page in an SDL window that scrolls when the
// page is taller than the screen, or says why there is no window.
#pragma once

#include "vellix.h"

#include <string>

namespace showcase {

// The part of a tall page a window shows: the top row of the view, kept
// between the page's top and the last full screen of it.
class Viewport {
public:
    Viewport(int page_height, int view_height) : page_(page_height), view_(view_height) {}

    int top() const { return top_; }
    int view_height() const { return view_; }
    bool scrolls() const { return page_ > view_; }

    // Moves the view by dy rows (down when positive); true when it moved.
    bool scroll(int dy) { return scroll_to(top_ + dy); }
    bool scroll_to(int row);
    bool page_down() { return scroll(view_ - kOverlap); }
    bool page_up() { return scroll(kOverlap - view_); }

    // The rows of the scroll bar's thumb on a track as tall as the view.
    int thumb_top() const;
    int thumb_height() const;

private:
    static constexpr int kOverlap = 48;  // rows a page step keeps in sight
    int page_, view_, top_ = 0;
};

// Opens a window on the page (keys and wheel scroll it, Esc or q closes it)
// unless the video driver has no display; out names the PNG for the message
// printed then.
void show_in_window(SDL_Surface *page, const std::string &out);

}  // namespace showcase
