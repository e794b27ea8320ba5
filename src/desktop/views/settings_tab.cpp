#include "desktop/views/pages.hpp"
#include "desktop/views/settings_cards.hpp"

namespace desktop::views {

// The defaults panel takes the free width; the other panels and the two cards of this tab
// stack in a column 360 wide beside it.
Element view_settings_tab(const DesktopApp& app, const ViewContext& context) {
    using M = DesktopMessage;
    Element defaults = ui::container<M>(view_desktop_defaults(app, context)).width(ui::Fill);
    Element utilities = view_operator_utilities(app, context);
    Element health = view_runtime_health(app, context);
    Element knowledge = view_knowledge_setup(app);
    Element verification = view_verification(app);
    Element files = view_runtime_files(app, context);
    return ui::row<M>(std::move(defaults),
                      ui::column<M>(std::move(utilities), std::move(health), std::move(knowledge),
                                    std::move(verification), std::move(files))
                          .width(ui::Fixed(360))
                          .spacing(12))
        .spacing(14);
}

}  // namespace desktop::views
