// Reads arbitrary bytes as the server's answer to a batch of every kind of table request: a query
// into a private table, a load into a plain table, a delete from a table kept in a big file, the
// online-users list and a file list. Whatever the answer holds, the client must fill only the
// tables it queued, with whole records, and never fail other than by its result.

#include "client/TqDB_Client.h"
#include "data/App_Schema.h"
#include "data/TqPrvTable.h"
#include "data/TqScm.h"
#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "platform/Log.h"

#include <cstdint>
#include <filesystem>

namespace {

struct Fixture {
    Fixture()
    {
        Set_Log_File_Path(std::filesystem::temp_directory_path().u16string() + u"/client_response_fuzz_Log.txt");
        Define_App_Schema(scm);
        TqScmTable& numbers = *scm.Tables.Add();
        numbers.Set_Name(u"Fuzz Numbers");
        TqScmField& key = *numbers.Fields.Add();
        key.Name = u"Number Key";
        key.Kind = qe_Integer;
        query.TableName = App_Updates_Table;
        for (const char16_t* name : {u"Application Name", u"Lastest Update", u"Category"}) {
            TQPrvField* field = query.Fields.Add();
            field->Set_Name(name);
            field->Link_To_Field = name;
        }
        query.GlobalInit();
        updates = Create_Table(App_Updates_Table);
        numbers_table = Create_Table(u"Fuzz Numbers");
        files = Create_Table(Files_List_Table);
        client.Set_IP_Address("127.0.0.1");
        client.TCP_Port = 1;
        client.Profile_DB_Folder = u"Fuzz DB";
        client.SappKey = u"Fuzzing key of sixteen or more characters";
        client.UserName = u"fuzzer";
        client.Connected_Thru_Assignment = true;
        client.Working_Under_Thread = true;  // no message boxes
    }

    void Queue()
    {
        client.Reset();
        client.Query(&query, true, u"", u"");
        client.Close_Query();
        client.Load(updates.get(), u"Editor", u"N");
        numbers_table->SetRField(u"Number Key", 0, 7);
        client.Delete(numbers_table.get(), u"N");
        client.Get_Online_Users_List(u"");
        client.FilesList(files.get(), u"Shared", u"*.*", false);
    }

    TqScm scm{nullptr};
    TqPrvTable query;
    std::unique_ptr<TqTable> updates;
    std::unique_ptr<TqTable> numbers_table;
    std::unique_ptr<TqTable> files;
    TqDB_Client client;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static Fixture fixture;
    fixture.Queue();
    fixture.client.Read_XML_MS->Write(data, uint32_t(size));
    fixture.client.Read_XML_MS->Reduce_Spare_Allocation();
    fixture.client.Parse_Response();
    fixture.client.Reset();
    return 0;
}
