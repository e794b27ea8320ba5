/*
 * Checks how stored automations are read, first from a single JSON text and then from a folder of
 * files. The parsing tests vary one part of a valid record at a time and pass it to
 * `Automation::from_json_str`. The folder tests write the same record under a temporary tree and
 * then list it; a rejected file shows only as a missing entry. Known fields are held to strict
 * rules, while unknown keys are ignored.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/kivo_tree.hpp"
#include "workspace/automation_library.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace automation_test {

using namespace workspace;

// A valid record with the trigger and action given as JSON members, plus `extra`.
std::string record(std::string_view trigger, std::string_view action, std::string_view extra = "") {
    // Doubled braces come out as single ones, while `{}` takes an argument. The end `0{}}}` is
    // therefore the counter, then `extra`, then the closing brace: an empty `extra` gives `0}`,
    // and `,"x":1` gives `0,"x":1}`. A non-empty `extra` has to bring its own leading comma.
    return fmt::format(
        R"({{"id":"a1","system_id":"sys","name":"Nightly","trigger":{},"action":{},"enabled":true,)"
        R"("created_at":"2024-05-01T09:00:00Z","updated_at":"2024-05-02T09:00:00Z","consecutive_failures":0{}}})",
        trigger, action, extra);
}

constexpr std::string_view kSchedule = R"({"type":"schedule","cron":"0 3 * * *"})";
constexpr std::string_view kRunTask = R"({"type":"run_task","prompt_template":"summarise {{day}}"})";

TEST(AutomationRecord, ReadsEveryTriggerAndActionWithTheTagAnywhere) {
    struct Case {
        std::string trigger;
        std::string action;
        AutomationTrigger want_trigger;
        AutomationAction want_action;
    };
    // The tag may come after the fields it governs, so the variant can't be settled from the first
    // key. The manual trigger shows that keys its variant doesn't have, even nested ones, are
    // passed over.
    const Case cases[] = {
        {std::string(kSchedule), std::string(kRunTask), Schedule{"0 3 * * *"}, RunTask{"summarise {{day}}"}},
        {R"({"schema":"report.v1","type":"artifact_saved"})", R"({"destination":"/out","format":"md","type":"export"})",
         ArtifactSaved{"report.v1"}, AutomationExport{"/out", "md"}},
        {R"({"platform":"telegram","keyword_pattern":"^deploy","type":"inbound_message"})",
         R"({"type":"notify_binding","binding_id":"b1","template":"done"})", InboundMessage{"telegram", "^deploy"},
         NotifyBinding{"b1", "done"}},
        {R"({"type":"task_completed","task_type":"review"})", R"({"type":"webhook","url":"https://h/x"})",
         TaskCompleted{"review"}, Webhook{"https://h/x"}},
        {R"({"type":"manual","cron":"ignored","x":[1,{}]})", std::string(kRunTask), Manual{},
         RunTask{"summarise {{day}}"}},
        // The whole-array form: the tag, then the variant's fields.
        {R"(["inbound_message","qq","hi"])", R"(["export","d","csv"])", InboundMessage{"qq", "hi"}, AutomationExport{"d", "csv"}},
    };
    for (const auto& c : cases) {
        auto a = Automation::from_json_str(record(c.trigger, c.action));
        ASSERT_TRUE(a) << c.trigger << " " << a.error().to_string();
        EXPECT_EQ(a->trigger, c.want_trigger) << c.trigger;
        EXPECT_EQ(a->action, c.want_action) << c.action;
    }
}

TEST(AutomationRecord, OptionalFieldsAndDefaults) {
    auto plain = Automation::from_json_str(record(kSchedule, kRunTask));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->max_consecutive_failures, 5u);
    EXPECT_FALSE(plain->description);
    EXPECT_FALSE(plain->last_run_at);
    EXPECT_FALSE(plain->last_run_status);
    EXPECT_TRUE(plain->enabled);

    auto nulls = Automation::from_json_str(
        record(kSchedule, kRunTask, R"(,"description":null,"last_run_at":null,"last_run_status":null)"));
    ASSERT_TRUE(nulls);
    // Comparing whole records shows that an explicit null and an absent member give the same
    // result for these three fields.
    EXPECT_EQ(*nulls, *plain);

    // 4294967295 is 2^32 - 1, the largest value the counter takes; the table in the next test
    // refuses one more. The repeated `note` is accepted because no field has that name, whereas a
    // repeated `id` is refused.
    auto full = Automation::from_json_str(record(
        kSchedule, kRunTask,
        R"(,"description":"d","max_consecutive_failures":4294967295,"last_run_at":"t","last_run_status":"skipped","note":1,"note":2)"));
    ASSERT_TRUE(full) << full.error().to_string();
    EXPECT_EQ(full->description, "d");
    EXPECT_EQ(full->max_consecutive_failures, 4294967295u);
    EXPECT_EQ(full->last_run_at, "t");
    EXPECT_EQ(full->last_run_status, AutomationRunStatus::Skipped);

    // The array form has thirteen places and no names, so position decides: null in the fourth is
    // the description, 7 in the tenth the failure limit, null in the eleventh `last_run_at`, and
    // the final 2 the current failure count.
    auto array = Automation::from_json_str(
        R"(["a1","sys","n",null,{"type":"manual"},{"type":"webhook","url":"u"},false,"c","u",7,null,"failed",2])");
    ASSERT_TRUE(array) << array.error().to_string();
    EXPECT_EQ(array->max_consecutive_failures, 7u);
    EXPECT_EQ(array->last_run_status, AutomationRunStatus::Failed);
    EXPECT_EQ(array->consecutive_failures, 2u);
}

TEST(AutomationRecord, UnreadableRecords) {
    struct Case {
        std::string text;
        std::string why;
    };
    // Numbers are judged by how they are written as well as by value: 5.0 and 5e0 equal 5 and
    // still fail. Null for `max_consecutive_failures` fails too, although leaving the member out
    // gives the default of 5.
    const Case cases[] = {
        {"\xEF\xBB\xBF" + record(kSchedule, kRunTask), "byte-order mark"},
        {record(kSchedule, kRunTask) + " x", "text after the value"},
        {record(kSchedule, kRunTask, R"(,"max_consecutive_failures":null)"), "null counter"},
        {record(kSchedule, kRunTask, R"(,"max_consecutive_failures":5.0)"), "fraction"},
        {record(kSchedule, kRunTask, R"(,"max_consecutive_failures":5e0)"), "exponent"},
        {record(kSchedule, kRunTask, R"(,"max_consecutive_failures":-1)"), "negative"},
        {record(kSchedule, kRunTask, R"(,"max_consecutive_failures":4294967296)"), "above u32"},
        {R"({"id":"a","system_id":"s","name":"n","trigger":{"type":"manual"},"action":{"type":"webhook","url":"u"},"enabled":true,"created_at":"c","updated_at":"u"})",
         "no consecutive_failures"},
        {record(R"({"type":"inbound_message","platform":"qq"})", kRunTask), "inbound without keyword_pattern"},
        {record(R"({"type":"inbound_message","keyword_pattern":"k"})", kRunTask), "inbound without platform"},
        {record(R"({"cron":"x"})", kRunTask), "trigger without type"},
        {record(R"({"type":"schedule","type":"schedule","cron":"x"})", kRunTask), "type twice"},
        {record(R"({"type":"schedule","cron":"x","cron":"y"})", kRunTask), "cron twice"},
        {record(R"({"type":"Schedule","cron":"x"})", kRunTask), "capitalised tag"},
        {record(R"({"type":0,"cron":"x"})", kRunTask), "tag as an index"},
        {record(R"("manual")", kRunTask), "trigger as a bare text"},
        {record(kSchedule, R"({"type":"export","destination":"d"})"), "export without format"},
        {record(kSchedule, R"({"type":"webhook","url":"u","url":"v"})"), "action key twice"},
        {record(kSchedule, R"({"type":"email"})"), "unknown action"},
        {record(kSchedule, kRunTask, R"(,"last_run_status":"Failed")"), "capitalised status"},
        {record(kSchedule, kRunTask, R"(,"last_run_status":"done")"), "unknown status"},
        {record(kSchedule, kRunTask, R"(,"last_run_status":{"failed":null})"), "status as a one-key object"},
        {record(kSchedule, kRunTask, R"(,"id":"again")"), "id twice"},
        {record(kSchedule, kRunTask, R"(,"enabled":null)"), "null enabled"},
        {R"({"id":"a","systemId":"s","name":"n","trigger":{"type":"manual"},"action":{"type":"webhook","url":"u"},"enabled":true,"created_at":"c","updated_at":"u","consecutive_failures":0})",
         "camelCase key for a required field"},
        {R"(["a1","sys","n",null,{"type":"manual"},{"type":"webhook","url":"u"},false,"c","u",7,null,"failed"])",
         "array without consecutive_failures"},
    };
    for (const auto& c : cases) EXPECT_FALSE(Automation::from_json_str(c.text)) << c.why;
}

class AutomationFolder : public test_support::KivoTree {};

TEST_F(AutomationFolder, ReadsQualifyingFilesAndPassesOverTheRest) {
    const auto good = record(kSchedule, kRunTask);
    put("automations/sys/a.json", good);
    put("automations/sys/a.b.json", good);
    put("automations/sys/dup.json", good);  // same id again: both appear
    put("automations/sys/upper.JSON", good);
    put("automations/sys/a.json.bak", good);
    put("automations/sys/.hidden.json", good);
    put("automations/sys/..json", good);
    put("automations/sys/broken.json", "{\"id\":");
    put("automations/sys/bom.json", "\xEF\xBB\xBF" + good);
    put("automations/sys/sub.json/inner.json", good);  // a folder named like a record

    // Three of the ten files count. One that can't be parsed costs only itself, and a byte-order
    // mark is refused here as it is for a single text. The good copies all carry id a1, so it is
    // the count that tells accepted files from skipped ones.
    auto all = list_system_automations(kivo() / "automations", "sys");
    EXPECT_EQ(all.size(), 3u);
    for (const auto& a : all) EXPECT_EQ(a.id, "a1");
}

// The files are bait. An empty id or `.` joined to the root would lead to ok.json, `..` to
// escape.json, and `../automations` back to the root, so an id used without a check would give a
// non-empty list.
TEST_F(AutomationFolder, MissingFoldersAndHostileIdsGiveNothing) {
    put("automations/ok.json", record(kSchedule, kRunTask));  // directly in the root
    put("escape.json", record(kSchedule, kRunTask));          // .kivo itself
    put("automations/plain_file", "not a folder");
    const auto root = kivo() / "automations";
    // The last id is built with a length because a plain literal would end at the zero byte and
    // test the name `sys` instead.
    const std::string ids[] = {"",     ".",  "..",      "../automations", "/etc",
                               "a\\b", "C:", "missing", "plain_file",     std::string("sys\0x", 5)};
    for (const auto& id : ids) EXPECT_TRUE(list_system_automations(root, id).empty()) << id;
    // Confirms that ok.json is readable, so the empty lists above come from the ids and not from a
    // bad record.
    EXPECT_EQ(list_automations(root).size(), 1u);
}

}  // namespace automation_test
