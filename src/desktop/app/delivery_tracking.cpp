/*
 * Follows one prompt from dispatch to its outcome as a single variant state. The readers answer
 * from whichever alternative is held and give an empty value when it has nothing to tell. The
 * transitions build the next alternative from those readers and then replace the state, so what a
 * later step needs must be carried over explicitly. The usual path is dispatch, accept, then
 * await_write once per reload, ending in a settle call or give_up.
 */
#include "desktop/app/delivery_tracking.hpp"

#include "desktop/app/task_results.hpp"

namespace desktop {
namespace {

// Static storage lets the readers return a reference even when the state holds no such value.
const std::optional<std::string> kNoDeliveryText;

// Joins several lambdas into one visitor. A lambda for an exact type is preferred over the generic
// one, which catches the remaining alternatives.
template <class... F>
struct DeliveryVisitor : F... {
    using F::operator()...;
};

}  // namespace

// The view points into state and ends with the next transition, so callers that change state copy
// it first. A dispatch that is no longer followed awaits nothing.
std::optional<std::string_view> DeliveryTracking::awaited_prompt() const {
    using Text = std::optional<std::string_view>;
    return std::visit(DeliveryVisitor{
                          [](const delivery::Dispatching& s) { return s.followed ? Text(s.prompt.text) : Text(); },
                          [](const delivery::Accepted& s) { return s.prompt ? Text(*s.prompt) : Text(); },
                          [](const delivery::AwaitingWrite& s) { return Text(s.prompt); },
                          [](const auto&) { return Text(); },
                      },
                      state);
}

const std::optional<std::string>& DeliveryTracking::awaited_session_path() const {
    // The lambdas spell out the reference return type; otherwise each would return a copy and the
    // method a reference to a temporary.
    return std::visit(DeliveryVisitor{
                          [](const delivery::Dispatching& s) -> const std::optional<std::string>& {
                              return s.followed ? s.prompt.session : kNoDeliveryText;
                          },
                          [](const delivery::Accepted& s) -> const std::optional<std::string>& { return s.session_path; },
                          [](const delivery::AwaitingWrite& s) -> const std::optional<std::string>& {
                              return s.session_path;
                          },
                          [](const auto&) -> const std::optional<std::string>& { return kNoDeliveryText; },
                      },
                      state);
}

const std::optional<std::string>& DeliveryTracking::awaited_session_id() const {
    if (const auto* s = std::get_if<delivery::Accepted>(&state)) return s->session_id;
    if (const auto* s = std::get_if<delivery::AwaitingWrite>(&state)) return s->session_id;
    return kNoDeliveryText;
}

std::uint8_t DeliveryTracking::awaited_reloads() const {
    const auto* s = std::get_if<delivery::AwaitingWrite>(&state);
    return s ? s->reloads : 0;
}

const std::optional<std::string>& DeliveryTracking::running_session() const {
    const auto* s = std::get_if<delivery::Running>(&state);
    return s ? s->session : kNoDeliveryText;
}

// Points into state as well. A prompt still being dispatched counts, so fail can keep it for a
// retry; once accepted it no longer does.
const QueuedPrompt* DeliveryTracking::failed_prompt() const {
    return std::visit(DeliveryVisitor{
                          [](const delivery::Idle& s) { return s.retry ? &*s.retry : nullptr; },
                          [](const delivery::Dispatching& s) { return &s.prompt; },
                          [](const delivery::Running& s) { return s.retry ? &*s.retry : nullptr; },
                          [](const delivery::NeedsRetry& s) { return s.retry ? &*s.retry : nullptr; },
                          [](const auto&) -> const QueuedPrompt* { return nullptr; },
                      },
                      state);
}

namespace {

// Returns a copy, because the transitions below overwrite the state the pointer refers to.
std::optional<QueuedPrompt> delivery_retry_of(const DeliveryTracking& tracking) {
    const QueuedPrompt* failed = tracking.failed_prompt();
    return failed ? std::optional(*failed) : std::nullopt;
}

}  // namespace

void DeliveryTracking::dispatch(QueuedPrompt prompt) { state = delivery::Dispatching{std::move(prompt)}; }

// The prompt never left, so the state is idle with the prompt kept for a retry.
void DeliveryTracking::refuse(QueuedPrompt prompt) { state = delivery::Idle{std::move(prompt)}; }

void DeliveryTracking::fail() { state = delivery::NeedsRetry{delivery_retry_of(*this)}; }

void DeliveryTracking::accept(const RpcPromptAccepted& accepted) {
    // Still a view into the old state; the new string is made before the assignment replaces it.
    const auto prompt = awaited_prompt();
    state = delivery::Accepted{prompt ? std::optional<std::string>(*prompt) : std::nullopt, accepted.session_path,
                               accepted.session_id};
}

// Needs an awaited prompt, since the optional is dereferenced unchecked. The count grows by one
// per call: 1 after Accepted, which has no count, then 2.
void DeliveryTracking::await_write() {
    state = delivery::AwaitingWrite{std::string(*awaited_prompt()), awaited_session_path(), awaited_session_id(),
                                    static_cast<std::uint8_t>(awaited_reloads() + 1)};
}

// Also needs an awaited prompt. The retry is bound to the awaited session, or to the selected one
// when no path is known.
void DeliveryTracking::give_up(const std::optional<std::string>& selected) {
    const std::optional<std::string>& path = awaited_session_path();
    state = delivery::NeedsRetry{QueuedPrompt{std::string(*awaited_prompt()), path ? path : selected, std::nullopt}};
}

void DeliveryTracking::settle_idle() { state = delivery::Idle{delivery_retry_of(*this)}; }

void DeliveryTracking::settle_needs_retry() { state = delivery::NeedsRetry{delivery_retry_of(*this)}; }

void DeliveryTracking::settle_running(std::optional<std::string> session) {
    state = delivery::Running{std::move(session), delivery_retry_of(*this)};
}

// Stays in Running and keeps the retry; only the session to poll is forgotten.
void DeliveryTracking::stop_polling() {
    if (auto* running = std::get_if<delivery::Running>(&state)) running->session.reset();
}

void DeliveryTracking::reset_thread() {
    if (auto* dispatching = std::get_if<delivery::Dispatching>(&state)) {
        // The request is still out, so its prompt is kept for a possible failure, but the readers
        // stop reporting it as awaited. In other states a stored retry survives the change to
        // idle.
        dispatching->followed = false;
        return;
    }
    settle_idle();
}

}  // namespace desktop
