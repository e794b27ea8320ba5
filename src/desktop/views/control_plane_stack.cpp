// The capability map: the machine as four layers (ingress, brain, execution, evidence), the
// surfaces the running desktop offers, and the tabs where each is edited.

#include <algorithm>
#include <array>
#include <utility>

#include "desktop/common/relative_time.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/posture/binding_counts.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/control_card_kit.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/posture_texts.hpp"

namespace desktop::views {
namespace control_plane_stack_view {

using M = DesktopMessage;

// Both the tool count and the listed names come from this array. The size is part of the type, so
// change it together with the list: a ninth name would not compile, and a removed one would leave
// an empty entry that is still counted.
constexpr std::array<std::string_view, 8> kToolBelt{"read", "bash", "edit", "write", "grep", "find", "ls", "hashline_edit"};

// Numbers gathered once per build and shared by the pills and tiles, so the same figure cannot
// differ between them. The memory, automation and artifact page counts stay zero when no workbench
// system is selected.
struct StackFigures {
    std::size_t bindings = 0, enabled_bindings = 0;
    std::string ingress_label;
    std::size_t memory = 0, automations = 0, artifact_pages = 0, verified = 0;
    posture::BindingStateCounts binding_states;
};

// Lists each distinct binding name once, in sorted order, with disabled bindings included. The
// views point into the bindings, which must stay alive until the joined string has been made.
std::string ingress_label(const DesktopApp& app, const std::vector<ChannelBindingSummary>& bindings) {
    if (bindings.empty()) return app.localized("No configured ingress", "当前没有配置的入口");
    std::vector<std::string_view> names;
    names.reserve(bindings.size());
    for (const ChannelBindingSummary& binding : bindings) names.push_back(binding.name);
    // Sorting must come first, because unique drops only neighbouring duplicates: "b", "a", "b"
    // becomes "a", "b", "b" and then "a · b".
    std::ranges::sort(names);
    // unique only moves the kept names forward and returns the leftover tail; the erase below is
    // what shortens the vector.
    const auto [first, last] = std::ranges::unique(names);
    names.erase(first, last);
    return fmt::format("{}", fmt::join(names, " · "));
}

// Needs a loaded snapshot, which it dereferences directly. Bindings and verified artifacts are
// counted from that snapshot, the remaining figures from the selected workbench system.
StackFigures stack_figures(const DesktopApp& app) {
    const DesktopSnapshot& snapshot = *app.snapshot;
    const std::vector<ChannelBindingSummary>& bindings = snapshot.context.channel_bindings;
    StackFigures f;
    f.bindings = bindings.size();
    // The member itself serves as the predicate, so bindings whose flag is true are counted. The
    // result is signed, hence the cast.
    f.enabled_bindings = static_cast<std::size_t>(std::ranges::count_if(bindings, &ChannelBindingSummary::enabled));
    f.ingress_label = ingress_label(app, bindings);
    f.binding_states = posture::count_bindings_by_state(bindings);
    // The selection can be null, in which case the figures set in this block keep their zero
    // defaults.
    if (const ControlWorkbenchSystem* system = select_workbench_system(app)) {
        // Adds up entries, not partitions: two partitions holding 2 and 3 entries give 5.
        for (const WorkbenchMemoryPartition& partition : system->memory_partitions) f.memory += partition.entries.size();
        // Switched-off automations are left out, whereas every artifact of the system is counted
        // on the next line.
        f.automations = static_cast<std::size_t>(std::ranges::count_if(system->automations, &workspace::Automation::enabled));
        f.artifact_pages = system->artifacts.size();
    }
    for (const ControlArtifact& artifact : snapshot.control.artifacts) {
        // The comparison adds 1 for a verified artifact and 0 for any other state.
        f.verified += artifact.state == ControlArtifactState::Verified;
    }
    return f;
}

// Joins the bridge's state, its local address and the process counts in one line. The address and
// counts are printed in every state, including when the bridge is disabled.
std::string bridge_line(const DesktopApp& app) {
    const LocalBridgeState& bridge = app.snapshot->context.local_bridge;
    const RuntimeStatus& runtime = app.snapshot->runtime;
    // The order matters: a disabled bridge reads "Disabled" even if it still has a device id. Only
    // an enabled one is then split by whether an id is present.
    const std::string state = !bridge.enabled     ? app.localized("Disabled", "已关闭")
                              : !bridge.device_id ? app.localized("Local ready", "本机就绪")
                                                  : app.localized("Linked", "已配对");
    // The same arguments fill whichever pattern the language picks, so both patterns must keep
    // their placeholders in the same number and order.
    return filled(app, "{} · {} · {} bridge / {} rpc", "{} · {} · {} 个 bridge / {} 个 rpc", state,
                  fmt::format("http://127.0.0.1:{}", bridge.port), runtime.bridge_processes, runtime.rpc_processes);
}

// The first pill counts all configured bindings and the second only the enabled ones, so three
// bindings with one switched off read 3 and 2.
Element status_pills(const DesktopApp& app, const StackFigures& f) {
    const ControlPlaneSnapshot& control = app.snapshot->control;
    return ui::row<M>(pill_owned<M>(filled(app, "{} ingress", "{} 个入口", f.bindings)),
                      pill_owned<M>(filled(app, "{} enabled", "{} 个启用", f.enabled_bindings)),
                      pill_owned<M>(filled(app, "{} local tools", "{} 个本地工具", kToolBelt.size())),
                      pill_owned<M>(filled(app, "{} tasks / {} workers", "{} 个任务 / {} 个 Worker", control.tasks.size(),
                                           control.workers.size())))
        .spacing(8);
}

// Lays out the four layers as two rows of two equal tiles. The figures mix sources: some were
// gathered beforehand and others are read here from the snapshot, so a new figure has to be added
// where its data lives.
Element layers(const DesktopApp& app, const StackFigures& f) {
    const DesktopSnapshot& snapshot = *app.snapshot;
    std::vector<Element> first;
    first.push_back(metric_tile<M>(app.localized("Ingress", "入口"),
                                   filled(app, "{} enabled routes · {}", "{} 个启用路由 · {}", f.enabled_bindings,
                                          f.ingress_label)));
    first.push_back(metric_tile<M>(app.localized("Brain layer", "大脑层"),
                                   filled(app, "{} memory · {} daily notes · {} skills", "{} 条记忆 · {} 条日记忆 · {} 个技能",
                                          f.memory, snapshot.context.workspace_daily_memory_note_count,
                                          snapshot.context.discovered_skills.size())));
    std::vector<Element> second;
    second.push_back(metric_tile<M>(app.localized("Execution", "执行面"),
                                    filled(app, "{} automations · {} sessions · {} providers ready",
                                           "{} 个自动化 · {} 个会话 · {} 个 provider 已就绪", f.automations,
                                           snapshot.stats.total_sessions, snapshot.runtime.auth_ready_provider_count)));
    // Verified artifacts come from the control snapshot and artifact pages from the workbench
    // system, so neither number bounds the other. With no system selected, pages read 0 while
    // verified may not.
    second.push_back(metric_tile<M>(app.localized("Evidence output", "证据输出"),
                                    filled(app, "{} verified · {} approvals · {} artifact pages",
                                           "{} 条已验证 · {} 项审批 · {} 条证据页", f.verified,
                                           snapshot.control.approvals.size(), f.artifact_pages)));
    return ui::column<M>(equal_row<M>(std::move(first), 10), equal_row<M>(std::move(second), 10)).spacing(10);
}

// Shows the built-in tools in a full-width tile, then three rows of two. The current time is
// passed in rather than read here, so the heartbeat age is measured against the time the caller
// supplies.
Element actual_surfaces(const DesktopApp& app, const StackFigures& f, std::int64_t now_ms) {
    const DesktopSnapshot& snapshot = *app.snapshot;
    const SecurityState& security = snapshot.context.security;
    const RuntimeStatus& runtime = snapshot.runtime;
    std::vector<Element> skills_row;
    // Total and ready providers are shown side by side so that a gap stands out: 5 targets with 2
    // ready means 3 are not ready.
    skills_row.push_back(metric_tile<M>(
        app.localized("Skills + providers", "技能与模型"),
        filled(app, "{} discovered skills · {} provider targets · {} auth ready",
               "{} 个已发现技能 · {} 个 provider 目标 · {} 个已就绪", snapshot.context.discovered_skills.size(),
               runtime.total_provider_count, runtime.auth_ready_provider_count)));
    skills_row.push_back(metric_tile<M>(
        app.localized("Extension governance", "扩展治理"),
        filled(app, "{} policy · {} decisions · browser {}", "{} 策略 · {} 条决策 · 浏览器 {}", security.profile,
               security.permission_decisions.size(),
               security.browser_automation ? app.localized("enabled", "已启用") : app.localized("off", "关闭"))));
    std::vector<Element> routes_row;
    // The four counts come from grouping the bindings by state, and those that still need setup
    // are the ones shown as blockers.
    routes_row.push_back(metric_tile<M>(
        app.localized("Ingress routes", "入口路由"),
        filled(app, "{} ready · {} send-only · {} partial · {} blockers", "{} 个就绪 · {} 个仅发送 · {} 个部分能力 · {} 个阻塞",
               f.binding_states.ready, f.binding_states.send_only, f.binding_states.partial, f.binding_states.needs_setup)));
    routes_row.push_back(key_value_row<M>(app.localized("Local bridge", "本机 bridge"), bridge_line(app)));
    std::vector<Element> runtime_row;
    runtime_row.push_back(key_value_row<M>(app.localized("External gateway", "外部网关"),
                                           fmt::format("{} · {}", gateway_preset_label(app, security.gateway.preset),
                                                       gateway_health_label(app, security.gateway.health))));
    // The age is fixed text once built, so it moves on only when the view is built again with a
    // later time.
    runtime_row.push_back(metric_tile<M>(app.localized("Desktop runtime", "桌面运行时"),
                                         filled(app, "{} desktop processes · heartbeat {}", "{} 个桌面进程 · 心跳 {}",
                                                runtime.desktop_processes,
                                                format_relative_time(runtime.checked_at_ms, now_ms))));
    Element surfaces =
        ui::column<M>(metric_tile<M>(app.localized("Local tool belt", "本地工具带"),
                                     filled(app, "{} built-ins · {}", "{} 个内置工具 · {}", kToolBelt.size(),
                                            fmt::join(kToolBelt, " · "))),
                      equal_row<M>(std::move(skills_row), 10), equal_row<M>(std::move(routes_row), 10),
                      equal_row<M>(std::move(runtime_row), 10))
            .spacing(10);
    // The labelled block without the capsule of labeled_field, which suits one control, not a
    // column of tiles.
    return fields_detail::captioned<M>(app.localized("Actual surfaces", "实际能力面"),
                                       app.localized("Every entry below is read from the running desktop runtime itself.",
                                                     "下面每一项都来自正在运行的桌面运行时本身。"),
                                       std::move(surfaces));
}

// The first three buttons switch to another tab. The last sends a different message, because the
// artifact library is a section of the control view rather than a tab.
Element jump_row(const DesktopApp& app) {
    return ui::row<M>(action_button<M>(app.localized("Channels", "接入")).on_press(SelectTab{Tab::Channels}),
                      action_button<M>(app.localized("Skills", "技能")).on_press(SelectTab{Tab::Skills}),
                      action_button<M>(app.localized("Security bridge", "安全桥接")).on_press(SelectTab{Tab::Security}),
                      action_button<M>(app.localized("Artifact library", "证据库"))
                          .on_press(SelectControlSection{ControlSection::Artifacts}))
        .spacing(10);
}

}  // namespace control_plane_stack_view

// Puts the card together from top to bottom: summary pills, an introduction, the layers, the
// surfaces and the jump buttons. It only reads the app, and the snapshot must be loaded before the
// call.
Element view_control_plane_stack(const DesktopApp& app, const ViewContext& context) {
    using namespace control_plane_stack_view;
    // Computed once and handed to each part that needs it, which also avoids repeating the sort
    // and the counting loops.
    const StackFigures figures = stack_figures(app);
    return section_card<M>(
        app.localized("Capability map", "能力地图"),
        app.localized("Ingress / brain / execution / evidence", "入口 / 大脑 / 执行 / 证据"),
        ui::column<M>(status_pills(app, figures),
                      control_card_kit::paragraph(app.localized(
                          "This desktop now shows the control-plane stack directly: ingress, brain files, execution "
                          "surfaces, and evidence outputs. It should feel like an operator console, not a generic "
                          "settings shell.",
                          "这个桌面现在直接展示控制面的分层：入口、大脑文件、执行面和证据输出。它应该像操作台，而不是通用设置页。")),
                      layers(app, figures), actual_surfaces(app, figures, context.now_ms), jump_row(app))
            .spacing(12));
}

}  // namespace desktop::views
