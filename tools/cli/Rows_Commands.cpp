// orv-cli rows ...: row streams of the application's schema tables.

#include "tools/cli/Cli_Command.h"

#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "net/TqMemoryStream.h"
#include "platform/Fs_Path.h"
#include "platform/TqClipboard.h"
#include "platform/Unicode.h"

#include <filesystem>
#include <memory>

namespace {

int Rows_Dump(const Cli_Args& args);

const Cli_Command Dump_Command{
    "rows dump", "TABLE FILE",
    "print a row stream of a schema table (e.g. \"ORV_Application Updates\") as clipboard text with titles",
    Rows_Dump};

int Rows_Dump(const Cli_Args& args)
{
    if (args.size() != 2)
        return Cli_Usage(Dump_Command);
    TqScm scm;
    Define_App_Schema(scm);
    const std::u16string table_name = Utf8_To_Wide(args[0]);
    if (!scm.FindTable(table_name))
        return Cli_Fail("the application schema has no table \"" + args[0] + "\"");
    // An empty file is a stream of no rows; a memory stream does not load one.
    std::error_code error;
    const bool no_rows = std::filesystem::file_size(Utf8_Fs_Path(args[1]), error) == 0 && !error;
    TqMemoryStream rows;
    if (!no_rows && !rows.Load_From_File(Utf8_To_Wide(args[1]), true))
        return Cli_Fail("cannot read " + args[1]);

    std::unique_ptr<TqTable> table = Create_Table(table_name);
    // Every column is shown, inner fields too.
    table->TableAccess = qe_ReadOnly_No_Hidden;
    const int64_t record = table->Calc_Single_Row_SizeInBytes(true);
    if (rows.GetSize() % record != 0)
        return Cli_Fail(args[1] + " holds " + std::to_string(rows.GetSize()) + " bytes, not a whole number of " +
                        std::to_string(record) + "-byte records of \"" + args[0] + "\"");
    rows.SetPosition(0);
    if (!no_rows && !table->Load_Rows_From_Stream(rows, true, rows.GetSize()))
        return Cli_Fail("cannot load the rows of " + args[1]);

    table->Copy_To_Clipboard(0, table->RowCount() - 1, false, true, nullptr);
    std::u16string text = Clipboard().Get_Text();
    if (no_rows)
        text.resize(text.find(u"\r\n") + 2);  // the title line only: the table's one row is its default
    const std::string bytes = Wide_To_Utf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}

const Cli_Registrar Dump_Registrar(Dump_Command);

}  // namespace
