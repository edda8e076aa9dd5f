#pragma once
// Strict standard Base64 ("+" and "/", "=" fill only at the end).

#include <optional>
#include <string>
#include <string_view>

namespace zerka::text {

// The decoded bytes, or none when the text is not valid Base64. Spaces, tabs,
// CR and LF anywhere in the text are skipped; what remains must be a multiple
// of four characters long.
std::optional<std::string> DecodeBase64(std::u16string_view text);

// Raises FormatError when the text is not valid Base64.
std::u16string DecodeBase64Utf8(std::u16string_view text);

std::string EncodeBase64(std::string_view bytes);

}  // namespace zerka::text
