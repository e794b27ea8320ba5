#pragma once

// A fresh agent directory and workspace for the editors: both inside a temp folder that
// is also the working directory, with helpers to seed and read the JSON files.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/settings/settings_paths.hpp"
#include "json/tree.hpp"
#include "support/kivo_tree.hpp"

namespace settings_test {

class SettingsFixture : public test_support::KivoTree {
protected:
    desktop::settings::SettingsPaths paths{tmp.path(), tmp / "agent"};

    std::filesystem::path global_file() const { return paths.global_settings(); }
    std::filesystem::path project_file() const { return tmp / ".kivo" / "settings.json"; }

    static void seed(const std::filesystem::path& path, std::string_view text) { test_support::write_file(path, text); }
    static std::string text_of(const std::filesystem::path& path) { return test_support::read_file(path); }
    static nlohmann::json json_of(const std::filesystem::path& path) {
        auto tree = json::parse_tree(test_support::read_file(path));
        EXPECT_TRUE(tree.has_value()) << path;
        return tree ? *tree : nlohmann::json();
    }
};

}  // namespace settings_test
