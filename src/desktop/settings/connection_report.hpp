#pragma once

// The result of a provider connection test, as the Settings tab shows it.

#include <cstdint>
#include <optional>
#include <string>

namespace desktop {

enum class ConnectionReportKind { Success, Error };

struct DesktopConnectionReport {
    ConnectionReportKind kind = ConnectionReportKind::Error;
    std::string summary;
    std::string detail;
    std::string endpoint;
    std::string provider;
    std::string model;
    std::optional<std::uint16_t> status_code;

    bool operator==(const DesktopConnectionReport&) const = default;
};

}  // namespace desktop
