/*
 * Turns parsed JSON into an nlohmann tree and puts a tree value into words for messages.
 * parse_tree keeps its Document only while to_tree copies from it, so the returned tree must own
 * its strings. to_tree recurses once per nesting level; describe looks at one value and does not
 * descend.
 */
#include "json/tree.hpp"

#include <iterator>

#include <fmt/format.h>

#include "json/number_format.hpp"

namespace json {

nlohmann::json to_tree(ValueRef value) {
    switch (value.type()) {
        case Type::Null: return nullptr;
        case Type::Bool: return value.as_bool();
        case Type::Unsigned: return value.as_u64();
        case Type::Signed: return value.as_i64();
        case Type::Double: return value.as_double();
        case Type::String: return std::string(value.as_string());
        case Type::Array: {
            auto out = nlohmann::json::array();
            // Working on the underlying vector allows one reserve for the whole array before its
            // elements are converted.
            auto& items = out.get_ref<nlohmann::json::array_t&>();
            items.reserve(value.size());
            for (auto element : value.elements()) items.emplace_back(to_tree(element));
            return out;
        }
        case Type::Object: {
            // A repeated key keeps its last value. Keys mostly come in ascending order (as
            // trees are written): such a key goes last without a search.
            auto out = nlohmann::json::object();
            auto& members = out.get_ref<nlohmann::json::object_t&>();
            for (auto member : value.members()) {
                // With keys a, c, b the first two are appended; b is not greater than c, so it
                // takes the searching branch. An equal key takes it too, and insert_or_assign then
                // replaces the earlier value.
                if (members.empty() || std::prev(members.end())->first < member.key)
                    members.emplace_hint(members.end(), std::string(member.key), to_tree(member.value));
                else
                    members.insert_or_assign(std::string(member.key), to_tree(member.value));
            }
            return out;
        }
    }
    // Reached only if type() holds none of the listed enumerators.
    return nullptr;
}

std::expected<nlohmann::json, Error> parse_tree(std::string_view text) {
    Document doc;
    auto root = doc.parse(text);
    if (!root) return std::unexpected(root.error());
    return to_tree(*root);
}

std::string describe(const nlohmann::json& value) {
    using nlohmann::json;
    switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
        case json::value_t::number_float: return fmt::format("floating point `{}`", format_double(value.get<double>()));
        case json::value_t::string: return describe_string(value.get_ref<const std::string&>());
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        // Binary and discarded values, which nlohmann has beyond the JSON types, end up here.
        default: return "value";
    }
}

}  // namespace json
