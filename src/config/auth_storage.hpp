#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/auth_file.hpp"
#include "config/auth_lock.hpp"
#include "error/error.hpp"

namespace config {

// The loaded credential store: a plain value copied from auth.json. It holds no file
// and no lock between calls; every call works on the caller's thread and may block it
// while it waits for the lock file (up to `lock_timeout`). No secret ever appears in
// an error text.
struct AuthStorage {
    std::filesystem::path path;  // the auth.json that load was given; save writes to it
    CredentialMap credentials;
    // The load met an unparsable auth.json, copied it to `corrupt_path(path)` and
    // started empty.
    bool loaded_unparsable = false;

    // An empty store when auth.json does not exist (nothing is created). Otherwise reads
    // it under the shared lock; an unparsable file is copied to auth.json.corrupt and
    // loads as an empty store. Any other failure is an error: `Error::Auth`
    // "auth.json: {}" when the file cannot be read as UTF-8 text, lock errors as in
    // `config::AuthLock::acquire`.
    static error::Result<AuthStorage> load(const std::filesystem::path& path,
                                    std::chrono::milliseconds lock_timeout = config::kLockTimeout);

    // Replaces auth.json with this store's content (owner-only permissions) under the
    // exclusive lock, through a flushed temporary file renamed onto it. An id or text
    // that is not UTF-8 is `Error::Json` and nothing is written. On failure auth.json
    // and the store are unchanged.
    error::Result<void> save(std::chrono::milliseconds lock_timeout = config::kLockTimeout) const;

    // The credential under `provider`: exact id, then ignoring ASCII case (first in
    // order), then the catalogue's id and aliases of the provider. Null when none.
    const AuthCredential* get(std::string_view provider) const;
    // `usable_api_key` of the credential `get` finds.
    std::optional<std::string> api_key(std::string_view provider) const;
    // Removes the credential under exactly `id`; whether there was one.
    bool remove(std::string_view id);

    // One locked read-modify-write of auth.json: takes the exclusive lock, reads the
    // file (missing means empty), applies `change` and, when it returns true, replaces
    // the file before the lock is released. An unparsable file is copied to
    // auth.json.corrupt and nothing is saved (`Error::Auth` naming the copy). Returns
    // what `change` returned.
    static error::Result<bool> modify(const std::filesystem::path& path, const std::function<bool(AuthStorage&)>& change,
                               std::chrono::milliseconds lock_timeout = config::kLockTimeout);

    // Stores an API key under exactly `provider_id` (the caller trims and refuses empty
    // texts) through `modify`.
    static error::Result<void> store_api_key(const std::filesystem::path& path, std::string provider_id, std::string key,
                                      std::chrono::milliseconds lock_timeout = config::kLockTimeout);

    // Removes the credentials under exactly these ids through `modify`; whether any was
    // removed (the file is left alone when none was).
    static error::Result<bool> forget(const std::filesystem::path& path, std::span<const std::string> ids,
                               std::chrono::milliseconds lock_timeout = config::kLockTimeout);
};

// auth.json in the agent directory (`config::agent_dir`), the path every caller uses.
std::filesystem::path default_auth_path();

// auth.json's path with its extension replaced by "json.corrupt".
std::filesystem::path corrupt_path(const std::filesystem::path& auth_path);

}  // namespace config
