#pragma once

// The one-click choices the editors fill drafts for: built-in routes, setup bundles, skill
// catalogues, bridge actions and security postures. Messages carry them as they are.

#include <cstdint>
#include <string>

namespace desktop::settings {

enum class ProviderPreset : std::uint8_t { Claude, Gpt5, OpenAiCompatible, Gemini };
enum class ZeroConfigPreset : std::uint8_t { SafeLocal, BalancedOperator, ResearchDesk, RemoteBridge };
enum class SkillCatalogPreset : std::uint8_t { ShippedOnly, GlobalCatalog, ProjectCatalog, HybridCatalog };
enum class LocalBridgeQuickAction : std::uint8_t { EnableLoopback, Disable };
enum class SecurityPreset : std::uint8_t { Safe, Balanced, Permissive };

// Each writes the value's name ("Gpt5", "RemoteBridge", …).
void write_debug(std::string& out, ProviderPreset value);
void write_debug(std::string& out, ZeroConfigPreset value);
void write_debug(std::string& out, SkillCatalogPreset value);
void write_debug(std::string& out, LocalBridgeQuickAction value);
void write_debug(std::string& out, SecurityPreset value);

}  // namespace desktop::settings
