/*
 * Counts each glDrawArrays call in one shared counter, then forwards it.
 */
#include "DrawCalls.h"

#include <SFML/OpenGL.hpp>

#include <dlfcn.h>

long& drawCallCount() {
    static long count = 0;
    return count;
}

extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using DrawArrays = void (*)(GLenum, GLint, GLsizei);
    // Looked up once; RTLD_NEXT skips this definition, which would otherwise call itself.
    static const DrawArrays real = reinterpret_cast<DrawArrays>(dlsym(RTLD_NEXT, "glDrawArrays"));
    ++drawCallCount();
    if (real)
        real(mode, first, count);
}
