#pragma once
// The commands the protective-field page owns, each a row of the command table beside its handler.
// The handlers are declared in callback.h.

#include <span>

#include "app/command_table.h"

std::span<const CommandRow> protectCommandRows();
