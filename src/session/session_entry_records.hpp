#pragma once

// Field lists of the entry kinds: the base list, and each kind's own members only (the
// entry reader and writer put the base beside them).

#include "session/session_entry.hpp"

template <>
struct json::Record<SessionEntryBase> {
    static constexpr std::string_view name = "SessionEntryBase";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(json::field("id", &SessionEntryBase::id),
                                                   json::field("parentId", &SessionEntryBase::parent_id),
                                                   json::field("timestamp", &SessionEntryBase::timestamp));
};

template <>
struct json::Record<MessageEntry> {
    static constexpr std::string_view name = "MessageEntry";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(json::field("message", &MessageEntry::message));
};

template <>
struct json::Record<ModelChangeEntry> {
    static constexpr std::string_view name = "ModelChangeEntry";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(json::field("provider", &ModelChangeEntry::provider),
                                                   json::field("modelId", &ModelChangeEntry::model_id));
};

template <>
struct json::Record<ThinkingLevelChangeEntry> {
    static constexpr std::string_view name = "ThinkingLevelChangeEntry";
    static constexpr bool allow_array = false;
    static constexpr auto fields =
        std::make_tuple(json::field("thinkingLevel", &ThinkingLevelChangeEntry::thinking_level));
};

template <>
struct json::Record<CompactionEntry> {
    static constexpr std::string_view name = "CompactionEntry";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(
        json::field("summary", &CompactionEntry::summary),
        json::field("firstKeptEntryId", &CompactionEntry::first_kept_entry_id),
        json::field("tokensBefore", &CompactionEntry::tokens_before), json::field("details", &CompactionEntry::details),
        json::field("fromHook", &CompactionEntry::from_hook));
};

template <>
struct json::Record<BranchSummaryEntry> {
    static constexpr std::string_view name = "BranchSummaryEntry";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(
        json::field("fromId", &BranchSummaryEntry::from_id), json::field("summary", &BranchSummaryEntry::summary),
        json::field("details", &BranchSummaryEntry::details), json::field("fromHook", &BranchSummaryEntry::from_hook));
};

template <>
struct json::Record<LabelEntry> {
    static constexpr std::string_view name = "LabelEntry";
    static constexpr bool allow_array = false;
    static constexpr auto fields =
        std::make_tuple(json::field("targetId", &LabelEntry::target_id), json::field("label", &LabelEntry::label));
};

template <>
struct json::Record<SessionInfoEntry> {
    static constexpr std::string_view name = "SessionInfoEntry";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(json::field("name", &SessionInfoEntry::name));
};

template <>
struct json::Record<CustomEntry> {
    static constexpr std::string_view name = "CustomEntry";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(json::field("customType", &CustomEntry::custom_type),
                                                   json::field("data", &CustomEntry::data));
};
