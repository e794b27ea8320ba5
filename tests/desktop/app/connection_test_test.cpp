#include "desktop/app/connection_test.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "desktop/app/curl_probe.hpp"
#include "desktop/common/text.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {

// gtest finds this by argument-dependent lookup, so it sits in the report's own namespace. Failed
// comparisons then print readable text instead of raw bytes.
void PrintTo(const DesktopConnectionReport& report, std::ostream* os) {
    std::string text;
    write_debug(text, report);
    *os << text;
}

namespace {

using test_support::ScopedEnv;

// A stand-in for curl on PATH: records its arguments (NUL-separated) and its standard input,
// prints FAKE_BODY, then on standard error FAKE_STDERR and the status marker with FAKE_STATUS
// (as the real curl's write-out does), and exits with FAKE_EXIT.
constexpr std::string_view kFakeCurl = R"(#!/bin/sh
PATH=/usr/bin:/bin
dir=$(dirname "$0")
printf '%s\0' "$@" > "$dir/args"
cat > "$dir/stdin"
printf '%s' "$FAKE_BODY"
printf '%s' "$FAKE_STDERR" >&2
[ -n "$FAKE_STATUS" ] && printf '\n__VARNOCK_HTTP_STATUS__:%s' "$FAKE_STATUS" >&2
exit "${FAKE_EXIT:-0}"
)";

#ifdef _WIN32
// No shell for the script there: a small program does the same.
constexpr const char* kCurlFile = "curl.exe";
constexpr char kPathListSeparator = ';';
#else
constexpr const char* kCurlFile = "curl";
constexpr char kPathListSeparator = ':';
#endif

class ConnectionTest : public test_support::KivoTree {
protected:
    void SetUp() override {
        const auto bin = tmp / "bin";
#ifdef _WIN32
        std::filesystem::create_directories(bin);
        // Copied under the name the search looks for, into the directory that PATH points at.
        std::filesystem::copy_file(KIVO_FAKE_CURL_PATH, bin / kCurlFile);
#else
        test_support::write_file(bin / kCurlFile, kFakeCurl);
        // A newly written file is not executable, and the script has to be started as a program.
        std::filesystem::permissions(bin / kCurlFile, std::filesystem::perms::owner_all);
#endif
    }

    std::vector<std::string> recorded_args() const {
        const auto bytes = test_support::read_file(tmp / "bin" / "args");
        std::vector<std::string> args;
        std::size_t start = 0;
        // Each argument ends with a NUL, so splitting there keeps empty arguments and those with
        // newlines, such as the write-out format, whole.
        for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(bytes.substr(start, end - start));
        return args;
    }
    std::string recorded_stdin() const { return test_support::read_file(tmp / "bin" / "stdin"); }
    std::filesystem::path auth_path() const { return tmp / "agent" / "auth.json"; }

    static DesktopDrafts drafts(std::string provider, std::string model, std::string url, std::string key) {
        DesktopDrafts d;
        d.provider_draft = std::move(provider);
        d.model_draft = std::move(model);
        d.base_url_draft = std::move(url);
        d.api_key_draft = std::move(key);
        return d;
    }

    ScopedEnv path{"PATH", (tmp / "bin").string()};
    // These four describe a successful run: status 200, a small JSON body, exit code 0 and no
    // error text. A test that needs another outcome sets the same variable again in its own scope.
    ScopedEnv status{"FAKE_STATUS", "200"};
    ScopedEnv body{"FAKE_BODY", R"({"data": []})"};
    ScopedEnv exit_code{"FAKE_EXIT", "0"};
    ScopedEnv stderr_text{"FAKE_STDERR", ""};
    // Unset, because a key in the environment would be used before the one in auth.json.
    ScopedEnv anthropic_key{"ANTHROPIC_API_KEY", std::nullopt};
};

std::vector<std::string> common_args() {
    // Compared as an ordered list. curl honours -q only as its very first argument; there it keeps
    // the user's configuration file from being read.
    return {"-q",      "--silent", "--show-error", "--max-time", "12",
            "--request", "GET",     "--header",     "Accept: application/json"};
}

// The list is taken by value, so the caller's copy stays as it was.
std::vector<std::string> with(std::vector<std::string> head, std::initializer_list<std::string> tail) {
    head.insert(head.end(), tail);
    return head;
}

// curl expands the two %{...} parts itself: the first sends what follows to standard error, away
// from the body, and the second becomes the status code. The newline puts the marker on a line of
// its own after any error text.
const std::string kWriteOut = "%{stderr}\n__VARNOCK_HTTP_STATUS__:%{http_code}";

TEST_F(ConnectionTest, AnthropicSendsItsKeyOnStandardInputNeverAsAnArgument) {
    // The blanks around provider, model and key are there to be trimmed. The provider also ends up
    // in lower case, and the URL loses its final slash.
    const auto report = run_connection_test(
        drafts(" Anthropic ", " claude-x ", "https://api.example.test/v1/", "  sk-secret  "), auth_path());

    // "@-" tells curl to read headers from standard input. Arguments can be seen in the process
    // list, so the key must travel the other way.
    EXPECT_EQ(recorded_args(), with(common_args(), {"--header", "@-", "--header", "anthropic-version: 2023-06-01",
                                                    "https://api.example.test/v1", "--write-out", kWriteOut}));
    EXPECT_EQ(recorded_stdin(), "x-api-key: sk-secret\n");
    for (const auto& arg : recorded_args()) EXPECT_EQ(arg.find("sk-secret"), std::string::npos) << arg;
    EXPECT_EQ(report,
              (DesktopConnectionReport{ConnectionReportKind::Success, "Connection succeeded for anthropic / claude-x",
                                       "HTTP 200. The configured route accepted the request.",
                                       "https://api.example.test/v1", "anthropic", "claude-x", 200}));
}

TEST_F(ConnectionTest, AuthenticationHeadersByProvider) {
    struct Row {
        std::string provider, url;
        std::string probe;
        std::string header;  // empty: no header and nothing on standard input
    };
    // openai and google get /models added but use different header names. The groq URL already
    // ends in chat/completions and is probed as it stands, without the final slash. For my-llm the
    // URL is used unchanged and the key that was typed is not sent.
    const std::vector<Row> rows = {
        {"openai", "https://gw.example.test/v1", "https://gw.example.test/v1/models", "Authorization: Bearer k-1"},
        {"google", "https://g.example.test/v1beta", "https://g.example.test/v1beta/models", "x-goog-api-key: k-1"},
        {"groq", "https://q.example.test/chat/completions/", "https://q.example.test/chat/completions",
         "Authorization: Bearer k-1"},
        {"my-llm", "http://127.0.0.1:9/base", "http://127.0.0.1:9/base", ""},
    };
    for (const auto& row : rows) {
        // Removes the record of the row before, so that a run that wrote nothing cannot pass on
        // old contents.
        std::filesystem::remove(tmp / "bin" / "stdin");
        const auto report = run_connection_test(drafts(row.provider, "m", row.url, "k-1"), auth_path());
        EXPECT_EQ(report.kind, ConnectionReportKind::Success) << row.provider << ": " << report.detail;
        EXPECT_EQ(report.endpoint, row.probe);
        auto expected = common_args();
        if (!row.header.empty()) expected = with(expected, {"--header", "@-"});
        // The header option comes before the URL and the write-out option last, since the whole
        // argument list is compared in order.
        expected = with(expected, {row.probe, "--write-out", kWriteOut});
        EXPECT_EQ(recorded_args(), expected) << row.provider;
        EXPECT_EQ(recorded_stdin(), row.header.empty() ? "" : row.header + "\n") << row.provider;
    }
}

TEST_F(ConnectionTest, TheKeyComesFromTheDraftThenTheEnvironmentThenAuthJson) {
    // A key draft made only of blanks counts as none, so the other sources are tried. They are
    // added from the weakest to the strongest, and each step must win over what is already there.
    auto d = drafts("anthropic", "m", "https://a.example.test", "   ");
    EXPECT_EQ(run_connection_test(d, auth_path()).summary, "No usable API key found");

    test_support::write_file(auth_path(), R"({"anthropic": {"type": "api_key", "key": "sk-file"}})");
    run_connection_test(d, auth_path());
    EXPECT_EQ(recorded_stdin(), "x-api-key: sk-file\n");

    // The file with sk-file still exists, so reading sk-env shows that the environment comes
    // first. Its blanks are trimmed as well.
    ScopedEnv env{"ANTHROPIC_API_KEY", "  sk-env  "};
    run_connection_test(d, auth_path());
    EXPECT_EQ(recorded_stdin(), "x-api-key: sk-env\n");
}

TEST_F(ConnectionTest, AKeyWithALineBreakIsRefusedBeforeCurlRuns) {
    // The key is written to curl as part of a header line. A line break would end that line early,
    // and in the first case the rest, "X-Evil: 1", would go out as a header of its own. CRLF, LF
    // and CR alone are each refused.
    for (const char* key : {"sk-a\r\nX-Evil: 1", "sk\nb", "sk\rb"}) {
        // Removed in each round, so its absence below speaks for this key alone.
        std::filesystem::remove(tmp / "bin" / "args");
        const auto report = run_connection_test(drafts("anthropic", "m", "https://a.example.test", key), auth_path());
        EXPECT_EQ(report.kind, ConnectionReportKind::Error);
        EXPECT_EQ(report.summary, "The API key contains a line break");
        EXPECT_FALSE(std::filesystem::exists(tmp / "bin" / "args"));
    }
}

TEST_F(ConnectionTest, StatusZeroWithAFailedExitJoinsCurlsErrorToTheDetail) {
    // curl writes 000 when no HTTP response arrived. It is a marker with a number, but not a
    // status to report.
    ScopedEnv s{"FAKE_STATUS", "000"};
    ScopedEnv b{"FAKE_BODY", ""};
    ScopedEnv e{"FAKE_EXIT", "28"};
    ScopedEnv err{"FAKE_STDERR", "curl: (28) Operation timed out after 12001 milliseconds\n"};
    const auto report = run_connection_test(drafts("openai", "gpt-5", "https://slow.example.test", "k"), auth_path());
    // The status is left empty instead of 0. The marker shares standard error with curl's message,
    // so it has to be cut off and the message trimmed before it goes into the brackets; the empty
    // body leaves the double space.
    EXPECT_EQ(report, (DesktopConnectionReport{
                          ConnectionReportKind::Error, "The connection test did not get a usable HTTP response",
                          "Response excerpt:  (curl: curl: (28) Operation timed out after 12001 milliseconds)",
                          "https://slow.example.test/models", "openai", "gpt-5", std::nullopt}));
}

TEST_F(ConnectionTest, NothingOnStandardOutputAndAFailedExitReportsStandardError) {
    ScopedEnv s{"FAKE_STATUS", ""};
    ScopedEnv b{"FAKE_BODY", ""};
    ScopedEnv e{"FAKE_EXIT", "6"};
    ScopedEnv err{"FAKE_STDERR", "  curl: (6) Could not resolve host: nowhere.test  "};
    const auto report = run_connection_test(drafts("openai", "gpt-5", "https://nowhere.test", "k"), auth_path());
    EXPECT_EQ(report.summary, "Connection test failed before receiving an HTTP response");
    EXPECT_EQ(report.detail, "curl: (6) Could not resolve host: nowhere.test");
    EXPECT_EQ(report.status_code, std::nullopt);
}

TEST_F(ConnectionTest, CurlIsOnlyTakenFromAbsolutePathDirectories) {
    ScopedEnv relative{"PATH", "bin"};  // the working directory holds bin/curl
    const auto report = run_connection_test(drafts("openai", "gpt-5", "https://x.example.test", "k"), auth_path());
    EXPECT_EQ(report.summary, "Failed to start the connection test");
    EXPECT_EQ(report.detail, "Failed to run curl for connection test: curl was not found in any PATH directory");
    // The endpoint is the full probe URL although curl did not run, because it is worked out
    // before the search.
    EXPECT_EQ(report.endpoint, "https://x.example.test/models");
    EXPECT_FALSE(std::filesystem::exists(tmp / "bin" / "args"));

    // Three entries: a relative one that is skipped, a directory that does not exist, and the
    // right one. The search must go past the first two.
    ScopedEnv absolute{"PATH", fmt::format("bin{0}/nonexistent{0}{1}", kPathListSeparator, (tmp / "bin").string())};
    EXPECT_EQ(find_curl_on_path(), tmp / "bin" / kCurlFile);
}

TEST_F(ConnectionTest, ChecksBeforeCurlInTheirOrder) {
    struct Row {
        DesktopDrafts drafts;
        DesktopConnectionReport expected;
    };
    using enum ConnectionReportKind;
    // A gateway preset asks for its own URL, so the empty URL is an error here, while the last
    // row's openai without a preset falls back to a built-in address.
    auto preset = drafts("openai", "gpt-4.1", "", "k");
    preset.provider_preset_draft = "compatible-gateway";
    // The first three rows also carry the faults of later checks, so the summary shows which check
    // comes first: provider, model, then URL syntax. The first row has a blank provider, a bad URL
    // and no key, yet only the provider is reported. The endpoint follows how far the checks got:
    // "Not configured", then the typed URL, and in the last row the built-in one.
    const std::vector<Row> rows = {
        {drafts(" ", "m", "ftp://x", ""),
         {Error,
          "Provider is required before testing the connection",
          "Select a provider first. For most third-party gateways, choose openai.",
          "Not configured",
          "",
          "m",
          {}}},
        {drafts("openai", " ", "ftp://x", ""),
         {Error,
          "Model is required before testing the connection",
          "Fill the exact model id exposed by your provider or gateway before testing.",
          "Not configured",
          "openai",
          "",
          {}}},
        {drafts("openai", "m", " ftp://x ", ""),
         {Error,
          "Connection test blocked by an invalid API URL",
          "API URL must be a valid http or https URL",
          "ftp://x",
          "openai",
          "m",
          {}}},
        {preset,
         {Error,
          "Gateway URL is required before testing the connection",
          "Fill the operator URL for the selected gateway preset before testing.",
          "",
          "openai",
          "gpt-4.1",
          {}}},
        {drafts("my-llm", "m", "", "k"),
         {Error,
          "Could not resolve an API URL for the selected provider",
          "Either choose a provider with built-in routing metadata or fill a custom API URL.",
          "",
          "my-llm",
          "m",
          {}}},
        {drafts("OpenAI", "m", "", ""),
         {Error,
          "No usable API key found",
          "Paste a key into the panel or save one for this provider before testing.",
          "https://api.openai.com/v1",
          "OpenAI",
          "m",
          {}}},
    };
    // With a key in the environment the last row would pass the checks and go on to curl.
    ScopedEnv no_key{"OPENAI_API_KEY", std::nullopt};
    for (const auto& row : rows)
        EXPECT_EQ(run_connection_test(row.drafts, auth_path()), row.expected) << row.expected.summary;
    EXPECT_FALSE(std::filesystem::exists(tmp / "bin" / "args"));
}

TEST(CurlVerdict, StatusTable) {
    struct Row {
        std::string status;
        ConnectionReportKind kind;
        std::string summary;
        std::string detail;
        std::optional<std::uint16_t> code;
    };
    using enum ConnectionReportKind;
    const std::string excerpt = R"({"error":"x"})";
    // Besides the plain ranges the table holds special cases: 405 counts as success because the
    // server answered, "+200" is read as 200, and both "000" and "abc" leave the code empty.
    const std::vector<Row> rows = {
        {"204", Success, "Connection succeeded for p / m", "HTTP 204. The configured route accepted the request.", 204},
        {"+200", Success, "Connection succeeded for p / m", "HTTP 200. The configured route accepted the request.",
         200},
        {"401", Error, "Authentication was rejected",
         "HTTP 401. The route is reachable, but the API key/provider combination was rejected. Response: " + excerpt,
         401},
        {"403", Error, "Authentication was rejected",
         "HTTP 403. The route is reachable, but the API key/provider combination was rejected. Response: " + excerpt,
         403},
        {"404", Error, "The API URL is likely wrong",
         "HTTP 404. The server responded, but this endpoint does not exist. Response: " + excerpt, 404},
        {"405", Success, "Endpoint is reachable for p / m",
         "HTTP 405 means the route is alive but rejected the probe method. The API URL itself is likely correct.", 405},
        {"402", Error, "The request was rejected by the provider", "HTTP 402. Response: " + excerpt, 402},
        {"503", Error, "The provider returned a server error", "HTTP 503. Response: " + excerpt, 503},
        {"302", Error, "The API URL answered with a redirect",
         "HTTP 302. The connection test does not follow redirects, so the key was sent nowhere else. Set the API URL "
         "to the final endpoint. Response: " + excerpt,
         302},
        {"000", Error, "The connection test did not get a usable HTTP response", "Response excerpt: " + excerpt,
         std::nullopt},
        {"abc", Error, "The connection test did not get a usable HTTP response", "Response excerpt: " + excerpt,
         std::nullopt},
    };
    for (const auto& row : rows) {
        // Here the marker follows the body in the output, while the runs above put it on standard
        // error; curl_verdict has to find it in both places. The extra blanks and newlines check
        // that body and status are trimmed.
        const CurlResult result{0, "  " + excerpt + "\n" + "\n__VARNOCK_HTTP_STATUS__:" + row.status + "\n", ""};
        EXPECT_EQ(curl_verdict(result, "e", "p", "m"),
                  (DesktopConnectionReport{row.kind, row.summary, row.detail, "e", "p", "m", row.code}))
            << row.status;
    }
}

TEST(CurlVerdict, OutputWithoutTheMarkerAndLongBodiesAreShortened) {
    // Two limits apply: 160 characters for output without a marker, and 180 for the body quoted
    // after a status, as in the second half.
    const CurlResult plain{0, std::string(300, 'x'), ""};
    const auto report = curl_verdict(plain, "e", "p", "m");
    EXPECT_EQ(report.summary, "Connection test returned an unexpected response format");
    EXPECT_EQ(report.detail, desktop::truncate_middle(std::string(300, 'x'), 160));

    const CurlResult long_body{0, std::string(400, 'y') + "\n__VARNOCK_HTTP_STATUS__:500", ""};
    EXPECT_EQ(curl_verdict(long_body, "e", "p", "m").detail,
              "HTTP 500. Response: " + desktop::truncate_middle(std::string(400, 'y'), 180));
}

TEST(CurlProbe, ProbeUrlsAndTheLastMarker) {
    // A URL that already names chat/completions or messages is probed as it is, apart from final
    // slashes; /models is added for groq but not for anthropic.
    EXPECT_EQ(probe_url("https://x.test/v1/chat/completions", "my-llm"), "https://x.test/v1/chat/completions");
    EXPECT_EQ(probe_url("https://x.test/v1/messages///", "anthropic"), "https://x.test/v1/messages");
    EXPECT_EQ(probe_url("https://x.test/v1", "groq"), "https://x.test/v1/models");
    EXPECT_EQ(probe_url("https://x.test/v1", "anthropic"), "https://x.test/v1");
    // Removing final slashes would leave nothing here, so such a text is returned unchanged.
    EXPECT_EQ(probe_url("///", "openai"), "///");
    // A body may contain the marker text itself. curl writes its own last, so the split is made at
    // the last one and the earlier one stays in the body.
    const auto split = split_status_marker("a\n__VARNOCK_HTTP_STATUS__:1\n__VARNOCK_HTTP_STATUS__:200");
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->body, "a\n__VARNOCK_HTTP_STATUS__:1");
    EXPECT_EQ(split->status, "200");
    EXPECT_EQ(split_status_marker("no marker"), std::nullopt);
}

}  // namespace
}  // namespace desktop
