// The byte layouts of the remote-control records, built and read back, with damaged length bytes
// and short records.

#include "app/remote/Kvm_Records.h"

#include <gtest/gtest.h>

namespace {

// Bytes written as text with runs of zeros: Z(n).
std::string Z(size_t n) { return std::string(n, '\0'); }

TEST(Kvm_Records, PeerRequestAndCommandHaveTheirFixedLayout)
{
    const std::string request = Encode_Peer_Request({qe_Session_Start, "kvmControl_Ann", "kvmSession_Ann"});
    const std::string expected_request = "\x03\x0E" "kvmControl_Ann" + Z(36) + "\x0E" "kvmSession_Ann" + Z(36);
    EXPECT_EQ(request, expected_request);
    ASSERT_EQ(request.size(), 103u);

    const std::string command = Encode_Command({"kvmRemote_0101_10:00:00_abc", "WrongPassword"});
    EXPECT_EQ(command, "\x04\x1B" "kvmRemote_0101_10:00:00_abc" + Z(23) + "\x0D" "WrongPassword");
    ASSERT_EQ(command.size(), 66u);

    const auto read = Decode_Peer_Request(request);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Kind, qe_Session_Start);
    EXPECT_EQ(read->Sender, "kvmControl_Ann");
    EXPECT_EQ(read->Session, "kvmSession_Ann");
    EXPECT_EQ(Decode_Command(command)->Command, "WrongPassword");
}

TEST(Kvm_Records, HelloCarriesHostAndMonitors)
{
    Tkvm_Hello hello{"kvmRemote_0912_17:44:24_x1z", "RemoteS1_0912_17:44:24_x1z", "pc",
                     {{0, 0, 1920, 1080}, {1920, -8, 1280, 1024}}, 1};
    const std::string record = Encode_Hello(hello);
    ASSERT_EQ(record.size(), 298u);
    EXPECT_EQ(record.substr(0, 2), "\x02\x1B");
    EXPECT_EQ(record.substr(103, 4), std::string("\x02pc\0", 4));
    EXPECT_EQ(record[168], '\x02');
    EXPECT_EQ(record.substr(169, 32), Z(8) + std::string("\x80\x07\0\0\x38\x04\0\0", 8) +
                                          std::string("\x80\x07\0\0\xF8\xFF\xFF\xFF\x00\x05\0\0\x00\x04\0\0", 16));
    EXPECT_EQ(record.substr(201, 96), Z(96));  // entries beyond the monitors
    EXPECT_EQ(record[297], '\x01');

    const auto read = Decode_Hello(record);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Session, hello.Session);
    EXPECT_EQ(read->Host, "pc");
    EXPECT_EQ(read->Monitors, hello.Monitors);
    EXPECT_EQ(read->Primary, 1);
}

TEST(Kvm_Records, MouseAndKeyRecords)
{
    const std::string mouse = Encode_Mouse({-1, 300, qe_Wheel, -120});
    EXPECT_EQ(mouse, std::string("\xFF\xFF\xFF\xFF\x2C\x01\0\0\x05\x88\xFF\xFF\xFF", 13));
    const auto read = Decode_Mouse(mouse);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->X, -1);
    EXPECT_EQ(read->Y, 300);
    EXPECT_EQ(read->Delta, -120);
    EXPECT_EQ(Encode_Key({65, qe_Left_Shift | qe_Right_Ctrl}), "\x41\x12");
}

TEST(Kvm_Records, ShortRecordsAreNothing)
{
    EXPECT_FALSE(Decode_Peer_Request(Z(102)));
    EXPECT_FALSE(Decode_Command(Z(65)));
    EXPECT_FALSE(Decode_Hello(Z(297)));
    EXPECT_FALSE(Decode_Mouse(Z(12)));
    EXPECT_FALSE(Decode_Key(Z(1)));
    EXPECT_FALSE(Decode_Key(""));
}

TEST(Kvm_Records, LengthBytesAreClampedToTheirField)
{
    // 255 claimed in the sender field and in the command's 13-character field at the record's end.
    std::string command = "\x04\xFF" + std::string(50, 'a') + "\xFF" + std::string(13, 'b');
    const auto read = Decode_Command(command);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Sender, std::string(50, 'a'));
    EXPECT_EQ(read->Command, std::string(13, 'b'));
    // A hello of 298 bytes claiming nine monitors and a 255-character host.
    std::string hello = Encode_Hello({});
    hello[103] = '\xFF';
    hello[168] = '\x09';
    const auto big = Decode_Hello(hello);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Host.size(), 64u);
    EXPECT_EQ(big->Monitors.size(), 8u);
    // Texts longer than a field are cut when written.
    EXPECT_EQ(Decode_Peer_Request(Encode_Peer_Request({1, std::string(60, 'n'), ""}))->Sender.size(), 50u);
    EXPECT_EQ(Read_Short_String("\x05" "ab", 0, 50), "ab");
    EXPECT_EQ(Read_Short_String("\x05", 3, 50), "");
}

TEST(Kvm_Records, ClipboardIsCompressedAboveSevenBytes)
{
    // Three characters (6 bytes) travel as they are; four (8 bytes) compressed with the trailer.
    EXPECT_EQ(Encode_Clipboard(u"abc"), std::string("a\0b\0c\0", 6));
    const std::string four = Encode_Clipboard(u"abcd");
    EXPECT_EQ(four.substr(0, 2), "\x78\x5E");  // zlib at level 4
    EXPECT_EQ(four.substr(four.size() - 8), std::string("\x08\0\0\0\xEF\xCD\xAB\x89", 8));
    for (const std::u16string text : {u"", u"abc", u"abcd", u"Grüße\r\nzweite Zeile €"})
        EXPECT_EQ(Decode_Clipboard(Encode_Clipboard(text)), text);
    // Eight bytes that are not a compressed text are refused; seven plain bytes give 3 characters.
    EXPECT_FALSE(Decode_Clipboard("abcdefgh"));
    EXPECT_EQ(Decode_Clipboard("abcdefg")->size(), 3u);
}

}  // namespace
