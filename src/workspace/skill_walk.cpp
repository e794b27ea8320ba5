#include <algorithm>
#include <set>
#include <system_error>

#include <fmt/format.h>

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
    std::size_t depth;
};

// Bounds a hostile or mistaken folder (a link to "/", a huge tree) cannot pass: how deep the
// walk goes below the root and how many entries it looks at in all.
constexpr std::size_t kMaxDepth = 16;
constexpr std::size_t kMaxEntries = 20000;

void skipped(SkillLoadResult& out, const fs::path& path, std::string message) {
    out.diagnostics.push_back(SkillDiagnostic{std::move(message), path, std::nullopt, SkillDiagnosticKind::Warning});
}

// Whether `resolved` is `root` or lies below it (both without links).
bool inside(const fs::path& resolved, const fs::path& root) {
    const auto relative = resolved.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

bool qualifies(const std::string& name, bool in_root) {
    if (in_root) return name.size() >= 3 && name.ends_with(".md");
    return name == "SKILL.md";
}

// The entries of `dir` sorted as paths, at most `limit` of them (`truncated` is set when the
// listing stopped there); nullopt when it cannot be listed.
std::optional<std::vector<fs::path>> sorted_entries(const fs::path& dir, std::size_t limit, bool& truncated) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (out.size() == limit) {
            truncated = true;
            break;
        }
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
    const fs::path root_key = platform::resolved_path(root).value_or(root);
    std::size_t budget = kMaxEntries;
    std::vector<Pending> stack{{root, true, 0}};
    while (!stack.empty()) {
        const auto current = std::move(stack.back());
        stack.pop_back();
        if (!workspace::has_metadata(current.dir)) continue;
        auto key = platform::resolved_path(current.dir).value_or(current.dir);
        if (!visited.insert(std::move(key)).second) continue;
        bool truncated = false;
        const auto entries = sorted_entries(current.dir, budget, truncated);
        if (!entries) continue;
        budget -= entries->size();

        std::vector<fs::path> subdirs;
        for (const auto& entry : *entries) {
            const auto name = platform::path_to_utf8(entry.filename());
            if (name.starts_with('.') || name == "node_modules") continue;
            const auto status = entry_status(entry);
            if (!status) continue;
            // A link is followed only while it stays inside the root.
            if (platform::is_link(entry)) {
                const auto target = platform::resolved_path(entry);
                if (!target || !inside(*target, root_key)) {
                    skipped(out, entry, "link leads outside the skill folder; skipped");
                    continue;
                }
            }
            if (fs::is_directory(*status)) {
                if (current.depth + 1 > kMaxDepth) {
                    skipped(out, entry, fmt::format("folder is nested deeper than {} levels; skipped", kMaxDepth));
                    continue;
                }
                subdirs.push_back(entry);
            } else if (fs::is_regular_file(*status) && qualifies(name, current.is_root)) {
                auto file = load_skill_file(entry, source);
                if (file.skill) out.skills.push_back(std::move(*file.skill));
                for (auto& d : file.diagnostics) out.diagnostics.push_back(std::move(d));
            }
        }
        if (truncated) {
            skipped(out, current.dir,
                    fmt::format("skill folder has more than {} entries; the rest was skipped", kMaxEntries));
            break;
        }
        for (auto it = subdirs.rbegin(); it != subdirs.rend(); ++it)
            stack.push_back({std::move(*it), false, current.depth + 1});
    }
    return out;
}

}  // namespace workspace
