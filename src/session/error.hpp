/*
 * Carries one failure as a kind together with a payload whose type goes with that kind. The
 * constructors are private, so the static factories are what pairs the two, and they keep them in
 * step. A caller branches on kind() or on a typed accessor, and fail() wraps an error so that a
 * function returning a Result can return it directly.
 */
#pragma once

#include <expected>
#include <string>
#include <variant>

#include "json/error.hpp"
#include "platform/io_error.hpp"
#include "sql/sql_error.hpp"

// The program-wide error: thirteen kinds, each with one display form.
class Error {
public:
    enum class Kind {
        Config,
        Session,
        SessionNotFound,
        Provider,
        Auth,
        Tool,
        Validation,
        Extension,
        Io,
        Json,
        Sqlite,
        Aborted,
        Api,
    };

    static Error config(std::string text) { return Error(Kind::Config, std::move(text)); }
    static Error session(std::string text) { return Error(Kind::Session, std::move(text)); }
    static Error session_not_found(std::string text) { return Error(Kind::SessionNotFound, std::move(text)); }
    // The third argument selects the constructor that stores a TwoTexts, which keeps name and
    // message apart until display.
    static Error provider(std::string name, std::string message) {
        return Error(Kind::Provider, std::move(name), std::move(message));
    }
    static Error auth(std::string text) { return Error(Kind::Auth, std::move(text)); }
    static Error tool(std::string name, std::string message) {
        return Error(Kind::Tool, std::move(name), std::move(message));
    }
    static Error validation(std::string text) { return Error(Kind::Validation, std::move(text)); }
    static Error extension(std::string text) { return Error(Kind::Extension, std::move(text)); }
    static Error io(platform::IoError e) { return Error(Kind::Io, std::move(e)); }
    // Lookup of a name before :: skips functions, so this member named json does not hide the
    // namespace json in its own parameter or in json_error().
    static Error json(json::Error e) { return Error(Kind::Json, std::move(e)); }
    static Error sqlite(sql::SqlError e) { return Error(Kind::Sqlite, std::move(e)); }
    // An abort has no details, but it still holds the string alternative, so its payload has the
    // same type as that of a one-text kind.
    static Error aborted() { return Error(Kind::Aborted, std::string{}); }
    static Error api(std::string text) { return Error(Kind::Api, std::move(text)); }

    Kind kind() const { return kind_; }

    // The kind's display form, e.g. "Configuration error: {}", "Provider error: {}: {}".
    std::string display() const;

    // The text payload of a one-text kind (empty otherwise).
    const std::string& text() const;
    // Null unless the payload has this type: after Error::io(e) this one is set, while
    // json_error() and sql_error() return null. The pointer refers into this object and must not
    // outlive it.
    const platform::IoError* io_error() const { return std::get_if<platform::IoError>(&payload_); }
    const json::Error* json_error() const { return std::get_if<json::Error>(&payload_); }
    const sql::SqlError* sql_error() const { return std::get_if<sql::SqlError>(&payload_); }

private:
    struct TwoTexts {
        std::string name;
        std::string message;
    };
    using Payload = std::variant<std::string, TwoTexts, platform::IoError, json::Error, sql::SqlError>;

    Error(Kind kind, std::string text) : kind_(kind), payload_(std::move(text)) {}
    Error(Kind kind, std::string name, std::string message)
        : kind_(kind), payload_(TwoTexts{std::move(name), std::move(message)}) {}
    Error(Kind kind, platform::IoError e) : kind_(kind), payload_(std::move(e)) {}
    Error(Kind kind, json::Error e) : kind_(kind), payload_(std::move(e)) {}
    Error(Kind kind, sql::SqlError e) : kind_(kind), payload_(std::move(e)) {}

    // Must agree with the alternative held in payload_; a new kind needs a factory that sets both.
    Kind kind_;
    Payload payload_;
};

template <class T>
using Result = std::expected<T, Error>;

// Lifts a lower layer's failure into the program-wide error.
inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }
