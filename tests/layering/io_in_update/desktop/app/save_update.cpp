// An update handler that would take the auth lock on the main thread.
#include "config/auth_storage.hpp"
