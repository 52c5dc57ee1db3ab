#pragma once
// Reading one JSON value, such as a line of the event stream another machine's tarnwick-cli
// writes with --json. Any text may come that way, so anything that is not JSON is refused
// rather than guessed at, and nesting is limited.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarnwick::cli {

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::vector<std::pair<std::string, JsonValue>>; // in the order written

    JsonValue() = default;
    explicit JsonValue(std::nullptr_t) {}
    explicit JsonValue(bool value) : value_(value) {}
    explicit JsonValue(double value) : value_(value) {}
    explicit JsonValue(std::string value) : value_(std::move(value)) {}
    explicit JsonValue(Array value) : value_(std::move(value)) {}
    explicit JsonValue(Object value) : value_(std::move(value)) {}

    bool IsObject() const { return std::holds_alternative<Object>(value_); }
    // The member of an object (the first of that name), or nullptr.
    const JsonValue* Find(std::string_view key) const;
    // A member's text, number or array; the fallback when it is missing or of another kind.
    std::string Text(std::string_view key, std::string_view fallback = "") const;
    double Number(std::string_view key, double fallback) const;
    const Array& Items(std::string_view key) const;

private:
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value_;
};

// The value the whole text holds (blanks around it allowed), or nothing when it is not JSON.
std::optional<JsonValue> ParseJson(std::string_view text);

} // namespace tarnwick::cli
