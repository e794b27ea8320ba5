/*
 * Checks the transcript view by building an app state, rendering it to an element tree and reading
 * that tree back through text, container and button queries. The fixture supplies an app with two
 * listed sessions; a test then sets the selected path, the preview, the delivery state or the
 * prompt queue, and must render again after a change because a tree shows the state it was built
 * from. Which content appears depends on how these fit together: a selected row shows its dialogue
 * or a notice, and prompts show up just under the thread they belong to. Bubble order, width and
 * side are compared as plain values.
 */
#include <gtest/gtest.h>

#include "chat_fixture.hpp"
#include "desktop/views/transcript_view.hpp"
#include "ui/testing.hpp"

namespace desktop::views {
namespace {

using namespace test_support;
using ui::testing::all_of;
using ui::testing::has_text;
using ui::testing::press;

using Container = ui::Container<DesktopMessage>;

// The bubbles of a tree: (role byte, max width, alignment of the row that holds it).
struct Bubble {
    std::uint8_t role;
    float max_width;
    ui::Alignment side;
    // The defaulted comparison lets whole bubble lists be matched in one check, so order and count
    // matter as well as the values.
    bool operator==(const Bubble&) const = default;
};

// Finds bubbles by style, in the order the tree walk yields containers. An ordinary bubble is a
// styled container directly inside another one; the outer one is the row, so the side comes from
// the row and the width from the inner container.
std::vector<Bubble> bubbles(const Element& tree) {
    std::vector<Bubble> out;
    for (const Container* c : all_of<Container>(tree)) {
        if (const auto* inner = c->content->get_if<Container>()) {
            if (inner->props.style && std::holds_alternative<ui::BubbleStyle>(*inner->props.style)) {
                out.push_back({std::get<ui::BubbleStyle>(*inner->props.style).role, inner->props.max_width, c->props.align_x});
            }
        }
        // Role 2 is matched on the container itself, without a row around it, and its side is
        // filled in as Start rather than read from the tree. If such a bubble were ever put
        // straight inside another container, both branches would record it and the counts below
        // would rise.
        if (c->props.style == ui::ContainerStyle(ui::BubbleStyle{2})) out.push_back({2, c->props.max_width, ui::Alignment::Start});
    }
    return out;
}

class Transcript : public ::testing::Test {
protected:
    // Each test gets a new fixture object, so changes to the app do not reach the next test. No
    // row is selected until a test sets a path.
    DesktopApp app = chat_app(chat_snapshot({chat_row("/s/a.jsonl", "A", "/home/me/kivo", "main"),
                                             chat_row("/s/b.jsonl", "B", "/home/me/kivo", "gone")}));
};

TEST_F(Transcript, DialogueDrawsVisibleTurnsAsBubbles) {
    app.selected_session = "/s/a.jsonl";
    ConversationTurnPreview code = turn("Tool", "");
    // The turn has empty text, so what it shows has to come from its blocks.
    code.blocks = {TurnCode{std::nullopt, "ls -la"}, TurnNote{"Thinking", "hmm"}};
    set_selected_preview(app, preview({turn("You", "hello"), turn("Assistant", "thinking only", false), code,
                              turn("Assistant", "hi there")}));
    Element tree = view_transcript(app);
    // Four turns give three bubbles because the turn built with false is hidden. The user turn is
    // role 0 on the right at 780; the tool turn, role 3, and the assistant turn, role 1, sit on
    // the left at 940.
    const std::vector<Bubble> expected = {{0, 780, ui::Alignment::End}, {3, 940, ui::Alignment::Start},
                                          {1, 940, ui::Alignment::Start}};
    EXPECT_EQ(bubbles(tree), expected);
    EXPECT_FALSE(has_text(tree, "thinking only"));
    EXPECT_TRUE(has_text(tree, "ls -la"));
    EXPECT_EQ(ui::testing::find_text(tree, "ls -la")->props.font, ui::Font::Monospace);
    EXPECT_FALSE(has_text(tree, "Run output only"));
    EXPECT_FALSE(has_text(tree, "Start a thread"));
    // The column is at most 1080 wide and centred.
    const auto columns = all_of<Container>(tree);
    EXPECT_TRUE(std::ranges::any_of(columns, [](const Container* c) { return c->props.max_width == 1080; }));
    EXPECT_TRUE(std::ranges::any_of(columns, [](const Container* c) { return c->props.align_x == ui::Alignment::Center; }));
}

TEST_F(Transcript, SessionWithoutDialogueShowsItsNotice) {
    app.selected_session = "/s/b.jsonl";
    // Turns exist but all are hidden, which is a different case from a missing or empty preview:
    // the view says there is run output only and draws no bubble.
    set_selected_preview(app, preview({turn("Tool", "output", false), turn("Summary", "sum", false)}));
    Element tree = view_transcript(app);
    EXPECT_TRUE(has_text(tree, "Run output only"));
    EXPECT_TRUE(bubbles(tree).empty());
    EXPECT_TRUE(has_text(tree, "kivo"));
    EXPECT_TRUE(has_text(tree, "Legacy · gone"));
    EXPECT_TRUE(has_text(tree, "3 分钟前"));
    EXPECT_EQ(press(tree, "Reveal"), DesktopMessage(OpenPath{"/s/b.jsonl"}));
    EXPECT_EQ(press(tree, "Refresh"), DesktopMessage(RequestRefresh{}));
    EXPECT_EQ(press(tree, "New Thread"), DesktopMessage(ClearSelectedSession{}));

    // No preview at all and a preview with zero turns both lead to a not-ready notice. The second
    // is checked in Chinese, which the language draft alone switches on.
    set_selected_preview(app, std::nullopt);
    EXPECT_TRUE(has_text(view_transcript(app), "Transcript not ready yet"));
    set_selected_preview(app, preview({}));
    app.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(view_transcript(app), "时间线尚未就绪"));
}

TEST_F(Transcript, NoRowShowsTheStartPanel) {
    Element tree = view_transcript(app);
    EXPECT_TRUE(has_text(tree, "Start a thread"));
    EXPECT_TRUE(has_text(tree, "openai / gpt-5"));
    EXPECT_EQ(press(tree, "Sessions"), DesktopMessage(SelectTab{Tab::Sessions}));
    EXPECT_EQ(press(tree, "Settings"), DesktopMessage(SelectTab{Tab::Settings}));
    // A queued prompt for a new session is not drawn under the start panel.
    app.prompt_queue = {{"queued new", std::nullopt, std::nullopt}};
    EXPECT_FALSE(has_text(view_transcript(app), "queued new"));
    // A selected path the rows do not list yet counts as no row.
    app.selected_session = "/s/new.jsonl";
    EXPECT_TRUE(has_text(view_transcript(app), "Start a thread"));
}

TEST_F(Transcript, AwaitedPromptOfANewSessionReplacesTheStartPanel) {
    app.delivery.state = delivery::Accepted{"make a plan", std::nullopt, std::nullopt};
    // Of the two queued prompts, the one without a session belongs to the new thread and is drawn;
    // the one bound to /s/a.jsonl must stay out.
    app.prompt_queue = {{"queued new", std::nullopt, std::nullopt}, {"for a", "/s/a.jsonl", std::nullopt}};
    Element tree = view_transcript(app);
    EXPECT_FALSE(has_text(tree, "Start a thread"));
    EXPECT_TRUE(has_text(tree, "make a plan"));
    EXPECT_TRUE(has_text(tree, "Accepted"));
    EXPECT_TRUE(has_text(tree, "Creating a fresh session..."));
    EXPECT_TRUE(has_text(tree, "queued new"));
    EXPECT_TRUE(has_text(tree, "Queued"));
    EXPECT_FALSE(has_text(tree, "for a"));
    // The reply in progress stands between the awaited prompt and the queued one, so a later
    // prompt does not look as if it were being answered. Pending prompts are 760 wide, not 780
    // like written turns.
    const std::vector<Bubble> expected = {{0, 760, ui::Alignment::End}, {2, ui::UNBOUNDED, ui::Alignment::Start},
                                          {0, 760, ui::Alignment::End}};
    EXPECT_EQ(bubbles(tree), expected);
    // The same for a session created moments ago that the rows do not list yet.
    app.delivery.state = delivery::Accepted{"make a plan", "/s/new.jsonl", std::nullopt};
    app.selected_session = "/s/new.jsonl";
    EXPECT_TRUE(has_text(view_transcript(app), "Creating a fresh session..."));
}

TEST_F(Transcript, PendingItemsFollowTheDialogueOfTheirThreadOnly) {
    app.selected_session = "/s/a.jsonl";
    set_selected_preview(app, preview({turn("You", "hello")}));
    // The awaited prompt belongs to the other listed session, so selecting the first one must hide
    // it.
    app.delivery.state = delivery::AwaitingWrite{"second", "/s/b.jsonl", std::nullopt, 1};
    app.prompt_queue = {{"queued a", "/s/a.jsonl", std::nullopt}, {"queued new", std::nullopt, std::nullopt}};
    Element tree = view_transcript(app);
    EXPECT_FALSE(has_text(tree, "second")) << "awaited by another session";
    EXPECT_TRUE(has_text(tree, "queued a"));
    EXPECT_FALSE(has_text(tree, "queued new"));
    app.delivery.state = delivery::AwaitingWrite{"second", std::nullopt, std::nullopt, 1};
    EXPECT_FALSE(has_text(view_transcript(app), "second")) << "a new-session prompt is not drawn under a row";

    app.delivery.state = delivery::Dispatching{QueuedPrompt{"second", "/s/a.jsonl", std::nullopt}};
    tree = view_transcript(app);
    EXPECT_TRUE(has_text(tree, "second"));
    EXPECT_TRUE(has_text(tree, "Dispatching"));
    const auto items = bubbles(tree);
    // The four are the written turn, the dispatching prompt, the queued prompt for this thread and
    // the reply. The size is asserted first because back() on an empty list is undefined.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items.back().role, 2) << "the reply in progress comes last";
    EXPECT_TRUE(has_text(tree, "varnock is responding in the selected session..."));

    // With no visible dialogue in the preview, the reply in progress is announced with a longer
    // sentence that also promises a refresh.
    set_selected_preview(app, preview({turn("Tool", "x", false)}));
    EXPECT_TRUE(has_text(view_transcript(app), "varnock is answering now. The timeline will refresh when the response is written."));
}

TEST_F(Transcript, CodeBlockWithoutLabelKeepsAnEmptyFirstLine) {
    ConversationTurnPreview t = turn("Assistant", "");
    t.blocks = {TurnCode{std::nullopt, "x = 1"}};
    Element bubble = turn_bubble(t);
    bool found = false;
    for (const auto* column : all_of<ui::Column<DesktopMessage>>(bubble)) {
        // The size test comes before the index and the type test before the dereference, so
        // columns of other shapes are skipped. The match is a column of two children whose second
        // is the code text; its first must then be a Space. If nothing matches, found stays false
        // and the test fails.
        if (column->children.size() == 2 && column->children[1].get_if<ui::Text>() &&
            column->children[1].get_if<ui::Text>()->props.content == "x = 1") {
            found = column->children[0].kind() == ui::Kind::Space;
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace desktop::views
