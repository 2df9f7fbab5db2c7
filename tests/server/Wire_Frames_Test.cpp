// The frames both ways: what the server parses is what a client builds, and the other way round.

#include "server/wire/Wire_Frames.h"

#include "client/Built_In_Identity.h"
#include "net/TqMemoryStream.h"

#include <gtest/gtest.h>

namespace {

// The same key seals and opens in the tests below.
const std::u16string Key = u"Sixteen or more characters of session key";

TEST(Wire_Frames_Test, RequestHeadCarriesSizeFolderAndChecksum)
{
    const std::string frame = Build_Request_Frame(u"Test Folder", "payload bytes");
    // "payload bytes" is 13 bytes, placed after the fixed head.
    ASSERT_EQ(frame.size(), Request_Head_Size + 13);
    TqRequest_Head head;
    ASSERT_TRUE(Parse_Request_Head(reinterpret_cast<const uint8_t*>(frame.data()), head));
    EXPECT_EQ(head.Payload_Size, 13u);
    EXPECT_EQ(head.Folder, u"Test Folder");
    EXPECT_EQ(head.Checksum, Wire_Checksum("payload bytes", 13));
    // Changing only the first 4 bytes must make parsing fail.
    const std::string other = "SHF!" + frame.substr(4);
    EXPECT_FALSE(Parse_Request_Head(reinterpret_cast<const uint8_t*>(other.data()), head));
}

TEST(Wire_Frames_Test, FolderNamesAreCutToFortyBytes)
{
    const std::u16string long_name(60, u'x');
    const std::string frame = Build_Request_Frame(long_name, "p");
    TqRequest_Head head;
    Parse_Request_Head(reinterpret_cast<const uint8_t*>(frame.data()), head);
    // 60 units in, 40 out: the frame keeps 40 bytes of the name, one per character here.
    EXPECT_EQ(head.Folder, std::u16string(40, u'x'));
}

TEST(Wire_Frames_Test, LoginPartsAreEncipheredEachFromTheStart)
{
    const std::string bytes = Build_Login_Exchange(u"Test Folder", Key, u"kvmControl_Alpha", 46000.5);
    ASSERT_EQ(bytes.size(), Login_Size);
    // The first part deciphers under the login key on its own, as a stream would.
    TqMemoryStream part;
    // The folder part starts after the exchange's first 4 bytes.
    part.Write(bytes.data() + 4, Login_Head_Bytes);
    ASSERT_TRUE(part.Decode(Login_Key));
    // "Test Folder" is 11 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(part.Memory()), 11), "Test Folder");

    TqLogin_Request read;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    Parse_Login_Folder_Part(p + 4, read);
    // The user part needs the session key, while the folder part above is read without it.
    Parse_Login_User_Part(p + 4 + Login_Head_Bytes, Key, read);
    EXPECT_EQ(read.Folder, u"Test Folder");
    EXPECT_EQ(read.Client_Time, 46000.5L);
    EXPECT_EQ(read.User, u"kvmControl_Alpha");
    // The password comes back as Login_Password_Word, though the exchange was built without one.
    EXPECT_EQ(read.Password, Login_Password_Word);
}

TEST(Wire_Frames_Test, MessagesOfOneByteAndOfTheLargestSizeSealAndOpen)
{
    for (const std::string& content : {std::string("x"), std::string(Max_Message_Payload - 1, 'y')}) {
        const std::string payload = Seal_Message(content, 115, Key);
        // At both sizes, the sealed payload is exactly one byte longer than the content.
        EXPECT_EQ(payload.size(), content.size() + 1);
        std::string opened;
        uint8_t type = 0;
        ASSERT_TRUE(Open_Message(payload, Key, opened, type));
        EXPECT_EQ(opened, content);
        EXPECT_EQ(type, 115);
    }
    std::string content;
    uint8_t type = 0;
    // An empty payload does not open.
    EXPECT_FALSE(Open_Message("", Key, content, type));
}

TEST(Wire_Frames_Test, MessageFromAClientNamesItsRecipientInAtMostFiftyUnits)
{
    const std::string frame = Build_Message_From_Client(std::u16string(60, u'n'), "abc");
    // 4 leading bytes, a length byte, 100 bytes for 50 UTF-16 units, then 4 bytes of size and
    // checksum, then the 3 content bytes.
    ASSERT_EQ(frame.size(), 4 + 1 + 100 + 4 + 3u);
    EXPECT_EQ(uint8_t(frame[4]), 50);
    const auto* p = reinterpret_cast<const uint8_t*>(frame.data());
    // 4 + 1 + 100 puts the content size at byte 105 and its checksum at 107.
    EXPECT_EQ(Get_Value<uint16_t>(p + 105), 3);
    EXPECT_EQ(Get_Value<uint16_t>(p + 107), Wire_Checksum("abc", 3));
}

TEST(Wire_Frames_Test, LargeFileFrameRoundTrips)
{
    TqLarge_File_Head head;
    head.Operation = Large_File_Upload;
    head.DB_Folder = u"ORV Supervisor";
    // Larger than 32 bits, so the round trip shows the size field holds it whole.
    head.Size = 34000000000;
    head.Offset = 12345;
    head.Checksum = 0xBEEF;
    head.Time = 46000.75;
    head.User = u"kvmRemote_0101_10:00:00";
    head.Folder = u"Uploaded from Setup";
    head.Name = u"report.pdf";
    const std::string frame = Build_Large_File_Frame(head);
    TqLarge_File_Head read;
    const auto* p = reinterpret_cast<const uint8_t*>(frame.data());
    ASSERT_TRUE(Parse_Large_File_Head(p, read));
    // The names follow the fixed head. Their length comes from the head just parsed.
    ASSERT_EQ(frame.size(), Large_File_Head_Size + read.Names_Bytes());
    Parse_Large_File_Names(p + Large_File_Head_Size, read);
    EXPECT_EQ(read.Operation, head.Operation);
    EXPECT_EQ(read.DB_Folder, head.DB_Folder);
    EXPECT_EQ(read.Size, head.Size);
    EXPECT_EQ(read.Offset, head.Offset);
    EXPECT_EQ(read.Checksum, head.Checksum);
    EXPECT_EQ(read.Time, head.Time);
    EXPECT_EQ(read.User, head.User);
    EXPECT_EQ(read.Folder, head.Folder);
    EXPECT_EQ(read.Name, head.Name);
}

}  // namespace
