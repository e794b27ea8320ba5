#include "config/auth_storage.hpp"
#include "platform/environment.hpp"

#include <fmt/format.h>

#include "config/credential_match.hpp"
#include "config/paths.hpp"
#include "config/provider_catalog.hpp"
#include "text/utf8.hpp"
#include "platform/atomic_file.hpp"
#include "platform/file.hpp"
#include "platform/stale_temps.hpp"

namespace config {

namespace {

using config::AuthLock;
using config::LockMode;

// auth.json, its temporary file and its corrupt copy hold secrets.
constexpr unsigned kSecretFileMode = 0600;

// Whether auth.json exists; only "no such file" counts as absent.
error::Result<bool> auth_file_exists(const std::filesystem::path& path) {
    std::error_code ec;
    (void)std::filesystem::status(path, ec);
    if (!ec) return true;
    if (ec == std::errc::no_such_file_or_directory) return false;
    return error::fail(error::Error::auth(fmt::format("auth.json: {}", error::IoError::from_error_code(ec).message())));
}

// The file's text; the fixed name "auth.json" stands in the error whatever the path.
error::Result<std::string> read_auth_text(const std::filesystem::path& path) {
    auto bytes = platform::read_file(path);
    if (!bytes) return error::fail(error::Error::auth(fmt::format("auth.json: {}", bytes.error().message())));
    if (!text::is_valid_utf8(*bytes)) return error::fail(error::Error::auth("auth.json: stream did not contain valid UTF-8"));
    return std::move(*bytes);
}

// Fills `store` from `text`. An unparsable text is copied aside; the parse error is
// dropped on purpose (its text may quote a secret). Returns the copy's failure, if any.
std::optional<error::IoError> fill(AuthStorage& store, const std::string& text) {
    auto parsed = AuthFile::parse(text);
    if (parsed) {
        store.credentials = std::move(parsed->credentials);
        return std::nullopt;
    }
    store.loaded_unparsable = true;
    auto copied = platform::replace_file_atomically(config::corrupt_path(store.path), text,
                                                    {.mode_bits = kSecretFileMode});
    if (!copied) return copied.error();
    return std::nullopt;
}

error::Result<void> create_parent(const std::filesystem::path& path) {
    const auto dir = path.parent_path();
    if (dir.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return error::fail(error::from_error_code(ec, dir));
    return {};
}

// The file's text. An id or a secret that is not UTF-8 would leave a file that no
// load accepts, shutting the user out of every credential; the text names neither.
error::Result<std::string> render(const CredentialMap& credentials) {
    auto text = AuthFile{credentials}.to_json_string();
    if (!text::is_valid_utf8(text))
        return error::fail(error::Error::json(json::Error("a provider id or credential text is not valid UTF-8")));
    return text;
}

// Held under the exclusive lock, no writer of ours is between creating and renaming a
// temporary copy: any left beside auth.json (or its corrupt copy) is from a killed
// process and holds secrets, so it goes whatever its age.
void remove_orphaned_copies(const std::filesystem::path& path) {
    platform::remove_stale_temps(path, std::chrono::seconds{0});
    platform::remove_stale_temps(config::corrupt_path(path), std::chrono::seconds{0});
}

error::Result<void> replace_auth_file(const std::filesystem::path& path, const std::string& text) {
    auto written = platform::replace_file_atomically(path, text, {.mode_bits = kSecretFileMode});
    if (!written) return error::fail(error::Error::io(written.error()));
    return {};
}

error::Error refusal(const std::filesystem::path& path, const std::optional<error::IoError>& copy_failure) {
    const auto copy = platform::path_to_utf8(config::corrupt_path(path));
    if (copy_failure)
        return error::Error::auth(fmt::format("auth.json could not be parsed and copying it to {} failed ({}); "
                                       "not saving over it",
                                       copy, copy_failure->message()));
    return error::Error::auth(fmt::format("auth.json could not be parsed; it was copied to {} and is not saved over, "
                                   "repair or remove it first",
                                   copy));
}

}  // namespace

std::filesystem::path default_auth_path() { return config::agent_dir() / "auth.json"; }

std::filesystem::path corrupt_path(const std::filesystem::path& auth_path) {
    auto copy = auth_path;
    copy.replace_extension("json.corrupt");
    return copy;
}

error::Result<AuthStorage> AuthStorage::load(const std::filesystem::path& path, std::chrono::milliseconds lock_timeout) {
    AuthStorage store;
    store.path = path;
    auto exists = auth_file_exists(path);
    if (!exists) return error::fail(std::move(exists.error()));
    if (!*exists) return store;
    auto lock = AuthLock::acquire(path, LockMode::Shared, lock_timeout);
    if (!lock) return error::fail(std::move(lock.error()));
    auto text = read_auth_text(path);
    if (!text) return error::fail(std::move(text.error()));
    // A failed copy is ignored here: the load itself still succeeds, empty.
    (void)fill(store, *text);
    return store;
}

error::Result<void> AuthStorage::save(std::chrono::milliseconds lock_timeout) const {
    auto text = render(credentials);
    if (!text) return error::fail(std::move(text.error()));
    if (auto made = create_parent(path); !made) return made;
    auto lock = AuthLock::acquire(path, LockMode::Exclusive, lock_timeout);
    if (!lock) return error::fail(std::move(lock.error()));
    remove_orphaned_copies(path);
    return replace_auth_file(path, *text);
}

const AuthCredential* AuthStorage::get(std::string_view provider) const {
    const auto first = credentials.begin();
    const auto found = find_credential_id(
        credentials.size(), [&](std::size_t i) { return std::string_view(first[static_cast<std::ptrdiff_t>(i)].first); },
        provider);
    return found ? &first[static_cast<std::ptrdiff_t>(*found)].second : nullptr;
}

std::optional<std::string> AuthStorage::api_key(std::string_view provider) const {
    const auto* credential = get(provider);
    if (!credential) return std::nullopt;
    return credential->usable_api_key();
}

bool AuthStorage::remove(std::string_view id) { return credentials.erase(id); }

error::Result<bool> AuthStorage::modify(const std::filesystem::path& path, const std::function<bool(AuthStorage&)>& change,
                                 std::chrono::milliseconds lock_timeout) {
    if (auto made = create_parent(path); !made) return error::fail(std::move(made.error()));
    // Held from the read to the rename, so a token the agent refreshed meanwhile is
    // read here rather than rolled back.
    auto lock = AuthLock::acquire(path, LockMode::Exclusive, lock_timeout);
    if (!lock) return error::fail(std::move(lock.error()));
    remove_orphaned_copies(path);
    AuthStorage store;
    store.path = path;
    auto exists = auth_file_exists(path);
    if (!exists) return error::fail(std::move(exists.error()));
    if (*exists) {
        auto text = read_auth_text(path);
        if (!text) return error::fail(std::move(text.error()));
        auto copy_failure = fill(store, *text);
        if (store.loaded_unparsable) return error::fail(refusal(path, copy_failure));
    }
    if (!change(store)) return false;
    auto text = render(store.credentials);
    if (!text) return error::fail(std::move(text.error()));
    if (auto written = replace_auth_file(path, *text); !written) return error::fail(std::move(written.error()));
    return true;
}

error::Result<void> AuthStorage::store_api_key(const std::filesystem::path& path, std::string provider_id, std::string key,
                                        std::chrono::milliseconds lock_timeout) {
    auto stored = modify(
        path,
        [&](AuthStorage& store) {
            store.credentials.insert_or_assign(std::move(provider_id), AuthCredential{AuthCredential::ApiKey{key}});
            return true;
        },
        lock_timeout);
    if (!stored) return error::fail(std::move(stored.error()));
    return {};
}

error::Result<bool> AuthStorage::forget(const std::filesystem::path& path, std::span<const std::string> ids,
                                 std::chrono::milliseconds lock_timeout) {
    return modify(
        path,
        [&](AuthStorage& store) {
            bool removed = false;
            for (const auto& id : ids) removed = store.remove(id) || removed;
            return removed;
        },
        lock_timeout);
}

}  // namespace config
