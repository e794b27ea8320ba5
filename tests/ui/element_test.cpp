/*
 * Checks the value side of the UI library: builders fill in plain element values, and the tests
 * read their props, compare them and copy them without creating a widget. Messages are a variant
 * of small comparable structs, so an expected message can be written out and compared. The sample
 * form mixes controls with and without handlers, and the ui::testing helpers act on it as a user
 * would, returning the message or nothing. Keys are checked both as part of equality and as a way
 * to find a subtree.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "ui/element.hpp"
#include "ui/testing.hpp"

namespace {

// Comparing two variants needs an operator== on each alternative, so even this empty struct
// declares one.
struct Save {
    friend bool operator==(const Save&, const Save&) = default;
};
struct Edit {
    std::string field;
    std::string text;
    friend bool operator==(const Edit&, const Edit&) = default;
};
struct Toggle {
    bool on = false;
    friend bool operator==(const Toggle&, const Toggle&) = default;
};
using Msg = std::variant<Save, Edit, Toggle>;
using El = ui::Element<Msg>;

// Has the shape on_input() takes, text in and message out. The field name is fixed here, so it
// does not depend on the input's placeholder.
Msg edit_prompt(std::string text) { return Edit{"prompt", std::move(text)}; }
// The first parameter is filled from the key stored beside the function, as in {edit_field,
// "token"}, so one function can serve several fields.
Msg edit_field(const std::string& field, std::string text) { return Edit{field, std::move(text)}; }
Msg toggle(bool on) { return Toggle{on}; }

// The gaps matter to the tests below: "Read only" has no input handler, "Token" has no submit
// message and "Later" has no press message.
El form() {
    return ui::column<Msg>(
               ui::text("Settings").size(14),
               ui::text_input<Msg>("Model", "gpt").on_input(edit_prompt).on_submit(Save{}),
               ui::text_input<Msg>("Read only", "fixed"),
               ui::text_input<Msg>("Token", "").on_input({edit_field, "token"}).secure(true),
               ui::checkbox<Msg>("Enable", false).on_toggle(toggle),
               ui::row<Msg>(ui::button<Msg>(ui::text("Save")).on_press(Save{}),
                            ui::button<Msg>(ui::container<Msg>(ui::text("Later")))))
        .spacing(8);
}

TEST(Element, KindFollowsTheNodeAndDefaultIsAnEmptySpace) {
    EXPECT_EQ(El(ui::text("x")).kind(), ui::Kind::Text);
    EXPECT_EQ(El(ui::row<Msg>()).kind(), ui::Kind::Row);
    const El empty;
    ASSERT_EQ(empty.kind(), ui::Kind::Space);
    EXPECT_EQ(empty.get_if<ui::Space>()->props.width, ui::Shrink);
}

TEST(Element, BuildersSetPropsAndDefaults) {
    const ui::Text t = ui::text("Hello").size(13).line_height(1.25f).color(ui::Color::rgb8(1, 2, 3)).width(ui::Fill);
    EXPECT_EQ(t.props.content, "Hello");
    EXPECT_EQ(t.props.size, 13.0f);
    EXPECT_EQ(t.props.line_height, 1.25f);
    EXPECT_EQ(t.props.width, ui::Fill);
    EXPECT_EQ(t.props.font, ui::Font::Ui);

    const ui::TextInput<Msg> input = ui::text_input<Msg>("p", "v");
    EXPECT_EQ(input.props.width, ui::Fill);
    EXPECT_EQ(input.props.padding, ui::Padding(5.0f));
    EXPECT_FALSE(input.input_callback.has_value());

    // Two padding values mean vertical, then horizontal: {10, 12} becomes 10 above and below, 12
    // at the sides.
    const ui::Container<Msg> c = ui::container<Msg>(ui::text("x")).padding({10, 12}).max_width(1080).center_x();
    EXPECT_EQ(c.props.padding, (ui::Padding{10, 12, 10, 12}));
    EXPECT_EQ(c.props.max_width, 1080.0f);
    EXPECT_EQ(c.props.align_x, ui::Alignment::Center);
    // An unset width has no value at all, which is different from an explicit Shrink.
    EXPECT_FALSE(c.props.width.has_value());
}

TEST(Element, CopiesAreDeep) {
    El original = ui::container<Msg>(ui::text("before"));
    El copy = original;
    // Changes the text inside the original's child after the copy was made. If both containers
    // shared that child, the copy would read "after" too.
    std::get<ui::Text>(original.get_if<ui::Container<Msg>>()->content->node()).props.content = "after";
    EXPECT_TRUE(ui::testing::has_text(copy, "before"));
    EXPECT_FALSE(ui::testing::has_text(copy, "after"));
}

TEST(Callback, ComparesFunctionAndCapturedKey) {
    const ui::Callback<Msg, std::string> a{edit_field, "token"};
    const ui::Callback<Msg, std::string> b{edit_field, "token"};
    const ui::Callback<Msg, std::string> c{edit_field, "secret"};
    const ui::Callback<Msg, std::string> d{edit_prompt};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Here the functions differ, and d carries no key.
    EXPECT_NE(a, d);
    // The stored key goes in first and the typed text second, so this runs edit_field("secret",
    // "x").
    EXPECT_EQ(c("x"), Msg(Edit{"secret", "x"}));
    EXPECT_EQ(d("y"), Msg(Edit{"prompt", "y"}));
}

TEST(Testing, FindsTextsButtonsInputsAndCheckboxes) {
    const El tree = form();
    // Texts come in tree order and include the checkbox label and the button captions, but not the
    // placeholders or values of inputs.
    EXPECT_EQ(ui::testing::texts(tree), (std::vector<std::string>{"Settings", "Enable", "Save", "Later"}));
    EXPECT_EQ(ui::testing::find_text(tree, "Settings")->props.size, 14.0f);
    EXPECT_EQ(ui::testing::find_text(tree, "Nope"), nullptr);

    EXPECT_EQ(ui::testing::press(tree, "Save"), Msg(Save{}));
    // press() gives nullopt both for a missing button and for one without a message, so the
    // button's existence is proved first.
    ASSERT_NE(ui::testing::find_button(tree, "Later"), nullptr);
    EXPECT_EQ(ui::testing::press(tree, "Later"), std::nullopt);  // no message: disabled
    EXPECT_EQ(ui::testing::press(tree, "Missing"), std::nullopt);

    // The input is found by its placeholder "Model", while the message says "prompt" because
    // edit_prompt fixes that name.
    EXPECT_EQ(ui::testing::type_into(tree, "Model", "gpt-5"), Msg(Edit{"prompt", "gpt-5"}));
    EXPECT_EQ(ui::testing::type_into(tree, "Token", "abc"), Msg(Edit{"token", "abc"}));
    EXPECT_EQ(ui::testing::type_into(tree, "Read only", "x"), std::nullopt);
    EXPECT_EQ(ui::testing::submit(tree, "Model"), Msg(Save{}));
    EXPECT_EQ(ui::testing::submit(tree, "Token"), std::nullopt);
    EXPECT_TRUE(ui::testing::find_input(tree, "Token")->props.secure);

    // The message carries the state after the click: the box is shown as false, so true is sent.
    EXPECT_EQ(ui::testing::toggle(tree, "Enable"), Msg(Toggle{true}));
}

}  // namespace

namespace {

TEST(Element, KeysTakePartInEqualityAndCanBeFoundInATree) {
    const El plain = ui::text_input<Msg>("Message", "hi").on_input(edit_prompt);
    const El keyed = ui::keyed<Msg>("composer", plain);
    EXPECT_EQ(plain.key(), "");
    EXPECT_EQ(keyed.key(), "composer");
    EXPECT_NE(plain, keyed);
    // The free function and the member keyed() must build equal elements.
    EXPECT_EQ(keyed, El(ui::text_input<Msg>("Message", "hi").on_input(edit_prompt)).keyed("composer"));

    const El tree = ui::column<Msg>(ui::keyed<Msg>("notice", ui::text("Saved")), keyed);
    // The result points into the tree, so the tree has to outlive it.
    const El* found = ui::testing::find_key(tree, "composer");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, keyed);
    EXPECT_EQ(ui::testing::find_key(tree, "missing"), nullptr);
}

}  // namespace
