#include "core/text/utf.h"
#include "core/xml/xml_reader.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using zerka::text::Utf16ToUtf8;
using zerka::text::Utf8ToUtf16;
using zerka::xml::ParseDocument;
using zerka::xml::XmlElement;
using zerka::xml::XmlError;

namespace {

XmlElement Parse(const std::string& utf8) { return ParseDocument(Utf8ToUtf16(utf8)); }

std::string Value(const XmlElement& e, const char16_t* name) {
    const std::u16string* value = e.FindAttribute(name);
    return value ? Utf16ToUtf8(*value) : "<absent>";
}

// One line per element: "{namespace}local a={ns}name=value ...", depth first.
void Flatten(const XmlElement& e, std::string& out) {
    out += "{" + Utf16ToUtf8(e.name.namespaceUri) + "}" + Utf16ToUtf8(e.name.LocalName());
    for (const auto& a : e.attributes) {
        if (a.name.namespaceUri == u"http://www.w3.org/2000/xmlns/") continue;
        out += " {" + Utf16ToUtf8(a.name.namespaceUri) + "}" + Utf16ToUtf8(a.name.LocalName()) + "=" +
               Utf16ToUtf8(a.value);
    }
    out += "\n";
    for (const auto& child : e.children) Flatten(child, out);
}

// The same flattening from libexpat, with namespace processing on.
struct ExpatResult {
    bool accepted = false;
    std::string tree;
};

ExpatResult ParseWithExpat(const std::string& utf8) {
    ExpatResult result;
    XML_Parser parser = XML_ParserCreateNS("UTF-8", '\x01');
    XML_SetUserData(parser, &result.tree);
    const auto split = [](const std::string& name) {
        const size_t cut = name.find('\x01');
        return cut == std::string::npos ? "{}" + name : "{" + name.substr(0, cut) + "}" + name.substr(cut + 1);
    };
    static decltype(split)* splitter;
    splitter = &split;
    XML_SetStartElementHandler(parser, [](void* tree, const XML_Char* name, const XML_Char** attributes) {
        auto& out = *static_cast<std::string*>(tree);
        out += (*splitter)(name);
        for (size_t i = 0; attributes[i]; i += 2) out += " " + (*splitter)(attributes[i]) + "=" + attributes[i + 1];
        out += "\n";
    });
    result.accepted = XML_Parse(parser, utf8.data(), static_cast<int>(utf8.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return result;
}

}  // namespace

TEST(XmlReader, ReadsElementsAttributesAndChildrenInOrder) {
    const XmlElement root = Parse(
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone='yes'?>\n"
        "<!-- before --><?app data?>\n"
        "<Root A=\"1\" B='two'>text<First X=\"&lt;&amp;&gt;&apos;&quot;\"/><![CDATA[<not a tag>]]>"
        "<Second><Inner/></Second><!-- c --><?pi x?></Root>\n<!-- after -->");
    EXPECT_TRUE(root.name.Is(u"Root"));
    EXPECT_EQ(Value(root, u"A"), "1");
    EXPECT_EQ(Value(root, u"B"), "two");
    EXPECT_EQ(Value(root, u"C"), "<absent>");
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(Value(root.children[0], u"X"), "<&>'\"");
    EXPECT_TRUE(root.children[1].name.Is(u"Second"));
    EXPECT_EQ(root.children[1].children.size(), 1u);
    EXPECT_EQ(root.FindChild(u"Second"), &root.children[1]);
}

TEST(XmlReader, NormalisesAttributeValues) {
    const XmlElement root = Parse("<a v=\"x\ty\nz\r\nw\rq\" r=\"&#9;&#10;&#13;&#x41;&#x1F600;\" s=\" lead \"/>");
    EXPECT_EQ(Value(root, u"v"), "x y z w q");                // literal tab and line ends become spaces
    EXPECT_EQ(Value(root, u"r"), "\t\n\rA\xF0\x9F\x98\x80");  // references keep their characters
    EXPECT_EQ(Value(root, u"s"), " lead ");
}

TEST(XmlReader, NamespacedNamesDoNotMatchPlainNames) {
    const XmlElement root = Parse(
        "<Root xmlns:p=\"urn:p\" p:Name=\"in ns\" Name=\"plain\">"
        "<p:Trades/><Trades xmlns=\"urn:d\"/><Trades/><x:Texts xmlns:x=\"urn:p\" xml:lang=\"en\"/></Root>");
    EXPECT_EQ(Value(root, u"Name"), "plain");
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_FALSE(root.children[0].name.Is(u"Trades"));
    EXPECT_EQ(root.children[0].name.namespaceUri, u"urn:p");
    EXPECT_FALSE(root.children[1].name.Is(u"Trades"));
    EXPECT_TRUE(root.children[2].name.Is(u"Trades"));
    EXPECT_EQ(root.FindChild(u"Trades"), &root.children[2]);
    EXPECT_EQ(Value(root.children[3], u"lang"), "<absent>");

    const XmlElement defaultNamespace = Parse("<Root xmlns=\"urn:d\"/>");
    EXPECT_FALSE(defaultNamespace.name.Is(u"Root"));
    EXPECT_TRUE(Parse("<Root xmlns=\"\"/>").name.Is(u"Root"));
}

TEST(XmlReader, RefusesDocumentsThatAreNotWellFormed) {
    struct Case {
        std::string document;
        size_t line, column;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"<a><b></a>", 1, 7, "does not match"},
        {"<a>", 1, 4, "not closed"},
        {"<a\n  b='1'\n  b='2'/>", 3, 3, "given twice"},
        {"<a xmlns:p='urn:x' xmlns:q='urn:x' p:v='1' q:v='2'/>", 1, 44, "same namespace"},
        {"<1a/>", 1, 2, "element name"},
        {"<a v='<'/>", 1, 7, "\"<\""},
        {"<a v='&'/>", 1, 7, "reference"},
        {"<a>&nbsp;</a>", 1, 4, "not defined"},
        {"<a>&#0;</a>", 1, 4, "does not allow"},
        {"<a>&#xD800;</a>", 1, 4, "does not allow"},
        {"<a/>text", 1, 5, "may follow the root"},
        {"<a/><![CDATA[x]]>", 1, 5, "may follow the root"},
        {"<a/><b/>", 1, 5, "one root"},
        {" <?xml version='1.0'?><a/>", 1, 2, "very start"},
        {"<!DOCTYPE a [<!ENTITY x 'y'>]><a/>", 1, 1, "document type"},
        {"<p:a/>", 1, 1, "not declared"},
        {"<a b='1'c='2'/>", 1, 9, "white space"},
        {"<a>]]></a>", 1, 4, "]]>"},
        {"<!-- a -- b --><a/>", 1, 8, "--"},
        {"", 1, 1, "no root"},
        {"<a>\r\n\r\n<b></c></a>", 3, 4, "does not match"},
        {"<?xml version='2.0'?><a/>", 1, 20, "version"},
        {"<a xmlns:xmlns='urn:x'/>", 1, 4, "xmlns"},
        {"<a xmlns:p=''/>", 1, 4, "undeclared"},
        {"<a:b:c xmlns:a='urn:a'/>", 1, 1, "qualified name"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.document);
            ADD_FAILURE() << "accepted: " << c.document;
        } catch (const XmlError& e) {
            EXPECT_EQ(e.Line(), c.line) << c.document << ": " << e.what();
            EXPECT_EQ(e.Column(), c.column) << c.document << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(XmlReader, RefusesInvalidUtf16) {
    for (std::u16string text : {std::u16string(u"<a v='x'/>"), std::u16string(u"<a>x</a>")}) {
        text[text.find(u'x')] = 0xD800;
        EXPECT_THROW(ParseDocument(text), XmlError);
    }
    EXPECT_THROW(ParseDocument(std::u16string(u"<a>\0</a>", 8)), XmlError);
    EXPECT_NO_THROW(ParseDocument(u"<a v='\U0001F600'>\U0001F600</a>"));
}

TEST(XmlReader, HostileDocumentsEndInErrorsNotCrashes) {
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    EXPECT_THROW(Parse(deep), XmlError);

    std::string nested;
    for (size_t i = 0; i + 1 < zerka::xml::kMaximumDepth; ++i) nested += "<a>";
    nested += "<a/>";
    for (size_t i = 0; i + 1 < zerka::xml::kMaximumDepth; ++i) nested += "</a>";
    EXPECT_NO_THROW(Parse(nested));

    const std::string huge(8 << 20, 'v');
    EXPECT_EQ(Value(Parse("<a v='" + huge + "'/>"), u"v").size(), huge.size());

    std::string many = "<a";
    for (int i = 0; i < 50000; ++i) many += " v" + std::to_string(i) + "='1'";
    EXPECT_EQ(Parse(many + "/>").attributes.size(), 50000u);
    EXPECT_THROW(Parse(many + " v77='2'/>"), XmlError);
}

TEST(XmlReader, AgreesWithLibexpat) {
    const std::vector<std::string> documents = {
        "<ChartCaptureSetting SaveMode='1'><Target Symbol='EURUSD'><Texts><T Content='a&#10;b'/></Texts>"
        "</Target><Trades><T IsBuy='true'/></Trades></ChartCaptureSetting>",
        "<a x=' a\tb\nc '>\n<b/>\n</a>",
        "<a xmlns='urn:d' xmlns:p='urn:p' p:x='1' y='2'><p:b/><c xmlns=''/></a>",
        "<?xml version='1.0' encoding='UTF-8'?><!--c--><?pi?><a/><!--c-->",
        "<a>&#x10FFFF;&#65;</a>",
        "<a b='&#x3C;'/>",
        "<\xE8\xB2\xB7 \xE5\xA3\xB2='\xE5\x80\xA4'/>",
        "<a b='1' b='2'/>",
        "<a><b></a></b>",
        "<a>&foo;</a>",
        "<a/><a/>",
        "<x:a/>",
        "<a xmlns:x='urn:1' xmlns:y='urn:1' x:b='1' y:b='2'/>",
        "<a b=\"<\"/>",
        "<a>]]></a>",
        "<a><![CDATA[ ]]> ]]></a>",
        "<?xml version='1.0'?><?xml-stylesheet href='x'?><a/>",
        "<a xml:lang='en'/>",
        "<a xmlns:xml='urn:wrong'/>",
        // A binding hides an outer one of its prefix only within its element.
        "<a xmlns:p='urn:1'><b xmlns:p='urn:2'><p:c/></b><p:d p:e='1'/></a>",
        "<a xmlns='urn:1'><b xmlns=''><c/></b><d/></a>",
        "<a><b xmlns:p='urn:1' p:x='1'/><c p:y='2'/></a>",
        "<a><b xmlns:p='urn:1'><p:c/></b><p:d/></a>",
        "<a>&#0;</a>",
        "\n<a/>\n",
        "<a",
        "<a b='1'/",
    };
    for (const std::string& document : documents) {
        const ExpatResult expected = ParseWithExpat(document);
        std::string tree;
        bool accepted = true;
        try {
            Flatten(Parse(document), tree);
        } catch (const XmlError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, expected.accepted) << document;
        if (accepted && expected.accepted) {
            EXPECT_EQ(tree, expected.tree) << document;
        }
    }
}
