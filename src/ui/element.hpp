#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "ui/box.hpp"
#include "ui/callback.hpp"
#include "ui/color.hpp"
#include "ui/geometry.hpp"
#include "ui/length.hpp"
#include "ui/style/button_style.hpp"
#include "ui/style/container_style.hpp"
#include "ui/style/input_style.hpp"
#include "ui/style/palette.hpp"

// The element tree: plain values that a view pass builds afresh and the renderer turns into
// widgets. Every kind keeps its look and layout in a `props` record (no messages there) and its
// children and messages beside it. Builders are chained on temporaries:
//     ui::container<M>(ui::text("Hi").size(13)).style(ui::PanelStyle{}).padding({10, 12})
// A width or height left unset follows the content: it fills when the content fills and
// shrinks otherwise.

namespace ui {

template <class M>
class Element;

enum class Font : std::uint8_t { Ui, Monospace };  // Ui: "PingFang SC" with fallbacks
enum class Wrapping : std::uint8_t { Word, None };
enum class Direction : std::uint8_t { Vertical, Horizontal, Both };

inline constexpr float DEFAULT_TEXT_SIZE = 16.0f;
inline constexpr float DEFAULT_LINE_HEIGHT = 1.3f;
inline constexpr float UNBOUNDED = std::numeric_limits<float>::infinity();

enum class Kind : std::uint8_t {
    Text, TextInput, Button, Checkbox, Container, Row, Column, Scrollable, Space, Lazy, VirtualList
};

struct TextProps {
    std::string content;
    float size = DEFAULT_TEXT_SIZE;          // pixels
    float line_height = DEFAULT_LINE_HEIGHT;  // factor of the size
    Font font = Font::Ui;
    std::optional<Color> color{};  // unset: the enclosing button's label colour, else the theme's text colour
    Length width = Shrink;
    Length height = Shrink;
    Alignment align_x = Alignment::Start;
    Alignment align_y = Alignment::Start;
    Wrapping wrapping = Wrapping::Word;
    friend bool operator==(const TextProps&, const TextProps&) = default;
};

struct Text {
    TextProps props;
    friend bool operator==(const Text&, const Text&) = default;

    Text size(float px) && { props.size = px; return std::move(*this); }
    Text line_height(float factor) && { props.line_height = factor; return std::move(*this); }
    Text font(Font f) && { props.font = f; return std::move(*this); }
    Text color(Color c) && { props.color = c; return std::move(*this); }
    Text color(std::optional<Color> c) && { props.color = c; return std::move(*this); }
    Text width(Length l) && { props.width = l; return std::move(*this); }
    Text height(Length l) && { props.height = l; return std::move(*this); }
    Text align_x(Alignment a) && { props.align_x = a; return std::move(*this); }
    Text align_y(Alignment a) && { props.align_y = a; return std::move(*this); }
    Text wrapping(Wrapping w) && { props.wrapping = w; return std::move(*this); }
};

struct TextInputProps {
    std::string value;
    std::string placeholder;
    bool secure = false;  // shows dots instead of the value
    InputStyle style;
    Font font = Font::Ui;
    float size = DEFAULT_TEXT_SIZE;
    float line_height = DEFAULT_LINE_HEIGHT;
    Padding padding{5.0f};
    Length width = Fill;
    friend bool operator==(const TextInputProps&, const TextInputProps&) = default;
};

// A single-line text field. Without an input callback it is read-only and drawn disabled.
template <class M>
struct TextInput {
    TextInputProps props;
    std::optional<Callback<M, std::string>> input_callback;  // builds a message from the new text
    std::optional<M> submit_message;                        // sent on Enter
    friend bool operator==(const TextInput&, const TextInput&) = default;

    TextInput on_input(Callback<M, std::string> f) && { input_callback = std::move(f); return std::move(*this); }
    TextInput on_submit(M m) && { submit_message = std::move(m); return std::move(*this); }
    TextInput on_submit_maybe(std::optional<M> m) && { submit_message = std::move(m); return std::move(*this); }
    TextInput secure(bool on) && { props.secure = on; return std::move(*this); }
    TextInput style(InputStyle s) && { props.style = s; return std::move(*this); }
    TextInput font(Font f) && { props.font = f; return std::move(*this); }
    TextInput size(float px) && { props.size = px; return std::move(*this); }
    TextInput line_height(float factor) && { props.line_height = factor; return std::move(*this); }
    TextInput padding(Padding p) && { props.padding = p; return std::move(*this); }
    TextInput width(Length l) && { props.width = l; return std::move(*this); }
};

struct ButtonProps {
    ButtonStyle style;
    Padding padding{5.0f, 10.0f};
    std::optional<Length> width{};
    std::optional<Length> height{};
    friend bool operator==(const ButtonProps&, const ButtonProps&) = default;
};

// A button around any element. Without a press message it is disabled and sends nothing.
template <class M>
struct Button {
    ButtonProps props;
    Box<Element<M>> content;
    std::optional<M> press_message;
    friend bool operator==(const Button&, const Button&) = default;

    Button on_press(M m) && { press_message = std::move(m); return std::move(*this); }
    Button on_press_maybe(std::optional<M> m) && { press_message = std::move(m); return std::move(*this); }
    Button style(ButtonStyle s) && { props.style = s; return std::move(*this); }
    Button padding(Padding p) && { props.padding = p; return std::move(*this); }
    Button width(Length l) && { props.width = l; return std::move(*this); }
    Button height(Length l) && { props.height = l; return std::move(*this); }
};

struct CheckboxProps {
    std::string label;
    bool checked = false;
    CheckboxStyle style;
    float size = 16.0f;    // the box
    float spacing = 8.0f;  // between box and label
    float text_size = DEFAULT_TEXT_SIZE;
    float text_line_height = DEFAULT_LINE_HEIGHT;
    Font font = Font::Ui;
    Length width = Shrink;
    friend bool operator==(const CheckboxProps&, const CheckboxProps&) = default;
};

// A checkbox with its label. Without a toggle callback it is disabled.
template <class M>
struct Checkbox {
    CheckboxProps props;
    std::optional<Callback<M, bool>> toggle_callback;
    friend bool operator==(const Checkbox&, const Checkbox&) = default;

    Checkbox on_toggle(Callback<M, bool> f) && { toggle_callback = std::move(f); return std::move(*this); }
    Checkbox style(CheckboxStyle s) && { props.style = s; return std::move(*this); }
    Checkbox size(float px) && { props.size = px; return std::move(*this); }
    Checkbox spacing(float px) && { props.spacing = px; return std::move(*this); }
    Checkbox text_size(float px) && { props.text_size = px; return std::move(*this); }
    Checkbox text_line_height(float factor) && { props.text_line_height = factor; return std::move(*this); }
    Checkbox width(Length l) && { props.width = l; return std::move(*this); }
};

struct ContainerProps {
    std::optional<ContainerStyle> style{};  // none: draws nothing
    Padding padding;
    std::optional<Length> width{};
    std::optional<Length> height{};
    float max_width = UNBOUNDED;
    float max_height = UNBOUNDED;
    Alignment align_x = Alignment::Start;
    Alignment align_y = Alignment::Start;
    friend bool operator==(const ContainerProps&, const ContainerProps&) = default;
};

template <class M>
struct Container {
    ContainerProps props;
    Box<Element<M>> content;
    friend bool operator==(const Container&, const Container&) = default;

    Container style(ContainerStyle s) && { props.style = s; return std::move(*this); }
    Container padding(Padding p) && { props.padding = p; return std::move(*this); }
    Container width(Length l) && { props.width = l; return std::move(*this); }
    Container height(Length l) && { props.height = l; return std::move(*this); }
    Container max_width(float px) && { props.max_width = px; return std::move(*this); }
    Container max_height(float px) && { props.max_height = px; return std::move(*this); }
    Container align_x(Alignment a) && { props.align_x = a; return std::move(*this); }
    Container align_y(Alignment a) && { props.align_y = a; return std::move(*this); }
    Container center_x() && { props.align_x = Alignment::Center; return std::move(*this); }
    Container center_y() && { props.align_y = Alignment::Center; return std::move(*this); }
};

struct FlexProps {
    float spacing = 0.0f;
    Padding padding;
    std::optional<Length> width{};
    std::optional<Length> height{};
    Alignment align = Alignment::Start;  // across the main axis
    friend bool operator==(const FlexProps&, const FlexProps&) = default;
};

// Children left to right. No child gets less than its minimum width (a label on one line, a
// text's longest word); children whose minimums do not fit wrap onto further lines, `spacing` apart.
template <class M>
struct Row {
    FlexProps props;
    std::vector<Element<M>> children;
    friend bool operator==(const Row&, const Row&) = default;

    Row spacing(float px) && { props.spacing = px; return std::move(*this); }
    Row padding(Padding p) && { props.padding = p; return std::move(*this); }
    Row width(Length l) && { props.width = l; return std::move(*this); }
    Row height(Length l) && { props.height = l; return std::move(*this); }
    Row align_y(Alignment a) && { props.align = a; return std::move(*this); }
    Row push(Element<M> child) && { children.push_back(std::move(child)); return std::move(*this); }
};

// Children top to bottom.
template <class M>
struct Column {
    FlexProps props;
    std::vector<Element<M>> children;
    friend bool operator==(const Column&, const Column&) = default;

    Column spacing(float px) && { props.spacing = px; return std::move(*this); }
    Column padding(Padding p) && { props.padding = p; return std::move(*this); }
    Column width(Length l) && { props.width = l; return std::move(*this); }
    Column height(Length l) && { props.height = l; return std::move(*this); }
    Column align_x(Alignment a) && { props.align = a; return std::move(*this); }
    Column push(Element<M> child) && { children.push_back(std::move(child)); return std::move(*this); }
};

struct ScrollableProps {
    Direction direction = Direction::Vertical;
    std::optional<Length> width{};
    Length height = Shrink;
    float scrollbar_width = 10.0f;
    float scroller_width = 10.0f;
    float scrollbar_margin = 0.0f;
    bool anchor_end = false;  // stays at the end while it was scrolled to the end (a growing transcript)
    friend bool operator==(const ScrollableProps&, const ScrollableProps&) = default;
};

template <class M>
struct Scrollable {
    ScrollableProps props;
    Box<Element<M>> content;
    friend bool operator==(const Scrollable&, const Scrollable&) = default;

    Scrollable direction(Direction d) && { props.direction = d; return std::move(*this); }
    Scrollable width(Length l) && { props.width = l; return std::move(*this); }
    Scrollable height(Length l) && { props.height = l; return std::move(*this); }
    Scrollable scrollbar(float bar_width, float scroller_width, float margin) && {
        props.scrollbar_width = bar_width;
        props.scroller_width = scroller_width;
        props.scrollbar_margin = margin;
        return std::move(*this);
    }
    Scrollable anchor_end(bool on = true) && { props.anchor_end = on; return std::move(*this); }
};

struct SpaceProps {
    Length width = Shrink;
    Length height = Shrink;
    friend bool operator==(const SpaceProps&, const SpaceProps&) = default;
};

struct Space {
    SpaceProps props;
    friend bool operator==(const Space&, const Space&) = default;

    Space width(Length l) && { props.width = l; return std::move(*this); }
    Space height(Length l) && { props.height = l; return std::move(*this); }
};

// A subtree that is a function of one slice of the state (as Elm's Html.Lazy): the renderer
// builds it only when that slice (its key) differs from the key of the lazy element it showed at
// the same place in the previous pass, or the theme changed; otherwise the widgets stay as they
// are, neither rebuilt, reconciled nor laid out again. Everything the builder reads must be in
// the key. The subtree is built on first use (`content`) and then kept; the builder is dropped.
// A lazy element has no widget of its own: the widget is its content's, and carries its key.
template <class M>
class Lazy {
public:
    // The key is kept by value: a small slice copied out of the state.
    template <class K, class F>
    static Lazy of(K key, F build) {
        Lazy lazy(std::move(build));
        lazy.state_->owned = std::make_shared<const K>(std::move(key));
        lazy.set_type<K>();
        return lazy;
    }

    // The key is borrowed from the state (a large slice such as a transcript's turns): compared
    // in place during the pass and copied only when the subtree is built. It must live until
    // the renderer has shown the tree (the runner's pass does).
    template <class K, class F>
    static Lazy of_ref(const K& key, F build) {
        Lazy lazy(std::move(build));
        lazy.state_->borrowed = &key;
        lazy.set_type<K>();
        return lazy;
    }

    // The subtree, built now when it was not yet built or taken over.
    const Element<M>& content() const {
        State& s = *state_;
        if (!s.built) {
            s.built = std::make_shared<const Element<M>>(s.build());
            if (!s.owned) s.owned = s.copy(s.borrowed);
            s.borrowed = nullptr;
            s.build = nullptr;
        }
        return *s.built;
    }
    bool is_built() const { return state_->built != nullptr; }

    // Whether `previous` (shown before, so built) was made from an equal key of the same type
    // under the same theme.
    bool same_key(const Lazy& previous) const {
        const State& a = *state_;
        const State& b = *previous.state_;
        if (!b.built || !b.owned || *a.type != *b.type || a.theme != b.theme) return false;
        return a.equal(b.owned.get(), a.borrowed != nullptr ? a.borrowed : a.owned.get());
    }

    // Takes over the subtree and key of `previous`, whose key is the same: nothing is built.
    void adopt(const Lazy& previous) const {
        State& s = *state_;
        s.built = previous.state_->built;
        s.owned = previous.state_->owned;
        s.borrowed = nullptr;
        s.build = nullptr;
    }

    friend bool operator==(const Lazy& a, const Lazy& b) { return a.state_ == b.state_ || a.content() == b.content(); }

private:
    struct State {
        std::function<Element<M>()> build;
        const void* borrowed = nullptr;
        std::shared_ptr<const void> owned;
        const std::type_info* type = nullptr;
        bool (*equal)(const void* kept, const void* now) = nullptr;
        std::shared_ptr<const void> (*copy)(const void* key) = nullptr;
        int theme = 0;
        std::shared_ptr<const Element<M>> built;
    };

    template <class F>
    explicit Lazy(F build) : state_(std::make_shared<State>()) {
        state_->build = std::move(build);
        state_->theme = theme_is_light() ? 1 : 0;  // views read the palette while building
    }

    template <class K>
    void set_type() {
        state_->type = &typeid(K);
        state_->equal = [](const void* kept, const void* now) {
            return *static_cast<const K*>(kept) == *static_cast<const K*>(now);
        };
        state_->copy = [](const void* key) -> std::shared_ptr<const void> {
            return std::make_shared<const K>(*static_cast<const K*>(key));
        };
    }

    std::shared_ptr<State> state_;
};

struct VirtualListProps {
    float spacing = 0.0f;
    float estimate = 80.0f;   // the height assumed for a row not yet built
    float overscan = 600.0f;  // rows this far beyond either edge of the view are built too
    float scrollbar_width = 10.0f;
    float scroller_width = 10.0f;
    float scrollbar_margin = 0.0f;
    bool anchor_end = false;  // stays at the end while it was scrolled to the end
    friend bool operator==(const VirtualListProps&, const VirtualListProps&) = default;
};

// A long scrolling column of `count` rows that fills its place. Only the rows in and near the
// view get widgets; each is built by `build(i)` when it comes near and measured then. A row's
// key (`key_of(i)`) names its content: a row with the same key is taken to look the same, so
// its measured height is kept for it and its widgets are kept while it stays near the view.
// Rows are built once per element and kept by it.
template <class M>
class VirtualList {
public:
    VirtualListProps props;

    VirtualList(std::size_t count, std::function<std::string(std::size_t)> key_of,
                std::function<Element<M>(std::size_t)> build)
        : state_(std::make_shared<State>()) {
        state_->count = count;
        state_->key_of = std::move(key_of);
        state_->build = std::move(build);
    }

    std::size_t count() const { return state_->count; }
    std::string key(std::size_t i) const { return state_->key_of(i); }
    // Row `i`, built afresh (the renderer keeps what it shows).
    Element<M> make_row(std::size_t i) const { return state_->build(i); }
    // Row `i`, built on first use and then kept as long as this element.
    std::shared_ptr<const Element<M>> row(std::size_t i) const {
        auto& slot = state_->rows[i];
        if (!slot) slot = std::make_shared<const Element<M>>(state_->build(i));
        return slot;
    }

    VirtualList spacing(float px) && { props.spacing = px; return std::move(*this); }
    VirtualList estimate(float px) && { props.estimate = px; return std::move(*this); }
    VirtualList overscan(float px) && { props.overscan = px; return std::move(*this); }
    VirtualList scrollbar(float bar_width, float scroller_width, float margin) && {
        props.scrollbar_width = bar_width;
        props.scroller_width = scroller_width;
        props.scrollbar_margin = margin;
        return std::move(*this);
    }
    VirtualList anchor_end(bool on = true) && { props.anchor_end = on; return std::move(*this); }

    // Equal when made by the same builders (rows are not compared).
    friend bool operator==(const VirtualList& a, const VirtualList& b) {
        return a.props == b.props && a.state_ == b.state_;
    }

private:
    struct State {
        std::size_t count = 0;
        std::function<std::string(std::size_t)> key_of;
        std::function<Element<M>(std::size_t)> build;
        std::unordered_map<std::size_t, std::shared_ptr<const Element<M>>> rows;
    };
    std::shared_ptr<State> state_;
};

// One node of the tree: exactly one of the kinds above, and an optional key. Among its siblings
// a keyed element is matched to the widget that showed the same key before, wherever it moved;
// unkeyed ones are matched by their place among the unkeyed siblings. Give a key to an element
// whose siblings come and go before it while the user works in it (an input under notices).
template <class M>
class Element {
public:
    using Node = std::variant<Text, TextInput<M>, Button<M>, Checkbox<M>, Container<M>, Row<M>, Column<M>,
                              Scrollable<M>, Space, Lazy<M>, VirtualList<M>>;

    Element() : node_(Space{}) {}  // an empty element of shrink size

    template <class K>
        requires std::is_constructible_v<Node, K&&> && (!std::is_same_v<std::remove_cvref_t<K>, Element>)
    Element(K&& kind) : node_(std::forward<K>(kind)) {}

    Kind kind() const { return static_cast<Kind>(node_.index()); }
    // Empty: unkeyed.
    const std::string& key() const { return key_; }
    Element keyed(std::string key) && {
        key_ = std::move(key);
        return std::move(*this);
    }
    const Node& node() const { return node_; }
    Node& node() { return node_; }

    template <class K>
    const K* get_if() const { return std::get_if<K>(&node_); }

    // Equal trees: same kinds, keys, props, texts, messages and callbacks throughout.
    friend bool operator==(const Element& a, const Element& b) { return a.key_ == b.key_ && a.node_ == b.node_; }
    template <class K>
    K* get_if() { return std::get_if<K>(&node_); }

private:
    Node node_;
    std::string key_;
};

// `element` carrying `key`: ui::keyed<M>("composer", ui::text_input<M>(...)).
template <class M>
Element<M> keyed(std::string key, Element<M> element) {
    return std::move(element).keyed(std::move(key));
}

// Builders.

// A lazy subtree keyed by a copy of `key`: ui::lazy<M>(std::tuple{a, b}, [a, b] { return ...; }).
template <class M, class K, class F>
Element<M> lazy(K key, F build) {
    return Lazy<M>::of(std::move(key), std::move(build));
}

// A lazy subtree keyed by a part of the state compared in place (see Lazy::of_ref).
template <class M, class K, class F>
Element<M> lazy_ref(const K& key, F build) {
    return Lazy<M>::of_ref(key, std::move(build));
}

// A virtualised list of `count` rows: ui::virtual_list<M>(n, [](auto i) { return key; }, [](auto i) { return row; }).
template <class M, class K, class F>
VirtualList<M> virtual_list(std::size_t count, K key_of, F build) {
    return VirtualList<M>(count, std::move(key_of), std::move(build));
}

inline Text text(std::string content) { return Text{TextProps{.content = std::move(content)}}; }

inline Space space(Length width = Shrink, Length height = Shrink) { return Space{SpaceProps{width, height}}; }
inline Space horizontal_space() { return space(Fill, Shrink); }
inline Space vertical_space() { return space(Shrink, Fill); }

template <class M>
TextInput<M> text_input(std::string placeholder, std::string value) {
    TextInput<M> input;
    input.props.placeholder = std::move(placeholder);
    input.props.value = std::move(value);
    return input;
}

template <class M>
Button<M> button(Element<M> content) {
    return Button<M>{ButtonProps{}, Box<Element<M>>(std::move(content)), std::nullopt};
}

template <class M>
Checkbox<M> checkbox(std::string label, bool checked) {
    Checkbox<M> box;
    box.props.label = std::move(label);
    box.props.checked = checked;
    return box;
}

template <class M>
Container<M> container(Element<M> content) {
    return Container<M>{ContainerProps{}, Box<Element<M>>(std::move(content))};
}

template <class M>
Scrollable<M> scrollable(Element<M> content) {
    return Scrollable<M>{ScrollableProps{}, Box<Element<M>>(std::move(content))};
}

template <class M, class... C>
Row<M> row(C&&... children) {
    Row<M> r;
    r.children.reserve(sizeof...(children));
    (r.children.emplace_back(std::forward<C>(children)), ...);
    return r;
}

template <class M>
Row<M> row(std::vector<Element<M>> children) {
    Row<M> r;
    r.children = std::move(children);
    return r;
}

template <class M, class... C>
Column<M> column(C&&... children) {
    Column<M> c;
    c.children.reserve(sizeof...(children));
    (c.children.emplace_back(std::forward<C>(children)), ...);
    return c;
}

template <class M>
Column<M> column(std::vector<Element<M>> children) {
    Column<M> c;
    c.children = std::move(children);
    return c;
}

}  // namespace ui
