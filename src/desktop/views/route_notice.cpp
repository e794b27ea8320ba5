/*
 * Judges whether the route being edited can be used and sums that up as one tone and one sentence.
 * The checks run from missing or malformed fields through unsaved edits to the credential, and the
 * first that applies returns, so a notice names one problem at a time. The short overload derives
 * the edited route from the app and hands it to the full one. The route label is separate: it
 * reports the effective route, not the verdict on the edited one.
 */
#include "desktop/views/route_notice.hpp"

#include <fmt/format.h>

#include "desktop/app/defaults_checks.hpp"
#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"
#include "desktop/settings/provider_routes.hpp"

namespace desktop::views {
namespace {

RouteNotice blocked(const DesktopApp& app, std::string_view english, std::string_view chinese) {
    return {ReadinessState::Blocked, app.localized(english, chinese)};
}

}  // namespace

RouteNotice route_validation_notice(const DesktopApp& app) {
    return route_validation_notice(app, settings::edited_route(app));
}

RouteNotice route_validation_notice(const DesktopApp& app, const settings::EditedRoute& route) {
    const std::string& provider = route.provider.name();
    if (provider.empty()) {
        return blocked(app, "Provider is missing. Use openai for third-party OpenAI-compatible operators.",
                       "Provider 为空。第三方 OpenAI 兼容运营商请填写 openai。");
    }
    if (route.model.empty()) {
        return blocked(app, "Model is missing. Fill the exact model id exposed by your operator.",
                       "Model 为空。请填写运营商实际提供的模型 ID。");
    }
    // Tests the draft text itself, while the gateway rule below looks at the route's api_url. The
    // validator's error becomes the notice text unchanged.
    if (auto url = settings::validate_api_url(app.drafts.base_url_draft); !url)
        return {ReadinessState::Blocked, url.error()};
    // An empty URL blocks only when a preset is set and requires one; a route without a preset
    // passes.
    if (route.preset && route.preset->requires_base_url && route.api_url.empty()) {
        return blocked(app, "Gateway URL is missing. Fill the operator URL before saving this route.",
                       "网关地址为空。请先填写运营商 URL，再保存这套路由。");
    }
    // Comes before the credential test, so a complete route with unsaved edits reads Attention
    // even when no key is stored. The key is judged once the draft is no longer dirty.
    if (settings::defaults_draft_dirty(app, route)) {
        return {ReadinessState::Attention,
                app.localized("Runtime edits are not applied yet. Save to make new threads use this route.",
                              "运行时修改尚未生效。请先保存，新线程才会使用这套路由。")};
    }
    if (app.credentials->has_credential(provider)) {
        return {ReadinessState::Ready,
                app.localized("New threads can use main immediately with the saved provider, model, URL, and key.",
                              "新线程已经可以直接使用 main 的已保存 provider、model、API URL 和密钥。")};
    }
    return blocked(app, "API key is still missing for this provider. Paste a key and save.",
                   "这个 Provider 还没有可用 API Key。请粘贴密钥并保存。");
}

std::string main_route_label(const DesktopApp& app) {
    if (auto route = effective_route(app)) return fmt::format("{} / {}", route->provider, route->model);
    return app.localized("Not configured", "未配置");
}

}  // namespace desktop::views
