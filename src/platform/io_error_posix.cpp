/*
 * Turns errno values into errors, with ENOENT alone marked as not found.
 */
#include <cerrno>
#include <cstring>

#include "platform/io_error.hpp"

namespace platform {

error::IoError io_error_from_code(int code) { return error::IoError::system(code, code == ENOENT, std::strerror(code)); }

error::IoError io_error_from_error_code(const std::error_code& ec) {
    // Both categories hold errno values here.
    if (ec.category() == std::system_category() || ec.category() == std::generic_category())
        return io_error_from_code(ec.value());
    // Values of other categories are not errno numbers, so strerror would misname them.
    return error::IoError::from_error_code(ec);
}

error::IoError last_io_error() { return io_error_from_code(errno); }

}  // namespace platform
