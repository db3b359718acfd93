// Watches the game's window on the X display, so that the end-to-end scripts
// wait for what the game shows instead of sleeping for a guessed time.
//
//   kt_screen_probe WINDOW frames N SECONDS
//       Waits until the window's picture has changed N times, that is until
//       the game has drawn and shown at least N more frames (the starfield of
//       every screen outside the minigames twinkles from frame to frame).
//   kt_screen_probe WINDOW colour X0 Y0 X1 Y1 RRGGBB MIN SECONDS
//       Waits until at least MIN pixels of the rectangle X0..X1, Y0..Y1 of the
//       playfield (in playfield units, 640 x 360) are of the colour RRGGBB,
//       each channel within 8. The playfield is found in the window's picture
//       as the part that is not black (the bars beside it are).
//   kt_screen_probe WINDOW count X0 Y0 X1 Y1 RRGGBB
//       Prints that number of pixels once.
//
// WINDOW is decimal or 0x-prefixed hexadecimal. The waiting forms exit with 0
// once the condition holds and with 1 when SECONDS have passed first (saying
// what they saw on standard error); 2 on a usage error. Only the part of the
// window on the screen is read. Every form exits with 3 as soon as the window
// no longer exists (the game has ended or re-created its window).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const float kFieldWidth = 640.f; // playfield units across
const int kTolerance = 8;        // per colour channel

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// The window's picture where it lies on the screen (read from the root
// window, which holds what the screen shows).
struct Picture {
    XImage* image = nullptr;
    int width = 0;
    int height = 0;
    int shiftR = 0, shiftG = 0, shiftB = 0; // of each channel's 8 bits in a pixel
};

int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1ul) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

enum class Look { Taken, NotYet, Gone };

// Reads the window's picture; Gone once the window no longer exists.
Look grab(Display* display, Window window, Picture& picture) {
    if (picture.image) {
        XDestroyImage(picture.image);
        picture.image = nullptr;
    }
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return Look::Gone;
    if (attributes.map_state != IsViewable)
        return Look::NotYet;
    const Window root = DefaultRootWindow(display);
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return Look::NotYet;
    XWindowAttributes screen{};
    XGetWindowAttributes(display, root, &screen);
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + attributes.width, screen.width);
    const int bottom = std::min(y + attributes.height, screen.height);
    if (right <= left || bottom <= top)
        return Look::NotYet;
    picture.image = XGetImage(display, root, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!picture.image)
        return Look::NotYet;
    picture.width = right - left;
    picture.height = bottom - top;
    picture.shiftR = shiftOf(picture.image->red_mask);
    picture.shiftG = shiftOf(picture.image->green_mask);
    picture.shiftB = shiftOf(picture.image->blue_mask);
    return Look::Taken;
}

Rgb pixelAt(const Picture& picture, int x, int y) {
    const unsigned long p = XGetPixel(picture.image, x, y);
    return {static_cast<int>((p >> picture.shiftR) & 0xff), static_cast<int>((p >> picture.shiftG) & 0xff),
            static_cast<int>((p >> picture.shiftB) & 0xff)};
}

bool black(const Picture& picture, int x, int y) {
    const Rgb c = pixelAt(picture, x, y);
    return c.r == 0 && c.g == 0 && c.b == 0;
}

std::uint64_t hashOf(const Picture& picture) {
    std::uint64_t h = 1469598103934665603ull;
    const XImage& image = *picture.image;
    const std::size_t bytes =
        static_cast<std::size_t>(image.bytes_per_line) * static_cast<std::size_t>(image.height);
    for (std::size_t i = 0; i < bytes; ++i) {
        h ^= static_cast<unsigned char>(image.data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Counts the pixels of the colour in a playfield rectangle; -1 while no
// playfield is to be seen (nothing drawn yet).
long countColour(const Picture& picture, float x0, float y0, float x1, float y1, Rgb want) {
    const int midY = picture.height / 2;
    const int midX = picture.width / 2;
    int left = 0;
    while (left < picture.width && black(picture, left, midY))
        ++left;
    int right = picture.width - 1;
    while (right > left && black(picture, right, midY))
        --right;
    int top = 0;
    while (top < picture.height && black(picture, midX, top))
        ++top;
    if (left >= picture.width || top >= picture.height)
        return -1;
    const float scale = static_cast<float>(right - left + 1) / kFieldWidth;
    const int ax = std::max(left + static_cast<int>(x0 * scale), 0);
    const int bx = std::min(left + static_cast<int>(x1 * scale), picture.width);
    const int ay = std::max(top + static_cast<int>(y0 * scale), 0);
    const int by = std::min(top + static_cast<int>(y1 * scale), picture.height);
    long count = 0;
    for (int y = ay; y < by; ++y) {
        for (int x = ax; x < bx; ++x) {
            const Rgb c = pixelAt(picture, x, y);
            if (std::abs(c.r - want.r) <= kTolerance && std::abs(c.g - want.g) <= kTolerance &&
                std::abs(c.b - want.b) <= kTolerance)
                ++count;
        }
    }
    return count;
}

bool parseColour(const char* text, Rgb& out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
    if (std::strlen(text) != 6 || !end || *end != '\0')
        return false;
    out = {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)};
    return true;
}

// A window that goes away while it is read (the game ending, or re-creating
// its window) is no reason to stop: the next look finds it gone or anew.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: kt_screen_probe WINDOW frames N SECONDS\n"
                         "       kt_screen_probe WINDOW colour X0 Y0 X1 Y1 RRGGBB MIN SECONDS\n"
                         "       kt_screen_probe WINDOW count X0 Y0 X1 Y1 RRGGBB\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[1], &end, 0);
    if (id == 0 || !end || *end != '\0')
        return usage();
    const std::string mode = argv[2];
    const bool frames = mode == "frames" && argc == 5;
    const bool colour = mode == "colour" && argc == 10;
    const bool count = mode == "count" && argc == 8;
    if (!frames && !colour && !count)
        return usage();
    Rgb want;
    if ((colour || count) && !parseColour(argv[7], want))
        return usage();
    const double seconds = count ? 0.0 : std::atof(argv[frames ? 4 : 9]);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "kt_screen_probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXError);
    const Window window = static_cast<Window>(id);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000.0));
    Picture picture;
    bool seen = false;      // frames: a first picture was taken
    std::uint64_t last = 0; // frames: the hash of the picture last seen
    long changes = 0;
    long found = -1; // colour: the last count
    int result = 1;
    for (;;) {
        const Look look = grab(display, window, picture);
        if (look == Look::Gone) {
            result = 3;
            break;
        }
        if (look == Look::Taken) {
            if (frames) {
                const std::uint64_t h = hashOf(picture);
                if (seen && h != last)
                    ++changes;
                seen = true;
                last = h;
                if (changes >= std::atol(argv[3])) {
                    result = 0;
                    break;
                }
            } else {
                found = countColour(
                    picture, static_cast<float>(std::atof(argv[3])), static_cast<float>(std::atof(argv[4])),
                    static_cast<float>(std::atof(argv[5])), static_cast<float>(std::atof(argv[6])), want);
                if (count) {
                    std::printf("%ld\n", found);
                    result = 0;
                    break;
                }
                if (found >= std::atol(argv[8])) {
                    result = 0;
                    break;
                }
            }
        }
        if (count || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (result == 1 && frames)
        std::fprintf(stderr, "kt_screen_probe: %ld of %s changes in %s s\n", changes, argv[3], argv[4]);
    if (result == 1 && colour)
        std::fprintf(stderr, "kt_screen_probe: %ld pixels of %s, want %s, in %s s\n", found, argv[7], argv[8],
                     argv[9]);
    if (picture.image)
        XDestroyImage(picture.image);
    XCloseDisplay(display);
    return result;
}
