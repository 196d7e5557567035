// XML property lists: an XML reader parses the text, we turn the element tree into PlistValues.
//
//   [xml]      the reader behind one small node view: pugixml, or in the browser and phone builds
//              (QV_XML_RAPIDXML: no XML library of the system to link) the header-only rapidxml
//   [builder]  the element tree to PlistValues, the same for both readers
//   [values]   conversions, parsing entry points, "{x,y}" and "{{x,y},{w,h}}"
//
// The reader is strict and defensive (sprite sheets and particle descriptions may be damaged): unknown
// elements, a key without a value, integers out of range, non-finite reals and nesting deeper than
// kMaxDepth are errors, never undefined behaviour.
#include "fw/PropertyList.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#ifdef QV_XML_RAPIDXML
#include <vector>

#include <rapidxml/rapidxml.hpp>
#else
#include <pugixml.hpp>
#endif

#include "fw/Files.h"
#include "fw/Log.h"

namespace fw {

namespace {

// Reads property list text into a PlistValue tree and converts the values on request.
// parsePropertyList has XmlDocument parse the text, walks it through XmlNode views and lets
// convert build the tree recursively; the tree holds copies of the text, so the document can go
// afterwards. The first error stops the work and travels up as false with a message. The as...
// methods never fail: they fall back to the caller's default. The point and rectangle parsers are
// separate and work on plain strings with a moving index.
constexpr int kMaxDepth = 64;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmed(const char* s) {
    const char* b = s;
    while (*b && isSpace(*b)) ++b;
    const char* e = b + std::strlen(b);
    while (e > b && isSpace(e[-1])) --e;
    return std::string(b, e);
}

// Scans a decimal number (sign, digits, fraction, exponent) starting at text[pos]; returns its end or
// npos. Refuses "inf", "nan" and hexadecimal forms that strtod would accept.
size_t scanNumber(const std::string& text, size_t pos) {
    size_t i = pos;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    // Digits are counted on both sides of the point together, so ".5" and "5." pass while "." and
    // "-" alone do not.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return std::string::npos;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
            ++expDigits;
        }
        // An exponent mark without digits spoils the whole number: "1e" is refused, not read as 1
        // with something left over. For "-12.5e3," the result is 7, the place of the comma.
        if (expDigits == 0) return std::string::npos;
        i = j;
    }
    return i;
}

// A whole string as a finite decimal number (surrounding blanks allowed).
bool parseReal(const std::string& raw, double& out) {
    std::string text = trimmed(raw.c_str());
    size_t end = scanNumber(text, 0);
    // The number must reach the end of the trimmed text, so "12px" is refused although it starts
    // well.
    if (end == std::string::npos || end != text.size()) return false;
    errno = 0;
    double v = std::strtod(text.c_str(), nullptr);
    // A form that scans well can still overflow: "1e999" becomes infinite here. On every failure
    // out keeps its old value.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

// Accepts a sign and digits only, so "1.0" and an empty text fail.
bool parseInteger(const std::string& raw, long long& out) {
    std::string text = trimmed(raw.c_str());
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    for (size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    // strtoll sets errno only on trouble and never clears it, so an old ERANGE would make a good
    // number fail. Past the range of long long it returns the nearest limit, which could not be
    // told from a real value without this test.
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    out = v;
    return true;
}

// ----- [xml]
// The builder sees elements, text (character data and CDATA) and ignorable nodes (comments, processing
// instructions, the declaration, the doctype). Character data that is only blanks is not seen at all,
// as pugixml drops it.
enum class XmlKind { Element, Text, Ignorable };

#ifdef QV_XML_RAPIDXML

bool isBlankText(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!isSpace(s[i])) return false;
    return true;
}

// A view of one node that owns nothing: it is valid only while its XmlDocument lives. Test it with
// operator bool before any other call, since kind, name, value and the steps use the pointer
// unchecked.
class XmlNode {
public:
    explicit XmlNode(rapidxml::xml_node<>* n = nullptr) : m_n(skipBlank(n)) {}
    explicit operator bool() const { return m_n != nullptr; }
    XmlKind kind() const {
        switch (m_n->type()) {
            case rapidxml::node_element: return XmlKind::Element;
            case rapidxml::node_data:
            case rapidxml::node_cdata: return XmlKind::Text;
            default: return XmlKind::Ignorable;
        }
    }
    const char* name() const { return m_n->name(); }
    const char* value() const { return m_n->value(); }
    XmlNode firstChild() const { return XmlNode(m_n->first_node()); }
    XmlNode nextSibling() const { return XmlNode(m_n->next_sibling()); }

private:
    // Run by the constructor, so firstChild and nextSibling both step over blank character data
    // without code of their own. Blank CDATA is kept, being written on purpose.
    static rapidxml::xml_node<>* skipBlank(rapidxml::xml_node<>* n) {
        while (n && n->type() == rapidxml::node_data && isBlankText(n->value(), n->value_size())) n = n->next_sibling();
        return n;
    }
    rapidxml::xml_node<>* m_n;
};

// rapidxml parses recursively; a damaged file nested thousands deep must not exhaust the stack, so the
// depth is estimated first (generously: markup inside comments counts too).
constexpr int kMaxScanDepth = 1000;

// Counts opening tags up, closing tags and "/>" down: "<a><b/></a>" goes 1, 2, 1, 0. Being a plain
// loop, it uses no stack however deep the text is. The limit is far above kMaxDepth, which convert
// applies to the real tree.
bool nestingWithinLimit(const std::vector<char>& text) {
    int depth = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '<') {
            char next = text[i + 1];
            if (next == '/')
                --depth;
            else if (next != '!' && next != '?' && ++depth > kMaxScanDepth)
                return false;
        } else if (text[i] == '/' && text[i + 1] == '>') {
            --depth;
        }
    }
    return true;
}

// Keeps the buffer together with the tree, because names and values in the tree point into it. The
// buffer must not change or go away while nodes are in use.
class XmlDocument {
public:
    bool load(const std::string& text, std::string& error) {
        // rapidxml parses in place and needs the terminating zero; line ends become '\n' as XML asks.
        m_buffer.clear();
        m_buffer.reserve(text.size() + 1);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                m_buffer.push_back('\n');
                // "\r\n" is one line end, so its second character is skipped; a lone "\r" becomes
                // "\n" as well.
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else {
                m_buffer.push_back(text[i]);
            }
        }
        m_buffer.push_back('\0');
        // Has to come before the parse, which is the recursive step it guards.
        if (!nestingWithinLimit(m_buffer)) {
            error = "nesting deeper than 64 levels";
            return false;
        }
        try {
            m_doc.parse<rapidxml::parse_validate_closing_tags>(m_buffer.data());
        } catch (const rapidxml::parse_error& e) {
            // The offset counts in the converted buffer, so it falls one short of the file's for
            // every "\r\n" before it.
            error = std::string("XML error at offset ") + std::to_string(e.where<char>() - m_buffer.data()) + ": " +
                    e.what();
            return false;
        }
        return true;
    }
    // Takes the first element at the top level and passes over other nodes there. Without one the
    // returned node is null, and parsePropertyList reports it.
    XmlNode documentElement() const {
        for (rapidxml::xml_node<>* n = m_doc.first_node(); n; n = n->next_sibling())
            if (n->type() == rapidxml::node_element) return XmlNode(n);
        return XmlNode();
    }

private:
    std::vector<char> m_buffer;
    rapidxml::xml_document<> m_doc;
};

#else

// The same view as the one for rapidxml, so the builder needs no conditions of its own. A null
// pugixml handle may be queried and gives empty results, but shared code must still test it first
// for the sake of the other reader.
class XmlNode {
public:
    explicit XmlNode(pugi::xml_node n = pugi::xml_node()) : m_n(n) {}
    explicit operator bool() const { return bool(m_n); }
    XmlKind kind() const {
        switch (m_n.type()) {
            case pugi::node_element: return XmlKind::Element;
            case pugi::node_pcdata:
            case pugi::node_cdata: return XmlKind::Text;
            default: return XmlKind::Ignorable;
        }
    }
    const char* name() const { return m_n.name(); }
    const char* value() const { return m_n.value(); }
    XmlNode firstChild() const { return XmlNode(m_n.first_child()); }
    XmlNode nextSibling() const { return XmlNode(m_n.next_sibling()); }

private:
    pugi::xml_node m_n;
};

class XmlDocument {
public:
    bool load(const std::string& text, std::string& error) {
        // No entity expansion beyond the XML built-ins, which pugixml never does anyway.
        pugi::xml_parse_result r = m_doc.load_buffer(
            text.data(), text.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype);
        if (!r) {
            error = std::string("XML error at offset ") + std::to_string(r.offset) + ": " + r.description();
            return false;
        }
        return true;
    }
    XmlNode documentElement() const { return XmlNode(m_doc.document_element()); }

private:
    pugi::xml_document m_doc;
};

#endif

// ----- [builder]

// The next element sibling, failing on stray text between elements.
bool nextElement(XmlNode& n, std::string& error) {
    // Moves n itself. True means "no error", not "found": at the end of the siblings n is null and
    // the result is still true, so callers test both, the result first.
    for (; n; n = n.nextSibling()) {
        if (n.kind() == XmlKind::Element) return true;
        if (n.kind() == XmlKind::Ignorable) continue;
        // Only blank CDATA gets this far, since blank character data is already dropped by the
        // readers.
        if (trimmed(n.value()).empty()) continue;
        error = "unexpected text between elements";
        return false;
    }
    return true;
}

// Joins the pieces, as a comment or a CDATA section can split one text: "a<!-- x -->b" gives "ab".
// Child elements are left out, and blanks around the text are kept.
std::string textOf(const XmlNode& n) {
    std::string s;
    for (XmlNode c = n.firstChild(); c; c = c.nextSibling())
        if (c.kind() == XmlKind::Text) s += c.value();
    return s;
}

// Builds the value of one element and calls itself for what it contains. On failure out may be
// half built, so parsePropertyList passes a local value and hands it on only after success.
bool convert(const XmlNode& node, PlistValue& out, int depth, std::string& error) {
    // The outermost value has depth 1, so 64 nested levels pass and the 65th fails. This also
    // bounds the recursion.
    if (depth > kMaxDepth) {
        error = "nesting deeper than 64 levels";
        return false;
    }
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) {
        out = PlistValue::makeDict();
        XmlNode c = node.firstChild();
        while (true) {
            if (!nextElement(c, error)) return false;
            if (!c) break;
            // Children must alternate between a key and its value. Each round consumes one such
            // pair, and comments may stand between the two.
            if (std::strcmp(c.name(), "key") != 0) {
                error = std::string("expected <key> in <dict>, found <") + c.name() + ">";
                return false;
            }
            std::string key = textOf(c);
            XmlNode v = c.nextSibling();
            if (!nextElement(v, error)) return false;
            // Reached when a dictionary ends right after a key. Two keys in a row are caught
            // elsewhere: the second is taken as the value, and convert refuses it as an unknown
            // element.
            if (!v) {
                error = "key \"" + key + "\" has no value";
                return false;
            }
            PlistValue child;
            if (!convert(v, child, depth + 1, error)) return false;
            out.set(key, std::move(child));
            c = v.nextSibling();
        }
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        out = PlistValue::makeArray();
        for (XmlNode c = node.firstChild();; c = c.nextSibling()) {
            if (!nextElement(c, error)) return false;
            if (!c) break;
            PlistValue child;
            if (!convert(c, child, depth + 1, error)) return false;
            out.append(std::move(child));
        }
        return true;
    }
    // Dates and data are kept as their written text; nothing is decoded here.
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
        out = PlistValue::makeString(textOf(node));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        long long v = 0;
        if (!parseInteger(textOf(node), v)) {
            // The quoted text is cut to 40 characters so that a damaged file cannot flood the log.
            error = "bad or out-of-range <integer> \"" + textOf(node).substr(0, 40) + "\"";
            return false;
        }
        out = PlistValue::makeInteger(v);
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        double v = 0;
        if (!parseReal(textOf(node), v)) {
            error = "bad or out-of-range <real> \"" + textOf(node).substr(0, 40) + "\"";
            return false;
        }
        out = PlistValue::makeReal(v);
        return true;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out = PlistValue::makeBool(name[0] == 't');
        return true;
    }
    error = std::string("unknown element <") + name + ">";
    return false;
}

}  // namespace

// ----- [values]

const PlistValue& PlistValue::operator[](const std::string& key) const {
    // One shared Null stands for a missing key and for a lookup in something that is not a
    // dictionary, so root["a"]["b"] works even without "a". convert never produces Null itself, so
    // in a parsed tree Null means absent; the particle reader builds its defaults on that.
    static const PlistValue kNull;
    if (m_type != Type::Dict) return kNull;
    auto it = m_dict.find(key);
    return it == m_dict.end() ? kNull : it->second;
}

bool PlistValue::has(const std::string& key) const { return m_type == Type::Dict && m_dict.count(key) != 0; }

std::string PlistValue::asString(const std::string& def) const {
    switch (m_type) {
        case Type::String: return m_text;
        case Type::Integer: return std::to_string(m_int);
        case Type::Real: {
            char buf[64];
            // 17 significant digits are enough to read the same double back, at the price of long
            // forms: 0.1 gives "0.10000000000000001".
            std::snprintf(buf, sizeof buf, "%.17g", m_real);
            return buf;
        }
        default: return def;
    }
}

// Strings go through parseReal, so " 2.5 " counts as 2.5. Booleans and containers give the
// default. Integers beyond 2^53 may be rounded.
double PlistValue::asDouble(double def) const {
    switch (m_type) {
        case Type::Integer: return double(m_int);
        case Type::Real: return m_real;
        case Type::String: {
            double v = 0;
            return parseReal(m_text, v) ? v : def;
        }
        default: return def;
    }
}

// Numbers too large for an int are held at its limits; the default is only for what is no number
// at all. So "3000000000" gives 2147483647, "-2.9" gives -2 and "abc" gives the default.
int PlistValue::asInt(int def) const {
    double v = 0;
    if (m_type == Type::Integer) {
        if (m_int > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
        if (m_int < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
        return int(m_int);
    }
    if (m_type == Type::Real) {
        v = m_real;
    } else if (m_type == Type::String) {
        long long n = 0;
        // Whole numbers take the integer path for its limits. Digits too many even for long long
        // fail here and go on to parseReal, which still ends at the int limit.
        if (parseInteger(m_text, n)) return PlistValue::makeInteger(n).asInt(def);
        if (!parseReal(m_text, v)) return def;
    } else {
        return def;
    }
    if (!std::isfinite(v)) return def;
    // Compared before the cast, because converting a double outside the range of int is undefined.
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return int(v);  // towards zero
}

bool PlistValue::asBool(bool def) const {
    switch (m_type) {
        case Type::Bool: return m_bool;
        case Type::Integer: return m_int != 0;
        case Type::Real: return m_real != 0;
        case Type::String: {
            std::string t = trimmed(m_text.c_str());
            // These words match in exactly this spelling. Other text counts if it is a number, so
            // "0.0" is false and "2" is true; "yes" gives the default.
            if (t == "true" || t == "YES") return true;
            if (t == "false" || t == "NO") return false;
            double v = 0;
            return parseReal(t, v) ? v != 0 : def;
        }
        default: return def;
    }
}

// out is Null from the start and stays so on every failure, so a caller never sees part of a tree.
bool parsePropertyList(const std::string& text, PlistValue& out, std::string& error) {
    out = PlistValue();
    XmlDocument doc;
    if (!doc.load(text, error)) return false;
    XmlNode root = doc.documentElement();
    if (!root) {
        error = "no root element";
        return false;
    }
    XmlNode value = root;
    // The <plist> wrapper is optional: a bare <dict> as the root is read directly. Inside a
    // wrapper there must be exactly one value, and the wrapper does not count towards the depth.
    if (std::strcmp(root.name(), "plist") == 0) {
        value = root.firstChild();
        if (!nextElement(value, error)) return false;
        if (!value) {
            error = "empty <plist>";
            return false;
        }
        XmlNode rest = value.nextSibling();
        if (!nextElement(rest, error)) return false;
        if (rest) {
            error = "more than one value in <plist>";
            return false;
        }
    }
    PlistValue v;
    if (!convert(value, v, 1, error)) return false;
    out = std::move(v);
    return true;
}

// The file version of parsePropertyList: a missing file and a malformed one each write a warning
// and return false, with out left Null.
bool loadPropertyList(const std::string& path, PlistValue& out) {
    out = PlistValue();
    auto bytes = readResource(path);
    if (!bytes) {
        warn("property list not found: %s", path.c_str());
        return false;
    }
    std::string text(bytes->begin(), bytes->end());
    std::string error;
    if (!parsePropertyList(text, out, error)) {
        warn("malformed property list %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

namespace {

void skipBlanks(const std::string& t, size_t& i) {
    while (i < t.size() && isSpace(t[i])) ++i;
}

// Skips blanks before the character, so they are allowed around every part of a pair. On failure
// the index may already have passed them, which does no harm as callers give up at once.
bool expectChar(const std::string& t, size_t& i, char c) {
    skipBlanks(t, i);
    if (i >= t.size() || t[i] != c) return false;
    ++i;
    return true;
}

bool readNumber(const std::string& t, size_t& i, float& out) {
    skipBlanks(t, i);
    size_t end = scanNumber(t, i);
    if (end == std::string::npos) return false;
    // Only the scanned part is converted. For "0x10" the scan ends after the "0"; given the full
    // text, strtod would read a hexadecimal 16.
    double v = std::strtod(std::string(t, i, end - i).c_str(), nullptr);
    // Sheets hold pixel values; anything beyond a float's comfortable range is damage.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
    out = float(v);
    i = end;
    return true;
}

bool readPair(const std::string& t, size_t& i, float& a, float& b) {
    return expectChar(t, i, '{') && readNumber(t, i, a) && expectChar(t, i, ',') && readNumber(t, i, b) &&
           expectChar(t, i, '}');
}

// Takes the index by value, so skipping trailing blanks does not move the caller's.
bool atEnd(const std::string& t, size_t i) {
    skipBlanks(t, i);
    return i == t.size();
}

}  // namespace

// "{ 12, -3.5 }" gives 12 and -3.5. Anything after the closing brace, as in "{1,2}x", is refused,
// and x and y are written only after the whole text has matched.
bool parsePlistPoint(const std::string& text, float& x, float& y) {
    size_t i = 0;
    float a = 0, b = 0;
    if (!readPair(text, i, a, b) || !atEnd(text, i)) return false;
    x = a;
    y = b;
    return true;
}

// Two pairs inside an outer pair of braces: "{{2,4},{32,16}}" gives x 2, y 4, w 32 and h 16.
// Locals collect the numbers, so a text that breaks off halfway leaves all four outputs alone.
bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h) {
    size_t i = 0;
    float a = 0, b = 0, c = 0, d = 0;
    if (!expectChar(text, i, '{') || !readPair(text, i, a, b) || !expectChar(text, i, ',') ||
        !readPair(text, i, c, d) || !expectChar(text, i, '}') || !atEnd(text, i))
        return false;
    x = a;
    y = b;
    w = c;
    h = d;
    return true;
}

}  // namespace fw
