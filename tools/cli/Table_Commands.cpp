// orv-cli query, load, save, delete: records of the schema's tables on the server, printed and read
// as clipboard text (a title line, then one line per row, values separated by TAB).

#include "tools/cli/Cli_Connection.h"
#include "tools/cli/Cli_Table_Text.h"

#include "data/TqPrvTable.h"
#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "platform/Unicode.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Records of ordinary standing ("N"); the other attributes are the server's business.
const std::u16string Normal_Attrib = u"N";

// The comma-separated names of a list option.
std::vector<std::u16string> Names_Of(const std::string& list)
{
    std::vector<std::u16string> names;
    std::stringstream in(list);
    std::string name;
    while (std::getline(in, name, ','))
        if (!name.empty())
            names.push_back(Utf8_To_Wide(name));
    return names;
}

// A table of the application schema showing every column: the whole record, or, with fields, a
// private table of just those (as the catalog page asks for its columns). Nothing, with a problem,
// when the table or a field is unknown.
std::unique_ptr<TqTable> Open_Table(const std::string& name, const std::vector<std::u16string>& fields,
                                    std::string& problem)
{
    const std::u16string table_name = Utf8_To_Wide(name);
    const TqScmTable* scm_table = TqScm::Application()->FindTable(table_name);
    if (!scm_table) {
        problem = "the schema has no table \"" + name + "\"";
        return nullptr;
    }
    std::unique_ptr<TqTable> table;
    if (fields.empty()) {
        table = Create_Table(table_name);
    } else {
        auto query = std::make_unique<TqPrvTable>();
        query->TableName = scm_table->Name();
        for (const std::u16string& field : fields) {
            if (!scm_table->FindField(field)) {
                problem = "table \"" + name + "\" has no field \"" + Wide_To_Utf8(field) + "\"";
                return nullptr;
            }
            TQPrvField* column = query->Fields.AddNew(field, u"", qe_String, false, 0, qe_Edit, false, false, false);
            column->Link_To_Field = field;
        }
        query->GlobalInit();
        table = std::move(query);
    }
    if (table)
        table->TableAccess = qe_ReadOnly_No_Hidden;
    return table;
}

// The value of a numeric field written as text: a plain number, or whatever the field's own
// display form reads back (a status text, a date). False when it is neither.
bool Numeric_Value(const std::u16string& table_name, const std::u16string& field, const std::string& text,
                   Extended& value)
{
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (error == std::errc() && end == last)
        return true;
    std::unique_ptr<TqTable> scratch = Create_Table(table_name);
    if (!scratch || text.empty())
        return false;
    scratch->SetField(field, 0, Utf8_To_Wide(text));
    value = scratch->GetRField(field, 0);
    return !scratch->GetField(field, 0).empty() && value != 0;
}

// Adds FIELD=VALUE conditions to the open query; repeating a field gives alternatives.
bool Add_Conditions(TqDB_Client& client, const std::u16string& table_name, const std::vector<std::string>& conditions,
                    std::string& problem)
{
    const TqScmTable* scm_table = TqScm::Application()->FindTable(table_name);
    for (const std::string& condition : conditions) {
        const size_t equals = condition.find('=');
        const std::u16string field = Utf8_To_Wide(condition.substr(0, equals));
        const std::string text = condition.substr(equals + 1);
        const TqScmField* scm_field = scm_table->FindField(field);
        // An unknown field is the client's to refuse, with its own message.
        if (!scm_field || scm_field->IS_String_Field()) {
            client.Where_SameVal(field, Utf8_To_Wide(text));
            continue;
        }
        Extended value = 0;
        if (!Numeric_Value(table_name, field, text, value)) {
            problem = "\"" + text + "\" is no value of the numeric field \"" + Wide_To_Utf8(field) + "\"";
            return false;
        }
        client.Where_SameVal(field, value);
    }
    return true;
}

int Query(const Cli_Command& command, const Cli_Args& args)
{
    std::string name, fields, sort;
    std::vector<std::string> conditions;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--fields" && i + 1 < args.size())
            fields = args[++i];
        else if (args[i] == "--sort" && i + 1 < args.size())
            sort = args[++i];
        else if (name.empty() && args[i].rfind("--", 0) != 0)
            name = args[i];
        else if (!name.empty() && args[i].find('=') != std::string::npos && args[i].find('=') > 0)
            conditions.push_back(args[i]);
        else
            return Cli_Usage(command);
    }
    if (name.empty())
        return Cli_Usage(command);
    Cli_Connection connection;
    std::string problem;
    std::unique_ptr<TqTable> table = Open_Table(name, Names_Of(fields), problem);
    if (!table)
        return Cli_Fail(problem);
    for (const std::u16string& field : Names_Of(sort))
        if (table->Get_Field_Index(field, false) < 0)
            return Cli_Fail("--sort: \"" + Wide_To_Utf8(field) + "\" is not a column of the result");
    const auto query = [&](TqDB_Client& client) {
        client.Query(table.get(), true, u"", Normal_Attrib);
        if (!Add_Conditions(client, table->Table()->Name(), conditions, problem)) {
            Cli_Fail(problem);
            return false;
        }
        client.Close_Query();
        return true;
    };
    if (const int status = connection.Run_Batch(Cli_Login::Profile_Or_Supervisor, query,
                                                "query of \"" + name + "\" failed"))
        return status;
    if (!sort.empty())
        table->Sort(Names_Of(sort), false);
    return Print_Table_Text(*table);
}

// Load, save and delete work on one record: TABLE and one more argument. Each runs with the
// connection (not yet connected) and an empty table of TABLE.
using Record_Command = int (*)(Cli_Connection& connection, TqTable& table, const Cli_Args& args);

int Run_Record_Command(const Cli_Command& command, const Cli_Args& args, Record_Command run)
{
    if (args.size() != 2)
        return Cli_Usage(command);
    Cli_Connection connection;
    std::string problem;
    std::unique_ptr<TqTable> table = Open_Table(args[0], {}, problem);
    if (!table)
        return Cli_Fail(problem);
    return run(connection, *table, args);
}

int Load(Cli_Connection& connection, TqTable& table, const Cli_Args& args)
{
    const auto load = [&](TqDB_Client& client) {
        client.Load(&table, Utf8_To_Wide(args[1]), Normal_Attrib);
        return true;
    };
    if (const int status = connection.Run_Batch(Cli_Login::Profile_Or_Supervisor, load,
                                                "loading \"" + args[1] + "\" of \"" + args[0] + "\" failed"))
        return status;
    if (table.Empty(0))
        return Cli_Fail("\"" + args[0] + "\" has no record \"" + args[1] + "\"");
    return Print_Table_Text(table);
}

int Save(Cli_Connection& connection, TqTable& table, const Cli_Args& args)
{
    std::ifstream in(args[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in)
        return Cli_Fail("cannot read " + args[1]);
    std::string problem;
    if (!Read_Table_Text(table, text.str(), problem))
        return Cli_Fail(args[1] + ": " + problem);
    const auto save = [&](TqDB_Client& client) {
        client.Save(&table, Normal_Attrib);
        return true;
    };
    if (const int status = connection.Run_Batch(Cli_Login::Profile_Or_Supervisor, save,
                                                "saving into \"" + args[0] + "\" failed"))
        return status;
    std::printf("saved %d rows into \"%s\"\n", table.RowCount(), args[0].c_str());
    return 0;
}

int Delete(Cli_Connection& connection, TqTable& table, const Cli_Args& args)
{
    table.SetCell(0, 0, Utf8_To_Wide(args[1]));
    const auto erase = [&](TqDB_Client& client) {
        client.Delete(&table, Normal_Attrib);
        return true;
    };
    if (const int status = connection.Run_Batch(Cli_Login::Profile_Or_Supervisor, erase,
                                                "deleting \"" + args[1] + "\" of \"" + args[0] + "\" failed"))
        return status;
    std::printf("deleted \"%s\" of \"%s\"\n", args[1].c_str(), args[0].c_str());
    return 0;
}

const Cli_Command Query_Spec{
    "query", "TABLE [--fields F,..] [--sort F,..] [F=V...]",
    "print the records whose fields F equal the values V (a repeated F: any of its values)",
    [](const Cli_Args& args) { return Query(Query_Spec, args); }};
const Cli_Command Load_Spec{"load", "TABLE KEY", "print the record of KEY (and its rows)",
                            [](const Cli_Args& args) { return Run_Record_Command(Load_Spec, args, Load); }};
const Cli_Command Save_Spec{"save", "TABLE FILE", "save the rows of FILE (text as query prints it) as one record",
                            [](const Cli_Args& args) { return Run_Record_Command(Save_Spec, args, Save); }};
const Cli_Command Delete_Spec{"delete", "TABLE KEY", "delete the record of KEY",
                              [](const Cli_Args& args) { return Run_Record_Command(Delete_Spec, args, Delete); }};

const Cli_Registrar Query_Registrar(Query_Spec);
const Cli_Registrar Load_Registrar(Load_Spec);
const Cli_Registrar Save_Registrar(Save_Spec);
const Cli_Registrar Delete_Registrar(Delete_Spec);

}  // namespace
