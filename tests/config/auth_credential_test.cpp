/*
 * Checks how a credential is read from JSON, written back and turned into a usable key. The
 * helpers wrap parser and writer, so table rows can compare whole credentials and exact text.
 * Expiry is tested with a time passed in, which allows exact edges, and once against the real
 * clock.
 */
#include <gtest/gtest.h>

#include <limits>

#include "config/auth_credential.hpp"

using namespace config;

namespace {

using Cred = AuthCredential;

// A syntax error and a refused credential come back through the same error type, so callers can't
// tell which step failed. The document ends with this call, while the tests go on using the
// returned credential.
std::expected<Cred, json::Error> read(std::string_view text) {
    json::Document doc;
    auto root = doc.parse(text);
    if (!root) return std::unexpected(root.error());
    return Cred::read(*root);
}

std::string write(const Cred& c) {
    std::string out;
    json::Writer w(out);
    c.write(w);
    return out;
}

// An OAuth token is usable only while the time is strictly below its expiry: with expiry
// 1'700'000'000'123 that same millisecond gives nothing, and one earlier gives "access". The other
// kinds ignore the time in these rows: keys and tokens come back unchanged, AWS gives its access
// key id and a service key gives nothing.
TEST(AuthCredential, UsableKeyOfEachKindAroundTheOAuthExpiry) {
    constexpr std::int64_t now = 1'700'000'000'123;
    const Cred oauth{Cred::OAuth{"access", "refresh", now, "https://t", "cid"}};
    struct Case {
        const char* what;
        Cred credential;
        std::int64_t now_ms;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"api key", Cred{Cred::ApiKey{"sk-1"}}, now, "sk-1"},
        {"empty api key stays empty", Cred{Cred::ApiKey{""}}, now, ""},
        {"api key kept unchanged", Cred{Cred::ApiKey{" sk "}}, now, " sk "},
        {"oauth expiring this millisecond", oauth, now, std::nullopt},
        {"oauth one millisecond before expiry", oauth, now - 1, "access"},
        {"oauth after expiry", oauth, now + 1, std::nullopt},
        {"oauth expires 0", Cred{Cred::OAuth{"a", "r", 0, {}, {}}}, 0, std::nullopt},
        {"oauth expires 0 at any later time", Cred{Cred::OAuth{"a", "r", 0, {}, {}}}, now, std::nullopt},
        {"oauth negative expiry", Cred{Cred::OAuth{"a", "r", -5, {}, {}}}, now, std::nullopt},
        {"aws gives the access key id", Cred{Cred::AwsCredentials{"AKIA", "secret", "session", "eu-west-1"}}, now,
         "AKIA"},
        {"bearer token", Cred{Cred::BearerToken{"tok"}}, now, "tok"},
        {"service key never", Cred{Cred::ServiceKey{"id", "secret", "https://t", "https://s"}}, now, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.credential.usable_api_key(c.now_ms), c.expected) << c.what;
}

TEST(AuthCredential, UsableKeyReadsTheWallClock) {
    // The clock is read before both calls, so a slow run can't bring back the token that ended at
    // now - 1, and the other one has a minute to spare.
    const auto now = unix_time_ms_now();
    EXPECT_EQ((Cred{Cred::OAuth{"a", "r", now + 60'000, {}, {}}}.usable_api_key()), "a");
    EXPECT_EQ((Cred{Cred::OAuth{"a", "r", now - 1, {}, {}}}.usable_api_key()), std::nullopt);
}

TEST(AuthCredential, ReadsEveryKindAndWritesTypeFirst) {
    struct Case {
        std::string_view text;
        Cred expected;
        std::string_view written;
    };
    // Members may come in any order and unknown ones are dropped on writing. A null token_url
    // reads like a missing one and is not written. The largest 64-bit expiry must survive the
    // round trip, and a service key may lack every field except its type.
    const Case cases[] = {
        {R"({"key":"sk","type":"api_key"})", Cred{Cred::ApiKey{"sk"}}, R"({"type":"api_key","key":"sk"})"},
        {R"({"type":"api_key","key":"sk","token":"x","extra":{"a":[1]}})", Cred{Cred::ApiKey{"sk"}},
         R"({"type":"api_key","key":"sk"})"},
        {R"({"type":"o_auth","access_token":"a","refresh_token":"r","expires":-3,"token_url":null})",
         Cred{Cred::OAuth{"a", "r", -3, {}, {}}}, R"({"type":"o_auth","access_token":"a","refresh_token":"r","expires":-3})"},
        {R"({"type":"o_auth","client_id":"c","token_url":"","expires":9223372036854775807,"refresh_token":"r","access_token":"a"})",
         Cred{Cred::OAuth{"a", "r", std::numeric_limits<std::int64_t>::max(), "", "c"}},
         R"({"type":"o_auth","access_token":"a","refresh_token":"r","expires":9223372036854775807,"token_url":"","client_id":"c"})"},
        {R"({"type":"aws_credentials","access_key_id":"k","secret_access_key":"s","region":"r"})",
         Cred{Cred::AwsCredentials{"k", "s", {}, "r"}},
         R"({"type":"aws_credentials","access_key_id":"k","secret_access_key":"s","region":"r"})"},
        {R"({"type":"bearer_token","token":""})", Cred{Cred::BearerToken{""}}, R"({"type":"bearer_token","token":""})"},
        {R"({"type":"service_key"})", Cred{Cred::ServiceKey{}}, R"({"type":"service_key"})"},
        {R"({"type":"service_key","client_id":"i","client_secret":"s","token_url":"t","service_url":"u"})",
         Cred{Cred::ServiceKey{"i", "s", "t", "u"}},
         R"({"type":"service_key","client_id":"i","client_secret":"s","token_url":"t","service_url":"u"})"},
    };
    for (const auto& c : cases) {
        auto r = read(c.text);
        // Stops at the first text that fails to read, because the lines below dereference the
        // result.
        ASSERT_TRUE(r) << c.text << ": " << r.error().to_string();
        EXPECT_EQ(*r, c.expected) << c.text;
        EXPECT_EQ(write(*r), c.written);
    }
}

TEST(AuthCredential, RejectsWhatIsNotACredential) {
    // Each row breaks one rule. Type names and member names match by exact case, and a repeated
    // known member is refused even when both values agree. The expiry must be written as an
    // integer that fits 64 signed bits: 1.5, 1e3 and the string "1" fail, and so does
    // 9223372036854775808, one above the maximum. A service key field may be missing, but a
    // present one must be a string.
    const std::string_view cases[] = {
        R"("sk-1")",
        "null",
        "5",
        "true",
        R"(["api_key","sk"])",
        R"({"key":"sk"})",
        R"({"type":"api_key","type":"api_key","key":"sk"})",
        R"({"type":"oauth","access_token":"a","refresh_token":"r","expires":1})",
        R"({"type":"API_KEY","key":"sk"})",
        R"({"type":"Api_key","key":"sk"})",
        R"({"type":0,"key":"sk"})",
        R"({"type":"api_key"})",
        R"({"type":"api_key","key":null})",
        R"({"type":"api_key","key":"a","key":"b"})",
        R"({"type":"api_key","key":5})",
        R"({"type":"api_key","Key":"sk"})",
        R"({"type":"o_auth","access_token":"a","refresh_token":"r","expires":"1"})",
        R"({"type":"o_auth","access_token":"a","refresh_token":"r","expires":1.5})",
        R"({"type":"o_auth","access_token":"a","refresh_token":"r","expires":1e3})",
        R"({"type":"o_auth","access_token":"a","refresh_token":"r","expires":9223372036854775808})",
        R"({"type":"o_auth","access_token":"a","refresh_token":"r"})",
        R"({"type":"aws_credentials","access_key_id":"k"})",
        R"({"type":"service_key","client_id":5})",
    };
    for (auto text : cases) EXPECT_FALSE(read(text)) << text;
}

}  // namespace
