/*
 * Saves each variable's prior value before Set changes it, and restores the saved values in
 * reverse order when the scope ends.
 */
#pragma once
// Sets environment variables for one test and restores them afterwards.

#include "support/Environment.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Env_Scope {
public:
    Env_Scope() = default;
    ~Env_Scope()
    {
        // Reverse order matters when one name is set twice. Its first saved value, the one from
        // before the scope, is restored last and wins.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            Set_Environment(it->first, it->second);
    }
    Env_Scope(const Env_Scope&) = delete;
    Env_Scope& operator=(const Env_Scope&) = delete;

    // An empty optional removes the variable.
    void Set(const std::string& name, std::optional<std::string> value)
    {
        const char* old = std::getenv(name.c_str());
        // An unset variable is saved as nullopt, so restoring removes it again.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Set_Environment(name, value);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
