/*
 * Parses one JSON document into a JsonValue with a recursive-descent Parser that moves a single
 * cursor, at_, along a string_view. Value dispatches on the first non-blank character, and any
 * syntax error returns nullopt all the way up, so ParseJson never returns a partly parsed
 * document. Objects keep their members in order as key/value pairs; a duplicate key is kept twice
 * and Find returns the first one. Text, Number and Items return the fallback, or an empty array,
 * when the key is missing or holds another type.
 */
#include "cli/json_value.h"

#include <charconv>

namespace tarnwick::cli {
namespace {

// Deeper nesting than any event has is refused before it can exhaust the stack.
constexpr int MaxDepth = 32;

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The whole text must be used up: "{} x" parses the object, but the trailing x leaves at_
    // short of the end and is refused.
    std::optional<JsonValue> Document() {
        auto value = Value(0);
        SkipBlanks();
        if (!value || at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void SkipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    bool Take(char c) {
        SkipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Only the prefix is checked. In "[truex]", "true" is taken, and the leftover x is then
    // refused by the next Take or by Document's end check.
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    std::optional<JsonValue> Value(int depth) {
        // The top value has depth 0, so containers nest at most 33 deep; any value at depth 33,
        // even a number, is refused.
        if (depth > MaxDepth) return std::nullopt;
        SkipBlanks();
        if (at_ >= text_.size()) return std::nullopt;
        const char c = text_[at_];
        if (c == '{') return ObjectValue(depth);
        if (c == '[') return ArrayValue(depth);
        if (c == '"') {
            if (auto text = String()) return JsonValue(std::move(*text));
            return std::nullopt;
        }
        if (Word("true")) return JsonValue(true);
        if (Word("false")) return JsonValue(false);
        if (Word("null")) return JsonValue(nullptr);
        return NumberValue();
    }

    std::optional<JsonValue> ObjectValue(int depth) {
        // Skips the '{' that Value already saw.
        ++at_;
        JsonValue::Object members;
        // A trailing comma, as in {"a":1,}, fails, because String then finds '}' where it expects
        // a quote.
        if (Take('}')) return JsonValue(std::move(members));
        do {
            // String does not skip blanks itself, so blanks before a key are skipped here.
            SkipBlanks();
            auto key = String();
            if (!key || !Take(':')) return std::nullopt;
            auto value = Value(depth + 1);
            if (!value) return std::nullopt;
            members.emplace_back(std::move(*key), std::move(*value));
        } while (Take(','));
        if (!Take('}')) return std::nullopt;
        return JsonValue(std::move(members));
    }

    std::optional<JsonValue> ArrayValue(int depth) {
        ++at_;
        JsonValue::Array items;
        if (Take(']')) return JsonValue(std::move(items));
        do {
            auto value = Value(depth + 1);
            if (!value) return std::nullopt;
            items.push_back(std::move(*value));
        } while (Take(','));
        if (!Take(']')) return std::nullopt;
        return JsonValue(std::move(items));
    }

    std::optional<JsonValue> NumberValue() {
        // The grammar's characters only: from_chars alone would take "inf" or a leading "+".
        const size_t start = at_;
        // Gathers the run of number characters. from_chars must then consume exactly that run, so
        // "1-2" is refused because it stops after the 1.
        while (at_ < text_.size() &&
               std::string_view("0123456789+-.eE").find(text_[at_]) != std::string_view::npos)
            ++at_;
        // An empty run means the character starts no value at all, such as a stray letter or a
        // '}'.
        if (at_ == start || text_[start] == '+') return std::nullopt;
        double number = 0;
        const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, number);
        // Values out of range, such as 1e999, also fail here.
        if (error != std::errc() || end != text_.data() + at_) return std::nullopt;
        return JsonValue(number);
    }

    std::optional<uint32_t> Hex4() {
        if (at_ + 4 > text_.size()) return std::nullopt;
        uint32_t value = 0;
        const auto [end, error] =
            std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16);
        // Requiring exactly four consumed digits refuses "12g4" and short escapes; base 16 accepts
        // both letter cases.
        if (error != std::errc() || end != text_.data() + at_ + 4) return std::nullopt;
        at_ += 4;
        return value;
    }

    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // Two-byte example: U+00E9 gives 0xC3 0xA9.
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            // Only a surrogate pair reaches this case, with at most 0x10FFFF, which encodes in
            // four bytes.
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    // A \u escape: a pair of surrogates makes one character, a lone one is U+FFFD.
    std::optional<uint32_t> Escaped() {
        auto code = Hex4();
        if (!code) return std::nullopt;
        if (*code >= 0xd800 && *code < 0xdc00 && text_.substr(at_, 2) == "\\u") {
            const size_t before = at_;
            at_ += 2;
            if (auto low = Hex4(); low && *low >= 0xdc00 && *low < 0xe000)
                return 0x10000 + ((*code - 0xd800) << 10) + (*low - 0xdc00);
            at_ = before;
        }
        if (*code >= 0xd800 && *code < 0xe000) return 0xfffd;
        return code;
    }

    std::optional<std::string> String() {
        if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
        ++at_;
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return out;
            // Raw control characters are not allowed inside a string; they must come escaped.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                // All other bytes, UTF-8 included, are copied without any check.
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            switch (const char e = text_[at_++]) {
            case '"':
            case '\\':
            case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                const auto code = Escaped();
                if (!code) return std::nullopt;
                AppendUtf8(out, *code);
                break;
            }
            default: return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

const JsonValue* JsonValue::Find(std::string_view key) const {
    const auto* members = std::get_if<Object>(&value_);
    // Strings, numbers and arrays have no members, so every key lookup on them finds nothing.
    if (!members) return nullptr;
    for (const auto& [name, value] : *members)
        if (name == key) return &value;
    return nullptr;
}

std::string JsonValue::Text(std::string_view key, std::string_view fallback) const {
    const JsonValue* member = Find(key);
    const auto* text = member ? std::get_if<std::string>(&member->value_) : nullptr;
    // No conversion between types takes place: a key holding a number makes Text return the
    // fallback.
    return text ? *text : std::string(fallback);
}

double JsonValue::Number(std::string_view key, double fallback) const {
    const JsonValue* member = Find(key);
    const auto* number = member ? std::get_if<double>(&member->value_) : nullptr;
    return number ? *number : fallback;
}

const JsonValue::Array& JsonValue::Items(std::string_view key) const {
    // The static empty array keeps the returned reference valid when the key is missing or is not
    // an array.
    static const Array none;
    const JsonValue* member = Find(key);
    const auto* items = member ? std::get_if<Array>(&member->value_) : nullptr;
    return items ? *items : none;
}

std::optional<JsonValue> ParseJson(std::string_view text) { return Parser(text).Document(); }

} // namespace tarnwick::cli
