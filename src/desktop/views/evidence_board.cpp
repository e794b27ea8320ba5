// The evidence board: verified, pending and failed evidence of the control plane's tasks.

#include <algorithm>
#include <utility>

#include "desktop/common/path_text.hpp"
#include "desktop/common/workspace_paths.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/control_card_kit.hpp"

namespace desktop::views {
namespace evidence_board_view {

using M = DesktopMessage;

// Limits the cards, not the totals: with 9 artifacts the board shows 6 cards while the counts
// still cover all 9. The type is size_t because `std::min` needs both arguments to have the same
// type as the vector's size.
constexpr std::size_t kShownEvidence = 6;

// The zero initialisers matter, since counting adds to these fields without setting them first.
struct EvidenceCounts {
    std::size_t verified = 0, pending = 0, failed = 0;
};

EvidenceCounts count_evidence(const std::vector<ControlArtifact>& artifacts) {
    EvidenceCounts c;
    for (const ControlArtifact& a : artifacts) {
        // Each comparison adds 0 or 1. An artifact has a single state, so it raises at most one
        // counter: states Verified, Failed, Verified give 2 verified, 0 pending and 1 failed.
        c.verified += a.state == ControlArtifactState::Verified;
        c.pending += a.state == ControlArtifactState::Pending;
        c.failed += a.state == ControlArtifactState::Failed;
    }
    return c;
}

Element evidence_card(const DesktopApp& app, const ControlArtifact& artifact) {
    // The text column takes the free width, so the creation label is pushed to the right end of
    // the heading.
    Element head =
        ui::row<M>(ui::column<M>(ui::row<M>(kit_text(evidence_kind_label(app, artifact.kind), 14, 1.3f, primary_text_color()),
                                            pill_owned<M>(evidence_state_label(app, artifact.state)))
                                     .spacing(8)
                                     .align_y(ui::Alignment::Center),
                                 kit_text(artifact.summary, 12, 1.3f, dim_text_color()))
                       .spacing(4)
                       .width(ui::Fill),
                   pill<M>(artifact.created_at_label))
            .align_y(ui::Alignment::Center);
    // The uri has two uses: the source field shows it through `path_label`, while the button
    // passes it on unchanged. Keep the display text out of the message, since a label need not be
    // a path that can be opened.
    return ui::container<M>(
               ui::column<M>(std::move(head),
                             ui::row<M>(detail_field<M>(app.localized("Task", "任务"), artifact.task_id),
                                        detail_field_owned<M>(app.localized("Source", "来源"),
                                                              path_label(path_of_text(artifact.uri))))
                                 .spacing(10),
                             action_button<M>(app.localized("Open evidence", "打开证据")).on_press(OpenPath{artifact.uri}))
                   .spacing(8))
        .style(ui::PanelStyle{})
        .padding({12, 14})
        .width(ui::Fill);
}

}  // namespace evidence_board_view

// There is no default case, so compilers that check switches over enums can report a kind without
// a label. The return after the switch covers values outside the listed kinds with an empty
// string.
std::string evidence_kind_label(const DesktopApp& app, ControlArtifactKind kind) {
    switch (kind) {
        case ControlArtifactKind::Transcript: return app.localized("Transcript", "会话记录");
        case ControlArtifactKind::ToolLog: return app.localized("Tool log", "工具日志");
        case ControlArtifactKind::BashResult: return app.localized("Bash result", "命令输出");
        case ControlArtifactKind::DecisionNote: return app.localized("Decision note", "决策记录");
        case ControlArtifactKind::TestResult: return app.localized("Test result", "测试结果");
        case ControlArtifactKind::HandoffNote: return app.localized("Handoff", "交接记录");
    }
    return {};
}

// Follows the same pattern as the kind labels: a state added to the enum needs a case here, and
// also a counter in EvidenceCounts if the totals are to include it.
std::string evidence_state_label(const DesktopApp& app, ControlArtifactState state) {
    switch (state) {
        case ControlArtifactState::Verified: return app.localized("Verified", "已验证");
        case ControlArtifactState::Pending: return app.localized("Pending", "待确认");
        case ControlArtifactState::Failed: return app.localized("Failed", "失败");
    }
    return {};
}

Element view_evidence_board(const DesktopApp& app) {
    using namespace evidence_board_view;
    const std::vector<ControlArtifact>& artifacts = app.snapshot->control.artifacts;
    const DesktopContext& context = app.snapshot->context;
    const std::string title = app.localized("Evidence board", "证据板");
    // The early return replaces the whole board with the introduction, so the zero counts and the
    // two open buttons do not appear while there is nothing to list.
    if (artifacts.empty()) {
        return page_intro<M>(title, app.localized("No retained artifacts are visible yet. Run a task and the control "
                                                  "plane will surface evidence here.",
                                                  "当前还没有可见的结构化证据。先运行任务，控制面会在这里展示证据。"));
    }
    // Counted over the full list before the cards are cut to the limit, so the pills also cover
    // artifacts that get no card.
    const EvidenceCounts c = count_evidence(artifacts);
    ui::Column<M> cards = ui::column<M>().spacing(10);
    // Takes artifacts from the front in the order of the snapshot, without sorting, so that order
    // decides which ones are seen. The smaller bound keeps the index inside a short list: 2
    // artifacts stop the loop after 2 cards.
    for (std::size_t i = 0; i < std::min(artifacts.size(), kShownEvidence); ++i) {
        cards = std::move(cards).push(evidence_card(app, artifacts[i]));
    }
    // The cards are moved into the layout as its last child, below the counts, the legend and the
    // buttons. `cards` must not be used after this point.
    return section_card<M>(
        title, app.localized("Verified / pending / failed", "已验证 / 待确认 / 失败"),
        ui::column<M>(ui::row<M>(pill_owned<M>(filled(app, "{} verified", "{} 条已验证", c.verified)),
                                 pill_owned<M>(filled(app, "{} pending", "{} 条待确认", c.pending)),
                                 pill_owned<M>(filled(app, "{} failed", "{} 条失败", c.failed)))
                          .spacing(8),
                      metric_tile<M>(app.localized("Evidence labels", "证据标签"),
                                     app.localized("Verified = completion proof; Pending = work signal; Failed = negative proof",
                                                   "已验证 = 完成证据；待确认 = 过程信号；失败 = 负向证据")),
                      ui::row<M>(action_button<M>(app.localized("Open artifact library", "打开证据库"))
                                     .on_press(OpenPath{context.artifact_library_path}),
                                 action_button<M>(app.localized("Open control state", "打开控制台状态"))
                                     .on_press(OpenPath{context.control_plane_state_path}))
                          .spacing(10),
                      std::move(cards))
            .spacing(12));
}

}  // namespace desktop::views
