#pragma once

// The two tasks that change auth.json: saving an API key typed in the Chat composer and
// forgetting the default provider's credential. Each holds the exclusive lock of auth.json
// from its read to its write, so a token another process stores meanwhile is kept.
// English texts only.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace desktop {

// Stores the trimmed key as an api_key credential under the trimmed provider name exactly
// as typed. Texts: "Credential target provider is empty", "API key cannot be empty",
// "Failed to load desktop auth store: {}", "Failed to save desktop auth store: {}",
// "Credential saved for {}".
std::expected<std::string, std::string> save_provider_credential_task(const std::filesystem::path& auth_path,
                                                                      std::string_view provider,
                                                                      std::string_view key);

// Removes the credential under the trimmed name and under its catalogue id, then writes
// auth.json in every case. Texts: "Default provider is empty", the load and save failures,
// "Removed saved credential for {}" / "No saved credential found for {}" with the
// catalogue id (else the trimmed name).
std::expected<std::string, std::string> forget_default_credential_task(const std::filesystem::path& auth_path,
                                                                       std::string_view provider);

}  // namespace desktop
