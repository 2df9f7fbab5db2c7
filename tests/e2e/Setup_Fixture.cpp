/*
 * Sets up the setup tests and their helpers. The constructor points HOME and the XDG folders into
 * the test's temporary folder, unsets DISPLAY and creates the home. It then builds the controller
 * over the supervisor's client and the recording view, and sends the client's status lines to that
 * view. The helpers read the catalog's names, tick rows, list the cache and run
 * desktop-file-validate.
 */
#include "e2e/Setup_Fixture.h"

#include "e2e/Child_Program.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"

namespace fs = std::filesystem;

Setup_Test::Setup_Test()
{
    env_.Set("HOME", Home().string());
    env_.Set("XDG_CONFIG_HOME", (temp_.Path() / "config").string());
    env_.Set("XDG_RUNTIME_DIR", temp_.Path().string());
    // Without a display the process searches see every program of the user, not only windows'.
    env_.Set("DISPLAY", std::nullopt);
    fs::create_directories(Home());
    // client_ must exist before the controller is built, since the controller takes *client_.
    client_ = Supervisor_Client();
    setup_ = std::make_unique<TSetup_Controller>(*client_, view_);
    client_->rt_SB_Msg_Ptr = [this](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double at,
                                    double total, const std::u16string&) { view_.Status(purpose, note, at, total); };
}

std::vector<std::u16string> Setup_Test::Listed()
{
    std::vector<std::u16string> names;
    TqPrvTable& catalog = setup_->Catalog();
    // An empty catalog gives an empty list without reading any row.
    if (catalog.Empty(0))
        return names;
    for (int32_t row = 0; row < catalog.RowCount(); ++row)
        names.push_back(catalog.GetField(u"Application Name", row));
    return names;
}

void Setup_Test::Check(const std::vector<std::u16string>& names)
{
    for (const std::u16string& name : names) {
        const int32_t row = setup_->Find_Row(name);
        // A missing name ends Check here, so the names after it stay unticked.
        ASSERT_GE(row, 0) << Wide_To_Utf8(name);
        setup_->Check_Row(row, true);
    }
}

std::vector<fs::path> Setup_Test::Cache_Files() const
{
    std::vector<fs::path> files;
    std::error_code error;
    const fs::path cache = temp_.Path() / "xdg" / "ORV_Cache";
    // Any error, such as a missing cache folder, ends the walk and yields the files found so far.
    for (auto it = fs::recursive_directory_iterator(cache, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_regular_file())
            files.push_back(it->path());
    return files;
}

std::string Desktop_File_Problems(const fs::path& file)
{
    const Program_Result result = Run_Program({"/usr/bin/desktop-file-validate", file.string()});
    // Only a zero status with no output counts as valid, so warnings are reported too.
    if (result.Status == 0 && result.Output.empty())
        return {};
    return "status " + std::to_string(result.Status) + ": " + result.Output + result.Error;
}
