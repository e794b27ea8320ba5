#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/element.hpp"

// Helpers for tests of views: walk an element tree, find texts, buttons, inputs and checkboxes,
// read the message a button would send and "type" into an input by calling its callback.
// Pointers returned stay valid while the tree is alive and unchanged.

namespace ui::testing {

// Calls `visit(element)` for every element, parents before children, in child order.
template <class M, class F>
void for_each_element(const Element<M>& element, F&& visit) {
    visit(element);
    std::visit(
        [&](const auto& node) {
            using N = std::remove_cvref_t<decltype(node)>;
            if constexpr (requires { node.children; }) {
                for (const Element<M>& child : node.children) {
                    for_each_element(child, visit);
                }
            } else if constexpr (std::is_same_v<N, Lazy<M>>) {
                for_each_element(node.content(), visit);
            } else if constexpr (std::is_same_v<N, VirtualList<M>>) {
                for (std::size_t i = 0; i < node.count(); ++i) {
                    for_each_element(*node.row(i), visit);
                }
            } else if constexpr (requires { node.content; } && !std::is_same_v<N, Text>) {
                for_each_element(*node.content, visit);
            }
        },
        element.node());
}

// Every element of kind K, in tree order.
template <class K, class M>
std::vector<const K*> all_of(const Element<M>& root) {
    std::vector<const K*> found;
    for_each_element(root, [&](const Element<M>& e) {
        if (const K* k = e.template get_if<K>()) {
            found.push_back(k);
        }
    });
    return found;
}

// Every text content, in tree order (checkbox labels included).
template <class M>
std::vector<std::string> texts(const Element<M>& root) {
    std::vector<std::string> out;
    for_each_element(root, [&](const Element<M>& e) {
        if (const Text* t = e.template get_if<Text>()) {
            out.push_back(t->props.content);
        } else if (const Checkbox<M>* c = e.template get_if<Checkbox<M>>()) {
            out.push_back(c->props.label);
        }
    });
    return out;
}

// How many texts equal `content`.
template <class M>
std::size_t count_text(const Element<M>& root, std::string_view content) {
    std::size_t n = 0;
    for (const std::string& text : texts(root)) n += text == content;
    return n;
}

// The text that directly follows the first text equal to `label`, or "<no label>".
template <class M>
std::string text_after(const Element<M>& root, std::string_view label) {
    const std::vector<std::string> all = texts(root);
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i] == label) return all[i + 1];
    }
    return "<no " + std::string(label) + ">";
}

// The first element carrying `key`, or null.
template <class M>
const Element<M>* find_key(const Element<M>& root, std::string_view key) {
    const Element<M>* found = nullptr;
    for_each_element(root, [&](const Element<M>& e) {
        if (found == nullptr && e.key() == key) {
            found = &e;
        }
    });
    return found;
}

// The first text element whose content equals `content`, or null.
template <class M>
const Text* find_text(const Element<M>& root, std::string_view content) {
    for (const Text* t : all_of<Text>(root)) {
        if (t->props.content == content) {
            return t;
        }
    }
    return nullptr;
}

template <class M>
bool has_text(const Element<M>& root, std::string_view content) {
    return find_text(root, content) != nullptr;
}

// The first button holding a text equal to `label`, or null.
template <class M>
const Button<M>* find_button(const Element<M>& root, std::string_view label) {
    for (const Button<M>* b : all_of<Button<M>>(root)) {
        if (find_text(*b->content, label) != nullptr) {
            return b;
        }
    }
    return nullptr;
}

// The message the button labelled `label` sends; nullopt when there is no such button or it
// has no message (a disabled button).
template <class M>
std::optional<M> press(const Element<M>& root, std::string_view label) {
    const Button<M>* b = find_button(root, label);
    return b != nullptr ? b->press_message : std::nullopt;
}

// The first text input whose placeholder equals `placeholder`, or null.
template <class M>
const TextInput<M>* find_input(const Element<M>& root, std::string_view placeholder) {
    for (const TextInput<M>* i : all_of<TextInput<M>>(root)) {
        if (i->props.placeholder == placeholder) {
            return i;
        }
    }
    return nullptr;
}

// The message the input with `placeholder` sends when its text becomes `text`; nullopt when
// there is no such input or it is read-only.
template <class M>
std::optional<M> type_into(const Element<M>& root, std::string_view placeholder, std::string text) {
    const TextInput<M>* input = find_input(root, placeholder);
    if (input == nullptr || !input->input_callback) {
        return std::nullopt;
    }
    return (*input->input_callback)(std::move(text));
}

// The message Enter sends in the input with `placeholder`, if any.
template <class M>
std::optional<M> submit(const Element<M>& root, std::string_view placeholder) {
    const TextInput<M>* input = find_input(root, placeholder);
    return input != nullptr ? input->submit_message : std::nullopt;
}

// The first checkbox labelled `label`, or null.
template <class M>
const Checkbox<M>* find_checkbox(const Element<M>& root, std::string_view label) {
    for (const Checkbox<M>* c : all_of<Checkbox<M>>(root)) {
        if (c->props.label == label) {
            return c;
        }
    }
    return nullptr;
}

// The message that clicking the checkbox labelled `label` sends, if any.
template <class M>
std::optional<M> toggle(const Element<M>& root, std::string_view label) {
    const Checkbox<M>* c = find_checkbox(root, label);
    if (c == nullptr || !c->toggle_callback) {
        return std::nullopt;
    }
    return (*c->toggle_callback)(!c->props.checked);
}

}  // namespace ui::testing
