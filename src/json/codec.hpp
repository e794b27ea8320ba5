#pragma once

// Codec<T>: how one C++ type is read from a parsed value and written to a Writer.
//   static std::expected<T, Error> read(ValueRef);
//   static void write(Writer&, const T&);
// Built in: text, bool, the integer widths, double, optional, vector, string maps,
// untyped trees. Records, tagged unions and enums add theirs in record.hpp.

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/document.hpp"
#include "json/error.hpp"
#include "json/tree.hpp"
#include "json/writer.hpp"

namespace json {

template <class T, class Enable = void>
struct Codec;

inline std::unexpected<Error> invalid_type(ValueRef v, std::string_view expected) {
    return std::unexpected(v.error(msg::invalid_type(v.describe(), expected)));
}

template <>
struct Codec<std::string> {
    static std::expected<std::string, Error> read(ValueRef v) {
        if (!v.is_string()) return invalid_type(v, "a string");
        return std::string(v.as_string());
    }
    // The same straight into `out` (see read_field in record.hpp).
    static std::expected<void, Error> read_into(ValueRef v, std::string& out) {
        if (!v.is_string()) return invalid_type(v, "a string");
        out.assign(v.as_string());
        return {};
    }
    static void write(Writer& w, const std::string& s) { w.string(s); }
};

// A text that stays in the parsed document: valid while the document and its text live.
template <>
struct Codec<std::string_view> {
    static std::expected<std::string_view, Error> read(ValueRef v) {
        if (!v.is_string()) return invalid_type(v, "a string");
        return v.as_string();
    }
    static void write(Writer& w, std::string_view s) { w.string(s); }
};

template <>
struct Codec<bool> {
    static std::expected<bool, Error> read(ValueRef v) {
        if (!v.is_bool()) return invalid_type(v, "a boolean");
        return v.as_bool();
    }
    static void write(Writer& w, bool b) { w.boolean(b); }
};

namespace detail {
template <class T>
constexpr std::string_view integer_name() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else return "i64";
}
}  // namespace detail

// Integers: an integer of the JSON text in range; out of range is an invalid value,
// a fraction or any other kind an invalid type.
template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::expected<T, Error> read(ValueRef v) {
        constexpr auto name = detail::integer_name<T>();
        if (v.type() == Type::Unsigned) {
            const auto u = v.as_u64();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return std::unexpected(v.error(msg::invalid_value(v.describe(), name)));
            return static_cast<T>(u);
        }
        if (v.type() == Type::Signed) {
            const auto i = v.as_i64();
            if constexpr (std::is_unsigned_v<T>) {
                return std::unexpected(v.error(msg::invalid_value(v.describe(), name)));
            } else {
                if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()))
                    return std::unexpected(v.error(msg::invalid_value(v.describe(), name)));
                return static_cast<T>(i);
            }
        }
        return invalid_type(v, name);
    }
    static void write(Writer& w, T value) {
        if constexpr (std::is_unsigned_v<T>) w.u64(value);
        else w.i64(value);
    }
};

template <>
struct Codec<double> {
    static std::expected<double, Error> read(ValueRef v) {
        if (!v.is_number()) return invalid_type(v, "f64");
        return v.as_double();
    }
    static void write(Writer& w, double d) { w.f64(d); }
};

template <>
struct Codec<nlohmann::json> {
    static std::expected<nlohmann::json, Error> read(ValueRef v) { return to_tree(v); }
    static void write(Writer& w, const nlohmann::json& j) { w.tree(j); }
};

// Whether Codec<T> can read straight into a value of T (`read_into`): a member, a
// list element or an optional's value is then read where it stays.
template <class T>
concept ReadsInPlace = std::default_initializable<T> && requires(ValueRef v, T& out) {
    { Codec<T>::read_into(v, out) } -> std::same_as<std::expected<void, Error>>;
};

// Optional: null is unset; unset is written as null where it is written at all.
template <class T>
struct Codec<std::optional<T>> {
    static std::expected<std::optional<T>, Error> read(ValueRef v) {
        if (v.is_null()) return std::optional<T>{};
        auto r = Codec<T>::read(v);
        if (!r) return std::unexpected(r.error());
        return std::optional<T>(std::move(*r));
    }
    static std::expected<void, Error> read_into(ValueRef v, std::optional<T>& out)
        requires ReadsInPlace<T>
    {
        if (v.is_null()) {
            out.reset();
            return {};
        }
        return Codec<T>::read_into(v, out.emplace());
    }
    static void write(Writer& w, const std::optional<T>& o) {
        if (o) Codec<T>::write(w, *o);
        else w.null();
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static std::expected<std::vector<T>, Error> read(ValueRef v) {
        if (!v.is_array()) return invalid_type(v, "a sequence");
        std::vector<T> out;
        out.reserve(v.size());
        for (auto element : v.elements()) {
            auto r = Codec<T>::read(element);
            if (!r) return std::unexpected(r.error());
            out.push_back(std::move(*r));
        }
        return out;
    }
    static std::expected<void, Error> read_into(ValueRef v, std::vector<T>& out)
        requires ReadsInPlace<T>
    {
        if (!v.is_array()) return invalid_type(v, "a sequence");
        out.clear();
        out.reserve(v.size());
        for (auto element : v.elements())
            if (auto r = Codec<T>::read_into(element, out.emplace_back()); !r) return r;
        return {};
    }
    static void write(Writer& w, const std::vector<T>& items) {
        w.begin_array();
        for (const auto& item : items) Codec<T>::write(w, item);
        w.end_array();
    }
};

// A text-keyed map; a repeated key keeps its last value.
template <class T>
struct Codec<std::map<std::string, T>> {
    static std::expected<std::map<std::string, T>, Error> read(ValueRef v) {
        if (!v.is_object()) return invalid_type(v, "a map");
        std::map<std::string, T> out;
        for (auto m : v.members()) {
            auto r = Codec<T>::read(m.value);
            if (!r) return std::unexpected(r.error());
            out.insert_or_assign(std::string(m.key), std::move(*r));
        }
        return out;
    }
    static void write(Writer& w, const std::map<std::string, T>& items) {
        w.begin_object();
        for (const auto& [k, item] : items) {
            w.key(k);
            Codec<T>::write(w, item);
        }
        w.end_object();
    }
};

// Reads one whole JSON text as T (strict: only white space may follow). A problem of
// the value is reported before trailing characters, as a streaming reader meets them.
// `doc` is scratch space that a caller reading many texts reuses.
template <class T>
std::expected<T, Error> from_json_str(std::string_view text, Document& doc) {
    auto root = doc.parse_prefix(text);
    if (!root) return std::unexpected(root.error());
    auto value = Codec<T>::read(*root);
    if (!value) return value;
    if (auto trailing = doc.trailing_error()) return std::unexpected(std::move(*trailing));
    return value;
}

template <class T>
std::expected<T, Error> from_json_str(std::string_view text) {
    Document doc;
    return from_json_str<T>(text, doc);
}

// The compact (or pretty) JSON text of a value.
template <class T>
std::string to_json_string(const T& value, Style style = Style::Compact) {
    std::string out;
    Writer w(out, style);
    Codec<T>::write(w, value);
    return out;
}

}  // namespace json
