#pragma once
// The frame's commands: file exit, view, options, security, help and the keys of the main panel.
// Their handlers are declared in callback.h.

#include <span>

#include "app/command_table.h"

std::span<const CommandRow> appCommandRows();
