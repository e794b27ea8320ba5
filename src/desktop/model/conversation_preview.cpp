/*
 * Flattens one display block to a single string by visiting its variant, with one overload per
 * kind of block.
 */
#include "desktop/model/conversation_preview.hpp"

namespace desktop {

std::string turn_block_text(const TurnBlock& block) {
    struct Text {
        std::string operator()(const TurnParagraph& p) const { return p.text; }
        std::string operator()(const TurnNote& n) const { return n.label + " " + n.content; }
        // The label is tested for presence, not content, so a present but empty label still leaves
        // a leading space.
        std::string operator()(const TurnCode& c) const { return c.label ? *c.label + " " + c.content : c.content; }
    };
    return std::visit(Text{}, block.variant());
}

}  // namespace desktop
