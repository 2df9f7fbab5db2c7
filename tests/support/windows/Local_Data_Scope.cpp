/*
 * Points the current user's "Local AppData" shell folder at the given folder for the object's
 * lifetime, through a Registry_Value_Scope held behind a pointer, and reports through Done whether
 * the value was set.
 */
#include "support/Local_Data_Scope.h"

#include "support/windows/Registry_Value_Scope.h"

struct Local_Data_Scope::Setting {
    explicit Setting(const std::filesystem::path& folder)
        : value(HKEY_CURRENT_USER, User_Shell_Folders, L"Local AppData", folder.wstring())
    {
    }
    Registry_Value_Scope value;
};

Local_Data_Scope::Local_Data_Scope(const std::filesystem::path& folder) : setting_(std::make_unique<Setting>(folder)) {}

Local_Data_Scope::~Local_Data_Scope() = default;

bool Local_Data_Scope::Done() const { return setting_->value.Set_Done(); }
