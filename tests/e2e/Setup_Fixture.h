#pragma once
// The setup controller on the real server: the supervisor's own client, as the window's main client,
// a recording view, no display, and a home of the test's own (its applications menu, desktop and download folder
// lie in the test's temporary folder), so that installations and shortcuts stay inside it.

#include "app/setup/Setup_Controller.h"
#include "e2e/E2e_Fixture.h"
#include "support/Env_Scope.h"
#include "support/Recording_Setup_View.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Setup_Test : public E2e_Test {
protected:
    Setup_Test();

    // The application names the catalog lists, in its order.
    std::vector<std::u16string> Listed();
    // Ticks the rows of those names (each must be listed).
    void Check(const std::vector<std::u16string>& names);
    // The install folder the tests choose.
    std::filesystem::path Install_Folder() const { return temp_.Path() / "Programs"; }
    std::filesystem::path Home() const { return temp_.Path() / "home"; }
    std::filesystem::path Menu_Group() const { return temp_.Path() / "xdg" / "applications" / "ORV Software"; }
    std::filesystem::path Desktop() const { return Home() / "Desktop"; }
    // Every regular file below the client's local cache.
    std::vector<std::filesystem::path> Cache_Files() const;

    Env_Scope env_;
    std::unique_ptr<TqDB_Client> client_;
    Recording_Setup_View view_;
    std::unique_ptr<TSetup_Controller> setup_;
};

// Runs desktop-file-validate on a desktop entry: empty when it is valid, else what it said.
std::string Desktop_File_Problems(const std::filesystem::path& file);
