/*
 * Shows an already drawn SDL surface in a window and lets keys and the wheel scroll it.
 * show_in_window first leaves with a message where nobody could see a window, then opens one sized
 * by view_height and runs the event loop. Input changes only the top row held in a Viewport, which
 * scroll_to clamps; the loop then calls paint to copy the visible rows afresh. Once SDL_Init has
 * succeeded, each way out goes through SDL_Quit.
 */
#include "window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace showcase {

// ---- the view ---------------------------------------------------------------

bool Viewport::scroll_to(int row) {
    // For a 2000-row page in a 900-row view, last is 1100: asking for 1500 gives 1100, and -40
    // gives 0. A page no taller than the view has last 0 and can't move.
    const int last = std::max(0, page_ - view_);
    const int top = std::min(std::max(row, 0), last);
    const bool moved = top != top_;
    top_ = top;
    return moved;
}

int Viewport::thumb_height() const {
    if (!scrolls()) return view_;
    // The thumb takes the share of the track that the view takes of the page: 900 * 900 / 2000 =
    // 405 rows. The floor of 24 keeps it visible on very long pages; 40000 rows would leave only
    // 20.
    return std::max(24, int(long(view_) * view_ / page_));
}

int Viewport::thumb_top() const {
    const int last = page_ - view_;
    if (last <= 0) return 0;
    // Maps 0..last onto the rows the thumb can travel, so at the last top it touches the track's
    // end: (900 - 405) * 1100 / 1100 = 495, and 495 + 405 = 900.
    return int(long(view_ - thumb_height()) * top_ / last);
}

namespace {

// ---- the window -------------------------------------------------------------

constexpr int kLineStep = 40;    // rows per arrow key
constexpr int kWheelStep = 80;   // rows per wheel notch
constexpr int kBarWidth = 6;     // the scroll bar at the right edge
constexpr int kScreenRoom = 96;  // rows left to the desktop's panels and title bar

// Drivers that draw nowhere a person can see a page: the dummy one, and the
// text-mode ones SDL falls back to on a terminal without a display.
bool invisible_driver(const char *name) {
    for (const char *d : {"dummy", "caca", "aalib", "offscreen"})
        if (std::strcmp(name, d) == 0) return true;
    return false;
}

// As tall as the page, or as the desktop allows (SDL reports its size
// before the first mode is set); 900 rows when it doesn't say.
int view_height(int page_height) {
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    const int screen = info && info->current_h > 0 ? info->current_h - kScreenRoom : 900;
    // The page's height wins over the floor of 240: a desktop of 300 rows gives 204, raised to
    // 240, yet a 200-row page still gets a view of 200.
    return std::min(page_height, std::max(screen, 240));
}

void paint(SDL_Surface *page, SDL_Surface *screen, const Viewport &view) {
    SDL_Rect rows = {0, Sint16(view.top()), Uint16(page->w), Uint16(view.view_height())};
    SDL_BlitSurface(page, &rows, screen, nullptr);
    if (view.scrolls()) {
        SDL_Rect track = {Sint16(screen->w - kBarWidth), 0, Uint16(kBarWidth), Uint16(screen->h)};
        SDL_FillRect(screen, &track, SDL_MapRGB(screen->format, 40, 44, 54));
        SDL_Rect thumb = {track.x, Sint16(view.thumb_top()), track.w, Uint16(view.thumb_height())};
        SDL_FillRect(screen, &thumb, SDL_MapRGB(screen->format, 122, 190, 255));
    }
    SDL_Flip(screen);
}

// Applies one key; false when it closes the window.
bool on_key(SDLKey key, Viewport &view, bool &moved) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_q: return false;
    case SDLK_UP: moved = view.scroll(-kLineStep); break;
    case SDLK_DOWN: moved = view.scroll(kLineStep); break;
    case SDLK_PAGEUP:
    case SDLK_BACKSPACE: moved = view.page_up(); break;
    case SDLK_PAGEDOWN:
    case SDLK_SPACE: moved = view.page_down(); break;
    case SDLK_HOME: moved = view.scroll_to(0); break;
    // Any row past the end will do, as scroll_to clamps it to the last top row.
    case SDLK_END: moved = view.scroll_to(1 << 30); break;
    default: break;
    }
    return true;
}

}  // namespace

void show_in_window(SDL_Surface *page, const std::string &out) {
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && invisible_driver(driver)) {
        std::printf("--window: the %s video driver has no display; the image is in %s\n", driver, out.c_str());
        return;
    }
#if defined(__unix__) && !defined(__APPLE__)
    if (!driver && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("--window: no display (DISPLAY is not set); the image is in %s\n", out.c_str());
        return;
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("--window: no display (%s); the image is in %s\n", SDL_GetError(), out.c_str());
        return;
    }
    char name[64] = "";
    // SDL may have picked the driver itself, which the environment checks above can't tell, so its
    // name is tested again after start-up.
    if (SDL_VideoDriverName(name, sizeof name) && invisible_driver(name)) {
        std::printf("--window: the %s video driver has no display; the image is in %s\n", name, out.c_str());
        SDL_Quit();
        return;
    }
    Viewport view(page->h, view_height(page->h));
    // The screen surface belongs to SDL and goes with SDL_Quit, so it must not be freed here.
    SDL_Surface *screen = SDL_SetVideoMode(page->w, view.view_height(), 32, SDL_SWSURFACE);
    if (!screen) {
        std::printf("--window: can't open a window (%s); the image is in %s\n", SDL_GetError(), out.c_str());
        SDL_Quit();
        return;
    }
    SDL_WM_SetCaption("libvellix showcase", "vellix");
    SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
    paint(page, screen, view);
    if (view.scrolls())
        std::printf(
            "showing the page: arrows, Page Up/Down, space, Home/End or the wheel scroll it; "
            "Esc or q closes it\n");
    else
        std::printf("showing the page; Esc or q closes it\n");
    SDL_Event event;
    bool open = true;
    while (open && SDL_WaitEvent(&event)) {
        bool moved = false;
        switch (event.type) {
        case SDL_QUIT: open = false; break;
        case SDL_KEYDOWN: open = on_key(event.key.keysym.sym, view, moved); break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_WHEELUP) moved = view.scroll(-kWheelStep);
            if (event.button.button == SDL_BUTTON_WHEELDOWN) moved = view.scroll(kWheelStep);
            break;
        // Uncovered window contents need painting again even though the top row hasn't changed.
        case SDL_VIDEOEXPOSE: moved = true; break;
        default: break;
        }
        if (open && moved) paint(page, screen, view);
    }
    SDL_Quit();
}

}  // namespace showcase
