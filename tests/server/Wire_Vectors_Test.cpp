// The frames and documents the server reads and writes, against the fixed vectors in tests/vectors/;
// the client's tests check the same vectors from its side.

#include "client/Built_In_Identity.h"
#include "net/TqMemoryStream.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "server/requests/Request_Runner.h"
#include "server/requests/TqBatch_Executor.h"
#include "server/requests/TqRequest_Parser.h"
#include "server/storage/Server_Schema.h"
#include "server/storage/TqFile_Store.h"
#include "server/storage/TqFolder_Database.h"
#include "server/wire/Wire_Frames.h"
#include "support/Temp_Folder.h"
#include "support/Test_Bytes.h"
#include "support/Vector_File.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

void Put_File(TqFile_Store& store, const std::u16string& name, const std::string& content, double time)
{
    // The stream is a temporary, so the file is written and closed before its write time is set.
    // Closing it afterwards would change that time again.
    std::ofstream(store.File_Path(u"Shared", name), std::ios::binary) << content;
    // A fixed time, so nothing in the answer depends on when the test runs.
    ASSERT_TRUE(Set_File_Write_Time_UTC(From_Os_Path(store.File_Path(u"Shared", name).string()), time));
}

}  // namespace

TEST(Wire_Vectors, RequestFrameOfTheRequestDocument)
{
    TqMemoryStream payload;
    const std::string document = Vector_Bytes("request_document.xml");
    payload.Write(document.data(), uint32_t(document.size()));
    // Compressed first, then encoded. The vector was made in that order.
    ASSERT_TRUE(payload.Compress(4));
    ASSERT_TRUE(payload.Encode(Vector_Key));
    // Builds the frame and compares it with the stored vector. The lines below then parse the
    // stored bytes on their own.
    Expect_Vector("request_frame.bin", Build_Request_Frame(Vector_Folder, Stream_Content(payload)));

    const std::string frame = Vector_Bytes("request_frame.bin");
    TqRequest_Head head;
    ASSERT_TRUE(Parse_Request_Head(Bytes(frame), head));
    EXPECT_EQ(head.Payload_Size, frame.size() - Request_Head_Size);
    EXPECT_EQ(head.Folder, Vector_Folder);
    // The folder takes bytes 8 to 47, as the last check shows, so the checksum's two bytes sit at
    // 48.
    EXPECT_EQ(head.Checksum, Get_Value<uint16_t>(Bytes(frame) + 48));
    EXPECT_FALSE(Parse_Request_Head(Bytes("SHF!" + frame.substr(4)), head));
    // A longer folder name is cut to its 40 bytes.
    EXPECT_EQ(Build_Request_Frame(std::u16string(60, u'x'), "p").substr(8, 40), std::string(40, 'x'));
}

TEST(Wire_Vectors, LoginExchange)
{
    const std::string exchange = Vector_Bytes("login_exchange.bin");
    ASSERT_EQ(exchange.size(), Login_Size);
    TqLogin_Request login;
    Parse_Login_Folder_Part(Bytes(exchange) + 4, login);
    // As in Wire_Frames_Test, the user part opens with the key and the folder part without it.
    Parse_Login_User_Part(Bytes(exchange) + 4 + Login_Head_Bytes, Vector_Key, login);
    EXPECT_EQ(login.Folder, Vector_Folder);
    EXPECT_EQ(login.Client_Time, 45658.5L);
    EXPECT_EQ(login.User, u"kvmControl_Alpha");
    EXPECT_EQ(login.Password, Login_Password_Word);
}

TEST(Wire_Vectors, LargeFileHead)
{
    const std::string frame = Vector_Bytes("large_file_head.bin");
    TqLarge_File_Head head;
    ASSERT_TRUE(Parse_Large_File_Head(Bytes(frame), head));
    ASSERT_EQ(frame.size(), Large_File_Head_Size + head.Names_Bytes());
    Parse_Large_File_Names(Bytes(frame) + Large_File_Head_Size, head);
    EXPECT_EQ(head.Operation, Large_File_Download);
    EXPECT_EQ(head.DB_Folder, Vector_Folder);
    EXPECT_EQ(head.Size, 25);
    EXPECT_EQ(head.Offset, 0);
    EXPECT_EQ(head.Checksum, 0x1140);  // the local copy's 12 words XORed by hand
    EXPECT_EQ(head.Time, 45000.5);
    EXPECT_EQ(head.User, u"tester");
    EXPECT_EQ(head.Folder, u"Shared");
    EXPECT_EQ(head.Name, u"big.bin");
    // Rebuilding from the parsed head gives the stored bytes again, so build and parse agree both
    // ways.
    EXPECT_EQ(Build_Large_File_Frame(head), frame);
}

TEST(Wire_Vectors, MessageFramesBothWays)
{
    const std::string from_client = Vector_Bytes("message_from_client.bin");
    EXPECT_EQ(Build_Message_From_Client(u"kvmControl_Alpha", Seal_Message("connect me", 110, Vector_Key)), from_client);
    std::string content;
    uint8_t type = 0;
    // "kvmControl_Alpha" is 16 units, or 32 bytes, so the sealed part starts at 4 + 1 + 32 + 4 =
    // 41.
    ASSERT_TRUE(Open_Message(from_client.substr(4 + 1 + 32 + 4), Vector_Key, content, type));
    EXPECT_EQ(content, "connect me");
    EXPECT_EQ(type, 110);
    // The message to a client is only built and compared with the vector.
    Expect_Vector("message_to_client.bin", Build_Message_To_Client(Seal_Message("welcome back", 111, Vector_Key)));
}

TEST(Wire_Vectors, TheAnswerToTheRequestDocument)
{
    Temp_Folder folder;
    TqFolder_Database database(Server_Schema());
    // An in-memory database, so the answer depends on nothing left from earlier runs.
    ASSERT_TRUE(database.Open(":memory:", false));
    TqFile_Store files(folder.Path());
    ASSERT_TRUE(files.Create_Folder(u"Shared"));
    Put_File(files, u"notes.txt", "notes of the server\n", 45600.25);
    Put_File(files, u"readme.txt", "read me\n", 45600.5);
    TqBatch_Context context;
    context.Folder = Vector_Folder;
    context.Database = &database;
    // Every file operation is allowed, whatever folder, name and operation are asked for, against
    // the one store under Vector_Folder.
    context.Grant_Files = [&files](std::u16string_view, std::u16string_view, TqFile_Operation) {
        TqFile_Grant grant;
        grant.Verdict.Allowed = true;
        grant.Store = &files;
        grant.Folder = Vector_Folder;
        return grant;
    };
    context.Peer_Address = "127.0.0.1";
    // A fixed list, so the answer's users match the vector.
    context.Online_Users = [](std::u16string_view) {
        return std::vector<std::u16string>{u"customer", u"kvmControl_Alpha", u"kvmControl_Beta"};
    };

    TqRequest_Parser request;
    const std::string document = Vector_Bytes("request_document.xml");
    // The stored request document is read into the parser's stream unchanged.
    request.Read_XML_MS->Write(document.data(), uint32_t(document.size()));
    ASSERT_TRUE(request.Parse()) << request.Problem();
    TqXML_Processor answer;
    TqBatch_Executor executor(context);
    ASSERT_TRUE(executor.Execute(request, answer)) << executor.Problem();
    // The executor's Fills are read into the answer before it is compared with the stored
    // response.
    ASSERT_TRUE(Read_File_Fills(answer, executor.Fills()));
    Expect_Vector("response_document.xml", Stream_Content(*answer.Write_XML_MS));
}
