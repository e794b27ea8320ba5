#pragma once

#include <expected>
#include <filesystem>
#include <system_error>
#include <string>
#include <variant>

#include "error/io_error.hpp"
#include "error/json_error.hpp"
#include "error/sql_error.hpp"

namespace error {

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
    // A Session error about stored data found damaged (a checksum, an index that does
    // not match its frames); displayed like any Session error.
    static Error damaged_session(std::string text) {
        Error e = session(std::move(text));
        e.damaged_data_ = true;
        return e;
    }
    static Error session_not_found(std::string text) { return Error(Kind::SessionNotFound, std::move(text)); }
    static Error provider(std::string name, std::string message) {
        return Error(Kind::Provider, std::move(name), std::move(message));
    }
    static Error auth(std::string text) { return Error(Kind::Auth, std::move(text)); }
    static Error tool(std::string name, std::string message) {
        return Error(Kind::Tool, std::move(name), std::move(message));
    }
    static Error validation(std::string text) { return Error(Kind::Validation, std::move(text)); }
    static Error extension(std::string text) { return Error(Kind::Extension, std::move(text)); }
    static Error io(IoError e) { return Error(Kind::Io, std::move(e)); }
    static Error json(JsonError e) { return Error(Kind::Json, std::move(e)); }
    static Error sqlite(SqlError e) { return Error(Kind::Sqlite, std::move(e)); }
    static Error aborted() { return Error(Kind::Aborted, std::string{}); }
    static Error api(std::string text) { return Error(Kind::Api, std::move(text)); }

    Kind kind() const { return kind_; }
    // Whether the error reports stored data found damaged (see damaged_session), as
    // opposed to a failure to reach it.
    bool is_damaged_data() const { return damaged_data_; }

    // The kind's display form, e.g. "Configuration error: {}", "Provider error: {}: {}".
    std::string display() const;

    // The text payload of a one-text kind (empty otherwise).
    const std::string& text() const;
    const IoError* io_error() const { return std::get_if<IoError>(&payload_); }
    const JsonError* json_error() const { return std::get_if<JsonError>(&payload_); }
    const SqlError* sql_error() const { return std::get_if<SqlError>(&payload_); }

private:
    struct TwoTexts {
        std::string name;
        std::string message;
    };
    using Payload = std::variant<std::string, TwoTexts, IoError, JsonError, SqlError>;

    Error(Kind kind, std::string text) : kind_(kind), payload_(std::move(text)) {}
    Error(Kind kind, std::string name, std::string message)
        : kind_(kind), payload_(TwoTexts{std::move(name), std::move(message)}) {}
    Error(Kind kind, IoError e) : kind_(kind), payload_(std::move(e)) {}
    Error(Kind kind, JsonError e) : kind_(kind), payload_(std::move(e)) {}
    Error(Kind kind, SqlError e) : kind_(kind), payload_(std::move(e)) {}

    Kind kind_;
    Payload payload_;
    bool damaged_data_ = false;
};

template <class T>
using Result = std::expected<T, Error>;

// Lifts a lower layer's failure into the program-wide error.
inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

// The IO error a standard-library call reported for `path` (the path is kept as the
// error's context; the display form stays the OS message).
inline Error from_error_code(const std::error_code& ec, std::filesystem::path path) {
    return Error::io(IoError::from_error_code(ec).at(std::move(path)));
}

}  // namespace error
