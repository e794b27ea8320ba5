#pragma once

// Agents-tab states for view tests: lanes and sessions on top of the Channels fixture (saved
// defaults openai / gpt-5, only openai keyed), and helpers that pick cards out of a tree.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "channels_fixture.hpp"
#include "desktop/views/agent_panels.hpp"
#include "ui/testing.hpp"

namespace test_support {

using AgentsElement = desktop::views::Element;
using AgentsContainer = ui::Container<desktop::DesktopMessage>;

// Containers drawn with style S, in tree order.
template <class S>
std::vector<const AgentsContainer*> containers_styled(const AgentsElement& root) {
    std::vector<const AgentsContainer*> found;
    for (const AgentsContainer* c : ui::testing::all_of<AgentsContainer>(root)) {
        if (c->props.style && std::holds_alternative<S>(*c->props.style)) found.push_back(c);
    }
    return found;
}

// The first card of style S among whose texts `text` appears.
template <class S>
const AgentsElement* card_with(const AgentsElement& root, std::string_view text) {
    for (const AgentsContainer* c : containers_styled<S>(root)) {
        if (ui::testing::has_text(*c->content, text)) return &*c->content;
    }
    return nullptr;
}

// The section card whose heading (eyebrow and title) holds `title`.
inline const AgentsElement* section_titled(const AgentsElement& root, std::string_view title) {
    for (const AgentsContainer* c : containers_styled<ui::SectionCardStyle>(root)) {
        const std::vector<std::string> texts = ui::testing::texts(*c->content);
        if ((!texts.empty() && texts[0] == title) || (texts.size() > 1 && texts[1] == title)) return &*c->content;
    }
    return nullptr;
}

inline std::size_t text_count(const AgentsElement& root, std::string_view text) {
    std::size_t n = 0;
    for (const std::string& t : ui::testing::texts(root)) n += t == text;
    return n;
}

// The kind of the first button labelled `label`; -1 when there is none.
inline int button_kind(const AgentsElement& root, std::string_view label) {
    const auto* b = ui::testing::find_button(root, label);
    return b == nullptr ? -1 : int(b->props.style.kind);
}

class AgentsFixture : public ChannelsFixture {
protected:
    // `n` session rows of `profile` (none: rows without a lane).
    void add_sessions(std::size_t n, std::optional<std::string> profile, std::string title = "thread") {
        for (std::size_t i = 0; i < n; ++i) {
            const std::string path = "/s/" + profile.value_or("none") + "-" + std::to_string(snapshot.sessions.size());
            snapshot.sessions.push_back(session_row(path, title, profile));
        }
    }
};

}  // namespace test_support
