#pragma once
// A strict, non-validating XML 1.0 reader with namespaces. It refuses every
// document that is not well-formed, and refuses document type declarations.

#include "core/error.h"
#include "core/xml/xml_element.h"

#include <string_view>

namespace zerka::xml {

// Raised for a document that is not well-formed; the message names the line
// and column (UTF-16 units, both counted from 1) where reading stopped.
class XmlError : public Error {
public:
    XmlError(const std::string& message, size_t line, size_t column) : Error(message), line_(line), column_(column) {}
    const char* kind() const noexcept override { return "XmlError"; }
    size_t Line() const { return line_; }
    size_t Column() const { return column_; }

private:
    size_t line_;
    size_t column_;
};

inline constexpr size_t kMaximumDepth = 1000;

// Reads the text of a whole document into its root element.
XmlElement ParseDocument(std::u16string_view text);

}  // namespace zerka::xml
