/*
 * Runs the two credential changes on auth.json and turns each outcome into a message for the
 * update code. Both go through change_auth_store, which supplies the load and save failure texts,
 * so the tasks add only input checks and a success text. The run_task overloads bind them to the
 * default auth path.
 */
#include "desktop/app/credential_tasks.hpp"

#include <fmt/format.h>

#include "config/auth_storage.hpp"
#include "config/provider_catalog.hpp"
#include "desktop/app/desktop_task.hpp"
#include "desktop/common/provider_id.hpp"
#include "desktop/common/text.hpp"

namespace desktop {
namespace {

// One locked read, change and write; the failure names the step that failed.
std::expected<void, std::string> change_auth_store(const std::filesystem::path& auth_path,
                                                   const std::function<void(config::AuthStorage&)>& change) {
    // Set once the callback runs. If modify fails with it still false, the store was never handed
    // over, so the failure is reported as a load error; otherwise as a save error.
    bool read = false;
    auto changed = config::AuthStorage::modify(auth_path, [&](config::AuthStorage& store) {
        read = true;
        change(store);
        // Returned whatever the change did, so the store is written even when nothing was removed.
        return true;
    });
    if (changed) return {};
    const char* step = read ? "Failed to save desktop auth store: {}" : "Failed to load desktop auth store: {}";
    // The format is picked at run time, so fmt needs runtime() in place of its compile-time check.
    return std::unexpected(fmt::format(fmt::runtime(step), changed.error().display()));
}

}  // namespace

std::expected<std::string, std::string> save_provider_credential_task(const std::filesystem::path& auth_path,
                                                                      std::string_view provider,
                                                                      std::string_view key) {
    const std::string name(desktop::trim(provider));
    const std::string secret(desktop::trim(key));
    // Both checks come before auth.json is touched, so blank input leaves the file as it was.
    if (name.empty()) return std::unexpected(std::string("Credential target provider is empty"));
    if (secret.empty()) return std::unexpected(std::string("API key cannot be empty"));
    auto saved = change_auth_store(auth_path, [&](config::AuthStorage& store) {
        // Replaces whatever credential the name already holds, of any kind.
        store.credentials.insert_or_assign(name, config::AuthCredential{config::AuthCredential::ApiKey{secret}});
    });
    if (!saved) return std::unexpected(std::move(saved.error()));
    return fmt::format("Credential saved for {}", name);
}

std::expected<std::string, std::string> forget_default_credential_task(const std::filesystem::path& auth_path,
                                                                       std::string_view provider) {
    const ProviderId id(provider);
    if (id.empty()) return std::unexpected(std::string("Default provider is empty"));
    const std::string& name = id.name();
    const std::string& canonical = id.canonical();
    bool removed = false;
    auto saved = change_auth_store(auth_path, [&](config::AuthStorage& store) {
        removed = store.remove(name);
        // The removal stands left of the || so that it runs even when the first one succeeded; the
        // other way round, short-circuiting would leave the canonical entry behind. The name test
        // avoids a pointless second removal.
        if (canonical != name) removed = store.remove(canonical) || removed;
    });
    if (!saved) return std::unexpected(std::move(saved.error()));
    // Finding nothing to remove is still a success, with its own text.
    if (removed) return fmt::format("Removed saved credential for {}", canonical);
    return fmt::format("No saved credential found for {}", canonical);
}

DesktopMessage run_task(const SaveCredentialTask& task, Services&) {
    return ChatCredentialFinished{save_provider_credential_task(config::default_auth_path(), task.provider, task.key)};
}

DesktopMessage run_task(const ForgetCredentialTask& task, Services&) {
    return DefaultCredentialForgotten{forget_default_credential_task(config::default_auth_path(), task.provider)};
}

}  // namespace desktop
