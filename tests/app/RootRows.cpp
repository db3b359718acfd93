// Reads rows of the whole screen (the root window, as a screenshot would) and
// says for each whether it is black, drawn, or a mix, over the columns
// FIRST to LAST - 1. A pixel counts as black when all its colour bits are 0.
//
//   kt_root_rows FIRST LAST ROW...     prints one word per row: black, drawn or mixed
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: kt_root_rows FIRST LAST ROW...\n");
        return 2;
    }
    const int first = std::atoi(argv[1]);
    const int last = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "kt_root_rows: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen{};
    XGetWindowAttributes(display, root, &screen);
    if (first < 0 || last <= first || last > screen.width) {
        std::fprintf(stderr, "kt_root_rows: columns %d..%d outside the screen\n", first, last);
        XCloseDisplay(display);
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        const int row = std::atoi(argv[i]);
        if (row < 0 || row >= screen.height) {
            std::fprintf(stderr, "kt_root_rows: row %d outside the screen\n", row);
            XCloseDisplay(display);
            return 2;
        }
        XImage* image =
            XGetImage(display, root, first, row, static_cast<unsigned>(last - first), 1, AllPlanes, ZPixmap);
        if (!image) {
            std::fprintf(stderr, "kt_root_rows: cannot read row %d\n", row);
            XCloseDisplay(display);
            return 1;
        }
        int black = 0;
        for (int x = 0; x < last - first; ++x)
            if (XGetPixel(image, x, 0) == 0)
                ++black;
        XDestroyImage(image);
        std::printf("%s%s", i > 3 ? " " : "",
                    black == last - first ? "black"
                    : black == 0          ? "drawn"
                                          : "mixed");
    }
    std::printf("\n");
    XCloseDisplay(display);
    return 0;
}
