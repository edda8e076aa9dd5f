#pragma once
// How a message quotes a value from outside: whole when it is short, else its
// first characters. A message box lays out its whole text, so a huge value
// quoted whole would keep the box from appearing for minutes.

#include <cstddef>
#include <string>
#include <string_view>

namespace zerka::text {

inline constexpr size_t kExcerptCharacters = 64;
// A path is quoted whole up to the longest classic Windows path: an ordinary
// path is never cut, so the message still names the file.
inline constexpr size_t kPathExcerptCharacters = 260;

// The value as UTF-8; past `characters` characters (a surrogate pair is one
// character and is never split) it is cut and ends in "…".
std::string Excerpt(std::u16string_view value, size_t characters = kExcerptCharacters);

// The excerpt in double quotes.
std::string QuotedExcerpt(std::u16string_view value, size_t characters = kExcerptCharacters);
std::string QuotedPath(std::u16string_view path);

}  // namespace zerka::text
