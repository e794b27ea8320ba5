#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The records background tasks hand back inside their result messages and that the state keeps
// for the views. Each has a debug form naming the record and its fields.

namespace desktop {

struct WorkspaceTrustScan;

// The agent's acknowledgement of a prompt.
struct RpcPromptAccepted {
    std::string prompt;
    bool created_new_session = false;  // the prompt had no target session
    std::optional<std::string> session_path;
    std::optional<std::string> session_id;

    bool operator==(const RpcPromptAccepted&) const = default;
};

enum class ConnectionReportKind : std::uint8_t { Success, Error };

// The outcome of a provider connection test.
struct DesktopConnectionReport {
    ConnectionReportKind kind = ConnectionReportKind::Error;
    std::string summary;   // one line, also shown in the status line
    std::string detail;
    std::string endpoint;  // "Not configured" when there is none yet
    std::string provider;
    std::string model;
    std::optional<std::uint16_t> status_code;

    bool operator==(const DesktopConnectionReport&) const = default;
};

// The workspace verification helper's answer.
struct VerifyProfileRecommendation {
    std::string schema;  // only "kivo.verify.recommendation.v1" is accepted
    std::string profile;
    std::vector<std::string> trigger_files;
    std::string reason;

    bool operator==(const VerifyProfileRecommendation&) const = default;
};

void write_debug(std::string& out, const RpcPromptAccepted& value);
void write_debug(std::string& out, ConnectionReportKind value);
void write_debug(std::string& out, const DesktopConnectionReport& value);
void write_debug(std::string& out, const VerifyProfileRecommendation& value);
void write_debug(std::string& out, const WorkspaceTrustScan& value);

}  // namespace desktop
