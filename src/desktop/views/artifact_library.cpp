#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/common/workspace_paths.hpp"
#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/record_card.hpp"
#include "desktop/views/workbench_paths.hpp"
#include "workspace/safe_path.hpp"

namespace desktop::views {
namespace artifact_library_view {

using M = DesktopMessage;
using workspace::Artifact;
using workspace::ArtifactStatus;

constexpr std::size_t kMaxArtifacts = 6;
constexpr std::size_t kMaxDeliverables = 4;
constexpr std::size_t kMaxTags = 3;

std::string status_words(ArtifactStatus status) {
    return record_card::spaced(json::EnumNames<ArtifactStatus>::names[static_cast<std::size_t>(status)]);
}

bool needs_attention(ArtifactStatus status) {
    return status == ArtifactStatus::ReadyForReview || status == ArtifactStatus::Approved ||
           status == ArtifactStatus::ReadyToPublish || status == ArtifactStatus::Published;
}

// The type, else the schema (even empty), else `missing`.
std::string type_text(const Artifact& artifact, std::string missing) {
    if (!desktop::is_blank(artifact.artifact_type)) return artifact.artifact_type;
    if (artifact.schema) return *artifact.schema;
    return missing;
}

std::string tags_text(const DesktopApp& app, const Artifact& artifact) {
    if (artifact.tags.empty()) return app.localized("No tags", "没有标签");
    std::string joined;
    const std::size_t shown = std::min(kMaxTags, artifact.tags.size());
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) joined += " · ";
        joined += artifact.tags[i];
    }
    return joined;
}

Element library_card(const DesktopApp& app, const Artifact& artifact) {
    const DesktopContext& context = app.snapshot->context;
    std::vector<Element> chips;
    chips.push_back(needs_attention(artifact.status) ? Element(success_badge_owned<M>(status_words(artifact.status)))
                                                     : Element(pill_owned<M>(status_words(artifact.status))));
    // Ids from the record name a file only when they are plain names ("..", "a/b" are not).
    const bool plain = workspace::is_plain_name(artifact.system_id) && workspace::is_plain_name(artifact.id);
    const std::string file =
        join_path_components(context.cwd, {".kivo", "artifacts", artifact.system_id, artifact.id + ".json"});
    std::vector<Element> rows;
    rows.push_back(record_card::header(artifact.task_summary,
                                       fmt::format("{} · {}", desktop::truncate_middle(artifact.id, 24), artifact.updated_at),
                                       std::move(chips)));
    rows.push_back(ui::row<M>(detail_field_owned<M>(app.localized("Type", "类型"),
                                                    type_text(artifact, app.localized("unspecified", "未指定"))),
                              detail_field_owned<M>(app.localized("Deliverables", "交付物"),
                                                    fmt::format("{}", artifact.deliverables.size())),
                              detail_field_owned<M>(app.localized("Evidence", "证据"), fmt::format("{}", artifact.evidence.size())))
                       .spacing(10));
    rows.push_back(key_value_row<M>(app.localized("Tags", "标签"), tags_text(app, artifact)));
    std::optional<DesktopMessage> open;
    if (plain) open = OpenPath{file};
    rows.push_back(ui::row<M>(action_button<M>(app.localized("Open artifact", "打开证据")).on_press_maybe(std::move(open)),
                              pill_button<M>(app.localized("Library root", "证据库根目录"))
                                  .on_press(OpenPath{context.artifact_library_path}))
                       .spacing(10));
    return record_card::panel(std::move(rows));
}

Element library(const DesktopApp& app) {
    const std::string title = app.localized("Artifact library", "证据库");
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    if (record == nullptr) return page_intro<M>(title, app.localized("No selected system is available.", "当前没有可用系统。"));
    if (record->artifacts.empty()) {
        return page_intro<M>(title, app.localized("No durable artifacts have been written for this system yet.",
                                                  "这个系统还没有 durable artifact。"));
    }
    std::vector<Element> cards;
    const std::size_t shown = std::min(kMaxArtifacts, record->artifacts.size());
    for (std::size_t i = 0; i < shown; ++i) cards.push_back(library_card(app, record->artifacts[i]));
    return section_card<M>(title, app.localized("Durable result pages", "持久化结果页"), ui::column<M>(std::move(cards)).spacing(10));
}

Element deliverable_tile(const DesktopApp& app, const workspace::Deliverable& deliverable) {
    std::string source = deliverable.path ? desktop::path_label(*deliverable.path) : app.localized("Inline content", "内联内容");
    return ui::container<M>(ui::column<M>(kit_text(deliverable.title, 13, 1.3f, primary_text_color()),
                                          kit_text(std::move(source), 11, 1.3f, muted_text_color()))
                                .spacing(4)
                                .width(ui::Fill))
        .style(ui::PanelStyle{})
        .padding({10, 12})
        .width(ui::Fill);
}

Element deliverables(const DesktopApp& app, const Artifact& artifact) {
    std::vector<Element> tiles;
    if (artifact.deliverables.empty()) {
        tiles.push_back(record_card::muted_paragraph(app.localized("No deliverables attached.", "还没有附带交付物。"), 12, 1.3f));
    }
    const std::size_t shown = std::min(kMaxDeliverables, artifact.deliverables.size());
    for (std::size_t i = 0; i < shown; ++i) tiles.push_back(deliverable_tile(app, artifact.deliverables[i]));
    return ui::column<M>(std::move(tiles)).spacing(8);
}

Element spotlight(const DesktopApp& app) {
    const std::string title = app.localized("Artifact spotlight", "证据聚焦");
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    if (record == nullptr) return page_intro<M>(title, app.localized("No selected system is available.", "当前没有可用系统。"));
    if (record->artifacts.empty()) {
        return page_intro<M>(title, app.localized("The latest durable artifact will appear here once one is written.",
                                                  "有 durable artifact 以后，这里会展示最近的一份。"));
    }
    const Artifact& latest = record->artifacts.front();
    std::vector<Element> body;
    body.push_back(ui::row<M>(pill_owned<M>(status_words(latest.status)), pill_owned<M>(type_text(latest, ""))).spacing(8));
    body.push_back(key_value_row<M>(app.localized("Latest artifact", "最近证据"), latest.task_summary));
    body.push_back(key_value_row<M>(app.localized("Updated", "更新时间"), latest.updated_at));
    body.push_back(metric_tile<M>(app.localized("Next steps", "下一步"), fmt::format("{}", latest.next_steps.size())));
    body.push_back(deliverables(app, latest));
    return section_card<M>(title, app.localized("Latest durable output", "最近的持久化输出"),
                           ui::column<M>(std::move(body)).spacing(12));
}

}  // namespace artifact_library_view

Element view_artifact_library(const DesktopApp& app, Element evidence_board) {
    using namespace artifact_library_view;
    return ui::row<M>(ui::column<M>(library(app)).spacing(12).width(ui::FillPortion(6)),
                      ui::column<M>(spotlight(app), std::move(evidence_board)).spacing(12).width(ui::FillPortion(5)))
        .spacing(12);
}

}  // namespace desktop::views
