// Property lists: values and conversions, refusal of malformed documents, the point and rect strings.
#include <gtest/gtest.h>

#include <string>

#include "framework/fixtures/TestFiles.h"
#include "fw/Files.h"
#include "fw/PropertyList.h"

using fw::PlistValue;

namespace {

// Supplies the XML declaration and the plist root, so the body has to be exactly one value: a root
// holding two values, or none, is refused as a document.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

// Opens all the arrays before closing any, so each sits inside the one before: nested(2) gives two
// opening tags followed by two closing ones, with the innermost array empty.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return s;
}

}  // namespace

TEST(PropertyList, ReadsEveryValueType) {
    PlistValue v;
    std::string error;
    ASSERT_TRUE(fw::parsePropertyList(wrap(R"(
        <dict>
          <key>s</key><string>hello &amp; bye</string>
          <key>i</key><integer>-42</integer>
          <key>r</key><real>2.5</real>
          <key>t</key><true/>
          <key>f</key><false/>
          <key>d</key><date>2020-01-01T00:00:00Z</date>
          <key>a</key><array><integer>1</integer><string>two</string><dict/></array>
          <!-- comments are fine -->
          <key>n</key><dict><key>x</key><real>1e3</real></dict>
        </dict>)"),
                                      v, error))
        << error;
    ASSERT_TRUE(v.isDict());
    EXPECT_EQ(v["s"].asString(), "hello & bye");
    EXPECT_EQ(v["i"].asInt(), -42);
    EXPECT_DOUBLE_EQ(v["r"].asDouble(), 2.5);
    EXPECT_TRUE(v["t"].asBool());
    // The default passed here is true, so a false result can only come from the parsed element and
    // not from the fallback.
    EXPECT_FALSE(v["f"].asBool(true));
    EXPECT_EQ(v["d"].asString(), "2020-01-01T00:00:00Z");
    ASSERT_TRUE(v["a"].isArray());
    // Asserted rather than expected, because the next lines index elements 1 and 2 and must not
    // run on a shorter array.
    ASSERT_EQ(v["a"].array().size(), 3u);
    EXPECT_EQ(v["a"].array()[1].asString(), "two");
    EXPECT_TRUE(v["a"].array()[2].isDict());
    EXPECT_DOUBLE_EQ(v["n"]["x"].asDouble(), 1000.0);
    // Missing keys and lookups into non-dictionaries give Null and the caller's default.
    EXPECT_EQ(v["missing"].type(), PlistValue::Type::Null);
    EXPECT_EQ(v["s"]["deeper"].asInt(7), 7);
    EXPECT_FALSE(v.has("missing"));
    EXPECT_TRUE(v.has("n"));
}

TEST(PropertyList, Conversions) {
    // Expected results when the defaults are -1, -1 and false. A -1 in a row therefore means that
    // the conversion gave up and returned the caller's default.
    struct Case {
        PlistValue value;
        double asDouble;
        int asInt;
        bool asBool;
    };
    // Reals and numeric strings lose their fraction towards zero as ints: -2.75 gives -2 and "3.9"
    // gives 3. Values beyond the int range stop at its ends, so -9000000000 gives the lowest int,
    // written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    const Case cases[] = {
        {PlistValue::makeInteger(7), 7, 7, true},
        {PlistValue::makeReal(-2.75), -2.75, -2, true},
        {PlistValue::makeReal(0), 0, 0, false},
        {PlistValue::makeString(" 12 "), 12, 12, true},
        {PlistValue::makeString("3.9"), 3.9, 3, true},
        {PlistValue::makeString("abc"), -1, -1, false},          // not a number: defaults
        {PlistValue::makeString("nan"), -1, -1, false},          // refused like any other non-number
        {PlistValue::makeString("1e400"), -1, -1, false},        // not finite
        {PlistValue::makeBool(true), -1, -1, true},              // no numbers from booleans
        {PlistValue::makeReal(1e300), 1e300, 2147483647, true},  // clamped, not undefined
        {PlistValue::makeInteger(-9000000000LL), -9e9, -2147483647 - 1, true},
        {PlistValue::makeDict(), -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.asString("<non-text>"));
        // The default is -1 and not 0, so that the row holding a real 0 shows a true conversion
        // rather than a fallback.
        EXPECT_DOUBLE_EQ(c.value.asDouble(-1), c.asDouble);
        EXPECT_EQ(c.value.asInt(-1), c.asInt);
        EXPECT_EQ(c.value.asBool(false), c.asBool);
    }
}

TEST(PropertyList, RefusesMalformedDocuments) {
    // The last entry is one level deeper than the 64 that NestingUpToTheLimitIsAccepted expects to
    // pass; the two tests pin the limit from both sides and must change together.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key></dict></plist>",                   // key without value
        "<plist><dict><string>x</string></dict></plist>",             // value without key
        "<plist><dict><key>a</key><string>x</string></plist>",        // unclosed
        "<plist><banana/></plist>",                                   // unknown element
        "<plist><integer>99999999999999999999999</integer></plist>",  // out of range
        "<plist><integer>12abc</integer></plist>",
        "<plist><real>1e999</real></plist>",
        "<plist><real>nan</real></plist>",
        "<plist><real>0x10</real></plist>",
        "<plist><array>loose text<true/></array></plist>",
        "<plist><true/><false/></plist>",  // two values
        "<plist></plist>",
        wrap(nested(65)),  // too deep
    };
    for (const std::string& text : cases) {
        // Cut to 80 characters because the nested entry runs to about a thousand.
        SCOPED_TRACE(text.substr(0, 80));
        // Starts as a string so that the Null check below proves a failed parse clears the output
        // instead of leaving the old value in place.
        PlistValue v = PlistValue::makeString("stale");
        std::string error;
        EXPECT_FALSE(fw::parsePropertyList(text, v, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(v.type(), PlistValue::Type::Null);
    }
}

TEST(PropertyList, NestingUpToTheLimitIsAccepted) {
    PlistValue v;
    std::string error;
    EXPECT_TRUE(fw::parsePropertyList(wrap(nested(64)), v, error)) << error;
    // Far deeper input is refused without exhausting the stack.
    EXPECT_FALSE(fw::parsePropertyList(wrap(nested(100000)), v, error));
}

TEST(PropertyList, PointAndRectStrings) {
    // `rect` picks the parser, and `v` holds x, y and then, for rects only, width and height.
    // Refused rows leave `v` empty, since it is read only when `ok` is set.
    struct Case {
        const char* text;
        bool rect;
        bool ok;
        float v[4];
    };
    // "{1,2}" appears twice, accepted as a point and refused as a rect. Spaces around braces and
    // numbers are allowed, but trailing text is not. 1e30 would fit a float and is still refused,
    // so the accepted range is narrower than the type's.
    const Case cases[] = {
        {"{1,2}", false, true, {1, 2}},
        {" { -1.5 , 2e1 } ", false, true, {-1.5f, 20}},
        {"{{0,0},{8,6}}", true, true, {0, 0, 8, 6}},
        {"{{ 3, 4 }, { 5.5, 6 }}", true, true, {3, 4, 5.5f, 6}},
        {"{1,2", false, false, {}},
        {"{1;2}", false, false, {}},
        {"{1,2}x", false, false, {}},
        {"{inf,2}", false, false, {}},
        {"{nan,2}", false, false, {}},
        {"{0x10,2}", false, false, {}},
        {"{1e30,2}", false, false, {}},
        {"", false, false, {}},
        {"{{1,2},{3}}", true, false, {}},
        {"{{1,2},{3,4}", true, false, {}},
        {"{{1,2}{3,4}}", true, false, {}},
        {"{1,2}", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -7, so a value still at -7 was not written by the parser.
        float x = -7, y = -7, w = -7, h = -7;
        bool ok = c.rect ? fw::parsePlistRect(c.text, x, y, w, h) : fw::parsePlistPoint(c.text, x, y);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_FLOAT_EQ(x, c.v[0]);
            EXPECT_FLOAT_EQ(y, c.v[1]);
            if (c.rect) {
                EXPECT_FLOAT_EQ(w, c.v[2]);
                EXPECT_FLOAT_EQ(h, c.v[3]);
            }
        } else {
            EXPECT_EQ(x, -7);  // untouched on failure
        }
    }
}

TEST(PropertyList, LoadNamesTheFileInOneLogLine) {
    fwtest::TempDir dir;
    fwtest::writeFile(dir.file("bad.plist"), "<plist><dict><key>a</key></dict></plist>");
    fwtest::writeFile(dir.file("good.plist"), wrap("<dict><key>a</key><integer>5</integer></dict>"));
    // The names loaded below are relative, and this makes the temporary folder the place they are
    // looked up in.
    fw::setResourceRoot(dir.path());

    PlistValue v;
    {
        // The inner scope ends this capture before the loop opens its own, so each count covers a
        // single load.
        fwtest::LogCapture log;
        EXPECT_TRUE(fw::loadPropertyList("good.plist", v));
        EXPECT_EQ(v["a"].asInt(), 5);
        EXPECT_EQ(log.count(), 0u);
    }
    // Three different failures: a document that does not parse, a file that was never written, and
    // a path that climbs out of the resource root. Each must give exactly one line.
    for (const char* name : {"bad.plist", "missing.plist", "../outside.plist"}) {
        fwtest::LogCapture log;
        EXPECT_FALSE(fw::loadPropertyList(name, v));
        // Has to stop the test on a wrong count, as the next line reads the first log line.
        ASSERT_EQ(log.count(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].find(name), std::string::npos) << log.lines()[0];
    }
}
