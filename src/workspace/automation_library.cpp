/*
 * Loads automations from disk: a system id becomes a folder, the folder a listing, and each
 * fitting entry one parsed record. The position is kept in the DirListing, so each call to
 * read_next_automation resumes where the last one stopped.
 */
#include "workspace/automation_library.hpp"

#include "workspace/safe_path.hpp"

namespace workspace {

namespace {

bool is_automation_file_name(std::string_view name) {
    // The match is case-sensitive: "a.json" passes, "a.JSON" fails, and ".a.json" fails for its
    // leading dot.
    return name.size() >= 5 && name.ends_with(".json") && !name.starts_with('.');
}

}  // namespace

std::optional<Automation> read_next_automation(workspace::DirListing& listing) {
    while (auto path = listing.next()) {
        if (!is_automation_file_name(workspace::file_name_text(*path))) continue;
        auto text = workspace::read_text_file(*path);
        if (!text) continue;
        if (auto record = Automation::from_json_str(*text)) return std::move(*record);
    }
    return std::nullopt;
}

std::vector<Automation> list_automations(const std::filesystem::path& folder) {
    std::vector<Automation> out;
    auto listing = workspace::DirListing::open(folder);
    if (!listing) return out;
    while (auto record = read_next_automation(*listing)) out.push_back(std::move(*record));
    return out;
}

std::vector<Automation> list_system_automations(const std::filesystem::path& root, std::string_view system_id) {
    auto folder = workspace::child_path(root, system_id);
    if (!folder) return {};
    return list_automations(*folder);
}

}  // namespace workspace
