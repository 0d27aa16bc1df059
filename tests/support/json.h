// A small reader of JSON text, enough for what the tests read from the tools
// they drive (sway's window tree): a value is null, a boolean, a number, a
// string, an array or an object; members are looked up by name.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace testsupport {

class Json {
  public:
    // The value the whole text holds; throws "not JSON at offset N: ..."
    // on anything else.
    static Json Parse(std::string_view text);

    Json() = default;

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsObject() const { return std::holds_alternative<Members>(value_); }
    // The member of that name of an object; null when there is none, or when
    // this is not an object.
    const Json& operator[](std::string_view name) const;
    // The elements of an array; none when this is not an array.
    const std::vector<Json>& Items() const;
    // The value as a boolean, a number or a string; false, 0 or empty when
    // it is of another kind, as a missing member is.
    bool Bool() const;
    double Number() const;
    int Int() const { return static_cast<int>(Number()); }
    const std::string& String() const;

  private:
    using Members = std::vector<std::pair<std::string, Json>>;
    using Value =
        std::variant<std::monostate, bool, double, std::string, std::vector<Json>, Members>;

    explicit Json(Value value) : value_(std::move(value)) {}
    friend class JsonParser;

    Value value_;
};

}  // namespace testsupport
