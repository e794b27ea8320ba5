#include <algorithm>
#include <set>
#include <system_error>

#include "workspace/record_folder.hpp"
#include "platform/environment.hpp"
#include "workspace/skills.hpp"
#include "platform/file_status.hpp"

namespace workspace {

namespace {

namespace fs = std::filesystem;

struct Pending {
    fs::path dir;
    bool is_root;
};

bool qualifies(const std::string& name, bool in_root) {
    if (in_root) return name.size() >= 3 && name.ends_with(".md");
    return name == "SKILL.md";
}

// The entries of `dir` sorted as paths; nullopt when it cannot be listed.
std::optional<std::vector<fs::path>> sorted_entries(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The kind of `entry`, looking through links; nullopt when it cannot be read (a broken
// link included).
std::optional<fs::file_status> entry_status(const fs::path& entry) {
    std::error_code ec;
    auto status = fs::symlink_status(entry, ec);
    if (ec) return std::nullopt;
    if (fs::is_symlink(status) || platform::is_link(entry)) {
        status = fs::status(entry, ec);
        if (ec) return std::nullopt;
    }
    return status;
}

}  // namespace

SkillLoadResult load_skills_from_dir(const fs::path& root, std::string_view source) {
    SkillLoadResult out;
    std::set<fs::path> visited;
    std::vector<Pending> stack{{root, true}};
    while (!stack.empty()) {
        const auto current = std::move(stack.back());
        stack.pop_back();
        if (!workspace::has_metadata(current.dir)) continue;
        auto key = platform::resolved_path(current.dir).value_or(current.dir);
        if (!visited.insert(std::move(key)).second) continue;
        const auto entries = sorted_entries(current.dir);
        if (!entries) continue;

        std::vector<fs::path> subdirs;
        for (const auto& entry : *entries) {
            const auto name = platform::path_to_utf8(entry.filename());
            if (name.starts_with('.') || name == "node_modules") continue;
            const auto status = entry_status(entry);
            if (!status) continue;
            if (fs::is_directory(*status)) {
                subdirs.push_back(entry);
            } else if (fs::is_regular_file(*status) && qualifies(name, current.is_root)) {
                auto file = load_skill_file(entry, source);
                if (file.skill) out.skills.push_back(std::move(*file.skill));
                for (auto& d : file.diagnostics) out.diagnostics.push_back(std::move(d));
            }
        }
        for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it) stack.push_back({std::move(*it), false});
    }
    return out;
}

}  // namespace workspace
