#pragma once
// The process's environment as the tests change it: both the C library's copy (getenv) and, on Windows,
// the system's own.

#include <optional>
#include <string>

// Sets a variable; an empty optional removes it.
void Set_Environment(const std::string& name, const std::optional<std::string>& value);
