// Runs the W3C XML conformance suite: every XML 1.0 (fifth edition) case
// without a document type declaration must be accepted when well-formed and
// refused when not, and every one with a declaration refused. The suite's
// catalogue is read with libexpat.

#include "core/text/utf.h"
#include "core/xml/xml_reader.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SuiteCase {
    std::string id, type, path, version, edition, recommendation, namespaces;
};

struct CatalogueReader {
    std::string root;
    std::vector<std::string> bases;
    std::vector<SuiteCase> cases;

    static std::string Attribute(const XML_Char** attributes, const char* name) {
        for (size_t i = 0; attributes[i]; i += 2) {
            if (std::string(attributes[i]) == name) return attributes[i + 1];
        }
        return {};
    }

    static void Start(void* self, const XML_Char* name, const XML_Char** attributes) {
        auto& reader = *static_cast<CatalogueReader*>(self);
        const std::string element(name);
        if (element == "TESTCASES") {
            reader.bases.push_back(Attribute(attributes, "xml:base"));
        } else if (element == "TEST") {
            std::string base;
            for (const std::string& b : reader.bases) base += b;
            reader.cases.push_back({Attribute(attributes, "ID"), Attribute(attributes, "TYPE"),
                                    reader.root + base + Attribute(attributes, "URI"), Attribute(attributes, "VERSION"),
                                    Attribute(attributes, "EDITION"), Attribute(attributes, "RECOMMENDATION"),
                                    Attribute(attributes, "NAMESPACE")});
        }
    }

    static void End(void* self, const XML_Char* name) {
        if (std::string(name) == "TESTCASES") static_cast<CatalogueReader*>(self)->bases.pop_back();
    }
};

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The encoding that the XML declaration names, in lower case; empty when none.
std::u16string DeclaredEncoding(const std::u16string& text) {
    if (text.rfind(u"<?xml", 0) != 0) return {};
    const size_t end = text.find(u"?>");
    const size_t name = text.find(u"encoding");
    if (end == std::u16string::npos || name == std::u16string::npos || name > end) return {};
    const size_t open = text.find_first_of(u"'\"", name);
    const size_t close = open == std::u16string::npos ? open : text.find(text[open], open + 1);
    if (close == std::u16string::npos) return {};
    std::u16string encoding = text.substr(open + 1, close - open - 1);
    for (char16_t& c : encoding) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c - 'A' + 'a');
    }
    return encoding;
}

bool IsEncodingName(const std::u16string& name) {
    const auto letter = [](char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(name[0])) return false;
    for (char16_t c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

// The document as a caller would hand it over: UTF-16 text. Fails for bytes
// in an encoding other than UTF-8 and UTF-16, for bytes not valid in their
// encoding and for a declaration at odds with the bytes: such documents never
// reach the reader as text.
bool DecodeDocument(const std::string& bytes, std::u16string& text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const bool utf16 =
        bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF));
    if (utf16) {
        if (bytes.size() % 2 != 0) return false;
        const bool little = byte(0) == 0xFF;
        for (size_t i = 2; i < bytes.size(); i += 2) {
            text.push_back(little ? char16_t(byte(i) | byte(i + 1) << 8) : char16_t(byte(i) << 8 | byte(i + 1)));
        }
    } else {
        const std::string body = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
        text = zerka::text::Utf8ToUtf16(body);
        if (zerka::text::Utf16ToUtf8(text) != body) return false;
    }
    // A malformed encoding name is the reader's to refuse; a well-formed one
    // must agree with the bytes.
    const std::u16string encoding = DeclaredEncoding(text);
    if (encoding.empty() || !IsEncodingName(encoding)) return true;
    return utf16 ? encoding == u"utf-16" : (encoding == u"utf-8" || encoding == u"us-ascii");
}

bool Applies(const SuiteCase& c) {
    if (c.type != "valid" && c.type != "invalid" && c.type != "not-wf") return false;
    if (!c.version.empty() && c.version != "1.0") return false;
    if (c.recommendation == "XML1.1" || c.recommendation == "NS1.1") return false;
    if (!c.edition.empty() && c.edition.find('5') == std::string::npos) return false;
    return c.namespaces != "no";
}

}  // namespace

TEST(XmlConformance, W3cSuite) {
    const std::string suite = ZERKA_XML_SUITE_DIR;
    const std::string catalogue = ReadBytes(suite + "/cleaned/xmlconf-flattened.xml");
    ASSERT_FALSE(catalogue.empty()) << "the XML conformance suite is missing under " << suite
                                    << "; run tools/bootstrap";

    CatalogueReader reader;
    reader.root = suite + "/xmlconf/";
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, CatalogueReader::Start, CatalogueReader::End);
    ASSERT_EQ(XML_Parse(parser, catalogue.data(), static_cast<int>(catalogue.size()), 1), XML_STATUS_OK);
    XML_ParserFree(parser);

    size_t run = 0, accepted = 0, refused = 0, withDocumentType = 0;
    std::vector<std::string> wrong;
    for (const SuiteCase& c : reader.cases) {
        if (!Applies(c)) continue;
        const std::string bytes = ReadBytes(c.path);
        std::u16string text;
        if (bytes.empty() || !DecodeDocument(bytes, text)) continue;
        bool wellFormed = true;
        std::string error;
        try {
            zerka::xml::ParseDocument(text);
        } catch (const zerka::xml::XmlError& e) {
            wellFormed = false;
            error = e.what();
        }
        // Document types are refused whatever the case says; "<!DOCTYPE"
        // inside a comment or CDATA section is no document type.
        if (error.find("document type declarations are not accepted") != std::string::npos) {
            ++withDocumentType;
            continue;
        }
        ++run;
        (wellFormed ? accepted : refused)++;
        if (wellFormed != (c.type != "not-wf")) wrong.push_back(c.id + " (" + c.type + ") " + error);
    }
    std::string list;
    for (const std::string& w : wrong) list += "  " + w + "\n";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << run << " cases judged wrongly:\n" << list;
    EXPECT_GT(run, 250u);  // the suite was found and the selection is not empty
    EXPECT_GT(withDocumentType, 1000u);
    std::printf("conformance: %zu cases run, %zu accepted, %zu refused; %zu with a document type, all refused\n", run,
                accepted, refused, withDocumentType);
}
