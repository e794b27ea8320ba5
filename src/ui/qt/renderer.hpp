#pragma once

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/element.hpp"
#include "ui/qt/child_match.hpp"
#include "ui/qt/renderer_core.hpp"

namespace ui::qt {

// Keeps one Qt widget tree in line with the element trees a view returns. After each `render`
// the widget tree matches the new element tree: wherever the kind and key are unchanged the
// widget is updated in place (so focus, cursor, selection, composition and scroll offsets
// survive); elsewhere the subtree is rebuilt. Children of a row or column are matched by key
// (see match_children). Layout runs before `render` returns.
//
// Rows and columns are laid out by the element tree's own length rules (ui/layout.hpp), not
// by Qt layouts, so fill, portion, maximum width and alignment behave exactly as the tree asks.
//
// User actions become messages through `sink`, built from the element the widget shows. The
// sink must not call `render` from inside itself (widgets may be deleted by a render).
// Needs the Qt application to exist (see ensure_application). Main thread only.
template <class M>
class Renderer {
public:
    using Sink = std::function<void(M)>;

    explicit Renderer(Sink sink) : sink_(std::move(sink)) {
        core_.context().activate = [this](const void* source, const Activation& action) { activate(source, action); };
    }
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The top widget: show it as a window or embed it.
    QWidget* widget() const { return core_.widget(); }

    void render(Element<M> tree) {
        // Widgets point into the tree they show. The previous tree lives until the pass ends:
        // a widget being replaced may still report an edit while it goes (an input method
        // commits its composition when the focus leaves the field).
        Element<M> previous = std::exchange(current_, std::move(tree));
        Node* root = reconcile(core_.root(), current_, core_.widget());
        core_.set_root(root);
        core_.finish_pass();
    }

    const Element<M>& tree() const { return current_; }
    // How many lazy subtrees were kept as they were, over every pass so far.
    std::size_t lazy_skips() const { return skipped_; }
    // How many nodes were laid out afresh, over every pass so far.
    std::size_t layouts_computed() const { return core_.context().layouts_computed; }
    Node* root_node() const { return core_.root(); }

private:
    Node* reconcile(Node* existing, const Element<M>& element, QWidget* parent) {
        // Another element took this place: its node goes once the new one exists, so the new
        // one cannot take its address.
        Node* replaced = nullptr;
        if (existing != nullptr && existing->key() != element.key()) {
            replaced = std::exchange(existing, nullptr);
        }
        Node* result =
            std::visit([&](const auto& node) { return reconcile_node(existing, node, parent); }, element.node());
        if (element.kind() != Kind::Lazy && result->lazy() != nullptr) {
            result->set_lazy(nullptr);
        }
        core_.dispose(replaced);
        if (result != existing) {
            result->set_key(element.key());
            // Showing only the root of a new subtree shows the rest with it; showing every
            // widget into a visible parent would post a layout request per widget.
            result->widget()->setVisible(true);
            core_.context().focus_order_changed = true;
        }
        return result;
    }

    // A lazy element whose key equals the one shown here before keeps its widgets untouched;
    // otherwise its content is built and reconciled in its place (the content's own key is
    // not looked at: the lazy element's key is the one this place carries).
    Node* reconcile_node(Node* existing, const Lazy<M>& lazy, QWidget* parent) {
        if (existing != nullptr && existing->lazy() != nullptr) {
            const auto& previous = *static_cast<const Lazy<M>*>(existing->lazy().get());
            if (lazy.same_key(previous)) {
                lazy.adopt(previous);
                existing->set_lazy(std::make_shared<const Lazy<M>>(lazy));
                ++skipped_;
                return existing;
            }
        }
        const Element<M>& content = lazy.content();
        Node* result =
            std::visit([&](const auto& node) { return reconcile_node(existing, node, parent); }, content.node());
        result->set_lazy(std::make_shared<const Lazy<M>>(lazy));
        return result;
    }

    // The list's widget builds its rows itself as they come near the view, through this renderer.
    Node* reconcile_node(Node* existing, const VirtualList<M>& list, QWidget* parent) {
        auto* w = core_.reuse<VirtualListNode>(existing, Kind::VirtualList, parent,
                                               std::function<void(Node*)>([this](Node* n) { core_.dispose(n); }));
        w->apply(list.props);
        w->set_rows(
            list.count(), [list](std::size_t i) { return list.key(i); },
            [this, list](std::size_t i, Node* at, QWidget* into, std::shared_ptr<const void>& keep) {
                auto row = std::make_shared<const Element<M>>(list.make_row(i));
                Node* node = reconcile(at, *row, into);
                keep = std::move(row);  // the widgets point into it from now on
                return node;
            });
        w->set_lengths(Fill, Fill);
        return w;
    }

    Node* reconcile_node(Node* existing, const Text& text, QWidget* parent) {
        auto* w = core_.reuse<TextNode>(existing, Kind::Text, parent);
        w->apply(text.props);
        w->set_lengths(text.props.width, text.props.height);
        return w;
    }

    Node* reconcile_node(Node* existing, const Space& space, QWidget* parent) {
        auto* w = core_.reuse<SpaceNode>(existing, Kind::Space, parent);
        w->apply(space.props);
        w->set_lengths(space.props.width, space.props.height);
        return w;
    }

    Node* reconcile_node(Node* existing, const TextInput<M>& input, QWidget* parent) {
        auto* w = core_.reuse<InputNode>(existing, Kind::TextInput, parent);
        w->set_source(&input);
        w->apply(input.props, input.input_callback.has_value(), input.submit_message.has_value());
        w->set_lengths(input.props.width, Shrink);
        return w;
    }

    Node* reconcile_node(Node* existing, const Checkbox<M>& box, QWidget* parent) {
        auto* w = core_.reuse<CheckboxNode>(existing, Kind::Checkbox, parent);
        w->set_source(&box);
        w->apply(box.props, box.toggle_callback.has_value());
        w->set_lengths(box.props.width, Shrink);
        return w;
    }

    Node* reconcile_node(Node* existing, const Button<M>& button, QWidget* parent) {
        auto* w = core_.reuse<ButtonNode>(existing, Kind::Button, parent);
        w->set_source(&button);
        w->apply(button.props, button.press_message.has_value());
        Node* child = reconcile(w->content(), *button.content, w);
        w->set_content(child);
        w->set_lengths(layout::wrapper_length(button.props.width, child->layout_width()),
                       layout::wrapper_length(button.props.height, child->layout_height()));
        return w;
    }

    Node* reconcile_node(Node* existing, const Container<M>& box, QWidget* parent) {
        auto* w = core_.reuse<ContainerNode>(existing, Kind::Container, parent);
        w->apply(box.props);
        Node* child = reconcile(w->content(), *box.content, w);
        w->set_content(child);
        w->set_lengths(layout::wrapper_length(box.props.width, child->layout_width()),
                       layout::wrapper_length(box.props.height, child->layout_height()));
        return w;
    }

    Node* reconcile_node(Node* existing, const Scrollable<M>& area, QWidget* parent) {
        auto* w = core_.reuse<ScrollNode>(existing, Kind::Scrollable, parent);
        w->apply(area.props);
        Node* child = reconcile(w->content(), *area.content, w->viewport());
        w->set_content(child);
        w->set_lengths(layout::wrapper_length(area.props.width, child->layout_width()), area.props.height);
        return w;
    }

    Node* reconcile_node(Node* existing, const Row<M>& row, QWidget* parent) {
        return reconcile_flex(existing, Kind::Row, row.props, row.children, parent);
    }

    Node* reconcile_node(Node* existing, const Column<M>& column, QWidget* parent) {
        return reconcile_flex(existing, Kind::Column, column.props, column.children, parent);
    }

    Node* reconcile_flex(Node* existing, Kind kind, const FlexProps& props, const std::vector<Element<M>>& children,
                         QWidget* parent) {
        auto* w = core_.reuse<FlexNode>(existing, kind, parent, kind);
        w->apply(props);
        const bool keyed_now = std::ranges::any_of(children, [](const Element<M>& c) { return !c.key().empty(); });
        if (keyed_now || w->has_keyed_child()) {
            reconcile_keyed_children(*w, children);
        } else {
            reconcile_children_by_place(*w, children);
        }
        w->set_has_keyed_child(keyed_now);  // the children now carry exactly these keys
        Length width = Shrink;
        Length height = Shrink;
        for (const Node* child : w->child_nodes()) {
            width = width.enclose(child->layout_width());
            height = height.enclose(child->layout_height());
        }
        w->set_lengths(props.width ? *props.width : width, props.height ? *props.height : height);
        return w;
    }

    void reconcile_children_by_place(FlexNode& w, const std::vector<Element<M>>& children) {
        const std::vector<Node*>& nodes = w.child_nodes();
        for (std::size_t i = children.size(); i < nodes.size(); ++i) {
            drop_child(w, nodes[i]);
        }
        w.truncate(children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            w.set_child(i, i < nodes.size() ? reconcile(nodes[i], children[i], &w) : reconcile_new_child(w, children[i]));
        }
    }

    // A child no longer shown: kept hidden for a later pass when the row or column can keep it.
    void drop_child(FlexNode& w, Node* child) {
        if (!w.keep_spare(child)) {
            core_.dispose(child);
        }
    }

    // A child with no widget of its own yet: an unkeyed one takes a kept child when there is one.
    Node* reconcile_new_child(FlexNode& w, const Element<M>& element) {
        Node* spare = element.key().empty() ? w.take_spare() : nullptr;
        Node* result = reconcile(spare, element, &w);
        if (spare != nullptr && result == spare) {
            result->widget()->setVisible(true);
            core_.context().focus_order_changed = true;
        }
        return result;
    }

    void reconcile_keyed_children(FlexNode& w, const std::vector<Element<M>>& children) {
        const std::vector<Node*> nodes = w.child_nodes();
        std::vector<std::string_view> before(nodes.size());
        std::ranges::transform(nodes, before.begin(), [](const Node* n) { return std::string_view(n->key()); });
        std::vector<std::string_view> after(children.size());
        std::ranges::transform(children, after.begin(), [](const Element<M>& c) { return std::string_view(c.key()); });
        const ChildMatch match = match_children(before, after);
        std::vector<Node*> next(children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const std::size_t from = match.previous[i];
            next[i] = from == ChildMatch::NONE ? reconcile_new_child(w, children[i]) : reconcile(nodes[from], children[i], &w);
        }
        // Unused nodes go after the new ones exist (see `reuse`).
        for (std::size_t i : match.unused) {
            drop_child(w, nodes[i]);
        }
        w.set_children(std::move(next));
    }

    void activate(const void* source, const Activation& action) {
        if (source == nullptr || !sink_) {
            return;
        }
        switch (action.kind) {
        case Activation::Kind::Press:
            if (const auto& m = static_cast<const Button<M>*>(source)->press_message) {
                sink_(*m);
            }
            break;
        case Activation::Kind::Input:
            if (const auto& f = static_cast<const TextInput<M>*>(source)->input_callback) {
                sink_((*f)(action.text));
            }
            break;
        case Activation::Kind::Submit:
            if (const auto& m = static_cast<const TextInput<M>*>(source)->submit_message) {
                sink_(*m);
            }
            break;
        case Activation::Kind::Toggle:
            if (const auto& f = static_cast<const Checkbox<M>*>(source)->toggle_callback) {
                sink_((*f)(action.checked));
            }
            break;
        }
    }

    Sink sink_;
    RendererCore core_;
    Element<M> current_;
    std::size_t skipped_ = 0;
};

}  // namespace ui::qt
