#pragma once
// Points the user's local application data folder (where the client keeps its cache) at a folder of
// the test's own while the object lives: XDG_DATA_HOME on Linux, the shell folder's registry value on
// Windows. One implementation per platform folder.

#include <filesystem>
#include <memory>

class Local_Data_Scope {
public:
    explicit Local_Data_Scope(const std::filesystem::path& folder);
    ~Local_Data_Scope();
    Local_Data_Scope(const Local_Data_Scope&) = delete;
    Local_Data_Scope& operator=(const Local_Data_Scope&) = delete;

    // False when the folder could not be put in place.
    bool Done() const;

private:
    struct Setting;
    std::unique_ptr<Setting> setting_;
};
