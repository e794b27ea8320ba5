#include "desktop/context/process_lister.hpp"

#include <boost/process/child.hpp>
#include <boost/process/io.hpp>
#include <boost/process/pipe.hpp>

#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace desktop {

std::optional<std::string> PsProcessLister::list() const {
    namespace bp = boost::process;
    std::error_code ec;
    const std::filesystem::path ps{"/bin/ps"};
    if (!std::filesystem::is_regular_file(ps, ec)) return std::nullopt;
    bp::ipstream output;
    bp::child child(ps.string(), std::vector<std::string>{"-ax", "-o", "command="}, bp::std_out > output,
                    bp::std_err > bp::null, bp::std_in < bp::null, ec);
    if (ec) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>()};
    child.wait(ec);
    if (ec || child.exit_code() != 0) return std::nullopt;
    return text;
}

}  // namespace desktop
