#pragma once
// The element tree that the XML reader produces: names, attributes and child
// elements; character data is checked but not kept.

#include <string>
#include <string_view>
#include <vector>

namespace zerka::xml {

struct XmlName {
    std::u16string qualifiedName;  // as written, prefix included
    std::u16string namespaceUri;   // empty when the name is in no namespace
    size_t localStart = 0;         // where the local part starts, after "prefix:"

    std::u16string_view LocalName() const { return std::u16string_view(qualifiedName).substr(localStart); }

    // True for a name without a namespace whose local part is `plainName`.
    bool Is(std::u16string_view plainName) const { return namespaceUri.empty() && LocalName() == plainName; }
};

struct XmlAttribute {
    XmlName name;
    std::u16string value;  // after attribute-value normalisation
};

class XmlElement {
public:
    XmlName name;
    std::vector<XmlAttribute> attributes;
    std::vector<XmlElement> children;

    // The value of the attribute without a namespace named `plainName`, or null.
    const std::u16string* FindAttribute(std::u16string_view plainName) const {
        for (const XmlAttribute& attribute : attributes) {
            if (attribute.name.Is(plainName)) return &attribute.value;
        }
        return nullptr;
    }

    // The first child element without a namespace named `plainName`, or null.
    const XmlElement* FindChild(std::u16string_view plainName) const {
        for (const XmlElement& child : children) {
            if (child.name.Is(plainName)) return &child;
        }
        return nullptr;
    }
};

}  // namespace zerka::xml
