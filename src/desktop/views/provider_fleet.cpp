/*
 * Lists the providers that the desktop's saved data names, with where each is used, how it is
 * reached and whether a credential exists. gather folds the names into a map keyed by canonical
 * id, fleet_row turns an entry into finished texts, and fleet_card draws them. Rows are kept apart
 * from cards, so provider_fleet_rows gives the data without building any interface elements. The
 * input is the snapshot and the credential store, not the drafts.
 */
#include "desktop/views/provider_fleet.hpp"

#include <map>
#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "config/provider_catalog.hpp"
#include "desktop/common/provider_id.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace provider_fleet_view {

using M = DesktopMessage;
// Per canonical provider id: its catalogue row and the surfaces that name it.
struct FleetEntry {
    // Not owned, and null for a provider the catalogue does not know; the text helpers below test
    // for that.
    const config::ProviderCatalogEntry* entry = nullptr;
    // A set, so a label added by many sessions appears once, and the labels come out sorted.
    std::set<std::string> surfaces;
};
using FleetMap = std::map<std::string, FleetEntry>;

// Limits the cards of the view; provider_fleet_rows takes its own limit from the caller.
constexpr std::size_t SHOWN_ROWS = 6;
// Passed to truncate_middle so that a long address does not fill the route line.
constexpr std::size_t URL_CHARS = 34;

// Names that share a canonical id meet in one row, whichever spelling a surface uses.
void add_surface(FleetMap& fleet, std::string_view provider, const std::string& label) {
    const ProviderId id(provider);
    // An empty id would otherwise create a row with an empty key.
    if (id.empty()) return;
    // Creates the row at the first mention and finds it again later.
    FleetEntry& row = fleet[id.canonical()];
    row.entry = id.entry();
    row.surfaces.insert(label);
}

// If P is the desktop default and also occurs in twenty sessions, the result is one row for P with
// two labels.
FleetMap gather(const DesktopApp& app) {
    const DesktopContext& context = app.snapshot->context;
    FleetMap fleet;
    add_surface(fleet, context.defaults.default_provider, app.localized("Desktop default", "桌面默认"));
    add_surface(fleet, context.onboarding.chosen_provider, "Onboarding");
    const std::string system_label = app.localized("System runtime", "系统运行时");
    for (const SystemSummary& system : context.systems) {
        // A system without its own provider adds nothing; the profiles and sessions below are
        // treated alike.
        if (system.provider) add_surface(fleet, *system.provider, system_label);
    }
    const std::string agent_label = app.localized("Agent override", "分工覆盖");
    for (const AgentProfileSummary& profile : context.agent_profiles) {
        if (profile.provider) add_surface(fleet, *profile.provider, agent_label);
    }
    const std::string session_label = app.localized("Session history", "会话历史");
    for (const SessionRow& row : app.snapshot->sessions) {
        if (row.provider) add_surface(fleet, *row.provider, session_label);
    }
    return fleet;
}

std::string kind_label(const DesktopApp& app, const config::ProviderCatalogEntry* entry) {
    if (entry == nullptr) return app.localized("Custom / unknown", "自定义 / 未知");
    return std::string(config::kind_label(entry->kind, app.is_chinese()));
}

// A saved address wins over the catalogue's route, since it is the user's override. A provider
// without a catalogue route but with a saved address reads "custom route · override ...".
std::string route_text(const DesktopApp& app, const std::string& key, const config::ProviderCatalogEntry* entry) {
    // A known provider can still lack a route, so both conditions are needed before entry->route
    // is read.
    const bool routable = entry != nullptr && entry->route.has_value();
    const auto& saved = app.snapshot->context.provider_base_urls;
    if (auto url = saved.find(key); url != saved.end()) {
        const std::string protocol =
            routable ? std::string(entry->route->api_protocol) : app.localized("custom route", "自定义路由");
        return filled(app, "{} · override {}", "{} · 覆盖 {}", protocol,
                      desktop::truncate_middle(url->second, URL_CHARS));
    }
    if (routable) {
        return fmt::format("{} · {}", entry->route->api_protocol,
                           desktop::truncate_middle(entry->route->base_url, URL_CHARS));
    }
    return app.localized("Adapter-managed / no built-in default route", "适配器管理 / 没有内置默认路由");
}

// Shows the names of the variables, not their values, joined as "A / B". The null test must come
// before the list is read.
std::string env_text(const DesktopApp& app, const config::ProviderCatalogEntry* entry) {
    if (entry == nullptr || entry->auth_env_keys.empty()) {
        return app.localized("No env fallback", "没有环境变量回退");
    }
    return fmt::format("{}", fmt::join(entry->auth_env_keys, " / "));
}

FleetRow fleet_row(const DesktopApp& app, const std::string& key, const FleetEntry& fleet_entry) {
    const config::ProviderCatalogEntry* entry = fleet_entry.entry;
    const std::set<std::string>& surfaces = fleet_entry.surfaces;
    FleetRow row;
    row.key = key;
    // An unknown provider has no display name and uses its id, so its card is headed "x · x".
    row.name = entry != nullptr ? std::string(entry->display_name) : key;
    row.surfaces.assign(surfaces.begin(), surfaces.end());
    row.kind_label = kind_label(app, entry);
    row.route_text = route_text(app, key, entry);
    row.env_text = env_text(app, entry);
    // Looked up by canonical id, the same key that merged the surfaces.
    row.auth_ready = app.credentials->has_credential(key);
    return row;
}

Element fleet_card(const DesktopApp& app, const FleetRow& row) {
    Element titles =
        ui::column<M>(kit_text(fmt::format("{} · {}", row.name, row.key), 13, 1.3f, primary_text_color()),
                      kit_text(fmt::format("{} · {}", row.kind_label, fmt::join(row.surfaces, " · ")), 11, 1.3f,
                               muted_text_color()))
            .spacing(4)
            .width(ui::Fill);
    Element badge = row.auth_ready ? Element(success_badge<M>(app.localized("Auth ready", "鉴权已就绪")))
                                   : Element(warning_badge<M>(app.localized("Auth missing", "鉴权缺失")));
    return ui::container<M>(
               ui::column<M>(ui::row<M>(std::move(titles), std::move(badge)).spacing(8).align_y(ui::Alignment::Center),
                             key_value_row<M>(app.localized("Route", "路由"), row.route_text),
                             key_value_row<M>(app.localized("Environment keys", "环境变量"), row.env_text))
                   .spacing(8))
        .style(ui::PanelStyle{})
        .padding({10, 12});
}

}  // namespace provider_fleet_view

// Rows come in the order of their ids, not by use: with eight providers and a limit of 6, the last
// two by id are dropped. The limit is tested before a row is added, so 0 gives an empty list.
std::vector<FleetRow> provider_fleet_rows(const DesktopApp& app, std::size_t limit) {
    std::vector<FleetRow> rows;
    for (const auto& [key, fleet_entry] : provider_fleet_view::gather(app)) {
        if (rows.size() == limit) break;
        rows.push_back(provider_fleet_view::fleet_row(app, key, fleet_entry));
    }
    return rows;
}

std::optional<Element> view_provider_fleet(const DesktopApp& app) {
    using provider_fleet_view::M;
    const std::vector<FleetRow> rows = provider_fleet_rows(app, provider_fleet_view::SHOWN_ROWS);
    // No rows means no element at all, so the caller can leave out the heading too.
    if (rows.empty()) return std::nullopt;
    ui::Column<M> cards = ui::column<M>().spacing(10);
    for (const FleetRow& row : rows) cards = std::move(cards).push(provider_fleet_view::fleet_card(app, row));
    return labeled_field<M>(
        app.localized("Provider fleet", "Provider 阵列"),
        app.localized("These are the provider surfaces the desktop currently depends on across defaults, systems, "
                      "agent overrides, onboarding, and session history.",
                      "这里展示的是桌面当前真正依赖的 provider 面，包括默认路由、系统、分工覆盖、onboarding 和历史会话。"),
        std::move(cards));
}

}  // namespace desktop::views
