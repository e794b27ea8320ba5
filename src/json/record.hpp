#pragma once

// Typed records over the strict parser. A record lists its fields once and the list
// drives both its reader and its writer:
//
//   template <> struct json::Record<Header> {
//       static constexpr std::string_view name = "Header";       // "struct Header"
//       static constexpr auto fields = std::make_tuple(
//           json::field("type", &Header::type),                   // required
//           json::field("version", &Header::version),             // optional<>: may be absent
//           json::field("branchedFrom", &Header::branched_from).alias("parentSession"),
//           json::field("flag", &Header::flag).defaulted());      // absent keeps T{}'s value
//   };
//
// Reading (serde-like): an object by keys in any order, or an array by position when
// `allow_array` (default true); aliases share one slot; a key seen twice (a null counts)
// is "duplicate field"; unknown keys are skipped; required fields are checked in
// declared order after the object ends. Writing: declared order, unset optionals left out
// (written as null instead when the Record sets `static constexpr bool write_null_optionals
// = true`).
//
// The fields of a plain aggregate must name every member: a member added to the struct but
// not to its list fails the build. A record that lists only some members on purpose says so
// with `static constexpr bool lists_some_members = true;`.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>
#include <variant>

#include <boost/pfr/core.hpp>

#include "json/codec.hpp"

namespace json {

template <class T>
struct Record;  // specialised per record type

template <class T>
concept IsRecord = requires {
    Record<T>::name;
    Record<T>::fields;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

namespace detail {

// Callers check the length first; the compiler cannot always see that for a short
// constant name in a branch that never runs for it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
template <class Word>
[[gnu::always_inline]] inline Word load_word(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
#pragma GCC diagnostic pop

// Whether two member names are equal. Names are short: they are compared with a few
// loads of their first and last bytes rather than a call to memcmp for each field.
[[gnu::always_inline]] constexpr bool same_key(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (std::is_constant_evaluated() || n > 16) return a == b;
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8)
        return load_word<std::uint64_t>(x) == load_word<std::uint64_t>(y) &&
               load_word<std::uint64_t>(x + n - 8) == load_word<std::uint64_t>(y + n - 8);
    if (n >= 4)
        return load_word<std::uint32_t>(x) == load_word<std::uint32_t>(y) &&
               load_word<std::uint32_t>(x + n - 4) == load_word<std::uint32_t>(y + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

}  // namespace detail

template <class Owner, class M, class C = Codec<M>>
struct FieldDef {
    using owner_type = Owner;
    using member_type = M;
    using codec = C;

    std::string_view name;
    M Owner::*member;
    std::array<std::string_view, 3> aliases{};
    std::size_t alias_count = 0;
    bool is_defaulted = false;  // optional<> members may be absent from objects regardless
    bool array_requires = false;  // defaulted in objects only; the array form needs the element

    constexpr FieldDef alias(std::string_view other) const {
        auto copy = *this;
        copy.aliases[copy.alias_count++] = other;
        return copy;
    }
    // Absent (or missing from the array form) keeps the value of a fresh record.
    constexpr FieldDef defaulted() const {
        auto copy = *this;
        copy.is_defaulted = true;
        return copy;
    }
    // Absent from an object keeps the value of a fresh record; the array form still
    // needs the element.
    constexpr FieldDef defaulted_in_object() const {
        auto copy = *this;
        copy.is_defaulted = true;
        copy.array_requires = true;
        return copy;
    }
    constexpr bool matches(std::string_view key) const {
        if (detail::same_key(key, name)) return true;
        for (std::size_t i = 0; i < alias_count; ++i)
            if (detail::same_key(key, aliases[i])) return true;
        return false;
    }
};

template <class Owner, class M>
constexpr FieldDef<Owner, M> field(std::string_view name, M Owner::*member) {
    return FieldDef<Owner, M>{name, member};
}

// A field read and written by a codec of its own.
template <class C, class Owner, class M>
constexpr FieldDef<Owner, M, C> field_with(std::string_view name, M Owner::*member) {
    return FieldDef<Owner, M, C>{name, member};
}

namespace detail {

template <class Tuple, class F, std::size_t... I>
constexpr void for_each_field(const Tuple& t, F&& f, std::index_sequence<I...>) {
    (f(std::get<I>(t), std::integral_constant<std::size_t, I>{}), ...);
}

template <class Tuple, class F>
constexpr void for_each_field(const Tuple& t, F&& f) {
    for_each_field(t, std::forward<F>(f), std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <class T>
constexpr bool allow_array() {
    if constexpr (requires { Record<T>::allow_array; }) return Record<T>::allow_array;
    else return true;
}

// Whether unset optional members are written as null instead of left out.
template <class T>
constexpr bool write_null_optionals() {
    if constexpr (requires { Record<T>::write_null_optionals; }) return Record<T>::write_null_optionals;
    else return false;
}

// Records read from an already buffered value report surplus array elements as
// "N elements in sequence" (set `static constexpr bool buffered = true;`); others as
// the reader does for a direct text ("fewer elements in array").
template <class T>
constexpr bool buffered() {
    if constexpr (requires { Record<T>::buffered; }) return Record<T>::buffered;
    else return false;
}

inline std::string elements_in_sequence(std::size_t n) {
    return n == 1 ? std::string("1 element in sequence") : fmt::format("{} elements in sequence", n);
}

template <class T>
std::string struct_name() {
    return fmt::format("struct {}", Record<T>::name);
}

// A codec may read straight into the member (`read_into(ValueRef, M&)`), sparing the
// moves of a large value; the member is unspecified when that fails.
template <class Field>
std::expected<void, Error> read_field(const Field& f, typename Field::owner_type& out, ValueRef v) {
    using M = typename Field::member_type;
    if constexpr (requires(M& m) { Field::codec::read_into(v, m); }) {
        return Field::codec::read_into(v, out.*(f.member));
    } else {
        auto r = Field::codec::read(v);
        if (!r) return std::unexpected(r.error());
        out.*(f.member) = std::move(*r);
        return {};
    }
}

}  // namespace detail

// A `Sibling` for read_record_members when the object's other members are read, and
// noted when unknown, by another reader.
struct OtherMembersReadElsewhere {};

namespace detail {

// Whether `key` names a field of record T (never for void, always for
// OtherMembersReadElsewhere).
template <class T>
bool names_field(std::string_view key) {
    if constexpr (std::is_void_v<T>) {
        return false;
    } else if constexpr (std::is_same_v<T, OtherMembersReadElsewhere>) {
        return true;
    } else {
        bool found = false;
        for_each_field(Record<T>::fields, [&](const auto& f, auto) { found = found || f.matches(key); });
        return found;
    }
}

}  // namespace detail

// Reads the members of object `v` into `out` (which starts as a fresh record);
// members named `skip_key` are passed over (the tag of an enclosing union), and so are
// the fields of `Sibling`, a record read from the same object. Any other member that
// names no field is passed over and noted on the document (note_unknown_member).
template <IsRecord T, class Sibling = void>
std::expected<T, Error> read_record_members(ValueRef v, T out, std::string_view skip_key = {});

// The same into `out` in place (a fresh record), which is unspecified on failure.
template <IsRecord T, class Sibling = void>
std::expected<void, Error> read_record_members_into(ValueRef v, T& out, std::string_view skip_key = {}) {
    constexpr auto& fields = Record<T>::fields;
    constexpr std::size_t n = std::tuple_size_v<std::decay_t<decltype(fields)>>;
    std::array<bool, n> seen{};
    for (auto m : v.members()) {
        if (!skip_key.empty() && m.key == skip_key) continue;
        std::expected<void, Error> status;
        bool matched = false;
        detail::for_each_field(fields, [&](const auto& f, auto index) {
            if (matched || !f.matches(m.key)) return;
            matched = true;
            if (seen[index]) {
                status = std::unexpected(m.key_ref.error(msg::duplicate_field(f.name)));
                return;
            }
            seen[index] = true;
            if (auto r = detail::read_field(f, out, m.value); !r) [[unlikely]]
                status = std::unexpected(std::move(r.error()));
        });
        if (!status) return std::unexpected(status.error());
        if (!matched && !detail::names_field<Sibling>(m.key)) v.note_unknown_member();
    }
    std::expected<void, Error> status;
    detail::for_each_field(fields, [&](const auto& f, auto index) {
        using M = typename std::decay_t<decltype(f)>::member_type;
        if (status && !seen[index] && !f.is_defaulted && !is_optional<M>::value)
            status = std::unexpected(v.error(msg::missing_field(f.name)));
    });
    return status;
}

template <IsRecord T, class Sibling>
std::expected<T, Error> read_record_members(ValueRef v, T out, std::string_view skip_key) {
    if (auto r = read_record_members_into<T, Sibling>(v, out, skip_key); !r) return std::unexpected(std::move(r.error()));
    return out;
}

// Reads the elements of array `v` from `first` on, one per field in declared order.
template <IsRecord T>
std::expected<T, Error> read_record_elements(ValueRef v, T out, std::size_t first = 0) {
    constexpr auto& fields = Record<T>::fields;
    constexpr std::size_t n = std::tuple_size_v<std::decay_t<decltype(fields)>>;
    std::vector<ValueRef> items;
    items.reserve(v.size());
    for (auto e : v.elements()) items.push_back(e);
    std::expected<void, Error> status;
    detail::for_each_field(fields, [&](const auto& f, auto index) {
        if (!status) return;
        const std::size_t at = first + index;
        if (at < items.size()) {
            status = detail::read_field(f, out, items[at]);
        } else if (!f.is_defaulted || f.array_requires) {
            status = std::unexpected(
                v.error(msg::invalid_length(index, fmt::format("{} with {} elements", detail::struct_name<T>(), n))));
        }
    });
    if (!status) return std::unexpected(status.error());
    if (items.size() > first + n) {
        if constexpr (detail::buffered<T>())
            return std::unexpected(v.error(msg::invalid_length(items.size() - first, detail::elements_in_sequence(n))));
        else
            return std::unexpected(v.error(msg::invalid_length(items.size() - first, "fewer elements in array")));
    }
    return out;
}

template <IsRecord T>
std::expected<T, Error> read_record(ValueRef v) {
    if (v.is_object()) return read_record_members<T>(v, T{});
    if (detail::allow_array<T>() && v.is_array()) return read_record_elements<T>(v, T{});
    return invalid_type(v, detail::struct_name<T>());
}

// Writes the fields of `value` as members of an object the caller has opened.
template <IsRecord T>
void write_record_members(Writer& w, const T& value) {
    detail::for_each_field(Record<T>::fields, [&](const auto& f, auto) {
        using F = std::decay_t<decltype(f)>;
        const auto& member = value.*(f.member);
        if constexpr (is_optional<typename F::member_type>::value) {
            if (!member && !detail::write_null_optionals<T>()) return;
        }
        w.key(f.name);
        F::codec::write(w, member);
    });
}

template <IsRecord T>
void write_record(Writer& w, const T& value) {
    w.begin_object();
    write_record_members(w, value);
    w.end_object();
}

namespace detail {

template <class T>
constexpr bool lists_every_member() {
    if constexpr (requires { Record<T>::lists_some_members; }) {
        static_assert(Record<T>::lists_some_members, "lists_some_members is only ever set to true");
        return true;
    } else if constexpr (std::is_aggregate_v<T>) {
        return boost::pfr::tuple_size_v<T> == std::tuple_size_v<std::decay_t<decltype(Record<T>::fields)>>;
    } else {
        return true;
    }
}

}  // namespace detail

template <IsRecord T>
struct Codec<T> {
    static_assert(detail::lists_every_member<T>(),
                  "the record's fields leave out a member of the struct (set lists_some_members if meant)");
    static std::expected<T, Error> read(ValueRef v) { return read_record<T>(v); }
    static void write(Writer& w, const T& value) { write_record(w, value); }
};

// ---------------------------------------------------------------------------
// Unit enums: a string naming the variant, or a one-key map {"variant": null}.
//
//   template <> struct json::EnumNames<StopReason> {
//       static constexpr std::array<std::string_view, 5> names{"stop", "length", ...};
//   };
// Values are the enumerators 0..n-1 in that order.

template <class E>
struct EnumNames;

template <class E>
concept IsNamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::names; };

template <class E>
std::string_view enum_name(E value) {
    return EnumNames<E>::names[static_cast<std::size_t>(value)];
}

// The variant whose name is `text`, or the unknown-variant error placed after `v`.
template <IsNamedEnum E>
std::expected<E, Error> enum_from_name(std::string_view text, ValueRef v) {
    constexpr auto& names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<E>(i);
    return std::unexpected(v.error(msg::unknown_variant(text, msg::one_of(names.data(), names.size()))));
}

template <IsNamedEnum E>
struct Codec<E> {
    static std::expected<E, Error> read(ValueRef v) {
        if (v.is_string()) return enum_from_name<E>(v.as_string(), v);
        if (v.is_object()) {
            if (v.size() != 1) return std::unexpected(v.error(msg::invalid_value("map", "map with a single key")));
            auto m = *v.members().begin();
            auto e = enum_from_name<E>(m.key, m.key_ref);
            if (!e) return e;
            if (!m.value.is_null()) return invalid_type(m.value, "unit variant");
            return e;
        }
        return invalid_type(v, "string or map");
    }
    static void write(Writer& w, E value) { w.string(enum_name(value)); }
};

// ---------------------------------------------------------------------------
// Internally tagged unions over std::variant: the tag member names the alternative
// (anywhere in the object; as an integer index too when `index_allowed`), the other
// members are the alternative's record. The array form gives the tag first, then the
// alternative's fields by position.
//
//   template <> struct json::TaggedUnion<SessionEntry> {
//       static constexpr std::string_view name = "SessionEntry";
//       static constexpr std::string_view tag = "type";
//       static constexpr std::array<std::string_view, 8> variants{"message", ...};
//       static constexpr bool index_allowed = true;
//   };
// Every failure inside the union is reported at the end of the union's value.

template <class V>
struct TaggedUnion;

template <class V>
concept IsTaggedUnion = requires {
    TaggedUnion<V>::name;
    TaggedUnion<V>::tag;
    TaggedUnion<V>::variants;
};

namespace detail {

template <class V>
std::expected<std::size_t, Error> read_variant_id(ValueRef id) {
    using U = TaggedUnion<V>;
    constexpr auto& names = U::variants;
    if (id.is_string()) {
        const auto text = id.as_string();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) return i;
        return std::unexpected(id.error(msg::unknown_variant(text, msg::one_of(names.data(), names.size()))));
    }
    if (U::index_allowed && id.type() == Type::Unsigned) {
        if (id.as_u64() < names.size()) return static_cast<std::size_t>(id.as_u64());
        return std::unexpected(id.error(msg::invalid_value(
            fmt::format("integer `{}`", id.as_u64()), fmt::format("variant index 0 <= i < {}", names.size()))));
    }
    return invalid_type(id, "variant identifier");
}

template <class V, std::size_t I>
std::expected<V, Error> read_alternative_at(ValueRef v, bool as_array, std::string_view tag) {
    using Alt = std::variant_alternative_t<I, V>;
    auto r = as_array ? read_record_elements<Alt>(v, Alt{}, 1) : read_record_members<Alt>(v, Alt{}, tag);
    if (!r) return std::unexpected(r.error());
    return V(std::in_place_index<I>, std::move(*r));
}

template <class V, std::size_t... I>
std::expected<V, Error> read_alternative(std::size_t which, ValueRef v, bool as_array, std::string_view tag,
                                         std::index_sequence<I...>) {
    using Reader = std::expected<V, Error> (*)(ValueRef, bool, std::string_view);
    static constexpr Reader readers[] = {&read_alternative_at<V, I>...};
    return readers[which](v, as_array, tag);
}

template <class V, std::size_t I>
std::expected<void, Error> read_alternative_into_at(ValueRef v, bool as_array, std::string_view tag, V& out) {
    using Alt = std::variant_alternative_t<I, V>;
    auto& alt = out.template emplace<I>();
    if (!as_array) return read_record_members_into<Alt>(v, alt, tag);
    auto r = read_record_elements<Alt>(v, Alt{}, 1);
    if (!r) return std::unexpected(std::move(r.error()));
    alt = std::move(*r);
    return {};
}

template <class V, std::size_t... I>
std::expected<void, Error> read_alternative_into(std::size_t which, ValueRef v, bool as_array, std::string_view tag,
                                                 V& out, std::index_sequence<I...>) {
    using Reader = std::expected<void, Error> (*)(ValueRef, bool, std::string_view, V&);
    static constexpr Reader readers[] = {&read_alternative_into_at<V, I>...};
    return readers[which](v, as_array, tag, out);
}

// The alternative a union's value names, and whether it is in the array form; errors
// are placed at the end of the value, except that of a value of another kind.
template <class V>
std::expected<std::pair<std::size_t, bool>, Error> tagged_alternative(ValueRef v) {
    using U = TaggedUnion<V>;
    auto at_end = [&](const Error& e) { return std::unexpected(e.at(v.end_position())); };
    std::optional<std::size_t> which;
    bool as_array = false;
    if (v.is_object()) {
        // The tag's value is checked where it stands, so a bad first tag is reported
        // before a second one.
        for (auto m : v.members()) {
            if (m.key != U::tag) continue;
            if (which) return at_end(Error(msg::duplicate_field(U::tag)));
            auto id = read_variant_id<V>(m.value);
            if (!id) return at_end(id.error());
            which = *id;
        }
    } else if (v.is_array()) {
        as_array = true;
        if (v.size() > 0) {
            auto id = read_variant_id<V>(*v.elements().begin());
            if (!id) return at_end(id.error());
            which = *id;
        }
    } else {
        return invalid_type(v, fmt::format("internally tagged enum {}", U::name));
    }
    if (!which) return at_end(Error(msg::missing_field(U::tag)));
    return std::pair{*which, as_array};
}

}  // namespace detail

// The alternative named by a tag value (a tag text, or an index where allowed), for
// readers that walk a union by hand.
template <IsTaggedUnion V>
std::expected<std::size_t, Error> variant_index(ValueRef id) {
    return detail::read_variant_id<V>(id);
}

template <IsTaggedUnion V>
std::expected<V, Error> read_tagged(ValueRef v) {
    auto which = detail::tagged_alternative<V>(v);
    if (!which) return std::unexpected(std::move(which.error()));
    auto r = detail::read_alternative<V>(which->first, v, which->second, TaggedUnion<V>::tag,
                                         std::make_index_sequence<std::variant_size_v<V>>{});
    if (!r) return std::unexpected(r.error().at(v.end_position()));
    return r;
}

// The same into `out`, which is unspecified on failure.
template <IsTaggedUnion V>
std::expected<void, Error> read_tagged_into(ValueRef v, V& out) {
    auto which = detail::tagged_alternative<V>(v);
    if (!which) return std::unexpected(std::move(which.error()));
    auto r = detail::read_alternative_into<V>(which->first, v, which->second, TaggedUnion<V>::tag, out,
                                              std::make_index_sequence<std::variant_size_v<V>>{});
    if (!r) return std::unexpected(r.error().at(v.end_position()));
    return r;
}

// Writes {"<tag>":"<variant>", ...fields of the alternative}.
template <IsTaggedUnion V>
void write_tagged(Writer& w, const V& value) {
    using U = TaggedUnion<V>;
    w.begin_object();
    w.key(U::tag);
    w.string(U::variants[value.index()]);
    std::visit([&](const auto& alt) { write_record_members(w, alt); }, value);
    w.end_object();
}

template <IsTaggedUnion V>
struct Codec<V> {
    static std::expected<V, Error> read(ValueRef v) { return read_tagged<V>(v); }
    static void write(Writer& w, const V& value) { write_tagged(w, value); }
};

// ---------------------------------------------------------------------------
// Untagged unions: the first reader that accepts the value wins; when none does, the
// error is "data did not match any variant of untagged enum <name>".
template <class T, class... Readers>
std::expected<T, Error> read_untagged(ValueRef v, std::string_view name, Readers&&... readers) {
    std::optional<T> found;
    auto attempt = [&](auto& reader) {
        if (found) return;
        if (auto r = reader(v)) found.emplace(std::move(*r));
    };
    (attempt(readers), ...);
    if (found) return std::move(*found);
    return std::unexpected(v.error(msg::untagged_mismatch(name)));
}

}  // namespace json
