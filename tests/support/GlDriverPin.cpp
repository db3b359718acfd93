// Mesa's software OpenGL driver (used under Xvfb) keeps a few allocations
// until the process ends and is unloaded when the last GL context goes. The
// leak checker then sees those blocks in an unknown module and cannot match
// them to the driver's suppression. Holding one extra reference keeps the
// driver mapped until exit so its blocks are attributed to it.
#include <dlfcn.h>

namespace {

struct GlDriverPin {
    GlDriverPin() {
        const char* const paths[] = {
            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
            "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
            "/usr/lib/dri/swrast_dri.so",
        };
        for (const char* path : paths) {
            if (dlopen(path, RTLD_NOW | RTLD_NODELETE))
                return;
        }
    }
};

const GlDriverPin pin_;

} // namespace
