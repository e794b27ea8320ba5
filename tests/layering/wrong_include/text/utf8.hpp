#pragma once

// A lower layer reaching up: the layering check must refuse this tree.
#include "session/session.hpp"
