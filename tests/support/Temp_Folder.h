#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away.

#include <filesystem>
#include <string>

class Temp_Folder {
public:
    Temp_Folder();
    ~Temp_Folder();
    Temp_Folder(const Temp_Folder&) = delete;
    Temp_Folder& operator=(const Temp_Folder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // A path inside the folder from a UTF-8 name, which "/" may divide (a narrow path is in the
    // ANSI code page on Windows, so a name that is not ASCII comes through here).
    std::filesystem::path Path(const std::string& name) const;
    // The folder as the system's folder texts have it: UTF-16 with the platform's trailing delimiter.
    std::u16string Folder() const;
    // A path inside the folder, as wide text.
    std::u16string File(const std::string& name) const;

private:
    std::filesystem::path path_;
};
