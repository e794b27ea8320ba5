// The security card of the runtime health panel: the lead risk, its next move, the first
// active risks and up to three remedies.

#include <algorithm>

#include "desktop/views/kit.hpp"
#include "desktop/views/posture_texts.hpp"
#include "desktop/views/runtime_health.hpp"

namespace desktop::views {

// The lead risk supplies the headline, the summary and the next move, while the bullets and
// remedies come from the assessment's two lists. The caller shows this card only for a posture
// that is not Hardened; the function does not test that itself.
Element security_card(const DesktopApp& app, const posture::SecurityPostureAssessment& assessment) {
    using M = DesktopMessage;
    const SecurityRiskDriver lead = assessment.primary_driver;
    auto heading =
        ui::row<M>(ui::column<M>(kit_text(risk_driver_headline(app, lead), 14, 1.3f, primary_text_color()),
                                 kit_text(posture_summary_text(app, assessment.level, lead), 11, 1.2f,
                                          muted_text_color()))
                       .spacing(4),
                   security_posture_label(app, assessment.level))
            .spacing(10)
            .align_y(ui::Alignment::Center);
    auto bullets = ui::column<M>().spacing(6);
    // Caps the bullets at the first two drivers in list order, so five drivers still give two
    // bullets and an empty list gives none. The explicit template type is needed because size()
    // and the literal have different types.
    const std::size_t driver_count = std::min<std::size_t>(assessment.drivers.size(), 2);
    for (std::size_t i = 0; i < driver_count; ++i) {
        bullets = std::move(bullets).push(bullet_row(risk_driver_detail(app, assessment.drivers[i])));
    }
    auto actions = ui::row<M>().spacing(8);
    // Same cap for the remedies, at three. The Security button is added after the loop whatever
    // the list holds, so the row has between one and four entries and offers a way forward even
    // with no remedies.
    const std::size_t action_count = std::min<std::size_t>(assessment.actions.size(), 3);
    for (std::size_t i = 0; i < action_count; ++i) {
        actions = std::move(actions).push(posture_action_label(app, assessment.actions[i]));
    }
    actions = std::move(actions).push(
        action_button<M>(app.localized("Security", "安全")).on_press(SelectTab{Tab::Security}));
    return ui::container<M>(ui::column<M>(std::move(heading),
                                          key_value_row<M>(app.localized("Security next move", "安全下一步"),
                                                           risk_driver_detail(app, lead)),
                                          std::move(bullets), std::move(actions))
                                .spacing(10))
        .style(ui::PanelStyle{})
        .padding({12, 14});
}

}  // namespace desktop::views
