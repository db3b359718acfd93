#pragma once

#include <cstddef>
#include <string>

// A string literal whole, embedded zero bytes included.
template <std::size_t N> std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}
