// The request batch: what is queued, what is refused with which message, and the exact document
// the peer receives.

#include "client/Client_Fixture.h"

#include "data/TqScm.h"
#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "platform/Log.h"
#include "platform/Unicode.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

class Requests_Test : public Client_Test {
protected:
    // Each test starts with the client connected to the scripted peer and reset, so Request_Count
    // starts from zero. It also gets fresh items and numbers tables from Create_Table to queue
    // against.
    Requests_Test()
    {
        Connect_By_Assignment(*client);
        client->Reset();
        items = Create_Table(Items_Table);
        numbers = Create_Table(Numbers_Table);
    }

    // The one request the peer received.
    Peer_Request Only_Request()
    {
        // A count other than one is reported as a failure, but the method still returns. With
        // nothing received it gives an empty Peer_Request, so callers never index an empty vector.
        std::vector<Peer_Request> requests = peer.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? Peer_Request() : requests.front();
    }

    std::unique_ptr<TqTable> items;
    std::unique_ptr<TqTable> numbers;
};

// The document up to the request stamp, and the stamp itself.
struct Split_Document {
    std::string Head;
    double Stamp = 0;
};

// Searches from the end with rfind, so tag-like text earlier in the document cannot be taken for
// the stamp. If the tag is missing, or fewer than eight bytes follow it, the result has an empty
// Head and a zero Stamp, and the caller's comparisons then fail.
Split_Document Split_At_Stamp(const std::string& document)
{
    const std::string tag = "<Client_System_Time Stream_Bytes=\"8\">";
    Split_Document split;
    size_t at = document.rfind(tag);
    if (at == std::string::npos || at + tag.size() + 8 > document.size())
        return split;
    split.Head = document.substr(0, at);
    // memcpy copies the eight raw bytes into the double in host order instead of reading through a
    // possibly misaligned pointer.
    std::memcpy(&split.Stamp, document.data() + at + tag.size(), 8);
    // After the eight stamp bytes, only the short closing tag and CR LF may remain.
    EXPECT_EQ(document.substr(at + tag.size() + 8), "</>\r\n");
    return split;
}

// Every request document sent by the fixture's client opens with these three lines.
const std::string Document_Head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<UserName>tester</>\r\n"
    "<User_Local_Time_Offset>0</>\r\n";

TEST_F(Requests_Test, An_Empty_Batch_Succeeds_Without_A_Connection)
{
    EXPECT_TRUE(client->Execute());
    EXPECT_TRUE(client->Reset());
    EXPECT_TRUE(client->Execute());
    // A batch with a request after them is the first connection the peer accepts.
    client->Get_Online_Users_List(u"");
    ASSERT_TRUE(client->Execute());
    EXPECT_EQ(peer.Connections(), 1);
    EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST_F(Requests_Test, The_Thousand_And_First_Request_Puts_The_Batch_In_The_Critical_State)
{
    // Filling the batch to exactly Max_Requests is still accepted; the next check shows that limit
    // is 1000.
    for (int i = 0; i < TqDB_Client::Max_Requests; ++i)
        client->Get_Online_Users_List(u"");
    EXPECT_EQ(client->Request_Count(), 1000);
    EXPECT_FALSE(client->Critical_Error_Flag);

    // The request past the limit is dropped, not queued, and this overflow is what sets
    // Critical_Error_Flag and posts the message.
    client->Get_Online_Users_List(u"");
    EXPECT_EQ(client->Request_Count(), 1000);
    EXPECT_TRUE(client->Critical_Error_Flag);
    EXPECT_TRUE(Error_Posted(u"DB ERROR: Cannot contain more then 1000 requests !"));

    // Nothing more is queued, and Execute only resets.
    client->Load(items.get(), u"A", u"N");
    EXPECT_EQ(client->Request_Count(), 1000);
    EXPECT_FALSE(client->Execute());
    EXPECT_EQ(client->Request_Count(), 0);
    EXPECT_FALSE(client->Critical_Error_Flag);
    // None of the 1000 queued requests reaches the peer.
    EXPECT_TRUE(peer.Requests().empty());
}

TEST_F(Requests_Test, A_Query_Document_Is_Written_Byte_For_Byte)
{
    // The last argument comes back as the Storage_Attrib of onTable in the document below.
    client->Query(items.get(), true, u"", u"N");
    // Two conditions on the same field with the same gate share one Where, each adding a SameVal.
    // Quotes and angle brackets in the value are written as entities.
    client->Where_SameVal(u"Item Name", u"a<\"b\">", qe_AND);
    client->Where_SameVal(u"Item Name", u"c", qe_AND);
    // A different field opens a new Where. Its OR gate appears as LogicGate on onField, while the
    // AND of the first block is not written.
    client->Where_SameVal(u"Item Key", u"k", qe_OR);
    // The query stays open: Execute closes it before the stamp.
    EXPECT_TRUE(client->Last_Query_Had_Wheres());
    // The stamp read before Execute must be below the stamp sent, so each batch's stamp is later
    // than any read before it.
    const double stamp_before = TqDB_Client::Request_Stamp();
    ASSERT_TRUE(client->Execute());

    Peer_Request request = Only_Request();
    EXPECT_TRUE(request.Checksum_Matches);
    EXPECT_EQ(request.Folder, "Test DB");
    ASSERT_TRUE(request.Document.Parsed);
    Split_Document split = Split_At_Stamp(request.Document.Bytes);
    EXPECT_EQ(split.Head, Document_Head +
                              "<Request>\r\n"
                              "  <Index>0</>\r\n"
                              "  <Command>Query</>\r\n"
                              "  <onTable Storage_Attrib=\"N\">Test Items</>\r\n"
                              "  <Wheres_Group>\r\n"
                              "    <Where>\r\n"
                              "      <onField>Item Name</>\r\n"
                              "      <SameVal>a&lt;&quot;b&quot;&gt;</>\r\n"
                              "      <SameVal>c</>\r\n"
                              "    </>\r\n"
                              "    <Where>\r\n"
                              "      <onField LogicGate=\"OR\">Item Key</>\r\n"
                              "      <SameVal>k</>\r\n"
                              "    </>\r\n"
                              "  </Wheres_Group>\r\n"
                              "</>\r\n");
    EXPECT_GT(split.Stamp, stamp_before);
    // Reading the document back turns the entities into the original characters again.
    EXPECT_EQ(request.Document.Texts("SameVal")[0], u"a<\"b\">");
}

TEST_F(Requests_Test, Conditions_Group_By_Field_Gate_And_Kind)
{
    client->Query(items.get(), false, u"", u"");
    // Extended values travel as binary, shown in the outline as SameVal#10, a ten-byte stream,
    // rather than as text.
    client->Where_SameVal(u"Amount", Extended(2.5), qe_AND_NOT);
    client->Where_SameVal(u"Amount", Extended(7), qe_AND_NOT);
    // Same field, different gate (OR after AND NOT) opens a new Where, so blocks group by field
    // and gate, not by field alone.
    client->Where_SameVal(u"Amount", Extended(9), qe_OR);
    // A spare field always names its gate and its kind.
    client->Where_SameVal(u"Note", u"n", qe_AND);
    client->Close_Query();
    ASSERT_TRUE(client->Execute());

    Peer_Request request = Only_Request();
    // Outline drops attributes and shows binary elements as name#size, so this compares structure
    // and grouping only.
    EXPECT_EQ(request.Document.Outline(),
              "UserName=tester\n"
              "User_Local_Time_Offset=0\n"
              "<Request>\n"
              "  Index=0\n"
              "  Command=Query\n"
              "  onTable=Test Items\n"
              "  <Wheres_Group>\n"
              "    <Where>\n"
              "      onField=Amount\n"
              "      SameVal#10\n"
              "      SameVal#10\n"
              "    </>\n"
              "    <Where>\n"
              "      onField=Amount\n"
              "      SameVal#10\n"
              "    </>\n"
              "    <Where>\n"
              "      onField=Note\n"
              "      SameVal=n\n"
              "    </>\n"
              "  </>\n"
              "</>\n"
              "Client_System_Time#8\n");
}

TEST_F(Requests_Test, Condition_Attributes_Carry_Gates_And_Spare_Kinds)
{
    client->Query(items.get(), false, u"", u"");
    client->Where_SameVal(u"Amount", Extended(2.5), qe_AND_NOT);
    client->Where_SameVal(u"Note", u"n", qe_AND);
    ASSERT_TRUE(client->Execute());

    Peer_Request request = Only_Request();
    std::vector<const Peer_Element*> fields = request.Document.Find("onField");
    ASSERT_EQ(fields.size(), 2u);
    // The Amount field carries only its AND NOT gate. The Note field writes even the AND gate,
    // followed by Custom_Type 0.
    EXPECT_EQ(fields[0]->Arguments, (std::vector<TqXML_Argument>{{"LogicGate", u"AND NOT"}}));
    EXPECT_EQ(fields[1]->Arguments, (std::vector<TqXML_Argument>{{"LogicGate", u"AND"}, {"Custom_Type", u"0"}}));
    std::vector<const Peer_Element*> values = request.Document.Find("SameVal");
    // Ten bytes is one Extended image; decoding it must give 2.5 exactly.
    ASSERT_EQ(values[0]->Bytes.size(), 10u);
    EXPECT_EQ(Extended_From_Bytes(reinterpret_cast<const uint8_t*>(values[0]->Bytes.data())), Extended(2.5));
}

TEST_F(Requests_Test, Keys_And_Attributes_Travel_As_Written)
{
    client->Load(items.get(), u"K1", u"");
    // The numbers key is stored from the text 42 and sent by Delete as a binary PeKey, which
    // decodes to Extended 42, instead of as a text PsKey.
    numbers->SetField(u"Number Key", 0, u"42");
    client->Delete(numbers.get(), u"D");
    client->Move_Records_By_Query(u"Test Items", u'A', u'T');
    client->Where_SameVal(u"Item Key", u"K1");
    // The user list travels verbatim as a PsKey, line breaks included.
    client->Get_Online_Users_List(u"anna\r\nbob");
    ASSERT_TRUE(client->Execute());

    Peer_Request request = Only_Request();
    EXPECT_EQ(request.Commands(), (std::vector<std::u16string>{u"Load", u"Delete", u"Move Records by Query",
                                                                u"Get Online Users List"}));
    // Index numbers the requests in queue order from 0.
    EXPECT_EQ(request.Document.Texts("Index"), (std::vector<std::u16string>{u"0", u"1", u"2", u"3"}));
    EXPECT_EQ(request.Document.Texts("PsKey"), (std::vector<std::u16string>{u"K1", u"anna\r\nbob"}));
    std::vector<const Peer_Element*> key = request.Document.Find("PeKey");
    ASSERT_EQ(key.size(), 1u);
    EXPECT_EQ(Extended_From_Bytes(reinterpret_cast<const uint8_t*>(key[0]->Bytes.data())), Extended(42));
    std::vector<const Peer_Element*> tables = request.Document.Find("onTable");
    // Four requests produce three onTable elements because the users-list request names no table.
    // The Load with an empty attribute gets no arguments.
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_TRUE(tables[0]->Arguments.empty());
    EXPECT_EQ(tables[1]->Arguments, (std::vector<TqXML_Argument>{{"Storage_Attrib", u"D"}}));
    EXPECT_EQ(tables[2]->Arguments, (std::vector<TqXML_Argument>{{"FromAttrib", u"A"}, {"ToAttrib", u"T"}}));
}

TEST_F(Requests_Test, Saving_A_Record_Without_Data_Deletes_It)
{
    items->SetField(u"Item Key", 0, u"K7");
    client->Save(items.get(), u"A");
    ASSERT_TRUE(client->Execute());

    Peer_Request request = Only_Request();
    EXPECT_EQ(request.Commands(), std::vector<std::u16string>{u"Delete"});
    EXPECT_EQ(request.Document.Argument("onTable", "Storage_Attrib"), u"N");
    EXPECT_EQ(request.Document.Texts("PsKey"), std::vector<std::u16string>{u"K7"});
}

TEST_F(Requests_Test, Two_Records_With_Sub_Tables_Are_Refused)
{
    items->SetField(u"Item Key", 0, u"K1");
    // Add(true) gives items a second row, and with two rows the Save with a sub table is refused
    // before anything is queued.
    items->Add(true);
    items->SetField(u"Item Key", 1, u"K2");
    client->Save(items.get(), {numbers.get()}, u"N");
    EXPECT_TRUE(Error_Posted(u"DB ERROR: Cannot Save more then one Primary Record at once"));
    EXPECT_EQ(client->Request_Count(), 0);
}

// Each refusal publishes its message once, queues nothing, and leaves the batch critical.
struct Refusal {
    const char* Name;
    // Receives the fixture's client and both tables, and makes the call that must be refused.
    std::function<void(TqDB_Client&, TqTable& items, TqTable& numbers)> Queue;
    std::u16string Message;
};

class Refusals_Test : public Requests_Test, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals_Test, Publishes_Its_Message_And_Queues_Nothing)
{
    const Refusal& refusal = GetParam();
    // The bound allows one queued request, because the where_* cases first queue a valid Query and
    // only the condition is refused.
    const int32_t queued_before = client->Request_Count();
    refusal.Queue(*client, *items, *numbers);
    ASSERT_EQ(Errors().size(), 1u) << refusal.Name;
    // rfind at position 0 is a prefix test, so text after the message does not fail the case.
    EXPECT_EQ(Errors()[0].rfind(u"DB ERROR: " + refusal.Message, 0), 0u)
        << refusal.Name << ": " << Wide_To_Utf8(Errors()[0]);
    EXPECT_TRUE(client->Critical_Error_Flag);
    EXPECT_LE(client->Request_Count(), queued_before + 1);
    // Critical state makes Execute refuse the batch.
    EXPECT_FALSE(client->Execute());
}

// Each case's lambda runs on fresh fixture tables. A null table and a table with no TableName are
// both refused for the missing name. An empty key, and a text key on the numbers table, share the
// missing-key message.
const Refusal Refusals[] = {
    {"load_without_key", [](TqDB_Client& c, TqTable& t, TqTable&) { c.Load(&t, u"", u"N"); },
     u"Cannot load records without Primary Key"},
    {"load_numeric_key", [](TqDB_Client& c, TqTable&, TqTable& n) { c.Load(&n, u"1", u"N"); },
     u"Cannot load records without Primary Key"},
    {"load_unbound", [](TqDB_Client& c, TqTable&, TqTable&) { TqTable loose; c.Load(&loose, u"1", u""); },
     u"Cannot load records without Table Name"},
    {"save_read_only",
     [](TqDB_Client& c, TqTable& t, TqTable&) {
         // Only one error is posted, so read-only mode is reported instead of the missing key that
         // items also has.
         c.Read_Only_Mode = true;
         c.Save(&t, u"N");
     },
     u"Your user is in READ ONLY mode. You cannot update data."},
    {"save_without_key", [](TqDB_Client& c, TqTable& t, TqTable&) { c.Save(&t, u"N"); },
     u"Cannot save records without Primary Key"},
    {"append_without_key", [](TqDB_Client& c, TqTable&, TqTable& n) { c.Append_Blindly(&n, u"N"); },
     u"Cannot append records without a Primary Key"},
    {"delete_without_key", [](TqDB_Client& c, TqTable& t, TqTable&) { c.Delete(&t, u"N"); },
     u"Cannot delete records without Primary Key"},
    {"delete_unbound", [](TqDB_Client& c, TqTable&, TqTable&) { c.Delete(nullptr, u"N"); },
     u"Cannot delete records without Table Name"},
    {"query_nickname", [](TqDB_Client& c, TqTable& t, TqTable&) { c.Query(&t, false, u"a1!", u""); },
     u"Cannot Remember query result without a Legal Nickname (\"a1!\")"},
    {"move_unknown_table", [](TqDB_Client& c, TqTable&, TqTable&) { c.Move_Records_By_Query(u"Nope", u'A', u'T'); },
     u"Cannot move records without Table Name (Nope)"},
    {"move_bad_attribute",
     [](TqDB_Client& c, TqTable&, TqTable&) { c.Move_Records_By_Query(u"Test Items", u'T', u'A'); },
     u"Cannot move records without declaring legal attributes (Test Items)"},
    {"where_unknown_field",
     [](TqDB_Client& c, TqTable& t, TqTable&) {
         c.Query(&t, false, u"", u"");
         // Colour is not a field of Test Items, so the lookup fails before any value check.
         c.Where_SameVal(u"Colour", u"red");
     },
     u"Cannot add Where statement because the Field \"Colour\" doesn't exists on table \"Test Items\""},
    {"where_kind_mismatch",
     [](TqDB_Client& c, TqTable& t, TqTable&) {
         c.Query(&t, false, u"", u"");
         // Amount holds Extended values, so a text value fails the kind check.
         c.Where_SameVal(u"Amount", u"12");
     },
     u"Cannot add Where statement because the Field \"Amount\" / \"Test Items\" doesn't match String/Binary type."},
    {"load_file_without_name", [](TqDB_Client& c, TqTable&, TqTable&) { c.LoadFile(u"Folder", u"*?", u""); },
     u"Cannot load file without File Name"},
    {"files_list_without_mask", [](TqDB_Client& c, TqTable& t, TqTable&) { c.FilesList(&t, u"Folder", u"", false); },
     u"Cannot list files without Mask"},
};

// Each case's Name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Requests, Refusals_Test, ::testing::ValuesIn(Refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.Name); });

TEST_F(Requests_Test, An_Error_Names_The_Table_Or_The_Client_It_Came_From)
{
    TComponent form(nullptr);
    // A table with an owner is named by the owner's class and its own component name, not by its
    // TableName. The items table is named by its TableName.
    TqTable owned(&form);
    owned.Set_Name(u"Orders");
    owned.TableName = Items_Table;
    owned.GlobalInit();
    client->Publish_Error(u"first", &owned);
    client->Publish_Error(u"second", items.get());

    TqDB_Client named(&form);
    named.Set_Name(u"Main_Client");
    // Sharing the sink sends this second client's messages into the same Errors() list.
    named.rt_SB_Msg_Ptr = client->rt_SB_Msg_Ptr;
    named.Publish_Error(u"third");

    std::vector<std::u16string> errors = Errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], u"DB ERROR: first (TComponent.Orders)");
    EXPECT_EQ(errors[1], u"DB ERROR: second (Test Items)");
    EXPECT_EQ(errors[2], u"DB ERROR: third (conn obj: TComponent.Main_Client)");
}

TEST_F(Requests_Test, A_Disconnected_Client_Cancels_The_Batch)
{
    // A default-constructed client is not connected. Reset returns false, Load queues nothing, and
    // Execute fails, with a single message overall that has no DB ERROR prefix.
    TqDB_Client loose;
    loose.rt_SB_Msg_Ptr = client->rt_SB_Msg_Ptr;
    EXPECT_FALSE(loose.Reset());
    loose.Load(items.get(), u"A", u"N");
    EXPECT_EQ(loose.Request_Count(), 0);
    EXPECT_FALSE(loose.Execute());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], u"You are disconnected from the Server. operation cancelled.");
}

TEST_F(Requests_Test, A_Sink_That_Throws_Is_Dropped_And_The_Batch_Goes_On)
{
    int calls = 0;
    // This sink throws on every call. It is reached only once because the client clears
    // rt_SB_Msg_Ptr after the throw, and Execute still succeeds.
    client->rt_SB_Msg_Ptr = [&](TqTable_Statusbar_Msg_Purpose, const std::u16string&, double, double,
                                const std::u16string&) {
        ++calls;
        throw std::runtime_error("sink");
    };
    client->Get_Online_Users_List(u"");
    EXPECT_TRUE(client->Execute());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(client->rt_SB_Msg_Ptr);
}

TEST_F(Requests_Test, Each_Batch_Sends_The_Next_Stamp)
{
    std::vector<double> stamps;
    for (int i = 0; i < 2; ++i) {
        client->Reset();
        client->Get_Online_Users_List(u"");
        ASSERT_TRUE(client->Execute());
    }
    // Stamps are read only after both requests have reached the peer.
    ASSERT_TRUE(peer.Wait_For([&] { return peer.Requests().size() == 2; }));
    for (const Peer_Request& request : peer.Requests())
        stamps.push_back(Split_At_Stamp(request.Document.Bytes).Stamp);
    // Consecutive batches carry stamps exactly one apart.
    EXPECT_EQ(stamps[1], stamps[0] + 1);
}

}  // namespace
