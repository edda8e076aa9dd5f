#include "core/xml/xml_reader.h"

#include "core/text/ascii_case.h"
#include "core/text/excerpt.h"
#include "core/xml/xml_chars.h"

#include <cstdio>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace zerka::xml {

namespace {

constexpr std::u16string_view kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";
constexpr std::u16string_view kXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";
constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

using text::QuotedExcerpt;

bool IsAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

// A start tag's attribute before namespace names are resolved.
struct RawAttribute {
    std::u16string_view qualifiedName;
    std::u16string value;
    size_t position;
};

class Reader {
public:
    explicit Reader(std::u16string_view text) : text_(text) {}

    XmlElement ReadDocument() {
        if (Peek() == 0xFEFF) ++pos_;  // a byte-order mark left in the text
        if (StartsWith(u"<?xml") && IsXmlSpace(Peek(5))) ReadXmlDeclaration();
        ReadMisc();
        if (StartsWith(u"<!DOCTYPE")) Fail("document type declarations are not accepted");
        if (AtEnd()) Fail("the document has no root element");
        if (Peek() != '<') Fail("text is not allowed before the root element");
        XmlElement root;
        ReadElementTree(root);
        ReadMisc();
        if (!AtEnd()) {
            size_t units;
            const bool elementFollows =
                Peek() == '<' && pos_ + 1 < text_.size() && IsNameStartChar(CodePointAt(pos_ + 1, units));
            Fail(elementFollows ? "only one root element is allowed"
                                : "only comments, processing instructions and white space may follow the root element");
        }
        return root;
    }

private:
    struct Binding {
        std::u16string_view prefix;  // empty for the default namespace
        std::u16string uri;
        size_t hidden;  // the binding of the same prefix this one hides, or kNoBinding
    };
    static constexpr size_t kNoBinding = SIZE_MAX;

    struct OpenElement {
        XmlElement* element;
        size_t bindingCount;  // bindings in force before this element's own
    };

    [[noreturn]] void Fail(const std::string& what, size_t at) const {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < at && i < text_.size(); ++i) {
            const char16_t c = text_[i];
            if (c == '\n' || (c == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) {
                ++line;
                column = 1;
            } else if (c != '\r') {
                ++column;
            }
        }
        throw XmlError("The XML document is not well-formed at line " + std::to_string(line) + ", column " +
                           std::to_string(column) + ": " + what + ".",
                       line, column);
    }
    [[noreturn]] void Fail(const std::string& what) const { Fail(what, pos_); }

    bool AtEnd() const { return pos_ >= text_.size(); }
    char16_t Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : 0; }
    bool StartsWith(std::u16string_view s) const { return text_.substr(pos_, s.size()) == s; }

    void Expect(std::u16string_view s, const char* what) {
        if (!StartsWith(s)) Fail(what);
        pos_ += s.size();
    }

    bool SkipSpace() {
        const size_t start = pos_;
        while (!AtEnd() && IsXmlSpace(text_[pos_])) ++pos_;
        return pos_ > start;
    }

    // The code point at `at` and its length in units; kInvalidCodePoint for an
    // unpaired surrogate.
    char32_t CodePointAt(size_t at, size_t& units) const {
        const char16_t c = text_[at];
        units = 1;
        if (c < 0xD800 || c > 0xDFFF) return c;
        if (c <= 0xDBFF && at + 1 < text_.size() && text_[at + 1] >= 0xDC00 && text_[at + 1] <= 0xDFFF) {
            units = 2;
            return 0x10000 + ((c - 0xD800) << 10) + (text_[at + 1] - 0xDC00);
        }
        return kInvalidCodePoint;
    }
    char32_t CodePoint(size_t& units) const { return CodePointAt(pos_, units); }

    // Checks one character of the document and steps over it.
    void StepChar() {
        size_t units;
        const char32_t c = CodePoint(units);
        if (!IsXmlChar(c)) Fail(DescribeInvalidChar(c));
        pos_ += units;
    }

    static std::string DescribeInvalidChar(char32_t c) {
        if (c == kInvalidCodePoint) return "the text holds an unpaired UTF-16 surrogate";
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
        return std::string("the character ") + hex + " is not allowed in XML";
    }

    std::u16string_view ReadName(const char* what) {
        const size_t start = pos_;
        if (AtEnd()) Fail(what);
        size_t units;
        if (!IsNameStartChar(CodePoint(units))) Fail(what);
        pos_ += units;
        while (!AtEnd()) {
            const char32_t c = CodePoint(units);
            if (!IsNameChar(c)) break;
            pos_ += units;
        }
        return text_.substr(start, pos_ - start);
    }

    // Prefix and local part of a qualified name; fails unless it is one
    // name or two names joined by one colon.
    std::pair<std::u16string_view, std::u16string_view> SplitQualifiedName(std::u16string_view name, size_t at) const {
        const size_t colon = name.find(':');
        if (colon == std::u16string_view::npos) return {{}, name};
        const std::u16string_view prefix = name.substr(0, colon);
        const std::u16string_view local = name.substr(colon + 1);
        // The name was read as name characters, so a surrogate here starts a
        // supplementary character, and every one of those may start a name.
        const bool localStartsName =
            !local.empty() && (IsNameStartChar(local[0]) || (local[0] >= 0xD800 && local[0] <= 0xDBFF));
        if (prefix.empty() || !localStartsName || local.find(':') != std::u16string_view::npos) {
            Fail("the name " + QuotedExcerpt(name) + " is not a valid qualified name", at);
        }
        return {prefix, local};
    }

    void ReadQuotedValue(std::u16string_view& value, const char* what) {
        const char16_t quote = Peek();
        if (quote != '"' && quote != '\'') Fail(what);
        const size_t start = ++pos_;
        const size_t end = text_.find(quote, start);
        if (end == std::u16string_view::npos) Fail(what);
        value = text_.substr(start, end - start);
        pos_ = end + 1;
    }

    bool ReadPseudoAttribute(std::u16string_view name, std::u16string_view& value) {
        const size_t start = pos_;
        if (!SkipSpace() || !StartsWith(name)) {
            pos_ = start;
            return false;
        }
        pos_ += name.size();
        SkipSpace();
        Expect(u"=", "\"=\" expected in the XML declaration");
        SkipSpace();
        ReadQuotedValue(value, "a quoted value is expected in the XML declaration");
        return true;
    }

    void ReadXmlDeclaration() {
        pos_ += 5;
        std::u16string_view value;
        if (!ReadPseudoAttribute(u"version", value)) Fail("the XML declaration must give the version first");
        if (value.size() < 3 || value.substr(0, 2) != u"1." ||
            value.substr(2).find_first_not_of(u"0123456789") != std::u16string_view::npos) {
            Fail("the XML version " + QuotedExcerpt(value) + " is not supported");
        }
        if (ReadPseudoAttribute(u"encoding", value)) {
            bool valid = !value.empty() && IsAsciiLetter(value[0]);
            for (char16_t c : value) {
                valid = valid && (IsAsciiLetter(c) || IsDigit(c) || c == '.' || c == '_' || c == '-');
            }
            if (!valid) Fail("the encoding name " + QuotedExcerpt(value) + " is not valid");
        }
        if (ReadPseudoAttribute(u"standalone", value) && value != u"yes" && value != u"no") {
            Fail("standalone must be \"yes\" or \"no\"");
        }
        SkipSpace();
        Expect(u"?>", "the XML declaration is not closed with \"?>\"");
    }

    // White space, comments and processing instructions around the root.
    void ReadMisc() {
        for (;;) {
            SkipSpace();
            if (StartsWith(u"<!--")) {
                ReadComment();
            } else if (StartsWith(u"<?")) {
                ReadProcessingInstruction();
            } else {
                return;
            }
        }
    }

    void ReadComment() {
        pos_ += 4;
        for (;;) {
            if (AtEnd()) Fail("the comment is not closed");
            if (StartsWith(u"--")) {
                if (Peek(2) != '>') Fail("\"--\" is not allowed inside a comment");
                pos_ += 3;
                return;
            }
            StepChar();
        }
    }

    void ReadProcessingInstruction() {
        const size_t at = pos_;
        pos_ += 2;
        const std::u16string_view target = ReadName("a processing instruction needs a target name");
        if (text::EqualsIgnoringAsciiCase(target, u"xml")) {
            Fail("the XML declaration is allowed only at the very start of the document", at);
        }
        if (target.find(':') != std::u16string_view::npos) {
            Fail("a processing instruction target may not contain a colon", at);
        }
        if (StartsWith(u"?>")) {
            pos_ += 2;
            return;
        }
        if (!SkipSpace()) Fail("white space is expected after the processing instruction target");
        for (;;) {
            if (AtEnd()) Fail("the processing instruction is not closed");
            if (StartsWith(u"?>")) {
                pos_ += 2;
                return;
            }
            StepChar();
        }
    }

    void ReadCData() {
        pos_ += 9;
        for (;;) {
            if (AtEnd()) Fail("the CDATA section is not closed");
            if (StartsWith(u"]]>")) {
                pos_ += 3;
                return;
            }
            StepChar();
        }
    }

    // A reference after "&": appends its character(s) to `out` when given.
    void ReadReference(std::u16string* out) {
        const size_t at = pos_;
        ++pos_;
        if (Peek() == '#') {
            ++pos_;
            const bool hex = Peek() == 'x';
            if (hex) ++pos_;
            char32_t value = 0;
            size_t digits = 0;
            for (;; ++pos_, ++digits) {
                const char16_t c = Peek();
                int digit;
                if (IsDigit(c)) {
                    digit = c - '0';
                } else if (hex && c >= 'a' && c <= 'f') {
                    digit = c - 'a' + 10;
                } else if (hex && c >= 'A' && c <= 'F') {
                    digit = c - 'A' + 10;
                } else {
                    break;
                }
                value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
                if (value > 0x10FFFF) value = 0x110000;  // stays out of range, never overflows
            }
            if (digits == 0 || Peek() != ';') Fail("the character reference is malformed", at);
            if (!IsXmlChar(value)) Fail("the character reference names a character XML does not allow", at);
            ++pos_;
            if (out) {
                if (value >= 0x10000) {
                    out->push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
                    out->push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
                } else {
                    out->push_back(static_cast<char16_t>(value));
                }
            }
            return;
        }
        size_t units;
        if (AtEnd() || !IsNameStartChar(CodePoint(units))) {
            Fail("\"&\" must start an entity or character reference", at);
        }
        const std::u16string_view name = ReadName("an entity name is expected");
        if (Peek() != ';') Fail("the entity reference is not closed with \";\"", at);
        ++pos_;
        char16_t value;
        if (name == u"lt") {
            value = '<';
        } else if (name == u"gt") {
            value = '>';
        } else if (name == u"amp") {
            value = '&';
        } else if (name == u"apos") {
            value = '\'';
        } else if (name == u"quot") {
            value = '"';
        } else {
            Fail("the entity " + QuotedExcerpt(name) + " is not defined", at);
        }
        if (out) out->push_back(value);
    }

    void ReadAttributeValue(std::u16string& value) {
        const char16_t quote = Peek();
        if (quote != '"' && quote != '\'') Fail("an attribute value must be quoted");
        const size_t start = pos_;
        ++pos_;
        for (;;) {
            if (AtEnd()) Fail("the attribute value is not closed", start);
            const char16_t c = text_[pos_];
            if (c == quote) {
                ++pos_;
                return;
            }
            if (c == '<') Fail("\"<\" is not allowed in an attribute value");
            if (c == '&') {
                ReadReference(&value);
            } else if (c == '\t' || c == '\n') {
                value.push_back(' ');
                ++pos_;
            } else if (c == '\r') {
                value.push_back(' ');
                ++pos_;
                if (Peek() == '\n') ++pos_;  // CR LF is one line end
            } else if (c >= 0x20 && c < 0xD800) {
                const size_t from = pos_;
                while (pos_ < text_.size() && text_[pos_] >= 0x20 && text_[pos_] < 0xD800 && text_[pos_] != quote &&
                       text_[pos_] != '<' && text_[pos_] != '&') {
                    ++pos_;
                }
                value.append(text_.substr(from, pos_ - from));
            } else {
                const size_t from = pos_;
                StepChar();
                value.append(text_.substr(from, pos_ - from));
            }
        }
    }

    const std::u16string* LookUpPrefix(std::u16string_view prefix) const {
        const auto innermost = inScope_.find(prefix);
        return innermost == inScope_.end() ? nullptr : &bindings_[innermost->second].uri;
    }

    void DeclareNamespace(std::u16string_view prefix, const std::u16string& uri, size_t at) {
        const bool isXmlUri = uri == kXmlNamespace;
        if (prefix == u"xmlns") Fail("the prefix \"xmlns\" may not be declared", at);
        if (prefix == u"xml") {
            if (!isXmlUri) Fail("the prefix \"xml\" may not be bound to another namespace", at);
        } else if (isXmlUri || uri == kXmlnsNamespace) {
            Fail("the reserved namespace " + QuotedExcerpt(uri) + " may not be bound to another prefix", at);
        }
        if (!prefix.empty() && uri.empty()) {
            Fail("the prefix " + QuotedExcerpt(prefix) + " may not be undeclared", at);
        }
        const auto innermost = inScope_.find(prefix);
        bindings_.push_back({prefix, uri, innermost == inScope_.end() ? kNoBinding : innermost->second});
        inScope_[prefix] = bindings_.size() - 1;
    }

    // Ends the bindings made after the first `count`, uncovering what they hid.
    void KeepBindings(size_t count) {
        while (bindings_.size() > count) {
            const Binding& last = bindings_.back();
            if (last.hidden == kNoBinding) {
                inScope_.erase(last.prefix);
            } else {
                inScope_[last.prefix] = last.hidden;
            }
            bindings_.pop_back();
        }
    }

    XmlName ResolveName(std::u16string_view qualifiedName, bool isAttribute, size_t at) const {
        auto [prefix, local] = SplitQualifiedName(qualifiedName, at);
        XmlName name{std::u16string(qualifiedName), {}, qualifiedName.size() - local.size()};
        if (prefix.empty()) {
            if (isAttribute) {
                if (local == u"xmlns") name.namespaceUri = kXmlnsNamespace;
            } else if (const std::u16string* uri = LookUpPrefix(u"")) {
                name.namespaceUri = *uri;
            }
        } else if (prefix == u"xmlns") {
            if (!isAttribute) Fail("the prefix \"xmlns\" may not be used for an element", at);
            name.namespaceUri = kXmlnsNamespace;
        } else if (prefix == u"xml") {
            name.namespaceUri = kXmlNamespace;
        } else if (const std::u16string* uri = LookUpPrefix(prefix)) {
            name.namespaceUri = *uri;
        } else {
            Fail("the prefix " + QuotedExcerpt(prefix) + " is not declared", at);
        }
        return name;
    }

    template <typename Key>
    void CheckUnique(const std::vector<RawAttribute>& raw, const std::vector<Key>& keys, const char* what) const {
        if (keys.size() <= 8) {
            for (size_t i = 1; i < keys.size(); ++i) {
                for (size_t j = 0; j < i; ++j) {
                    if (keys[i] == keys[j]) Fail(what + QuotedExcerpt(raw[i].qualifiedName), raw[i].position);
                }
            }
            return;
        }
        std::unordered_set<Key> seen;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!seen.insert(keys[i]).second) Fail(what + QuotedExcerpt(raw[i].qualifiedName), raw[i].position);
        }
    }

    // Reads "<name attributes" up to and including ">" or "/>"; returns
    // true for an empty-element tag.
    bool ReadStartTag(XmlElement& element) {
        const size_t at = pos_;
        ++pos_;
        const std::u16string_view qualifiedName = ReadName("a start tag needs an element name");
        raw_.clear();
        bool empty;
        for (;;) {
            const bool spaced = SkipSpace();
            if (StartsWith(u"/>")) {
                pos_ += 2;
                empty = true;
                break;
            }
            if (Peek() == '>') {
                ++pos_;
                empty = false;
                break;
            }
            if (AtEnd()) Fail("the start tag " + QuotedExcerpt(qualifiedName) + " is not closed", at);
            if (!spaced) Fail("white space is expected between attributes");
            RawAttribute attribute;
            attribute.position = pos_;
            attribute.qualifiedName = ReadName("an attribute name is expected");
            SkipSpace();
            Expect(u"=", "\"=\" is expected after the attribute name");
            SkipSpace();
            ReadAttributeValue(attribute.value);
            raw_.push_back(std::move(attribute));
        }

        written_.clear();
        bool anyPrefixed = false;
        for (const RawAttribute& attribute : raw_) {
            written_.push_back(attribute.qualifiedName);
            anyPrefixed = anyPrefixed || attribute.qualifiedName.find(':') != std::u16string_view::npos;
        }
        CheckUnique(raw_, written_, "the attribute is given twice: ");

        for (const RawAttribute& attribute : raw_) {
            if (attribute.qualifiedName == u"xmlns") {
                DeclareNamespace(u"", attribute.value, attribute.position);
            } else if (attribute.qualifiedName.substr(0, 6) == u"xmlns:") {
                DeclareNamespace(SplitQualifiedName(attribute.qualifiedName, attribute.position).second,
                                 attribute.value, attribute.position);
            }
        }

        element.name = ResolveName(qualifiedName, false, at);
        element.attributes.reserve(raw_.size());
        for (RawAttribute& attribute : raw_) {
            element.attributes.push_back(
                {ResolveName(attribute.qualifiedName, true, attribute.position), std::move(attribute.value)});
        }
        // Without prefixes, names in no namespace are unique once the written names are.
        if (anyPrefixed) {
            std::vector<std::u16string> expanded;
            expanded.reserve(element.attributes.size());
            for (const XmlAttribute& attribute : element.attributes) {
                expanded.push_back(attribute.name.namespaceUri + u'\n' + std::u16string(attribute.name.LocalName()));
            }
            CheckUnique(raw_, expanded, "two attributes have the same namespace and name: ");
        }
        return empty;
    }

    void ReadEndTag(const XmlElement& open) {
        const size_t at = pos_;
        pos_ += 2;
        const std::u16string_view name = ReadName("an end tag needs an element name");
        if (name != open.name.qualifiedName) {
            Fail("the end tag " + QuotedExcerpt(name) + " does not match the start tag " +
                     QuotedExcerpt(open.name.qualifiedName),
                 at);
        }
        SkipSpace();
        Expect(u">", "the end tag is not closed with \">\"");
    }

    void ReadCharacterData() {
        while (!AtEnd()) {
            const char16_t c = text_[pos_];
            if (c == '<' || c == '&') return;
            if (c == ']' && StartsWith(u"]]>")) Fail("\"]]>\" is not allowed in character data");
            if (c >= 0x20 && c < 0xD800) {
                ++pos_;
            } else {
                StepChar();
            }
        }
    }

    void ReadElementTree(XmlElement& root) {
        std::vector<OpenElement> open;
        open.push_back({&root, bindings_.size()});
        if (ReadStartTag(root)) return;
        while (!open.empty()) {
            if (AtEnd()) {
                Fail("the element " + QuotedExcerpt(open.back().element->name.qualifiedName) + " is not closed");
            }
            const char16_t c = text_[pos_];
            if (c == '&') {
                ReadReference(nullptr);
            } else if (c != '<') {
                ReadCharacterData();
            } else if (StartsWith(u"</")) {
                ReadEndTag(*open.back().element);
                KeepBindings(open.back().bindingCount);
                open.pop_back();
            } else if (StartsWith(u"<!--")) {
                ReadComment();
            } else if (StartsWith(u"<![CDATA[")) {
                ReadCData();
            } else if (StartsWith(u"<?")) {
                ReadProcessingInstruction();
            } else if (StartsWith(u"<!")) {
                Fail("declarations are not allowed inside an element");
            } else {
                if (open.size() >= kMaximumDepth) {
                    Fail("elements nest deeper than " + std::to_string(kMaximumDepth) + " levels");
                }
                XmlElement& parent = *open.back().element;
                parent.children.emplace_back();
                XmlElement& child = parent.children.back();
                const size_t bindingCount = bindings_.size();
                if (!ReadStartTag(child)) {
                    open.push_back({&child, bindingCount});
                } else {
                    KeepBindings(bindingCount);
                }
            }
        }
    }

    std::u16string_view text_;
    size_t pos_ = 0;
    std::vector<Binding> bindings_;
    // Each prefix in force and its innermost binding: a look-up costs the
    // same however many prefixes are declared.
    std::unordered_map<std::u16string_view, size_t> inScope_;
    // Kept between start tags so their storage is reused.
    std::vector<RawAttribute> raw_;
    std::vector<std::u16string_view> written_;
};

}  // namespace

XmlElement ParseDocument(std::u16string_view text) { return Reader(text).ReadDocument(); }

}  // namespace zerka::xml
