#include "config/settings_patch.hpp"

#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "platform/stale_temps.hpp"
#include "json/tree.hpp"
#include "text/utf8.hpp"
#include "json/writer.hpp"

namespace config {

namespace {

// Settings files hold channel secrets and gateway tokens: owner-only, like auth.json.
constexpr unsigned kSettingsFileMode = 0600;
// A temporary file this old belongs to no live writer.
constexpr std::chrono::seconds kStaleTempAge{60};

// Serialises this process's read-merge-write cycles so two editors saving at once
// cannot lose each other's change.
std::mutex& writer_mutex() {
    static std::mutex mutex;
    return mutex;
}

error::Result<nlohmann::json> read_current_settings(const std::filesystem::path& path) {
    auto text = read_settings_text(path);
    if (!text) return error::fail(text.error());
    if (!*text) return nlohmann::json::object();
    auto tree = json::parse_tree(**text);
    if (!tree) return error::fail(error::Error::json(tree.error()));
    if (!tree->is_object())
        return error::fail(error::Error::config(fmt::format("Settings file is not a JSON object: {}", display_path(path))));
    return std::move(*tree);
}

error::Result<void> write_settings_file(const std::filesystem::path& path, std::string_view bytes,
                                        const platform::AtomicSeam& seam) {
    const auto directory = path.parent_path();
    if (!directory.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(directory, ec);
        if (ec) return error::fail(error::from_error_code(ec, directory));
    }
    // Copies a killed patch left behind (they hold channel secrets), once no live
    // writer can own them.
    platform::remove_stale_temps(path, kStaleTempAge);
    auto file = platform::AtomicFile::create(path, {.mode_bits = kSettingsFileMode, .seam = seam});
    if (!file) return error::fail(error::Error::io(file.error()));
    if (auto r = file->write(bytes); !r) return error::fail(error::Error::io(r.error()));
    if (auto r = file->commit(); !r) {
        if (r.error().step == platform::AtomicStep::Replace) return error::fail(persist_failed_error(path, r.error().error));
        return error::fail(error::Error::io(r.error().error));
    }
    return {};
}

}  // namespace

std::filesystem::path settings_file_path(SettingsScope scope, const std::filesystem::path& agent_dir,
                                         const std::filesystem::path& working_dir) {
    if (scope == SettingsScope::Project) return working_dir / ".kivo" / "settings.json";
    return agent_dir / "settings.json";
}

error::Result<std::filesystem::path> persist_settings_patch(SettingsScope scope, const std::filesystem::path& agent_dir,
                                                     const std::filesystem::path& working_dir, nlohmann::json patch,
                                                     const platform::AtomicSeam& seam) {
    const auto path = settings_file_path(scope, agent_dir, working_dir);
    std::lock_guard lock(writer_mutex());
    auto settings = read_current_settings(path);
    if (!settings) return error::fail(settings.error());
    if (auto merged = merge_json_patch(*settings, std::move(patch)); !merged) return error::fail(merged.error());
    std::string bytes = json::to_string(*settings, json::Style::Pretty);
    bytes += '\n';
    // A caller's text that is not UTF-8 would leave a file that no reader accepts,
    // locking every later load and patch out.
    if (!text::is_valid_utf8(bytes))
        return error::fail(error::Error::json(json::Error("settings patch holds a text that is not valid UTF-8")));
    if (auto written = write_settings_file(path, bytes, seam); !written) return error::fail(written.error());
    return path;
}

error::Result<void> merge_json_patch(nlohmann::json& settings, nlohmann::json patch) {
    if (!patch.is_object()) return error::fail(error::Error::validation("Settings patch must be a JSON object"));
    if (!settings.is_object())
        return error::fail(error::Error::config("Internal error: settings root unexpectedly not a JSON object"));
    for (auto& [key, value] : patch.items()) {
        if (value.is_null()) {
            settings.erase(key);
            continue;
        }
        auto existing = settings.find(key);
        if (value.is_object() && existing != settings.end() && existing->is_object()) {
            // Both are objects, so the nested merge cannot fail.
            (void)merge_json_patch(*existing, std::move(value));
            continue;
        }
        settings[key] = std::move(value);
    }
    return {};
}

error::Error persist_failed_error(const std::filesystem::path& settings_path, const error::IoError& rename_error) {
    return error::Error::config(
        fmt::format("Failed to persist settings file to {}: {}", display_path(settings_path), rename_error.message()));
}

}  // namespace config
