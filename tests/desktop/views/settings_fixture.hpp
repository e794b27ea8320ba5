#pragma once

// Settings-tab states for view tests: a scratch agent directory and working directory, and
// a snapshot whose saved defaults the drafts start from.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_fixture.hpp"
#include "desktop/app/desktop_app.hpp"
#include "desktop/model/snapshot.hpp"
#include "support/kivo_tree.hpp"
#include "ui/testing.hpp"

namespace test_support {

class SettingsViewTest : public KivoTree {
protected:
    desktop::DesktopSnapshot snapshot;

    // The state as DesktopApp::create builds it from `snapshot`, with these credentials.
    desktop::DesktopApp app(std::vector<desktop::CredentialIndex::StoredCredential> stored = {},
                            std::vector<desktop::CredentialIndex::EnvCredential> env = {},
                            std::vector<std::string> previews = {}) const {
        desktop::DesktopApp made = app_of(snapshot);
        made.credentials =
            std::make_shared<const desktop::CredentialIndex>(std::move(stored), std::move(env), std::move(previews));
        return made;
    }
};

// Whether `root` holds a text equal to `content`.
template <class M>
bool shows(const ui::Element<M>& root, std::string_view content) {
    return ui::testing::has_text(root, content);
}

}  // namespace test_support
