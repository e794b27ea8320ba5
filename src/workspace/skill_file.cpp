/*
 * Turns one skill file into a LoadedSkill plus warnings. An oversized file, unreadable text or a
 * missing or blank description ends the load without a skill; other findings only add a warning.
 * The containing folder supplies both the default name and the name a given one is checked
 * against.
 */
#include <fmt/format.h>

#include <algorithm>

#include "workspace/record_folder.hpp"
#include "platform/environment.hpp"
#include "workspace/skill_frontmatter.hpp"
#include "workspace/skills.hpp"
#include "text/utf8.hpp"
#include "text/ascii_case.hpp"

namespace workspace {

namespace {

// This limit and kMaxNameChars are compared with text::char_count, while kMaxSkillFileBytes is
// compared with the size in bytes.
constexpr std::size_t kMaxDescriptionChars = 1024;
constexpr std::uintmax_t kMaxSkillFileBytes = 256 * 1024;
constexpr std::size_t kMaxNameChars = 64;

// The last component of `dir` as text; empty for "/", ".", ".." and names that are not
// valid UTF-8.
std::string folder_name(const std::filesystem::path& dir) {
    const auto name = platform::path_to_utf8(dir.filename());
    if (name == "." || name == ".." || !text::is_valid_utf8(name)) return {};
    return name;
}

bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// The checks are independent, so one name can give several findings: "My--Skill" in folder
// "my-skill" is reported for the mismatch, the capitals and the double hyphen.
std::vector<std::string> name_findings(const std::string& name, const std::string& parent) {
    std::vector<std::string> out;
    if (name != parent) out.push_back(fmt::format("name \"{}\" does not match parent directory \"{}\"", name, parent));
    if (const auto n = text::char_count(name); n > kMaxNameChars)
        out.push_back(fmt::format("name exceeds {} characters ({})", kMaxNameChars, n));
    if (std::any_of(name.begin(), name.end(), [](char c) { return !is_name_char(c); }))
        out.push_back("name contains invalid characters (must be lowercase a-z, 0-9, hyphens only)");
    if (!name.empty() && (name.front() == '-' || name.back() == '-'))
        out.push_back("name must not start or end with a hyphen");
    if (name.find("--") != std::string::npos) out.push_back("name must not contain consecutive hyphens");
    return out;
}

}  // namespace

SkillFileResult load_skill_file(const std::filesystem::path& path, std::string_view source) {
    SkillFileResult out;
    auto warn = [&](std::string message) {
        out.diagnostics.push_back(
            SkillDiagnostic{std::move(message), path, std::nullopt, SkillDiagnosticKind::Warning});
    };
    // No real skill file comes near this; a bigger one is not read at all.
    std::error_code ec;
    // When the size cannot be read this check is passed over and read_text_file decides. A file of
    // exactly 262144 bytes is still read.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxSkillFileBytes) {
        warn(fmt::format("skill file is larger than {} KiB; skipped", kMaxSkillFileBytes / 1024));
        return out;
    }
    const auto text = workspace::read_text_file(path);
    if (!text) {
        warn("failed to parse skill file");
        return out;
    }
    const auto front_matter = parse_front_matter(*text);
    for (auto& message : unknown_frontmatter_fields(front_matter)) warn(std::move(message));

    // Points into front_matter, which must therefore outlive its use; the text is copied into the
    // skill at the end.
    const std::string* description = front_matter.find("description");
    if (!description || text::is_blank(*description)) {
        warn("description is required");
        return out;
    }
    if (const auto n = text::char_count(*description); n > kMaxDescriptionChars)
        warn(fmt::format("description exceeds {} characters ({})", kMaxDescriptionChars, n));

    auto base_dir = path.parent_path();
    // A bare file name has no parent path. folder_name turns "." into an empty name, so a
    // non-empty given name then draws the mismatch warning.
    if (base_dir.empty()) base_dir = ".";
    const auto parent = folder_name(base_dir);
    const std::string* given_name = front_matter.find("name");
    // A name key with an empty value still counts as given, so the folder name does not replace
    // it.
    std::string name = given_name ? *given_name : parent;
    for (auto& message : name_findings(name, parent)) warn(std::move(message));

    const std::string* disable = front_matter.find("disable-model-invocation");
    out.skill =
        LoadedSkill{std::move(name),     *description,        path,
                    std::move(base_dir), std::string(source), disable != nullptr && text::equals_ignore_ascii_case(*disable, "true")};
    return out;
}

}  // namespace workspace
