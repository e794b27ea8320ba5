#pragma once

// The application core in one include: the state, its messages, its tasks and the helpers the
// views share with update.

#include "desktop/app/app_state.hpp"
#include "desktop/app/desktop_message.hpp"
#include "desktop/app/desktop_task.hpp"
#include "desktop/common/theme_mode.hpp"
#include "desktop/app/workbench_system.hpp"
