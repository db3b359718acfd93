// Under AddressSanitizer: Mesa unloads its software rasteriser when the last
// GL context goes, and LeakSanitizer then cannot name the module that owns
// the driver's few still-reachable allocations. Keeping the driver loaded for
// the whole run lets the leak check see through it. Linked into the test
// binary and, in sanitizer builds, into the game itself, which the
// end-to-end check runs.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

namespace {

struct KeepGraphicsDriver {
    KeepGraphicsDriver() {
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
} keepGraphicsDriver_;

} // namespace
#endif
