/*
 * Sets the variable, overwriting any value, or unsets it when no value is given.
 */
#include "support/Environment.h"

#include <cstdlib>

void Set_Environment(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}
