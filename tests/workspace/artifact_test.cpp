/*
 * Fixes the JSON form of an Artifact in both directions. to_written_form is compared with an exact
 * text and read back through Artifact::deserialize, so the two must change together. The remaining
 * tests feed deserialize handwritten objects and arrays to pin down defaults, alternative
 * spellings and refusals. Most of those start from one set of required fields and append the part
 * under test.
 */
#include "workspace/artifact.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace workspace;

// Mixes set and unset fields on purpose. The session, branch and snapshot ids, the decisions and
// the evidence stay untouched, so the written text also shows how nulls and empty lists come out.
Artifact sample() {
    Artifact a;
    a.id = "desktop_task_abc";
    a.system_id = "sys_1";
    // Quotes, the backslash and the tab must be escaped when written, while the slash and the
    // non-ASCII letters go out unchanged.
    a.task_summary = "Fix \"quotes\" \\ / ünïcode\ttab";
    a.artifact_type = "varnock_operator_task";
    a.schema = "varnock_operator_task";
    a.status = ArtifactStatus::ReadyForReview;
    a.created_at = "2024-05-02T13:05:09.042Z";
    a.updated_at = a.created_at;
    a.inputs = {{"workspace", "/w"}};
    a.deliverables = {{"Session thread", std::nullopt, "/s.jsonl", true}};
    a.next_steps = {{"Go", StartTask{"p"}}, {"See", View{}}};
    a.tags = {"desktop", "\x01\b\f\n\r"};
    return a;
}

// Compared byte for byte, so key order, two-space indents and the missing final newline all count.
// In a raw string the backslashes are part of the JSON text. Unset optional fields are written as
// null and empty lists as [], never left out.
constexpr std::string_view kSampleWritten = R"({
  "id": "desktop_task_abc",
  "system_id": "sys_1",
  "task_summary": "Fix \"quotes\" \\ / ünïcode\ttab",
  "artifact_type": "varnock_operator_task",
  "schema": "varnock_operator_task",
  "session_id": null,
  "execution_target": "local",
  "branch_id": null,
  "snapshot_id": null,
  "status": "ready_for_review",
  "created_at": "2024-05-02T13:05:09.042Z",
  "updated_at": "2024-05-02T13:05:09.042Z",
  "inputs": [
    {
      "key": "workspace",
      "value": "/w"
    }
  ],
  "decisions": [],
  "deliverables": [
    {
      "title": "Session thread",
      "content": null,
      "path": "/s.jsonl",
      "visible": true
    }
  ],
  "evidence": [],
  "next_steps": [
    {
      "label": "Go",
      "action": {
        "type": "start_task",
        "prompt": "p"
      }
    },
    {
      "label": "See",
      "action": {
        "type": "view"
      }
    }
  ],
  "tags": [
    "desktop",
    "\u0001\b\f\n\r"
  ]
})";

TEST(ArtifactRecord, WrittenFormIsExact) { EXPECT_EQ(sample().to_written_form(), kSampleWritten); }

TEST(ArtifactRecord, WrittenFormReadsBackFieldForField) {
    // The default Artifact has empty ids and still reads back: deserialize does not judge ids,
    // whereas write_artifact refuses empty ones.
    for (auto record : {sample(), Artifact{}}) {
        auto back = Artifact::deserialize(record.to_written_form());
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(*back, record);
    }
    // Covers what sample() leaves out: the other two actions, a hidden deliverable with content
    // but no path, and the three optional ids with values.
    Artifact other = sample();
    other.next_steps = {{"r", RunAutomation{"auto_1"}}, {"e", ArtifactExport{"/tmp/out"}}};
    other.deliverables.push_back({"hidden", "text", std::nullopt, false});
    other.session_id = "s";
    other.branch_id = "b";
    other.snapshot_id = "n";
    other.status = ArtifactStatus::Archived;
    auto back = Artifact::deserialize(other.to_written_form());
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, other);
}

TEST(ArtifactRecord, EntryListFieldWritesInsideAnObject) {
    std::string out;
    json::Writer w(out, json::Style::Pretty);
    w.begin_object();
    // serialize_list_field writes a key with its array into an object that is already open, so the
    // caller must begin and end that object. Calling it twice shows the comma between fields, and
    // the empty list still gets its key.
    ArtifactEntry::serialize_list_field(w, "evidence", {{"transcript", "turn 3"}, {"tool_log", "ls"}});
    ArtifactEntry::serialize_list_field(w, "inputs", {});
    w.end_object();
    EXPECT_EQ(out, R"({
  "evidence": [
    {
      "key": "transcript",
      "value": "turn 3"
    },
    {
      "key": "tool_log",
      "value": "ls"
    }
  ],
  "inputs": []
})");
}

// These six fields have no default. The braces are left off so that read_with and the refusal
// cases can append more keys.
constexpr std::string_view kRequired =
    R"("id":"a","system_id":"s","task_summary":"t","status":"draft","created_at":"c","updated_at":"u")";

// extra is placed directly after the last required field, so it is either empty or begins with a
// comma.
std::expected<Artifact, json::Error> read_with(std::string_view extra) {
    return Artifact::deserialize(fmt::format("{{{}{}}}", kRequired, extra));
}

TEST(ArtifactRecord, DefaultsForAbsentKeys) {
    auto a = read_with("");
    ASSERT_TRUE(a) << a.error().to_string();
    EXPECT_EQ(a->artifact_type, "");
    EXPECT_EQ(a->execution_target, "local");
    EXPECT_FALSE(a->schema);
    EXPECT_TRUE(a->inputs.empty() && a->decisions.empty() && a->deliverables.empty() && a->evidence.empty() &&
                a->next_steps.empty() && a->tags.empty());

    // The same deliverable in three shapes. The object needs only its title; the array needs at
    // least title, content and path, and may omit visible, which is then true. An explicit null
    // schema equals an absent one.
    auto d = read_with(R"(,"deliverables":[{"title":"x"},["y",null,"/p"],["z","c",null,false]],"schema":null)");
    ASSERT_TRUE(d) << d.error().to_string();
    ASSERT_EQ(d->deliverables.size(), 3u);
    EXPECT_EQ(d->deliverables[0], (Deliverable{"x", std::nullopt, std::nullopt, true}));
    EXPECT_EQ(d->deliverables[1], (Deliverable{"y", std::nullopt, "/p", true}));
    EXPECT_EQ(d->deliverables[2], (Deliverable{"z", "c", std::nullopt, false}));
    EXPECT_FALSE(d->schema);
}

TEST(ArtifactRecord, ActionsStatusesAndArrayForms) {
    struct Case {
        std::string extra;
        NextStepAction want;
    };
    // The type may come after its payload, so the reader cannot count on seeing it first. A view
    // ignores a prompt, even a repeated one, because it has no such field. In the array form the
    // type comes first, followed by the value if the action has one.
    const Case cases[] = {
        {R"(,"next_steps":[{"label":"l","action":{"prompt":"p","type":"start_task"}}])", StartTask{"p"}},
        {R"(,"next_steps":[{"label":"l","action":{"type":"view","prompt":"p","prompt":"q"}}])", View{}},
        {R"(,"next_steps":[{"label":"l","action":{"type":"run_automation","automation_id":"x"}}])", RunAutomation{"x"}},
        {R"(,"next_steps":[["l",["export","/d"]]])", ArtifactExport{"/d"}},
        {R"(,"next_steps":[["l",["view"]]])", View{}},
    };
    for (const auto& c : cases) {
        auto a = read_with(c.extra);
        ASSERT_TRUE(a) << c.extra << ": " << a.error().to_string();
        ASSERT_EQ(a->next_steps.size(), 1u);
        EXPECT_EQ(a->next_steps[0].action, c.want) << c.extra;
    }

    // Status also accepts an object with the name as its key and null as its value, and the
    // unknown key "notes" is passed over.
    auto status = Artifact::deserialize(
        R"({"id":"a","system_id":"s","task_summary":"t","status":{"published":null},"created_at":"c","updated_at":"u","notes":"x"})");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, ArtifactStatus::Published);

    // In the array form the first twelve values, id to updated_at, must all be there, with null
    // for an unset optional. The six lists after them may be left off and come out empty.
    auto twelve = Artifact::deserialize(R"(["a","s","t","k",null,"sess","remote",null,"snap","complete","c","u"])");
    ASSERT_TRUE(twelve) << twelve.error().to_string();
    EXPECT_EQ(twelve->artifact_type, "k");
    EXPECT_EQ(twelve->session_id, "sess");
    EXPECT_EQ(twelve->execution_target, "remote");
    EXPECT_EQ(twelve->snapshot_id, "snap");
    EXPECT_EQ(twelve->status, ArtifactStatus::Complete);
    EXPECT_TRUE(twelve->tags.empty());

    // The full form adds inputs, decisions, deliverables, evidence, next_steps and tags, in that
    // order. The entry ["k","v"] is itself positional, key before value.
    auto eighteen = Artifact::deserialize(
        R"(["a","s","t","k",null,null,"local",null,null,"draft","c","u",[["k","v"]],[],[],[],[],["tag"]])");
    ASSERT_TRUE(eighteen) << eighteen.error().to_string();
    EXPECT_EQ(eighteen->inputs, (std::vector<ArtifactEntry>{{"k", "v"}}));
    EXPECT_EQ(eighteen->tags, std::vector<std::string>{"tag"});
}

TEST(ArtifactRecord, UnreadableRecords) {
    const std::string required = fmt::format("{{{}}}", kRequired);
    struct Case {
        std::string text;
        std::string why;
    };
    // Null is not the same as absent: tags, execution_target and visible have defaults when left
    // out but refuse null. Repeating the action's type is refused even with equal values, though a
    // view tolerates a repeated prompt. Eleven values stop short of updated_at, and nineteen run
    // past tags.
    const Case cases[] = {
        {"\xEF\xBB\xBF" + required, "byte-order mark"},
        {required + "}", "text after the value"},
        {fmt::format("{{{},\"id\":\"b\"}}", kRequired), "id twice"},
        {R"({"id":"a","systemId":"s","task_summary":"t","status":"draft","created_at":"c","updated_at":"u"})",
         "camelCase systemId"},
        {R"({"id":"a","system_id":"s","task_summary":"t","status":"Draft","created_at":"c","updated_at":"u"})",
         "capitalised status"},
        {R"({"id":"a","system_id":"s","task_summary":"t","status":{"draft":1},"created_at":"c","updated_at":"u"})",
         "status object with a value"},
        {R"({"id":"a","system_id":"s","task_summary":"t","created_at":"c","updated_at":"u"})", "no status"},
        {fmt::format("{{{},\"tags\":null}}", kRequired), "null tags"},
        {fmt::format("{{{},\"execution_target\":null}}", kRequired), "null execution_target"},
        {fmt::format("{{{},\"tags\":[1]}}", kRequired), "number as a tag"},
        {fmt::format("{{{},\"deliverables\":[{{\"title\":\"x\",\"visible\":null}}]}}", kRequired), "null visible"},
        {fmt::format("{{{},\"deliverables\":[[\"x\",null]]}}", kRequired), "deliverable array of two"},
        {fmt::format("{{{},\"deliverables\":[[\"x\",null,null,true,1]]}}", kRequired), "deliverable array of five"},
        {fmt::format("{{{},\"inputs\":[{{\"key\":\"k\"}}]}}", kRequired), "entry without value"},
        {fmt::format("{{{},\"next_steps\":[{{\"label\":\"l\",\"action\":{{\"type\":\"start_task\"}}}}]}}", kRequired),
         "start_task without prompt"},
        {fmt::format("{{{},\"next_steps\":[{{\"label\":\"l\",\"action\":{{\"type\":\"view\",\"type\":\"view\"}}}}]}}",
                     kRequired),
         "type twice"},
        {fmt::format("{{{},\"next_steps\":[{{\"label\":\"l\",\"action\":{{\"type\":3}}}}]}}", kRequired),
         "type not a string"},
        {fmt::format("{{{},\"next_steps\":[{{\"label\":\"l\",\"action\":{{\"type\":\"open\"}}}}]}}", kRequired),
         "unknown action"},
        {fmt::format("{{{},\"next_steps\":[{{\"label\":\"l\",\"action\":null}}]}}", kRequired), "null action"},
        {fmt::format("{{{},\"next_steps\":[[\"l\",[\"view\",\"x\"]]]}}", kRequired), "view array with a value"},
        {R"(["a","s","t","k",null,null,"local",null,null,"draft","c"])", "array of eleven"},
        {R"(["a","s","t","k",null,null,"local",null,null,"draft","c","u",[],[],[],[],[],[],[]])", "array of 19"},
        {"[]", "empty array"},
        {"null", "null record"},
    };
    for (const auto& c : cases) EXPECT_FALSE(Artifact::deserialize(c.text)) << c.why;
    // Whitespace may follow the value. This also proves the base text readable, so the cases that
    // extend it fail because of what they add.
    EXPECT_TRUE(Artifact::deserialize(required + " \r\n\t"));
}

}  // namespace
