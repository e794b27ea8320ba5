/*
 * Holds the in-memory form of a store's manifest and the tables that tie its members to JSON keys.
 * Manifest gathers the nested structs as plain values; read_optional asks the JSON reader for a
 * Manifest, and the Record specialisations at the end name the keys and the members they fill. The
 * tables stand outside the store's namespace because they specialise a template of json, and after
 * the structs because they take pointers to their members.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "json/record.hpp"

namespace session_store_v2 {

// manifest.json of a store, written by the agent. The desktop only reads
// counters.messagesTotal (tail loads); every other value is kept as read.
struct StoreHead {
    // A default head is 0, 0 and an empty id; there is no separate flag that says whether the head
    // was set.
    std::uint64_t segment_seq = 0;
    std::uint64_t entry_seq = 0;
    std::string entry_id;
    // Equality goes member by member, so two heads with the same entry_id but different entry_seq
    // are unequal.
    bool operator==(const StoreHead&) const = default;
};

// Totals as the file states them; nothing here adds them up or compares them with the segments.
struct ManifestCounters {
    std::uint64_t entries_total = 0;
    std::uint64_t messages_total = 0;
    std::uint64_t branches_total = 0;
    std::uint64_t compactions_total = 0;
    std::uint64_t bytes_total = 0;
    bool operator==(const ManifestCounters&) const = default;
};

// Locations stay plain text as found in the file. They are not turned into filesystem paths here,
// and read_optional does not check that they exist.
struct ManifestFiles {
    std::string segment_dir;
    std::uint64_t segment_count = 0;
    std::string index_path;
    std::string checkpoint_dir;
    std::string migration_ledger_path;
    bool operator==(const ManifestFiles&) const = default;
};

// The values are kept as text and compared character by character, so "0a" and "0A" are unequal.
// Nothing here computes them or checks them against the store.
struct ManifestIntegrity {
    std::string chain_hash;
    std::string manifest_hash;
    std::string last_crc32c;
    bool operator==(const ManifestIntegrity&) const = default;
};

// Statements made by the manifest, not results of a check done here. Each flag starts false, and
// read_optional does not look at them: a manifest with hashChainValid false is still returned.
struct ManifestInvariants {
    bool parent_links_closed = false;
    bool monotonic_entry_seq = false;
    bool monotonic_segment_seq = false;
    bool index_within_segment_bounds = false;
    bool branch_heads_indexed = false;
    bool checkpoints_monotonic = false;
    bool hash_chain_valid = false;
    bool operator==(const ManifestInvariants&) const = default;
};

// Equality reaches into the nested structs, so a single differing counter makes two manifests
// unequal.
struct Manifest {
    std::string schema;
    // Eight bits wide, so it can hold 0 to 255 only.
    std::uint8_t store_version = 0;
    std::string session_id;
    std::string source_format;
    std::string created_at;
    std::string updated_at;
    StoreHead head;
    ManifestCounters counters;
    ManifestFiles files;
    ManifestIntegrity integrity;
    ManifestInvariants invariants;
    bool operator==(const Manifest&) const = default;

    // manifest.json in `store_root`; nullopt when it is absent, unreadable, not UTF-8
    // or not one valid manifest. Reports nothing; changes nothing.
    static std::optional<Manifest> read_optional(const std::filesystem::path& store_root);
};

}  // namespace session_store_v2

// Each field pairs a JSON key with a pointer to a member: "segmentSeq" fills segment_seq. The key
// is part of the file format and must stay as it is, while the C++ member can be renamed freely if
// the pointer follows.
template <>
struct json::Record<session_store_v2::StoreHead> {
    static constexpr std::string_view name = "StoreHead";
    static constexpr auto fields =
        std::make_tuple(json::field("segmentSeq", &session_store_v2::StoreHead::segment_seq),
                        json::field("entrySeq", &session_store_v2::StoreHead::entry_seq), json::field("entryId", &session_store_v2::StoreHead::entry_id));
};

// A new counter needs a member in the struct and a field here. With the member alone the code
// still compiles, but the value stays 0 after a read.
template <>
struct json::Record<session_store_v2::ManifestCounters> {
    static constexpr std::string_view name = "ManifestCounters";
    static constexpr auto fields = std::make_tuple(json::field("entriesTotal", &session_store_v2::ManifestCounters::entries_total),
                                                   json::field("messagesTotal", &session_store_v2::ManifestCounters::messages_total),
                                                   json::field("branchesTotal", &session_store_v2::ManifestCounters::branches_total),
                                                   json::field("compactionsTotal",
                                                               &session_store_v2::ManifestCounters::compactions_total),
                                                   json::field("bytesTotal", &session_store_v2::ManifestCounters::bytes_total));
};

// The pointers carry the member types, so segmentCount is read as an unsigned number and the other
// four as strings.
template <>
struct json::Record<session_store_v2::ManifestFiles> {
    static constexpr std::string_view name = "ManifestFiles";
    static constexpr auto fields = std::make_tuple(
        json::field("segmentDir", &session_store_v2::ManifestFiles::segment_dir),
        json::field("segmentCount", &session_store_v2::ManifestFiles::segment_count),
        json::field("indexPath", &session_store_v2::ManifestFiles::index_path),
        json::field("checkpointDir", &session_store_v2::ManifestFiles::checkpoint_dir),
        json::field("migrationLedgerPath", &session_store_v2::ManifestFiles::migration_ledger_path));
};

// All three members are strings, so the compiler would accept a key paired with the wrong one;
// check the pairs by eye when editing.
template <>
struct json::Record<session_store_v2::ManifestIntegrity> {
    static constexpr std::string_view name = "ManifestIntegrity";
    static constexpr auto fields = std::make_tuple(json::field("chainHash", &session_store_v2::ManifestIntegrity::chain_hash),
                                                   json::field("manifestHash", &session_store_v2::ManifestIntegrity::manifest_hash),
                                                   json::field("lastCrc32c", &session_store_v2::ManifestIntegrity::last_crc32c));
};

// The same care is needed here, as all seven members are bool and a swapped pair would exchange
// two flags silently.
template <>
struct json::Record<session_store_v2::ManifestInvariants> {
    static constexpr std::string_view name = "ManifestInvariants";
    static constexpr auto fields = std::make_tuple(
        json::field("parentLinksClosed", &session_store_v2::ManifestInvariants::parent_links_closed),
        json::field("monotonicEntrySeq", &session_store_v2::ManifestInvariants::monotonic_entry_seq),
        json::field("monotonicSegmentSeq", &session_store_v2::ManifestInvariants::monotonic_segment_seq),
        json::field("indexWithinSegmentBounds", &session_store_v2::ManifestInvariants::index_within_segment_bounds),
        json::field("branchHeadsIndexed", &session_store_v2::ManifestInvariants::branch_heads_indexed),
        json::field("checkpointsMonotonic", &session_store_v2::ManifestInvariants::checkpoints_monotonic),
        json::field("hashChainValid", &session_store_v2::ManifestInvariants::hash_chain_valid));
};

// The last five members are records themselves. Their specialisations stand above this one because
// a specialisation must be declared before any code that would instantiate it.
template <>
struct json::Record<session_store_v2::Manifest> {
    static constexpr std::string_view name = "Manifest";
    static constexpr auto fields = std::make_tuple(
        json::field("schema", &session_store_v2::Manifest::schema), json::field("storeVersion", &session_store_v2::Manifest::store_version),
        json::field("sessionId", &session_store_v2::Manifest::session_id), json::field("sourceFormat", &session_store_v2::Manifest::source_format),
        json::field("createdAt", &session_store_v2::Manifest::created_at), json::field("updatedAt", &session_store_v2::Manifest::updated_at),
        json::field("head", &session_store_v2::Manifest::head), json::field("counters", &session_store_v2::Manifest::counters),
        json::field("files", &session_store_v2::Manifest::files), json::field("integrity", &session_store_v2::Manifest::integrity),
        json::field("invariants", &session_store_v2::Manifest::invariants));
};
