#pragma once

#include <cstddef>
#include <string_view>

namespace pel::utf8 {

// What a byte that starts no well-formed character decodes to.
inline constexpr char32_t kReplacement = 0xfffd;

// The character that starts at text[i] (i < text.size()), with the number of bytes it takes
// in `len`. A byte that starts no well-formed UTF-8 sequence (a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate, a code past U+10FFFF) gives
// kReplacement and a `len` of 1, so a reader steps over it byte by byte.
char32_t decode(std::string_view text, std::size_t i, std::size_t& len);

}  // namespace pel::utf8
