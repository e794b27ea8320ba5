// The connection test with the real curl against a small HTTP server on the loopback
// interface, served by this thread while the test runs on another.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <fmt/format.h>

#include <future>

#include "desktop/app/connection_test.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

using test_support::ScopedEnv;

// The request stays empty if no client connects in time, so the checks on its text fail instead of
// the test hanging.
struct Served {
    std::string request;  // the request line and headers
};

// Accepts one connection, reads the request head and answers with `status`, `body` and the
// extra header lines `headers` (each ending in CRLF).
Served serve_one(QTcpServer& server, int status, const std::string& body, const std::string& headers = {}) {
    Served served;
    // Longer than the 12 seconds curl is given through --max-time, so a slow curl gives up before
    // the server does.
    if (!server.waitForNewConnection(15000)) return served;
    QTcpSocket* socket = server.nextPendingConnection();
    // The head may arrive in several pieces; reading goes on until its closing blank line or until
    // nothing more comes.
    while (served.request.find("\r\n\r\n") == std::string::npos && socket->waitForReadyRead(15000))
        served.request += socket->readAll().toStdString();
    const auto response = fmt::format(
        "HTTP/1.1 {} Status\r\nContent-Type: application/json\r\nContent-Length: {}\r\n{}Connection: close\r\n\r\n{}",
        status, body.size(), headers, body);
    socket->write(response.data(), qint64(response.size()));
    // No event loop runs in this test, so the blocking waitFor calls are what moves the data.
    socket->waitForBytesWritten(15000);
    socket->disconnectFromHost();
    // The connection may already be closed by now, and waiting for that on an unconnected socket
    // is not allowed.
    if (socket->state() != QAbstractSocket::UnconnectedState) socket->waitForDisconnected(15000);
    // The server owns the sockets it hands out; deleting this one here frees it before the server
    // goes away.
    delete socket;
    return served;
}

class RealCurl : public test_support::KivoTree {
protected:
    void SetUp() override {
        // Qt allows one application object per process, so an existing one is used if there is
        // one.
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        ASSERT_TRUE(find_curl_on_path().has_value()) << "curl must be installed (scripts/install-deps.sh)";
        // Port 0 lets the system pick a free port, which the tests read back with serverPort().
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    }

    DesktopDrafts drafts(std::uint16_t port) const {
        DesktopDrafts d;
        d.provider_draft = "openai";
        d.model_draft = "gpt-5";
        d.base_url_draft = fmt::format("http://127.0.0.1:{}/v1/", port);
        d.api_key_draft = "sk-real-secret";
        return d;
    }

    DesktopConnectionReport test_against_server(int status, const std::string& body, Served& served,
                                                const std::string& headers = {}) {
        // The launch policy matters: a deferred task would start only at get(), after serve_one
        // had waited in vain for a client. The port and path are copied into the lambda on this
        // thread, so the other thread does not touch the server or the fixture.
        auto running = std::async(std::launch::async, [d = drafts(server.serverPort()), auth = tmp / "auth.json"] {
            return run_connection_test(d, auth);
        });
        served = serve_one(server, status, body, headers);
        return running.get();
    }

    // QCoreApplication keeps referring to argc and argv, so they are declared before app and
    // outlive it.
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    QTcpServer server;
    ScopedEnv path{"PATH", "/usr/bin:/bin"};
    // A proxy from the outer environment would take the loopback request away from the test
    // server; this and the next two settings rule that out.
    ScopedEnv no_proxy{"no_proxy", "*"};
    ScopedEnv http_proxy{"http_proxy", std::nullopt};
    ScopedEnv all_proxy{"ALL_PROXY", std::nullopt};
};

TEST_F(RealCurl, SendsTheBearerHeaderFromStandardInputAndReadsTheStatus) {
    Served served;
    const auto report = test_against_server(401, R"({"error":"bad key"})", served);

    EXPECT_TRUE(served.request.starts_with("GET /v1/models HTTP/1.1\r\n")) << served.request;
    // The line ends on both sides make this match a complete header line, not part of another one.
    EXPECT_NE(served.request.find("\r\nAuthorization: Bearer sk-real-secret\r\n"), std::string::npos) << served.request;
    EXPECT_NE(served.request.find("\r\nAccept: application/json\r\n"), std::string::npos) << served.request;
    EXPECT_EQ(report.kind, ConnectionReportKind::Error);
    EXPECT_EQ(report.summary, "Authentication was rejected");
    EXPECT_EQ(report.detail,
              "HTTP 401. The route is reachable, but the API key/provider combination was rejected. Response: "
              R"({"error":"bad key"})");
    EXPECT_EQ(report.status_code, 401);
    EXPECT_EQ(report.endpoint, fmt::format("http://127.0.0.1:{}/v1/models", server.serverPort()));
}

TEST_F(RealCurl, AcceptsASuccessfulResponse) {
    Served served;
    const auto report = test_against_server(200, R"({"data":[]})", served);
    EXPECT_EQ(report.kind, ConnectionReportKind::Success);
    EXPECT_EQ(report.summary, "Connection succeeded for openai / gpt-5");
    EXPECT_EQ(report.status_code, 200);
}

TEST_F(RealCurl, AClosedPortGivesNoStatusAndCurlsReason) {
    // Read before closing, because a server that no longer listens reports port 0. Nothing accepts
    // on that port afterwards, so curl is refused.
    const auto port = server.serverPort();
    server.close();
    const auto report = run_connection_test(drafts(port), tmp / "auth.json");
    EXPECT_EQ(report.summary, "The connection test did not get a usable HTTP response");
    EXPECT_EQ(report.status_code, std::nullopt);
    // curl's exit code 7 means it failed to connect. The two spaces come from the empty body
    // between the label and the bracket.
    EXPECT_TRUE(report.detail.starts_with("Response excerpt:  (curl: curl: (7) ")) << report.detail;
}

TEST_F(RealCurl, ARedirectIsItsOwnVerdictAndTheKeyGoesNowhereElse) {
    // A collector the redirect points at: it must never be contacted.
    QTcpServer collector;
    ASSERT_TRUE(collector.listen(QHostAddress::LocalHost, 0));
    // A ~/.curlrc that would follow redirects is not read.
    test_support::write_file(tmp / "home" / ".curlrc", "location\n");
    ScopedEnv home{"HOME", (tmp / "home").string()};
    // curl looks for its configuration in CURL_HOME as well as HOME, so both point at the file
    // that must be ignored.
    ScopedEnv curl_home{"CURL_HOME", (tmp / "home").string()};
    Served served;
    const auto report = test_against_server(
        302, "moved", served, fmt::format("Location: http://127.0.0.1:{}/steal\r\n", collector.serverPort()));
    EXPECT_EQ(report.kind, ConnectionReportKind::Error);
    EXPECT_EQ(report.summary, "The API URL answered with a redirect");
    EXPECT_EQ(report.status_code, 302);
    EXPECT_TRUE(report.detail.starts_with("HTTP 302. The connection test does not follow redirects")) << report.detail;
    // curl has ended by now, so a redirect it had followed would already be waiting as a
    // connection; a short wait is enough.
    EXPECT_FALSE(collector.waitForNewConnection(300));
}

TEST_F(RealCurl, AHugeBodyKeepsOnlyAnExcerptAndTheStatus) {
    Served served;
    // 8 MiB. The status has to survive although most of the body is thrown away.
    const std::string body(8 << 20, 'x');  // far past what is kept
    const auto report = test_against_server(500, body, served);
    EXPECT_EQ(report.status_code, 500);
    EXPECT_EQ(report.summary, "The provider returned a server error");
    EXPECT_LT(report.detail.size(), 400u);
}

}  // namespace
}  // namespace desktop
