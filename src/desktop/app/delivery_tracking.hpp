#pragma once

// Where the last dispatched prompt is on its way: one state at a time, each holding only its
// own data. The prompt kept for RetryFailedChatPrompt lives in the states that can have one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "desktop/agent/prompt_route.hpp"

namespace desktop {

struct RpcPromptAccepted;

// A prompt waiting to be sent.
struct QueuedPrompt {
    std::string text;                    // the complete prompt text
    std::optional<std::string> session;  // absent: a new session
    std::optional<PromptRoute> route;    // used when a new session is created
    bool operator==(const QueuedPrompt&) const = default;
};

// The phase the delivery chip shows; in the order of the states below.
enum class DeliveryState : std::uint8_t { Idle, Dispatching, Accepted, AwaitingWrite, Running, NeedsRetry };

namespace delivery {

// Nothing is pending. `retry`: a prompt that failed earlier and can be sent again.
struct Idle {
    std::optional<QueuedPrompt> retry;
    bool operator==(const Idle&) const = default;
};

// The prompt task runs. `prompt` (with its resolved target session) is also the prompt a
// failure leaves for a retry. `followed` becomes false when the thread is reset meanwhile:
// the prompt is then no longer awaited, though the task still reports back.
struct Dispatching {
    QueuedPrompt prompt;
    bool followed = true;
    bool operator==(const Dispatching&) const = default;
};

// The agent acknowledged the prompt; the session and id it named, if any. `prompt` is
// absent only when the thread was reset while the prompt was dispatched.
struct Accepted {
    std::optional<std::string> prompt;
    std::optional<std::string> session_path;
    std::optional<std::string> session_id;
    bool operator==(const Accepted&) const = default;
};

// Reloads have not shown the accepted prompt yet; `reloads` delayed reloads were spent.
struct AwaitingWrite {
    std::string prompt;
    std::optional<std::string> session_path;
    std::optional<std::string> session_id;
    std::uint8_t reloads = 0;
    bool operator==(const AwaitingWrite&) const = default;
};

// The selected session ends with an unanswered user turn. `session` is the one polled; it is
// absent once the polling has ended.
struct Running {
    std::optional<std::string> session;
    std::optional<QueuedPrompt> retry;
    bool operator==(const Running&) const = default;
};

// The last prompt failed, or its session shows an assistant error.
struct NeedsRetry {
    std::optional<QueuedPrompt> retry;
    bool operator==(const NeedsRetry&) const = default;
};

}  // namespace delivery

struct DeliveryTracking {
    std::variant<delivery::Idle, delivery::Dispatching, delivery::Accepted, delivery::AwaitingWrite,
                 delivery::Running, delivery::NeedsRetry>
        state;

    bool operator==(const DeliveryTracking&) const = default;

    DeliveryState phase() const { return static_cast<DeliveryState>(state.index()); }
    // A prompt task runs.
    bool prompt_in_flight() const { return std::holds_alternative<delivery::Dispatching>(state); }
    // The text of the dispatched prompt until it shows up in its session; valid until the
    // state changes.
    std::optional<std::string_view> awaited_prompt() const;
    // The session the awaited prompt went to, and its id once the agent named them.
    const std::optional<std::string>& awaited_session_path() const;
    const std::optional<std::string>& awaited_session_id() const;
    // Delayed reloads spent waiting for the awaited prompt.
    std::uint8_t awaited_reloads() const;
    // The session being polled while its last user turn is unanswered.
    const std::optional<std::string>& running_session() const;
    // The prompt RetryFailedChatPrompt sends again (with its session and route); null when none.
    const QueuedPrompt* failed_prompt() const;

    // The prompt task starts for `prompt` (its session already resolved).
    void dispatch(QueuedPrompt prompt);
    // The prompt failed its checks before dispatch: nothing pending, the prompt kept for a retry.
    void refuse(QueuedPrompt prompt);
    // The prompt task failed: the prompt stays ready for a retry.
    void fail();
    // The prompt task reports the agent's acknowledgement.
    void accept(const RpcPromptAccepted& accepted);
    // One more delayed reload is spent waiting for the awaited prompt.
    void await_write();
    // The wait is given up: the awaited prompt becomes the failed one, for its session, else
    // for `selected`.
    void give_up(const std::optional<std::string>& selected);
    // The states a reload reads from the selected transcript once nothing is awaited; each
    // keeps the prompt left for a retry.
    void settle_idle();
    void settle_needs_retry();
    void settle_running(std::optional<std::string> session);
    // The polling of the running session ends; the phase stays Running.
    void stop_polling();
    // The composer's thread reset: nothing is awaited or running any more. A dispatch still
    // running stops being followed, though its result is still handled.
    void reset_thread();
};

}  // namespace desktop
