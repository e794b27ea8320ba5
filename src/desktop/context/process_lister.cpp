#include "desktop/context/process_lister.hpp"

#include "platform/process.hpp"

namespace desktop {

std::optional<std::string> PsProcessLister::list() const {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(program_, ec)) return std::nullopt;
    auto spec = platform::command(program_, args_);
    spec.stderr_mode = platform::Stdio::Null;
    // Output is read while the command runs; one that hangs is ended at the limit and
    // counts as no list at all.
    auto run = platform::run_captured(spec, {}, limit_);
    if (!run || run->timed_out || !run->status || !run->status->success()) return std::nullopt;
    return std::move(run->stdout_bytes);
}

}  // namespace desktop
