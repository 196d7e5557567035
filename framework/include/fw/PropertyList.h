// XML property lists (the format of sprite sheets and particle descriptions), read with pugixml.
//
// A value is a dictionary, array, string, integer, real, boolean, date or data (the last two are kept as
// their text). Missing keys read as the caller's default.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw {

class PlistValue {
public:
    enum class Type { Null, Dict, Array, String, Integer, Real, Bool };

    Type type() const { return m_type; }
    bool isDict() const { return m_type == Type::Dict; }
    bool isArray() const { return m_type == Type::Array; }

    // Dictionary access; a missing key yields a Null value.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;
    const std::map<std::string, PlistValue>& dict() const { return m_dict; }
    const std::vector<PlistValue>& array() const { return m_array; }

    // Conversions: numbers from integers, reals and numeric strings; booleans from <true/>, <false/>
    // and numbers. Anything else yields the default.
    std::string asString(const std::string& def = {}) const;
    double asDouble(double def = 0) const;
    int asInt(int def = 0) const;
    bool asBool(bool def = false) const;

    static PlistValue makeDict() {
        PlistValue v;
        v.m_type = Type::Dict;
        return v;
    }
    static PlistValue makeArray() {
        PlistValue v;
        v.m_type = Type::Array;
        return v;
    }
    static PlistValue makeString(std::string s) {
        PlistValue v;
        v.m_type = Type::String;
        v.m_text = std::move(s);
        return v;
    }
    static PlistValue makeInteger(long long n) {
        PlistValue v;
        v.m_type = Type::Integer;
        v.m_int = n;
        return v;
    }
    static PlistValue makeReal(double d) {
        PlistValue v;
        v.m_type = Type::Real;
        v.m_real = d;
        return v;
    }
    static PlistValue makeBool(bool b) {
        PlistValue v;
        v.m_type = Type::Bool;
        v.m_bool = b;
        return v;
    }
    void set(const std::string& key, PlistValue v) { m_dict[key] = std::move(v); }
    void append(PlistValue v) { m_array.push_back(std::move(v)); }

private:
    Type m_type = Type::Null;
    std::map<std::string, PlistValue> m_dict;
    std::vector<PlistValue> m_array;
    std::string m_text;
    long long m_int = 0;
    double m_real = 0;
    bool m_bool = false;
};

// Parses property-list text. False with `error` set (no log line: the caller names the file) when the
// text is not a well-formed property list. Nesting deeper than 64 levels is refused.
bool parsePropertyList(const std::string& text, PlistValue& out, std::string& error);
// Reads and parses a resource file; false with one log line naming the file.
bool loadPropertyList(const std::string& path, PlistValue& out);

// Parses "{x,y}" and "{{x,y},{w,h}}" as written in sprite sheets; false when malformed.
bool parsePlistPoint(const std::string& text, float& x, float& y);
bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h);

}  // namespace fw
