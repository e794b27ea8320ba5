/*
 * Builds the debug text of the task records by appending to a string the caller owns. A temporary
 * RecordWriter opens the record, chained `field` calls add the values through debug::write, and
 * the writer's destructor closes the brace when the statement ends.
 */
#include "desktop/app/task_results.hpp"

#include "desktop/common/workspace_trust.hpp"

#include "desktop/app/chat_messages.hpp"
#include "desktop/app/debug_form.hpp"

namespace desktop {
namespace {

// Writes "Name { a: …, b: … }" field by field.
class RecordWriter {
public:
    RecordWriter(std::string& out, std::string_view name) : out_(out) {
        out_ += name;
        out_ += " {";
    }
    // Closing here spares each chain a finishing call. A record without fields reads "Name {}",
    // one with fields "Name { a: … }".
    ~RecordWriter() { out_ += first_ ? "}" : " }"; }
    // A copy would run the destructor a second time and append a second closing brace.
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    template <class T>
    RecordWriter& field(std::string_view name, const T& value) {
        // The first field follows the brace after a space, later ones follow a comma.
        out_ += first_ ? " " : ", ";
        first_ = false;
        out_ += name;
        out_ += ": ";
        debug::write(out_, value);
        return *this;
    }

private:
    // Held by reference, so the target string must outlive the writer.
    std::string& out_;
    bool first_ = true;
};

}  // namespace

void write_debug(std::string& out, const PromptRoute& value) {
    RecordWriter(out, "PromptRoute")
        .field("agent_profile", value.agent_profile)
        .field("provider", value.provider)
        .field("model", value.model);
}

void write_debug(std::string& out, const RpcPromptAccepted& value) {
    RecordWriter(out, "RpcPromptAccepted")
        .field("prompt", value.prompt)
        .field("created_new_session", value.created_new_session)
        .field("session_path", value.session_path)
        .field("session_id", value.session_id);
}

void write_debug(std::string& out, ConnectionReportKind value) {
    out += value == ConnectionReportKind::Success ? "Success" : "Error";
}

void write_debug(std::string& out, const DesktopConnectionReport& value) {
    RecordWriter(out, "DesktopConnectionReport")
        .field("kind", value.kind)
        .field("summary", value.summary)
        .field("detail", value.detail)
        .field("endpoint", value.endpoint)
        .field("provider", value.provider)
        .field("model", value.model)
        .field("status_code", value.status_code);
}

void write_debug(std::string& out, const VerifyProfileRecommendation& value) {
    RecordWriter(out, "VerifyProfileRecommendation")
        .field("schema", value.schema)
        .field("profile", value.profile)
        .field("trigger_files", value.trigger_files)
        .field("reason", value.reason);
}

// Programs appear by name only, without their digests. `trusted` tells that a decision is stored,
// not that the programs still match it.
void write_debug(std::string& out, const WorkspaceTrustScan& value) {
    std::vector<std::string> present;
    for (const auto& [name, digest] : value.programs) present.push_back(name);
    RecordWriter(out, "WorkspaceTrustScan")
        .field("path", value.path)
        .field("programs", present)
        .field("trusted", value.decision.has_value());
}

}  // namespace desktop
