/*
 * Draws the memory of the selected workbench system as three separate cards: a summary over its
 * partitions, a picker, and a list of one partition's entries. Each view looks the system up anew
 * and returns an intro page when there is none. Picker and list are linked only through
 * app.memory_partition: a button press sends SelectControlMemoryPartition, and the value in app
 * decides which button is highlighted and which partition the list opens. Nothing is cached
 * between draws.
 */
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/record_card.hpp"

namespace desktop::views {
namespace memory_partitions_view {

using M = DesktopMessage;

// Caps the cards in the detail view only; the counts on the buttons and in the posture card still
// cover every entry.
constexpr std::size_t kMaxEntries = 8;

// The greatest last ingest text, compared byte by byte; none when no partition has one.
const std::string* latest_ingest(const ControlWorkbenchSystem& record) {
    // The result points into record and is valid only while its partitions stay unchanged. Byte
    // order equals time order only if the texts share one fixed-width format, since "9" ranks
    // above "10".
    const std::string* latest = nullptr;
    for (const WorkbenchMemoryPartition& partition : record.memory_partitions) {
        // The presence test must come first, as the comparison dereferences the value. Strict
        // less-than keeps the earlier partition when two texts are equal.
        if (partition.last_ingest_at && (latest == nullptr || *latest < *partition.last_ingest_at)) {
            latest = &*partition.last_ingest_at;
        }
    }
    return latest;
}

// The button holds no state: its highlight comes from app.memory_partition, and a press only sends
// this partition's kind as a message.
Element partition_button(const DesktopApp& app, const WorkbenchMemoryPartition& partition) {
    const bool selected = partition.partition == app.memory_partition;
    // The text depends on last_ingest_at alone, while the pill beside it counts the entries.
    std::string ingest = partition.last_ingest_at ? *partition.last_ingest_at : app.localized("No entries yet", "还没有条目");
    return ui::button<M>(ui::row<M>(ui::column<M>(kit_text(std::string(memory_kind_label(partition.partition)), 12, 1.3f,
                                                           primary_text_color()),
                                                  kit_text(std::move(ingest), 10, 1.3f, muted_text_color()))
                                        .spacing(3)
                                        .width(ui::Fill),
                                    pill_owned<M>(fmt::format("{}", partition.entries.size())))
                             .align_y(ui::Alignment::Center))
        .style(ui::ButtonStyle{std::uint8_t(selected ? 3 : 1)})
        .padding({10, 12})
        .width(ui::Fill)
        .on_press(SelectControlMemoryPartition{partition.partition});
}

// Confidence as a whole percentage; halves round away from zero.
std::string percent(float confidence) { return fmt::format("{}%", std::lround(double(confidence) * 100.0)); }

// Builds the card from top to bottom: header with one state chip, full value, then confidence and
// source. A confidence of 0.875 shows as 88%, and a missing source id gets a placeholder so that
// the field keeps its place.
Element entry_card(const DesktopApp& app, const workspace::MemoryEntry& entry) {
    std::vector<Element> chips;
    chips.push_back(entry.frozen ? Element(success_badge<M>(app.localized("Frozen", "冻结")))
                                 : Element(pill<M>(app.localized("Live", "活动"))));
    std::vector<Element> rows;
    rows.push_back(record_card::header(entry.summary, fmt::format("{} · {}", entry.provenance, entry.created_at),
                                       std::move(chips)));
    rows.push_back(record_card::muted_paragraph(entry.value, 12, 1.3f));
    rows.push_back(ui::row<M>(detail_field_owned<M>(app.localized("Confidence", "置信度"), percent(entry.confidence)),
                              detail_field_owned<M>(app.localized("Source", "来源"),
                                                    entry.source_id ? *entry.source_id
                                                                    : app.localized("No source id", "没有来源 ID")))
                       .spacing(10));
    return record_card::panel(std::move(rows));
}

}  // namespace memory_partitions_view

// Sums over all partitions of the system, whichever one is selected in the picker.
Element view_memory_posture(const DesktopApp& app) {
    using namespace memory_partitions_view;
    const std::string title = app.localized("Memory posture", "记忆状态");
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    // Has to precede the loops and latest_ingest, which dereference the record.
    if (record == nullptr) {
        return page_intro<M>(title, app.localized("No partitioned memory is indexed for the selected system yet.",
                                                  "当前选中系统还没有被索引的分区记忆。"));
    }
    std::uint64_t retained = 0, populated = 0, frozen = 0;
    for (const WorkbenchMemoryPartition& partition : record->memory_partitions) {
        retained += partition.entries.size();
        // Adds 1 for a partition with at least one entry: sizes 3, 0 and 5 give 8 retained and 2
        // populated.
        populated += !partition.entries.empty();
        // Takes the count stored on the partition; the frozen flags of the single entries, which
        // entry_card shows, are not counted here.
        frozen += partition.frozen_count;
    }
    const std::string* latest = latest_ingest(*record);
    std::vector<Element> body;
    body.push_back(ui::row<M>(pill_owned<M>(filled(app, "{} partitions", "{} 个分区", record->memory_partitions.size())),
                              pill_owned<M>(filled(app, "{} populated", "{} 个有内容", populated)),
                              pill_owned<M>(filled(app, "{} frozen", "{} 个冻结", frozen)))
                       .spacing(8));
    body.push_back(metric_tile<M>(app.localized("Retained entries", "保留条目"), fmt::format("{}", retained)));
    // The fallback appears when no partition carries an ingest text; the number of entries plays
    // no part.
    body.push_back(key_value_row<M>(app.localized("Latest ingest", "最近写入"),
                                    latest ? *latest : app.localized("No retained memory yet", "还没有保留记忆")));
    body.push_back(action_button<M>(app.localized("Open memory partitions", "打开记忆分区"))
                       .on_press(SelectControlSection{ControlSection::Memory}));
    return section_card<M>(title, app.localized("Partitioned retention", "分区保留"), ui::column<M>(std::move(body)).spacing(12));
}

Element view_memory_partitions(const DesktopApp& app) {
    using namespace memory_partitions_view;
    const std::string title = app.localized("Memory partitions", "记忆分区");
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    if (record == nullptr) return page_intro<M>(title, app.localized("No selected system is available.", "当前没有可用系统。"));
    std::vector<Element> buttons;
    // Buttons keep the order of the record, and a system without partitions gives a card with an
    // empty column.
    for (const WorkbenchMemoryPartition& partition : record->memory_partitions) {
        buttons.push_back(partition_button(app, partition));
    }
    return section_card<M>(title, app.localized("Choose a partition", "选择一个分区"),
                           ui::column<M>(std::move(buttons)).spacing(8));
}

// Falls back in three steps, no system, no such partition, no entries, each with its own message.
// The order matters because each test dereferences what the one before it has established.
Element view_memory_detail(const DesktopApp& app) {
    using namespace memory_partitions_view;
    const std::string title = app.localized("Memory detail", "记忆详情");
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    if (record == nullptr) return page_intro<M>(title, app.localized("No selected system is available.", "当前没有可用系统。"));
    const WorkbenchMemoryPartition* partition = nullptr;
    // The loop variable is a reference, so the stored address is that of the element inside the
    // record and not of a temporary copy. The first match wins.
    for (const WorkbenchMemoryPartition& candidate : record->memory_partitions) {
        if (candidate.partition == app.memory_partition) {
            partition = &candidate;
            break;
        }
    }
    if (partition == nullptr) {
        return page_intro<M>(title, app.localized("The selected partition is not available for this system.",
                                                  "当前系统没有这个分区。"));
    }
    if (partition->entries.empty()) {
        return page_intro<M>(title, app.localized("This partition has no retained entries yet.", "这个分区还没有保留任何记忆。"));
    }
    std::vector<Element> cards;
    const std::vector<workspace::MemoryEntry>& entries = partition->entries;
    // Walks from the back, so the entries stored last come first. With 12 entries the cards show
    // indices 11 down to 4; with 3 they show 2 down to 0.
    for (auto it = entries.rbegin(); it != entries.rend() && cards.size() < kMaxEntries; ++it) {
        cards.push_back(entry_card(app, *it));
    }
    return section_card<M>(title, memory_kind_label(partition->partition), ui::column<M>(std::move(cards)).spacing(10));
}

}  // namespace desktop::views
