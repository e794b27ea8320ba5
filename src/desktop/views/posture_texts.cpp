// Level chip, summary and the three texts of each risk driver.

#include "desktop/views/posture_texts.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <string_view>

#include "desktop/views/kit.hpp"

namespace desktop::views {
namespace posture_texts {

using Driver = SecurityRiskDriver;
using Level = SecurityPostureLevel;

// One text in both languages. The views own no characters; in this file they point at string
// literals, which live as long as the program, so a Pair can be copied and returned freely. A Pair
// built from a temporary string would dangle.
struct Pair {
    std::string_view english;
    std::string_view chinese;
};

// The two fixed texts of a driver. The third, the detail, depends on saved values and is built in
// risk_driver_detail.
struct DriverWords {
    Pair title;
    Pair headline;
};

// Indexed by driver code.
constexpr std::array<DriverWords, 14> kDriverWords{{
    {{"Baseline", "安全基线"}, {"Security baseline is tightened", "安全基线已收紧"}},
    {{"Gateway invalid", "网关无效"}, {"Gateway configuration is invalid", "网关配置无效"}},
    {{"Full access", "整机访问"}, {"Full machine access is active", "当前已放开整机访问"}},
    {{"Dangerous policy", "危险策略"}, {"Dangerous policy is enabled", "危险策略已启用"}},
    {{"Gateway health", "网关健康"}, {"Gateway health needs attention", "网关健康仍需处理"}},
    {{"Remote gateway", "远程网关"}, {"Remote gateway surface is open", "远程网关面已打开"}},
    {{"Local gateway", "本机网关"}, {"Local gateway surface is active", "本机网关面已启用"}},
    {{"Remote bridge", "远程 bridge"}, {"Remote bridge exposure is active", "远程 bridge 暴露已启用"}},
    {{"Local bridge", "本机 bridge"}, {"Local bridge surface is active", "本机 bridge 面已启用"}},
    {{"Conflict guard", "冲突保护"}, {"Conflict guard is disabled", "冲突保护已关闭"}},
    {{"Browser automation", "浏览器自动化"}, {"Browser automation widens the surface", "浏览器自动化扩大了暴露面"}},
    {{"Scope", "作用域"}, {"Scoped sandbox is not actually narrowed", "Scoped 沙箱没有真正收紧"}},
    {{"Trusted proxies", "信任代理"}, {"Trusted proxies are too broad", "信任代理范围过宽"}},
    {{"Stored grants", "已存授权"}, {"Saved grants broaden the capability surface", "已保存授权扩大了能力面"}},
}};

// The enumerator's numeric value is the row number, so the rows of kDriverWords must stand in the
// order of the SecurityRiskDriver values. A driver inserted in the middle without its row shifts
// the words of those after it, and a row left out at the end compiles as empty texts.
const DriverWords& words_of(Driver driver) {
    const auto index = static_cast<std::size_t>(driver);
    // The table has 14 rows, so code 13 is the last that matches; 14 or more would read past the
    // array and takes row 0, the baseline words, instead. A negative code turns into a huge index
    // and lands there too.
    return kDriverWords[index < kDriverWords.size() ? index : 0];
}

// The language is chosen at the call, not stored, so a text built on the next pass follows a
// changed interface language.
std::string pick(const DesktopApp& app, Pair pair) { return app.localized(pair.english, pair.chinese); }

// Two drivers have a sentence of their own at this level and the others share the default. A new
// driver therefore compiles without a warning and gets the general sentence until it has a case.
Pair guarded_summary(Driver primary) {
    switch (primary) {
        case Driver::ScopeMissing:
            return {"Scoped mode is selected, but no directories are actually constraining it.",
                    "虽然选了 scoped 模式，但还没有用目录范围真正约束住它。"};
        case Driver::PermissionSurfaceExpanded:
            return {"The local posture is mostly controlled, but retained grants widen execution.",
                    "整体仍受控，但历史授权已经扩大了实际能力边界。"};
        default:
            return {"The posture is local and controlled, but still broader than a hardened baseline.",
                    "整体受控，但仍有本机暴露面或保留权限需要继续整理。"};
    }
}

// Drivers are grouped by what the user should think about: weak health or trust, remote reach,
// then automation. Both drivers of a group give the same sentence.
Pair exposed_summary(Driver primary) {
    switch (primary) {
        case Driver::GatewayNeedsAttention:
        case Driver::TrustedProxiesWeak:
            return {"The surface is open while health or trust boundaries are still weak.",
                    "安全面已经打开，但健康或信任边界还不够干净。"};
        case Driver::RemoteGatewayExposure:
        case Driver::BridgeRemoteExposure:
            return {"A remote surface is already live, so exposure should be justified explicitly.",
                    "当前已经暴露到远程面，应该先确认这是否真是必要能力。"};
        case Driver::ConflictGuardDisabled:
        case Driver::BrowserAutomationExposure:
            return {"Automation reach is broader than the current guardrails.",
                    "自动化能力高于当前保护强度，建议先回退到更稳的姿态。"};
        default:
            return {"The active posture is broader than necessary and should be reduced.",
                    "当前安全面偏开放，应该继续缩小暴露与授权。"};
    }
}

// Also serves posture_summary_text for a level outside the enum, so the default sentence must make
// sense without a known driver.
Pair critical_summary(Driver primary) {
    switch (primary) {
        case Driver::GatewayInvalid:
            return {"Return to a known-safe local posture before trusting gateway handoff.",
                    "先回到已知安全的本机姿态，再继续依赖网关转交。"};
        case Driver::FullAccessSandbox:
            return {"The desktop currently has full machine access and should be narrowed first.",
                    "整机访问已放开，扩大自动化前必须先收紧沙箱。"};
        case Driver::DangerousPolicy:
            return {"Dangerous fallback execution is too open and should be tightened first.",
                    "当前策略允许过宽的危险执行，应该先恢复保守配置。"};
        default:
            return {"A critical security posture exists and should be reduced before trusting automation.",
                    "当前存在严重安全姿态问题，扩大自动化前应先收紧。"};
    }
}

// The gateway's own first diagnostic wins over the fallback because it names the concrete problem.
// It is shown as stored, without translation, and later diagnostics are not shown here. The empty
// test must come first, since front() on an empty list is undefined.
std::string first_diagnostic_or(const DesktopApp& app, Pair fallback) {
    const auto& diagnostics = app.snapshot->context.security.gateway.diagnostics;
    return diagnostics.empty() ? pick(app, fallback) : diagnostics.front();
}

// The host is fixed to loopback and only the port comes from the state. The remote driver uses
// this address too, so its remote part is told by the words that follow it.
std::string bridge_address(const LocalBridgeState& bridge) {
    return fmt::format("http://127.0.0.1:{}", bridge.port);
}

// Not localized, because the result stands after setting names in key=value text.
std::string_view flag_text(bool on) { return on ? "true" : "false"; }

}  // namespace posture_texts

std::string posture_level_word(const DesktopApp& app, SecurityPostureLevel level) {
    // No default case, so a compiler can warn when a new level has no word here.
    switch (level) {
        case SecurityPostureLevel::Hardened: return app.localized("Hardened", "加固");
        case SecurityPostureLevel::Guarded: return app.localized("Guarded", "受控");
        case SecurityPostureLevel::Exposed: return app.localized("Exposed", "暴露");
        case SecurityPostureLevel::Critical: return app.localized("Critical", "严重");
    }
    // Reached only by a value outside the four levels, which is shown as the most severe one
    // rather than as a mild one.
    return app.localized("Critical", "严重");
}

Element security_posture_label(const DesktopApp& app, SecurityPostureLevel level) {
    std::string text = fmt::format("{} · {}", app.localized("Security", "安全"), posture_level_word(app, level));
    if (level == SecurityPostureLevel::Hardened) return success_badge_owned<DesktopMessage>(std::move(text));
    return warning_badge_owned<DesktopMessage>(std::move(text));
}

// The level decides first, and the driver only refines within it. ScopeMissing at Guarded gives
// the sentence about missing directories, while the same driver at Exposed has no case and gives
// the general one. Hardened ignores the driver.
std::string posture_summary_text(const DesktopApp& app, SecurityPostureLevel level, SecurityRiskDriver primary) {
    using namespace posture_texts;
    switch (level) {
        case Level::Hardened:
            return pick(app, {"The posture is narrow enough to keep scaling automation carefully.",
                              "当前姿态较窄，适合继续保守地扩展自动化。"});
        case Level::Guarded: return pick(app, guarded_summary(primary));
        case Level::Exposed: return pick(app, exposed_summary(primary));
        case Level::Critical: return pick(app, critical_summary(primary));
    }
    // An unknown level reads as critical, as in posture_level_word, so the chip and the sentence
    // agree.
    return pick(app, critical_summary(primary));
}

std::string risk_driver_title(const DesktopApp& app, SecurityRiskDriver driver) {
    return posture_texts::pick(app, posture_texts::words_of(driver).title);
}

std::string risk_driver_headline(const DesktopApp& app, SecurityRiskDriver driver) {
    return posture_texts::pick(app, posture_texts::words_of(driver).headline);
}

// Reads the saved snapshot without testing it, so one must be loaded before the call. Some drivers
// have a fixed sentence; others print the saved values, so the user can see which setting to
// change.
std::string risk_driver_detail(const DesktopApp& app, SecurityRiskDriver driver) {
    using namespace posture_texts;
    const SecurityState& security = app.snapshot->context.security;
    const GatewayAccessState& gateway = security.gateway;
    const LocalBridgeState& bridge = app.snapshot->context.local_bridge;
    switch (driver) {
        case Driver::HardenedBaseline:
            return pick(app, {"Gateway, bridge, sandbox, and stored grants are staying narrow.",
                              "网关、bridge、沙箱和授权面都保持在较窄范围内。"});
        case Driver::GatewayInvalid:
            return first_diagnostic_or(app, {"The gateway configuration is invalid and should be reduced.",
                                             "网关存在无效配置，需要先回到本机已知安全姿态。"});
        case Driver::FullAccessSandbox:
            return pick(app, {"sandboxMode=full_access, so the desktop is no longer constrained to the workspace.",
                              "sandboxMode=full_access，当前工作区之外的整机面已经被打开。"});
        case Driver::DangerousPolicy:
            // Setting names stay the same in both languages, giving for instance "profile=P ·
            // defaultPermissive=true · allowDangerous=false".
            return fmt::format("profile={} · defaultPermissive={} · allowDangerous={}", security.profile,
                               flag_text(security.default_permissive), flag_text(security.allow_dangerous));
        case Driver::GatewayNeedsAttention:
            return first_diagnostic_or(app, {"The gateway should be re-checked for reachability or auth.",
                                             "网关需要重新检查连通性或鉴权。"});
        case Driver::RemoteGatewayExposure:
            return fmt::format("{} · {}", gateway_preset_label(app, gateway.preset),
                               gateway_mode_label(app, gateway.preset));
        case Driver::GatewayLocalSurface:
            return fmt::format("{} · bind={} · auth={}", gateway.effective_endpoint, gateway.bind, gateway.auth_mode);
        case Driver::BridgeRemoteExposure:
            // No URL is read here: without a device_id, the configured control plane is taken as
            // the reason this driver was raised.
            return fmt::format("{} · {}", bridge_address(bridge),
                               bridge.device_id ? pick(app, {"remote pairing is active", "已存在远程配对"})
                                                : pick(app, {"a remote control plane URL is configured",
                                                             "已填写远程 control plane"}));
        case Driver::BridgeLocalSurface:
            // The process count comes from the runtime part of the snapshot, not from the
            // settings, so "live" is as fresh as that snapshot.
            return fmt::format("{} · {}", bridge_address(bridge),
                               app.snapshot->runtime.bridge_processes > 0
                                   ? pick(app, {"bridge process live", "bridge 进程运行中"})
                                   : pick(app, {"bridge configured only", "bridge 仅已配置"}));
        case Driver::ConflictGuardDisabled:
            return pick(app, {"Conflict guard is off, so concurrent edits and risky actions can overlap.",
                              "冲突保护已关闭，并发编辑与高风险操作更容易相互踩踏。"});
        case Driver::BrowserAutomationExposure:
            return pick(app, {"Browser automation is enabled and should only stay on when truly needed.",
                              "浏览器自动化已启用，当前姿态下应只在必要时开放。"});
        case Driver::ScopeMissing:
            return pick(app, {"workspace_scoped is selected, but no scoped directories are configured.",
                              "当前选择了 workspace_scoped，但没有配置任何 scopedDirectories。"});
        case Driver::TrustedProxiesWeak:
            // An empty list prints "none" so that the line does not stop at the equals sign;
            // entries A and B print as "trustedProxies=A, B".
            return fmt::format("trustedProxies={}", gateway.trusted_proxies.empty()
                                                        ? std::string("none")
                                                        : fmt::format("{}", fmt::join(gateway.trusted_proxies, ", ")));
        case Driver::PermissionSurfaceExpanded: {
            // Denials do not widen anything and are left out: three allows and two denials count
            // as 3.
            const auto allowed = std::ranges::count_if(security.permission_decisions,
                                                       [](const PermissionDecisionSummary& d) { return d.allow; });
            // The count has to be put into the sentence, which pick does not do, so each language
            // formats its own pattern.
            return app.is_chinese() ? fmt::format("{} 条允许授权已持久化到权限存储。", allowed)
                                    : fmt::format("{} allow decisions are retained in the permission store.", allowed);
        }
    }
    // A driver outside the enum gives an empty detail, unlike the title and headline, which fall
    // back to the baseline words.
    return {};
}

// Works from the snapshot alone, so unsaved edits in the drafts do not change the result. Nothing
// is cached; the assessment is computed anew at each call.
posture::SecurityPostureAssessment assess_saved_posture(const DesktopApp& app) {
    const DesktopSnapshot& snapshot = *app.snapshot;
    return posture::assess_security_posture(snapshot.context.security, snapshot.context.local_bridge,
                                            snapshot.runtime.total_provider_count);
}

}  // namespace desktop::views
