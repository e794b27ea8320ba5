// Lays out every tab of the real frame on a rich state (six profiles with long names, many
// skills, systems, artifacts and long session titles) in both languages and themes, at the
// default window size and at the smallest one, and reads the widget tree back: no visible
// button, chip or pill may be narrower than its label on one line, and no text may break inside
// a word that would fit its line. Also checks that every page keeps its own scroll offset.
// Writes audit-<tab>-<lang>-<theme>-<size>.png into this test's build directory.

#include <QApplication>
#include <QImage>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "chat_fixture.hpp"
#include "desktop/app/tab_names.hpp"
#include "desktop/views/frame.hpp"
#include "desktop/views/window_app.hpp"
#include "ui/qt/application.hpp"
#include "ui/qt/box_nodes.hpp"
#include "ui/qt/leaf_nodes.hpp"
#include "ui/qt/renderer.hpp"
#include "ui/qt/scroll_node.hpp"
#include "ui/qt/text_shape.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using ui::qt::ButtonNode;
using ui::qt::ContainerNode;
using ui::qt::ScrollNode;
using ui::qt::TextNode;

// The directory for the pictures: the one named by the environment variable, or the current
// directory when the test is started without it.
fs::path output_dir() {
    const char* dir = std::getenv("KIVO_TEST_BINARY_DIR");
    return dir != nullptr ? fs::path(dir) : fs::current_path();
}

const std::string kLong = "Implementation lead for the desktop control shell";

// Fills every list the pages draw with fixed data, mixing short and overlong names so that narrow
// columns are put under strain. Ids tie the parts together: sessions name a profile, workbench
// records name a system, and one preview belongs to the first session.
DesktopSnapshot rich_snapshot() {
    DesktopSnapshot s;
    s.context.cwd = "/home/user/projects/kivo-desktop-control-shell-workspace";
    s.context.defaults.default_provider = "openai";
    s.context.defaults.default_model = "gpt-5";
    s.context.project_settings_path = s.context.cwd + "/.kivo/settings.json";
    s.context.vault_root_path = s.context.cwd + "/.kivo/vault";
    s.context.artifact_library_path = s.context.cwd + "/.kivo/artifacts";
    s.context.local_bridge.enabled = true;
    s.context.local_bridge.port = 43117;
    s.context.local_bridge.control_plane_url = "https://control.example.com/bridge/v1";
    s.context.local_bridge.device_label = "Workstation in the east office";
    s.context.local_bridge.allowed_scopes = {"systems_read", "artifacts_read", "remote_launch"};
    // The order and the number of rows matter to the session loop further down, which picks an id
    // from here with i % 6.
    const char* profiles[][2] = {{"implementer", "Implementer"},
                                 {"debugger", "Debugger"},
                                 {"operator", "Operator"},
                                 {"reviewer", "Reviewer"},
                                 {"researcher", "Research analyst for long-running investigations"},
                                 {"release", "Release captain"}};
    for (const auto& [id, name] : profiles) {
        AgentProfileSummary p = test_support::agent_profile(id, name);
        p.description = kLong + " and its reviews of every change before it ships";
        p.skills = {"shell-automation", "repository-review"};
        s.context.agent_profiles.push_back(p);
        s.context.agent_choices.push_back({id, name});
    }
    // The remainders spread the variants over the list: skills 0, 3, 6, 9 and 12 get the long
    // name, even ones come from the project, and 0, 5 and 10 are marked for review.
    for (int i = 0; i < 14; ++i) {
        DiscoveredSkill skill;
        skill.name = "skill-" + std::to_string(i) + (i % 3 == 0 ? "-with-a-rather-long-descriptive-name" : "");
        skill.description = "Reads the repository, proposes a plan and writes the changes with tests " + std::to_string(i);
        skill.source = i % 2 == 0 ? "project" : "user";
        skill.path = s.context.cwd + "/.kivo/skills/" + skill.name + "/SKILL.md";
        skill.trust = i % 5 == 0 ? SkillTrust::Review : SkillTrust::Trusted;
        s.context.discovered_skills.push_back(skill);
    }
    const char* systems[] = {"Alpha research team", "Beta delivery crew with an unusually long name",
                             "Gamma operations", "Delta documentation writers", "Epsilon"};
    int n = 0;
    for (const char* name : systems) {
        SystemSummary sys;
        sys.id = "system-" + std::to_string(n);
        sys.name = name;
        sys.template_type = "research";
        sys.status = "active";
        // Marks just the first system, the one whose id is set as active_system_id below.
        sys.is_active = n == 0;
        sys.description = kLong;
        sys.role_count = 4;
        sys.top_roles = {"planner", "implementer", "reviewer", "operator"};
        sys.permission_summary = "bash=on · write=off · network=inherit · browser=inherit";
        sys.artifact_count = 6;
        s.context.systems.push_back(sys);
        // The workbench side of the same system, joined to the summary by its id. It gets one
        // partition per memory kind.
        ControlWorkbenchSystem record;
        record.system_id = sys.id;
        for (workspace::MemoryEntryKind kind : workspace::kAllMemoryKinds) {
            WorkbenchMemoryPartition partition;
            partition.partition = kind;
            record.memory_partitions.push_back(partition);
        }
        // Six artifacts, in agreement with the artifact_count of the summary above.
        for (int a = 0; a < 6; ++a) {
            workspace::Artifact art;
            art.id = sys.id + "-artifact-" + std::to_string(a);
            art.system_id = sys.id;
            art.task_summary = "Summarise the release notes and the migration steps for version " + std::to_string(a);
            art.artifact_type = "report";
            art.created_at = "2026-12-01T10:00:00Z";
            art.updated_at = "2026-12-02T10:00:00Z";
            art.tags = {"release", "notes"};
            record.artifacts.push_back(art);
        }
        s.workbench.systems.push_back(record);
        ++n;
    }
    s.context.active_system_id = "system-0";
    // Thirty rows make the list long enough to scroll, which the scroll test depends on. Every
    // fourth has a long title, every third belongs to the current workspace, and the profiles take
    // turns.
    for (int i = 0; i < 30; ++i) {
        SessionRow row = test_support::chat_row(
            "/s/session-" + std::to_string(i) + ".jsonl",
            i % 4 == 0 ? "Refactor the session index rebuild so that a crash halfway leaves the old index usable"
                       : "Thread " + std::to_string(i),
            i % 3 == 0 ? s.context.cwd : "/home/user/projects/another-project-with-a-long-folder-name",
            std::string(profiles[i % 6][0]));
        row.message_count = std::uint64_t(10 + i);
        s.sessions.push_back(row);
    }
    // The key is the path of session 0, the one that app() selects, so the chat has turns to lay
    // out.
    s.previews.emplace("/s/session-0.jsonl",
                       test_support::preview({test_support::turn("You", "Please look at the index rebuild."),
                                              test_support::turn("varnock", "Done: the rebuild now writes a new file "
                                                                            "and renames it over the old one.")}));
    return s;
}

// The width a text takes on one line.
float one_line_width(const TextNode& node) {
    // Uses the node's own font and size through the renderer's make_font, so the result can be
    // compared with the width the node was given.
    QTextLayout layout(QString::fromStdString(node.props().content), ui::qt::make_font(node.props().font, node.props().size));
    layout.beginLayout();
    float widest = 0.0f;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Far wider than any window, so no line wraps for lack of room. Should the text contain
        // forced breaks, the widest of its lines counts.
        line.setLineWidth(1.0e6);
        widest = std::max(widest, float(line.naturalTextWidth()));
    }
    layout.endLayout();
    return widest;
}

// The widest piece of a text between two places where a line may break.
float longest_word(const TextNode& node) {
    const QString text = QString::fromStdString(node.props().content);
    const QFontMetricsF metrics(ui::qt::make_font(node.props().font, node.props().size));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    float widest = 0.0f;
    qsizetype start = 0;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        if (at > start) {
            widest = std::max(widest, float(metrics.horizontalAdvance(text.mid(start, at - start).trimmed())));
        }
        start = at;
    }
    return widest;
}

// Every descendant widget of type T (node classes have no meta-object of their own, so findChildren
// cannot tell them apart).
template <class T>
std::vector<T*> all(QWidget* root) {
    std::vector<T*> found;
    // findChildren descends through all levels but leaves out root itself, so a surface is not
    // found among its own contents.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (auto* t = dynamic_cast<T*>(w)) found.push_back(t);
    }
    return found;
}

// isVisibleTo leaves aside whether the window itself is shown. The size test is separate, because
// a widget squeezed to nothing still counts as visible for Qt.
bool visible(QWidget* w, QWidget* window) { return w->isVisibleTo(window) && w->width() > 0 && w->height() > 0; }

// The width a text may take before it must break: its fixed column, the scrolled page or the window.
int line_room(QWidget* w, QWidget* window) {
    for (QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
        auto* node = dynamic_cast<ui::qt::Node*>(p);
        if (node != nullptr && node->layout_width().kind == ui::Length::Kind::Fixed) return p->width();
        if (auto* scroll = dynamic_cast<ScrollNode*>(p)) return scroll->viewport()->width();
    }
    return window->width();
}

// Whether the label of `surface` keeps one line within it. Its label: its texts that never wrap,
// or its only text. (A card-like button of several texts wraps them; the word rule covers those.)
// A label wider than its whole column may be cut.
bool label_fits(QWidget* surface, QWidget* window, std::string& label) {
    std::vector<TextNode*> texts = all<TextNode>(surface);
    std::erase_if(texts, [](TextNode* t) { return t->props().content.empty(); });
    // A single text is checked whatever its wrapping. Among several, those that may wrap are
    // dropped, and if none is left the surface passes.
    if (texts.size() > 1) {
        std::erase_if(texts, [](TextNode* t) { return t->props().wrapping != ui::Wrapping::None; });
    }
    for (TextNode* t : texts) label += (label.empty() ? "" : " ") + t->props().content;
    if (texts.empty()) return true;
    // The caller has already checked that the surface is shown, so this mostly catches one with a
    // label but no width or height.
    if (!visible(surface, window)) return false;
    // Surface and text are both mapped to window coordinates, because the text may sit several
    // levels below the surface.
    const QRect box(surface->mapTo(window, QPoint(0, 0)), surface->size());
    for (TextNode* t : texts) {
        const QRect r(t->mapTo(window, QPoint(0, 0)), t->size());
        const float needed = one_line_width(*t);
        if (needed > float(line_room(surface, window))) continue;
        // Two separate conditions, each with one pixel of slack for rounding: the text has its
        // full width, and it lies inside the surface. The second catches a label that is wide
        // enough but sticks out. With 80.4 px needed, a width of 80 passes and 79 does not.
        if (!t->isVisibleTo(window) || float(t->width()) + 1.0f < needed || !box.adjusted(-1, -1, 1, 1).contains(r))
            return false;
    }
    return true;
}

// Controls narrower than their label on one line and texts broken inside a word, described.
std::vector<std::string> audit(QWidget* window) {
    std::vector<std::string> faults;
    for (ButtonNode* b : all<ButtonNode>(window)) {
        std::string label;
        if (b->isVisibleTo(window) && !label_fits(b, window, label))
            faults.push_back("button \"" + label + "\" " + std::to_string(b->width()) + " px at " +
                             std::to_string(b->mapTo(window, QPoint(0, 0)).x()) + "," +
                             std::to_string(b->mapTo(window, QPoint(0, 0)).y()));
    }
    for (ContainerNode* c : all<ContainerNode>(window)) {
        // A chip or pill: a capsule holding no button.
        const auto look = c->props().style ? std::optional(ui::appearance_of(*c->props().style)) : std::nullopt;
        // A corner radius of 999 or more marks a capsule. One that holds a button is skipped,
        // since the pass above has already checked that button.
        if (!look || look->border.radius < 999.0f || !c->isVisibleTo(window) || !all<ButtonNode>(c).empty()) continue;
        std::string label;
        if (!label_fits(c, window, label))
            faults.push_back("chip \"" + label + "\" " + std::to_string(c->width()) + " px at " +
                             std::to_string(c->mapTo(window, QPoint(0, 0)).x()) + "," +
                             std::to_string(c->mapTo(window, QPoint(0, 0)).y()));
    }
    for (TextNode* t : all<TextNode>(window)) {
        if (!t->isVisibleTo(window) || t->props().wrapping != ui::Wrapping::Word) continue;
        const float word = longest_word(*t);
        // Reported only if the word would have fitted the available line. A 90 px word in a text
        // 60 px wide is a fault where the line has 300 px, while a 400 px word has to break there
        // and is let through.
        if (float(t->width()) + 1.0f < word && word <= float(line_room(t, window)))
            faults.push_back("text \"" + t->props().content.substr(0, 60) + "\" " + std::to_string(t->width()) +
                             " px, its longest word " + std::to_string(int(word)) + " px");
    }
    return faults;
}

// Supplies the application object that Qt requires before any widget is created, and sets the
// global theme flag back to dark so that a light run does not carry over into later tests.
class LayoutAuditTest : public ::testing::Test {
protected:
    void SetUp() override { ui::qt::ensure_application(desktop_window_settings()); }
    void TearDown() override { ui::THEME_IS_LIGHT = 0; }

    // Both side panels are open, which leaves the main pane the least room. Language and theme are
    // chosen through the drafts, the same way a user's edits would reach the views.
    static DesktopApp app(Tab tab, bool chinese, bool light) {
        DesktopApp a = test_support::app_of(rich_snapshot());
        a.selected_tab = tab;
        a.sidebar_collapsed = false;
        a.inspector_collapsed = false;
        a.selected_session = "/s/session-0.jsonl";
        a.drafts.language_draft = chinese ? "zh" : "en";
        a.drafts.theme_draft = light ? "light" : "dark";
        return a;
    }
};

TEST_F(LayoutAuditTest, NoTabSqueezesAControlOrBreaksAWordThatFits) {
    const ui::qt::WindowSettings settings = desktop_window_settings();
    const QSize sizes[] = {QSize(settings.width, settings.height), QSize(settings.min_width, settings.min_height)};
    views::ViewContext context;
    // A fixed clock, so that anything drawn from the current time is the same on each run.
    context.now_ms = 1'800'000'000'000;
    std::size_t total = 0;
    std::ostringstream report;
    for (const QSize& size : sizes) {
        for (bool chinese : {false, true}) {
            for (bool light : {false, true}) {
                // A new renderer and window for each of the eight combinations of size, language
                // and theme. Within one, the tabs are rendered one after another, so each page is
                // also checked as an update of the previous one. Messages are dropped, as nothing
                // is clicked.
                ui::qt::Renderer<DesktopMessage> renderer([](DesktopMessage) {});
                QWidget* window = renderer.widget();
                window->resize(size);
                for (Tab tab : kAllTabs) {
                    const DesktopApp state = app(tab, chinese, light);
                    renderer.render(views::view_app(state, context));
                    // The window is shown once its first page is in place, and the test then waits
                    // until it is exposed, so that the audit measures a window that is really on
                    // screen.
                    if (!window->isVisible()) {
                        window->show();
                        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
                    }
                    // Lets pending layout and resize events run first; without it the audit could
                    // read the sizes of the page before.
                    QApplication::processEvents();
                    // Only the width stands for the window size, so the default and the minimum
                    // size must differ in width or the later pictures would replace the earlier
                    // ones.
                    const std::string name = std::string(tab_name(tab, false)) + "-" + (chinese ? "zh" : "en") + "-" +
                                             (light ? "light" : "dark") + "-" + std::to_string(size.width());
                    const std::vector<std::string> faults = audit(window);
                    // Faults are collected over all combinations and judged once at the end, so a
                    // single run reports every squeezed control.
                    total += faults.size();
                    for (const std::string& f : faults) report << name << ": " << f << "\n";
                    const fs::path png = output_dir() / ("audit-" + name + ".png");
                    window->grab().toImage().save(QString::fromStdString(png.string()), "PNG");
                }
                window->hide();
            }
        }
    }
    EXPECT_EQ(total, 0u) << report.str();
    std::printf("squeezed or broken: %zu\n", total);
}

// The scrolled page of the main pane: the widest vertical scroll area.
ScrollNode* page_scroll(QWidget* window) {
    ScrollNode* best = nullptr;
    for (ScrollNode* s : all<ScrollNode>(window)) {
        if (s->isVisibleTo(window) && (best == nullptr || s->width() > best->width())) best = s;
    }
    return best;
}

TEST_F(LayoutAuditTest, EveryPageKeepsItsOwnScrollOffset) {
    views::ViewContext context;
    // One renderer serves the whole test, because the offsets have to survive from one render to
    // the next.
    ui::qt::Renderer<DesktopMessage> renderer([](DesktopMessage) {});
    QWidget* window = renderer.widget();
    // The low height makes the pages longer than the window, so that there is something to scroll.
    window->resize(1440, 600);
    // Renders a tab and looks its page up again. The pointer is fetched after each render because
    // changing tabs may replace the node.
    auto show = [&](Tab tab) {
        renderer.render(views::view_app(app(tab, false, false), context));
        QApplication::processEvents();
        ScrollNode* page = page_scroll(window);
        EXPECT_NE(page, nullptr) << tab_name(tab, false);
        return page;
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ScrollNode* sessions = show(Tab::Sessions);
    ASSERT_NE(sessions, nullptr);
    sessions->scroll_to(QPointF(0, 400));
    // Guards the rest of the test: with an offset that stayed at 0, the comparison on return would
    // prove nothing.
    ASSERT_GT(sessions->offset().y(), 100.0) << "the Sessions page is long enough to scroll";
    const qreal sessions_offset = sessions->offset().y();
    std::vector<std::pair<Tab, qreal>> left_at;
    for (Tab tab : {Tab::Agents, Tab::Skills, Tab::Settings, Tab::Security}) {
        ScrollNode* page = show(tab);
        ASSERT_NE(page, nullptr);
        // The page before was left scrolled, so a shared offset would show up here.
        EXPECT_EQ(page->offset().y(), 0.0) << tab_name(tab, false) << " opens at its top";
        // Gives each tab a different target, 120 plus ten times its number, so that offsets
        // swapped between pages are noticed. What gets recorded is the offset actually reached,
        // since a short page may stop earlier.
        page->scroll_to(QPointF(0, 120 + int(tab) * 10));
        left_at.emplace_back(tab, page->offset().y());
    }
    // Back on a page: where the user left it.
    EXPECT_EQ(show(Tab::Sessions)->offset().y(), sessions_offset);
    // Goes through the pages a second time, now after all of them have been left at least once.
    for (const auto& [tab, offset] : left_at) EXPECT_EQ(show(tab)->offset().y(), offset) << tab_name(tab, false);
    window->hide();
}

}  // namespace
}  // namespace desktop
