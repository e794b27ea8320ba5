#pragma once

#include <string>

#include <boost/unordered/unordered_flat_set.hpp>

namespace session {

using EntryIdSet = boost::unordered_flat_set<std::string>;

// A fresh entry id: the first 8 hex digits of a random version-4 UUID that is not in
// `in_use` (up to 100 tries; the first candidate unchecked when `in_use` is empty),
// else a whole hyphenated UUID. Does not add it to the set.
std::string new_entry_id(const EntryIdSet& in_use);

// Whether KIVO_SESSION_ENTRY_ID_CACHE enables the entry-id cache; read once per process.
bool entry_id_cache_enabled();

// The rule behind entry_id_cache_enabled, for a given value of the variable.
bool entry_id_cache_value_enabled(const char* value);

}  // namespace session
