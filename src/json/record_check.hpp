#pragma once

#include <tuple>
#include <type_traits>

#include <boost/pfr/core.hpp>

#include "json/record.hpp"

namespace json {

// Whether Record<T> lists as many fields as the aggregate T has members; use in a
// static_assert beside the record so a member added to T but not to its list fails the
// build.
template <class T>
constexpr bool lists_every_member() {
    return boost::pfr::tuple_size_v<T> == std::tuple_size_v<std::decay_t<decltype(Record<T>::fields)>>;
}

}  // namespace json
