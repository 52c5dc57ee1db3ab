/*
 * Writes JSON text by hand. JsonString escapes one string. Each JsonLine::Add appends a key
 * through Key and then its value to body_, and Key puts a comma before every member but the first,
 * so Text only has to wrap body_ in braces. An array of objects reuses each object's own Text, and
 * numbers and booleans are formatted directly rather than escaped.
 */
#include "cli/json_line.h"

#include <cmath>
#include <cstdio>

namespace tarnwick::cli {
namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t Utf8Length(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14, so 3; a
    // continuation byte (0x80 to 0xBF) or 0xF8 and above matches no case and gives 0.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence cut short by the end of the text counts as invalid, as does any following byte
    // that is not of the form 10xxxxxx.
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return 0;
    return length;
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else if (u >= 0x80) {
            const size_t length = Utf8Length(text, i);
            if (length == 0) {
                out += "\\ufffd";
                ++i;
                continue;
            }
            out.append(text.substr(i, length));
            i += length;
            continue;
        } else {
            out += c;
        }
        ++i;
    }
    return out + "\"";
}

void JsonLine::Key(std::string_view key) {
    // A comma goes before each key except the first, so no member ever ends in a trailing comma.
    if (!body_.empty()) body_ += ',';
    body_ += JsonString(key);
    body_ += ':';
}

JsonLine& JsonLine::Add(std::string_view key, std::string_view value) {
    Key(key);
    body_ += JsonString(value);
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, int64_t value) {
    Key(key);
    body_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, double value) {
    Key(key);
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(value)) {
        body_ += "null";
        return *this;
    }
    char number[32];
    // %.6g keeps six significant digits, so 0.5 stays "0.5" but 1234567.0 becomes "1.23457e+06",
    // which is still a valid JSON number.
    std::snprintf(number, sizeof number, "%.6g", value);
    body_ += number;
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, const std::vector<JsonLine>& objects) {
    Key(key);
    body_ += '[';
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i > 0) body_ += ',';
        body_ += objects[i].Text();
    }
    body_ += ']';
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, bool value) {
    Key(key);
    body_ += value ? "true" : "false";
    return *this;
}

} // namespace tarnwick::cli
