/*
 * Draws the settings block where a user picks a provider, model, address and key and tests the
 * result. On each pass resolve turns the edited route into one Resolved value, and the helpers
 * build their parts from it and from the drafts, so the rows of one pass agree with each other.
 * Nothing here changes the app: buttons and inputs carry messages, and their effect shows when the
 * block is built again. A control is switched off by giving it no message, and optional parts are
 * left out when they have nothing to show.
 */
#include "desktop/views/provider_connection.hpp"

#include <optional>
#include <string>

#include <fmt/format.h>

#include "desktop/app/curl_probe.hpp"
#include "desktop/app/defaults_checks.hpp"
#include "desktop/common/text.hpp"
#include "desktop/settings/provider_routes.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/provider_fleet.hpp"
#include "desktop/views/state_kit.hpp"
#include "setup_registry/setup_preset.hpp"

namespace desktop::views {
namespace provider_connection_view {

using M = DesktopMessage;
using SourceKind = ProviderCredentialSource::Kind;

// What the route being edited resolves to, computed once per pass.
struct Resolved {
    std::string provider;    // the draft, else the saved provider, trimmed
    std::string preset_key;  // the preset key of that provider
    // Not owned. Null when the route matches no preset, so test it before use.
    const setup_registry::SetupPreset* preset = nullptr;
    // Empty when the provider has no built-in address.
    std::optional<std::string> default_url;
    // For display only: it can hold the words "Not configured" instead of an address.
    std::string effective_url;
    // Where the key comes from: nowhere, an environment variable or auth.json. It decides the
    // status text, the key hint and whether the saved key can be forgotten.
    ProviderCredentialSource source;
    std::optional<std::string> preview;  // the saved key's masked tail
};

// Takes the provider and preset from the edited route, then looks up address and credential for
// them. The credential source is asked by the provider's name, while the key preview is asked by
// its canonical id.
Resolved resolve(const DesktopApp& app) {
    const settings::EditedRoute route = settings::edited_route(app);
    Resolved r;
    r.provider = route.provider.name();
    r.preset_key = route.preset_key;
    const std::string& catalogue_id = route.provider.canonical();
    r.preset = route.preset;
    r.default_url = settings::provider_api_base_url(route.provider, route.preset);
    r.effective_url = route.api_url;
    // The route's own address comes first, then the provider default, then the words for a missing
    // one. With an empty route address and default D, both address rows of the block show D.
    if (r.effective_url.empty()) {
        r.effective_url = r.default_url ? *r.default_url : app.localized("Not configured", "未配置");
    }
    r.source = app.credentials->source(r.provider);
    // Without a canonical id there is nothing to look up; the preview stays empty and the texts
    // below do without it.
    if (!catalogue_id.empty()) r.preview = app.credentials->key_preview(catalogue_id);
    return r;
}

// For an environment key the variable's name is shown, not its value. For a saved key with preview
// P the text is "Saved in auth.json (P)", and without a preview the brackets are dropped.
std::string key_status(const DesktopApp& app, const Resolved& r) {
    switch (r.source.kind) {
        case SourceKind::None: return app.localized("Missing", "缺失");
        case SourceKind::EnvVar:
            return fmt::format("{} ({})", app.localized("Environment", "环境变量"), r.source.env_var);
        // Leaves the switch for the shared text below, which needs the optional preview.
        case SourceKind::AuthJson: break;
    }
    const std::string saved = app.localized("Saved in auth.json", "已保存在 auth.json");
    return r.preview ? fmt::format("{} ({})", saved, *r.preview) : saved;
}

std::string key_hint(const DesktopApp& app, const Resolved& r) {
    // The hints about a saved key make sense only while one is in auth.json and the user has not
    // begun typing. A missing key, an environment key or a non-blank draft gets the general hint.
    if (r.source.kind != SourceKind::AuthJson || !desktop::is_blank(app.drafts.api_key_draft)) {
        return app.localized("Paste a new key to replace the current credential.", "粘贴新密钥即可替换当前凭据。");
    }
    // This test must precede the last return, which dereferences the preview.
    if (!r.preview) {
        return app.localized("A key is already saved. Paste a new key to replace it.",
                             "当前已有密钥。需要替换时再粘贴新密钥。");
    }
    return filled(app, "{} is saved. Paste a new key to replace it.",
                  "已保存 {}。需要替换时再粘贴新密钥。",
                  *r.preview);
}

// A choice button: accent (kind 0) when selected, else neutral (kind 1), padding 8 / 12. The
// label stays on one line; a row too narrow for its choices wraps them.
Element choice_button(std::string label, float size, bool selected, M message) {
    return ui::button<M>(ui::text(std::move(label)).size(size).line_height(1.3f).wrapping(ui::Wrapping::None))
        .style(ui::ButtonStyle{static_cast<std::uint8_t>(selected ? 0 : 1)})
        .padding({8, 12})
        .on_press(std::move(message));
}

// Buttons follow the registry's order. If the current preset is not marked for quick access, it
// has no button and none is shown as selected.
Element preset_buttons(const Resolved& r) {
    ui::Row<M> row = ui::row<M>().spacing(8);
    for (const setup_registry::SetupPreset& preset : setup_registry::presets()) {
        if (!preset.desktop_quick_access) continue;
        const bool selected = preset.id == r.preset_key;
        // The row is moved into the call, so the returned row has to be stored again before the
        // next turn of the loop.
        row = std::move(row).push(
            choice_button(preset.label, selected ? 13.0f : 12.0f, selected, ApplyDefaultProviderPreset{preset.id}));
    }
    return row;
}

// Returns nothing when there is no preset or it lists no models, so that the caller leaves out the
// label as well as the buttons.
std::optional<Element> model_suggestions(const DesktopApp& app, const Resolved& r) {
    if (r.preset == nullptr || r.preset->default_models.empty()) return std::nullopt;
    // Trimmed so that a stray space does not unselect a button: " m1 " still matches "m1". The
    // comparison is otherwise exact, including case. The view points into the drafts, which must
    // outlive it.
    const std::string_view typed = desktop::trim(app.drafts.model_draft);
    ui::Row<M> row = ui::row<M>().spacing(8);
    for (const std::string& model : r.preset->default_models) {
        row = std::move(row).push(choice_button(model, 12, model == typed, UpdateDefaultModel{model}));
    }
    return labeled_field<M>(app.localized("Model suggestions", "模型建议"), std::nullopt, std::move(row));
}

// Msg is the message sent on each edit. Submitting sends the same SaveDesktopDefaults from
// whichever input has the focus, so it saves the defaults as a whole, not one field.
template <class Msg>
ui::TextInput<M> defaults_input(std::string placeholder, const std::string& value) {
    return ui::text_input<M>(std::move(placeholder), value)
        .on_input(on_text<Msg>())
        .on_submit(SaveDesktopDefaults{})
        .line_height(1.3f)
        .padding(12)
        .style(ui::InputStyle{0});
}

Element tool_buttons(const DesktopApp& app, const Resolved& r) {
    const bool masked = app.drafts.api_key_masked;
    // The label names what a press will do, not the present state: a masked key offers "Show key".
    Element mask = pill_button<M>(masked ? app.localized("Show key", "显示密钥") : app.localized("Hide key", "隐藏密钥"))
                       .on_press(ToggleDefaultApiKeyMask{});
    Element reset =
        action_button<M>(app.localized("Use provider default", "使用 provider 默认地址")).on_press(ResetDefaultBaseUrl{});
    // While a test runs the button has no message, so a second test cannot be started from here.
    Element test = app.connection_test_in_flight
                       ? Element(action_button<M>(app.localized("Testing...", "测试中...")))
                       : Element(action_button<M>(app.localized("Test connection", "测试连接"))
                                     .on_press(TestDesktopConnection{}));
    std::optional<M> forget;
    // Only a key in auth.json can be forgotten, and not while another credential operation runs.
    // Otherwise the optional stays empty and the button gets no message.
    if (r.source.kind == SourceKind::AuthJson && !app.credential_in_flight) forget = ForgetDefaultCredential{};
    Element forget_button =
        action_button<M>(app.localized("Forget saved key", "清除已保存密钥")).on_press_maybe(std::move(forget));
    Element open = action_button<M>(app.localized("Open model registry", "打开模型注册表"))
                       .on_press(OpenPath{app.snapshot->context.global_models_path});
    return ui::row<M>(std::move(mask), std::move(reset), std::move(test), std::move(forget_button), std::move(open))
        .spacing(10);
}

Element report_card(const DesktopApp& app, const DesktopConnectionReport& report) {
    // The badge follows the report's kind, not the HTTP status, so a failure without any status
    // still shows as failed.
    Element badge = report.kind == ConnectionReportKind::Error
                        ? Element(warning_badge<M>(app.localized("Connection Failed", "连接失败")))
                        : Element(success_badge<M>(app.localized("Connection OK", "连接成功")));
    // The status is optional: 401 prints "HTTP 401", and an absent one prints words instead.
    const std::string status = report.status_code ? fmt::format("HTTP {}", *report.status_code)
                                                  : app.localized("No HTTP status", "没有 HTTP 状态");
    // Only the fixed redirect summary has a translation, found by comparing its exact text. Other
    // summaries and the detail are shown as the report holds them.
    return ui::container<M>(
               ui::column<M>(ui::row<M>(std::move(badge),
                                        kit_text(report.summary == REDIRECT_SUMMARY
                                                     ? app.localized(REDIRECT_SUMMARY, "API 地址返回了重定向")
                                                     : report.summary,
                                                 12, 1.3f, primary_text_color()).width(ui::Fill))
                                 .spacing(10)
                                 .align_y(ui::Alignment::Center),
                             key_value_row<M>(app.localized("Endpoint", "测试地址"), report.endpoint),
                             key_value_row<M>(app.localized("Runtime", "运行时"),
                                              fmt::format("{} / {}", report.provider, report.model)),
                             key_value_row<M>(app.localized("Status", "状态码"), status),
                             kit_text(report.detail, 12, 1.3f, muted_text_color()))
                   .spacing(8))
        .style(ui::PanelStyle{})
        .padding({10, 12});
}

}  // namespace provider_connection_view

// The order of the pushes is the order on screen. The fleet and the last test report come last and
// appear only when they exist.
ui::Column<DesktopMessage> view_provider_connection(const DesktopApp& app) {
    using namespace provider_connection_view;
    const Resolved r = resolve(app);
    const DesktopDrafts& d = app.drafts;
    // A blank default counts as absent here, so the row shows words rather than an empty value.
    const std::string default_url = r.default_url && !desktop::is_blank(*r.default_url)
                                        ? *r.default_url
                                        : app.localized("Provider metadata has no default URL", "当前 provider 没有内置默认地址");

    ui::Column<M> block = ui::column<M>().spacing(10);
    block = std::move(block).push(labeled_field<M>(
        app.localized("Provider selector", "Provider 选择器"),
        app.localized("Pick the provider family first, then fine-tune model and endpoint only when needed.",
                      "先确定 Provider，再按需微调模型和地址。"),
        preset_buttons(r)));
    block = std::move(block).push(labeled_input_field<M>(
        app.localized("Provider id", "Provider 标识"), std::nullopt,
        defaults_input<UpdateDefaultProvider>("anthropic / openai / google", d.provider_draft)));
    block = std::move(block).push(labeled_input_field<M>(
        app.localized("Model id", "模型 ID"), std::nullopt,
        defaults_input<UpdateDefaultModel>("claude-sonnet-4-6 / gpt-4.1 ...", d.model_draft)));
    // Placed directly after the model input, because a press on a suggestion fills that same
    // draft.
    if (auto suggestions = model_suggestions(app, r)) block = std::move(block).push(std::move(*suggestions));
    block = std::move(block)
                .push(key_value_row<M>(app.localized("Effective API URL", "当前生效 API 地址"), r.effective_url))
                .push(key_value_row<M>(app.localized("Provider default URL", "Provider 默认地址"), default_url))
                .push(key_value_row<M>(app.localized("API key status", "API Key 状态"), key_status(app, r)));
    block = std::move(block).push(labeled_input_field<M>(
        app.localized("Custom API URL", "自定义 API 地址"),
        app.localized("Leave this empty when the provider default is already correct.",
                      "如果 provider 默认地址已经正确，这里可以留空。"),
        defaults_input<UpdateDefaultBaseUrl>(
            app.localized("Custom API URL override (optional)", "自定义 API 地址覆盖（可选）"), d.base_url_draft)));
    // The input shows the draft, not the stored key, which appears in this block only through its
    // preview. The mask applies to what is being typed.
    block = std::move(block).push(labeled_input_field<M>(
        app.localized("API key", "API Key"), key_hint(app, r),
        defaults_input<UpdateDefaultApiKey>(
            app.localized("Paste API key for the selected provider (leave empty to keep current)",
                          "粘贴当前 Provider 的 API Key（留空则保留现状）"),
            d.api_key_draft)
            .secure(d.api_key_masked)));
    block = std::move(block).push(labeled_field<M>(
        app.localized("Connection tools", "连接工具"),
        app.localized("Use these only when routing or authentication needs a quick check.",
                      "只有在路由或鉴权需要确认时再使用这些工具。"),
        tool_buttons(app, r)));
    if (auto fleet = view_provider_fleet(app)) block = std::move(block).push(std::move(*fleet));
    if (app.connection_report) block = std::move(block).push(report_card(app, *app.connection_report));
    return block;
}

}  // namespace desktop::views
