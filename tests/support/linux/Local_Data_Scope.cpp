/*
 * Sets XDG_DATA_HOME to the given folder through an Env_Scope the object owns. Done returns true
 * unconditionally.
 */
#include "support/Local_Data_Scope.h"

#include "support/Env_Scope.h"

struct Local_Data_Scope::Setting {
    Env_Scope environment;
};

Local_Data_Scope::Local_Data_Scope(const std::filesystem::path& folder) : setting_(std::make_unique<Setting>())
{
    setting_->environment.Set("XDG_DATA_HOME", folder.string());
}

Local_Data_Scope::~Local_Data_Scope() = default;

bool Local_Data_Scope::Done() const { return true; }
