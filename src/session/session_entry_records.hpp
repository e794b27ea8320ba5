/*
 * Ties the JSON keys of stored entries to struct members at compile time. For one entry object the
 * reader applies the kind's list and then the base list, while the writer puts the base members
 * first. The key texts are part of the stored format, so renaming one here cuts the link to
 * sessions already written, whereas a C++ member can be renamed freely.
 */
#pragma once

// Field lists of the entry kinds: the base list, and each kind's own members only (the
// entry reader and writer put the base beside them).

#include "session/session_entry.hpp"

// The order matches the numbers of SessionEntryBase::field_from_str: id 0, parentId 1, timestamp
// 2. Move both together.
template <>
struct json::Record<session::SessionEntryBase> {
    static constexpr std::string_view name = "SessionEntryBase";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(json::field("id", &session::SessionEntryBase::id),
                                                   json::field("parentId", &session::SessionEntryBase::parent_id),
                                                   json::field("timestamp", &session::SessionEntryBase::timestamp));
};

template <>
struct json::Record<session::MessageEntry> {
    // Shows up in messages: record_expectation puts "struct " before it when an entry arrives as
    // an array.
    static constexpr std::string_view name = "MessageEntry";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(json::field("message", &session::MessageEntry::message));
};

template <>
struct json::Record<session::ModelChangeEntry> {
    static constexpr std::string_view name = "ModelChangeEntry";
    static constexpr bool allow_array = false;
    // Member keys are camel case, unlike the "type" texts such as "model_change", which use
    // underscores.
    static constexpr auto fields = std::make_tuple(json::field("provider", &session::ModelChangeEntry::provider),
                                                   json::field("modelId", &session::ModelChangeEntry::model_id));
};

template <>
struct json::Record<session::ThinkingLevelChangeEntry> {
    static constexpr std::string_view name = "ThinkingLevelChangeEntry";
    static constexpr bool allow_array = false;
    static constexpr auto fields =
        std::make_tuple(json::field("thinkingLevel", &session::ThinkingLevelChangeEntry::thinking_level));
};

template <>
struct json::Record<session::CompactionEntry> {
    static constexpr std::string_view name = "CompactionEntry";
    static constexpr bool allow_array = false;
    // The first three members are plain, the last two optional. The kept entry's id is stored as
    // mere text: rebuild_entry_index looks up parentId alone, so a dangling id here is not listed
    // as an orphaned link.
    static constexpr auto fields = std::make_tuple(
        json::field("summary", &session::CompactionEntry::summary),
        json::field("firstKeptEntryId", &session::CompactionEntry::first_kept_entry_id),
        json::field("tokensBefore", &session::CompactionEntry::tokens_before), json::field("details", &session::CompactionEntry::details),
        json::field("fromHook", &session::CompactionEntry::from_hook));
};

template <>
struct json::Record<session::BranchSummaryEntry> {
    static constexpr std::string_view name = "BranchSummaryEntry";
    static constexpr bool allow_array = false;
    // `fromId` stands beside the base's parentId and does not replace it; the tree is linked by
    // parentId only.
    static constexpr auto fields = std::make_tuple(
        json::field("fromId", &session::BranchSummaryEntry::from_id), json::field("summary", &session::BranchSummaryEntry::summary),
        json::field("details", &session::BranchSummaryEntry::details), json::field("fromHook", &session::BranchSummaryEntry::from_hook));
};

template <>
struct json::Record<session::LabelEntry> {
    static constexpr std::string_view name = "LabelEntry";
    static constexpr bool allow_array = false;
    // The label is optional in the struct, so an entry can name a target and carry no label.
    static constexpr auto fields =
        std::make_tuple(json::field("targetId", &session::LabelEntry::target_id), json::field("label", &session::LabelEntry::label));
};

template <>
struct json::Record<session::SessionInfoEntry> {
    static constexpr std::string_view name = "SessionInfoEntry";
    static constexpr bool allow_array = false;
    // Without a name the entry still loads, and the index keeps the name set by an earlier entry.
    static constexpr auto fields = std::make_tuple(json::field("name", &session::SessionInfoEntry::name));
};

template <>
struct json::Record<session::CustomEntry> {
    static constexpr std::string_view name = "CustomEntry";
    static constexpr bool allow_array = false;
    // The tag stays "custom" whatever `customType` says, so a new custom type needs no new
    // alternative. `data` holds any JSON value, and what lies inside it is kept with the entry.
    static constexpr auto fields = std::make_tuple(json::field("customType", &session::CustomEntry::custom_type),
                                                   json::field("data", &session::CustomEntry::data));
};
