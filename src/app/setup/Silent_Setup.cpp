/*
 * Runs setup on the terminal. It sends message boxes to the error stream, builds the schema and
 * the server client, and runs the same start-up steps as the window. It then drives a
 * TSetup_Controller over a TSilent_View with the calls the menu and the pages would make. The view
 * keeps the first error, and every failure prints one line through Fail and returns 1. Without
 * -Install names the category's catalog is printed; with them the named rows are ticked and
 * installed.
 */
#include "app/setup/Silent_Setup.h"

#include "app/setup/Catalog_Categories.h"
#include "app/setup/Setup_Controller.h"
#include "app/setup/Setup_Startup.h"
#include "app/setup/Silent_View.h"
#include "client/TqDB_Client.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "platform/Fs_Path.h"
#include "platform/Message_Box.h"
#include "platform/Paths.h"
#include "platform/Std_Streams.h"
#include "platform/Text.h"
#include "platform/TqApplication.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <filesystem>

namespace {

// Parallel to Listed_Titles: column i reads field Listed_Fields[i] under the heading
// Listed_Titles[i], so "Lastest Update" is printed as "Version".
const char16_t* const Listed_Fields[] = {u"Application Name", u"Lastest Update", u"Size in MB"};
const char* const Listed_Titles[] = {"Application Name", "Version", "Size in MB"};

// Message boxes of the start-up checks (a second copy running) as the error line.
class Error_Line_Host : public TqMessage_Box_Host {
public:
    explicit Error_Line_Host(std::FILE* err) : Err_(err) {}
    bool Show_Message_Box(const TqMessage_Box_Request& request) override
    {
        // Markup is stripped and white space cleaned so that the box's text prints as one error
        // line.
        std::fprintf(Err_, "orv-setup: %s\n", Wide_To_Utf8(Clean_White_Space(Strip_Markup_Tags(request.Text))).c_str());
        return false;
    }

private:
    std::FILE* Err_;
};

// Prints "what: why", or just "what" when why is empty. It returns 1 so that callers can return
// its result as the exit status.
int Fail(std::FILE* err, const std::u16string& what, const std::u16string& why)
{
    const std::u16string line = why.empty() ? what : what + u": " + why;
    std::fprintf(err, "orv-setup: %s\n", Wide_To_Utf8(line).c_str());
    return 1;
}

void Print_Catalog(std::FILE* out, TqTable& catalog)
{
    // Empty(0) is checked first, so an empty catalog prints the notice rather than a header with
    // no rows.
    if (catalog.Empty(0)) {
        std::fprintf(out, "At the moment, There are NO available applications on this catalog.\n");
        return;
    }
    // One vector per row; the column loop appends that column's cell to each row in turn, so each
    // row ends with three cells.
    std::vector<std::vector<std::string>> cells(size_t(catalog.RowCount()));
    size_t widths[3] = {0, 0, 0};
    for (size_t column = 0; column < 3; ++column) {
        // A width starts at its title's length and grows to the longest cell, counted in UTF-16
        // units rather than UTF-8 bytes.
        widths[column] = std::string(Listed_Titles[column]).size();
        for (int32_t row = 0; row < catalog.RowCount(); ++row) {
            cells[size_t(row)].push_back(Wide_To_Utf8(catalog.GetField(Listed_Fields[column], row)));
            widths[column] = std::max(widths[column], Utf8_To_Wide(cells[size_t(row)].back()).size());
        }
    }
    std::fprintf(out, "%-*s  %*s  %*s\n", int(widths[0]), Listed_Titles[0], int(widths[1]), Listed_Titles[1],
                 int(widths[2]), Listed_Titles[2]);
    // printf pads by bytes, so the first column's width is raised by the cell's byte count minus
    // its UTF-16 length. For example, a 5-letter name that takes 7 UTF-8 bytes gets width + 2 and
    // still ends in the same column. The left column is aligned left, the other two right.
    for (const std::vector<std::string>& row : cells)
        std::fprintf(out, "%-*s  %*s  %*s\n", int(widths[0] + row[0].size() - Utf8_To_Wide(row[0]).size()),
                     row[0].c_str(), int(widths[1]), row[1].c_str(), int(widths[2]), row[2].c_str());
}

std::u16string Absolute_Folder(const std::u16string& folder)
{
    std::error_code error;
    // Resolved against the current folder. When that fails, the folder is passed on as it was
    // typed.
    const std::filesystem::path path = std::filesystem::absolute(Fs_Path(folder), error);
    return error ? folder : From_Fs_Path(path);
}

// Ticks the named rows; the first name the catalog lacks, or empty when it has them all.
std::u16string Check_Named_Rows(TSetup_Controller& controller, const std::vector<std::u16string>& names)
{
    // Rows are ticked in the order given. A missing name stops the loop, and the rows ticked
    // before it stay ticked.
    for (const std::u16string& name : names) {
        const int32_t row = controller.Find_Row(name);
        if (row < 0)
            return name;
        controller.Check_Row(row, true);
    }
    return {};
}

int Install(TSetup_Controller& controller, TSilent_View& view, const TSilent_Options& options, std::FILE* out,
            std::FILE* err)
{
    const std::u16string missing = Check_Named_Rows(controller, options.Install);
    if (!missing.empty())
        return Fail(err, u"category " + Utf8_To_Wide(std::to_string(options.Category)) +
                             u" has no application \"" + missing + u"\"", {});
    // The install page is opened before the folder and shortcut choices are set on the
    // controller's options. Without -Folder the controller's own folder choice stays.
    controller.Open_Install_Page();
    if (!options.Folder.empty())
        controller.Folder_Picked(Absolute_Folder(options.Folder));
    controller.Options().Desktop = options.Desktop;
    controller.Options().Menu = !options.No_Menu;
    std::fprintf(out, "Installing into %s\n", Os_Path(controller.Options().Folder).c_str());
    const bool installed = controller.Install_Checked_Applications();
    // Ends any progress bar line, so that the failure or summary line starts on a line of its own.
    view.End_Bar();
    if (!installed)
        return Fail(err, u"installing \"" + controller.Current_Application() + u"\" failed", view.First_Error());
    // Counts the names given: 1 prints "application", 2 prints "applications".
    std::fprintf(out, "Installed %zu application%s.\n", options.Install.size(), options.Install.size() == 1 ? "" : "s");
    return 0;
}

}  // namespace

int Run_Silent_Setup(const TSilent_Options& options, std::FILE* out, std::FILE* err)
{
    Application();
    // Set before Run_Startup_Checks, so a second copy's message box comes out as an error line.
    Set_Message_Box_Host(std::make_shared<Error_Line_Host>(err));
    TqScm schema(nullptr);
    Define_App_Schema(schema);
    TqDB_Client client;
    // The progress bar is drawn only when out is a terminal.
    TSilent_View view(out, Is_Terminal(out));
    // Forwards the status lines to the view and drops the fifth argument.
    const auto sink = [&view](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                              double total, const std::u16string&) { view.Status(purpose, note, position, total); };
    Run_Startup_Checks(true);
    if (!Run_Setup_Startup({&client, &schema, sink}))
        return Fail(err, u"cannot reach the supervisor", view.First_Error());
    TSetup_Controller controller(client, view);
    // Presses the category's menu button as the window would. The custom category also needs its
    // password sent, as its password page does.
    controller.Menu_Click(Menu_Button(options.Category));
    if (options.Category == Category_Custom)
        controller.Password_Continue(options.Password);
    // The bar is ended before the check, so that an error line is not appended to it.
    view.End_Bar();
    // Any error kept while the catalog loaded fails the run, even if the controller went on.
    if (!view.First_Error().empty())
        return Fail(err, u"cannot load the catalog", view.First_Error());
    // With no application names, only the catalog is listed.
    if (options.Install.empty()) {
        Print_Catalog(out, controller.Catalog());
        return 0;
    }
    return Install(controller, view, options, out, err);
}
