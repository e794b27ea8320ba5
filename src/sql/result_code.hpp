#pragma once

#include "error/sql_error.hpp"

namespace sql {

// Folds a SQLite primary result code into the kind a query error carries.
error::SqlQueryErrorKind fold_result_code(int code);

}  // namespace sql
