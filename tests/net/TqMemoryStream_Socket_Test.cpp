/*
 * Drives TqMemoryStream's socket reads and writes against a loopback peer on the local machine.
 * Each test builds a Connection, has the peer send or close, then calls Read_From_Socket,
 * Write_8KB_Packet_To_Socket or Write_Everything_To_Socket. It checks how the stream's size and
 * position move and what the peer receives. Failure cases check that the stream's content is left
 * as it was.
 */
#include "net/TqMemoryStream.h"

#include "net/Loopback_Peer.h"
#include "net/Sockets.h"
#include "support/Test_Bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Members are initialized in declaration order: the peer must listen before the socket connects,
// and the connection must exist before Accept. The destructor closes the client socket.
struct Connection {
    Loopback_Peer peer;
    int32_t socket = Socket_Connect("127.0.0.1", peer.Port(), false, "");
    bool accepted = peer.Accept();

    ~Connection() { Socket_Close(socket, false); }
};

std::string Pattern(size_t size)
{
    // i * 7 + i / 251 shifts the byte sequence every 251 bytes, so a chunk lost, repeated or
    // misplaced shows up in the comparison.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

TEST(Read_From_Socket, GrowsForEachReceiveAndCutsBackToWhatArrived)
{
    Connection connection;
    ASSERT_TRUE(connection.accepted);
    const std::string sent = Pattern(100000);
    ASSERT_TRUE(connection.peer.Send(sent));
    TqMemoryStream stream;
    // 100000 bytes need at least four calls at 32767 bytes each. After every call the size equals
    // the position, so the stream holds only what arrived.
    for (int call = 0; call < 100 && stream.Size() < int64_t(sent.size()); ++call) {
        int64_t before = stream.Position();
        ASSERT_TRUE(stream.Read_From_Socket(connection.socket, 2, 0, false));
        EXPECT_LE(stream.Position() - before, 32767);  // limitation 0 means 32,767
        EXPECT_EQ(stream.Size(), stream.Position());
    }
    EXPECT_EQ(Stream_Content(stream), sent);
}

TEST(Read_From_Socket, HonoursTheLimitation)
{
    struct Case {
        uint16_t limitation;
        int64_t most;
    } cases[] = {{1, 1}, {100, 100}, {32767, 32767}, {32768, 32767}, {65535, 32767}};
    for (const Case& c : cases) {
        Connection connection;
        ASSERT_TRUE(connection.peer.Send(Pattern(40000)));
        TqMemoryStream stream;
        ASSERT_TRUE(stream.Read_From_Socket(connection.socket, 2, c.limitation, false));
        EXPECT_GE(stream.Size(), 1);
        EXPECT_LE(stream.Size(), c.most) << "limitation " << c.limitation;
    }
}

TEST(Read_From_Socket, FillsRoomWithinTheStreamWithoutResizingIt)
{
    Connection connection;
    ASSERT_TRUE(connection.peer.Send("0123456789"));
    TqMemoryStream stream;
    // The stream already has room past position 100, so the 10 bytes land at 100 to 109 and the
    // size stays 50000.
    stream.SetSize(50000);
    stream.SetPosition(100);
    ASSERT_TRUE(stream.Read_From_Socket(connection.socket, 2, 1000, false));
    EXPECT_EQ(stream.Size(), 50000);
    EXPECT_EQ(stream.Position(), 110);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()) + 100, 10), "0123456789");
}

TEST(Read_From_Socket, APeerThatClosesMidTransferLeavesTheStreamAtWhatArrived)
{
    Connection connection;
    const std::string sent = Pattern(5000);
    ASSERT_TRUE(connection.peer.Send(sent));
    connection.peer.Close();
    TqMemoryStream stream;
    stream.Write("head", 4);
    // Read until the peer's close makes a call fail. The stream keeps "head" and every byte sent,
    // and a later failing call does not grow it.
    while (stream.Read_From_Socket(connection.socket, 2, 0, false)) {
    }
    EXPECT_EQ(stream.Size(), stream.Position());
    EXPECT_EQ(Stream_Content(stream), "head" + sent);
    EXPECT_FALSE(stream.Read_From_Socket(connection.socket, 0, 0, false));
    EXPECT_EQ(stream.Size(), 4 + int64_t(sent.size()));
}

TEST(Read_From_Socket, FailsWithoutChangingTheStream)
{
    Connection quiet;
    TqMemoryStream stream;
    stream.Write("abc", 3);
    // Neither a quiet connection nor a socket of -1 may change the stream's content.
    EXPECT_FALSE(stream.Read_From_Socket(quiet.socket, 0, 0, false));  // nothing to read
    int32_t none = -1;
    EXPECT_FALSE(stream.Read_From_Socket(none, 1, 0, false));
    EXPECT_EQ(stream.Size(), 3);

    Connection busy;
    ASSERT_TRUE(busy.peer.Send("data"));
    // With this flag set the read fails, and the existing content must be kept.
    stream.Protected_Memory_Block_Flag = true;  // no room may be made
    EXPECT_FALSE(stream.Read_From_Socket(busy.socket, 2, 0, false));
    stream.Protected_Memory_Block_Flag = false;
    EXPECT_EQ(Stream_Content(stream), "abc");
}

TEST(Write_8KB_Packet_To_Socket, SendsTheStreamIn8KiBPieces)
{
    Connection connection;
    const std::string content = Pattern(20000);
    TqMemoryStream stream;
    stream.Write(content.data(), uint32_t(content.size()));
    stream.SetPosition(0);
    // Each call sends up to 8192 bytes from the position and advances it: 8192, 16384, and then
    // the last 3616 bytes reach 20000.
    for (int64_t expected : {8192, 16384, 20000}) {
        ASSERT_TRUE(stream.Write_8KB_Packet_To_Socket(connection.socket));
        EXPECT_EQ(stream.Position(), expected);
    }
    EXPECT_FALSE(stream.Write_8KB_Packet_To_Socket(connection.socket));  // at the end
    EXPECT_EQ(connection.peer.Receive(content.size()), content);
    int32_t none = 0;
    stream.SetPosition(0);
    EXPECT_FALSE(stream.Write_8KB_Packet_To_Socket(none));
}

TEST(Write_Everything_To_Socket, SendsTheWholeContentWhateverThePosition)
{
    Connection connection;
    TqMemoryStream stream;
    stream.Write("whole frame", 11);
    stream.SetPosition(6);
    // The whole content is sent from offset 0 even though the position is 6. Passing true empties
    // the stream after a send, and an empty stream gives false.
    ASSERT_TRUE(stream.Write_Everything_To_Socket(connection.socket, false));
    EXPECT_EQ(stream.Size(), 11);
    ASSERT_TRUE(stream.Write_Everything_To_Socket(connection.socket, true));
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(connection.peer.Receive(22), "whole framewhole frame");
    EXPECT_FALSE(stream.Write_Everything_To_Socket(connection.socket, false));  // empty
}

TEST(Write_Everything_To_Socket, AFailedSendKeepsTheContent)
{
    Connection connection;
    connection.peer.Close(true);
    TqMemoryStream stream;
    const std::string content = Pattern(65536);
    stream.Write(content.data(), uint32_t(content.size()));
    bool sent = true;
    // Writes to the closed peer may still succeed for a while, so each 64 KiB send is tried up to
    // 50 times. The failing one sets the socket to -1 and keeps the content it could not send.
    for (int i = 0; i < 50 && sent; ++i) {
        sent = stream.Write_Everything_To_Socket(connection.socket, true);
        if (sent)
            stream.Write(content.data(), uint32_t(content.size()));
    }
    EXPECT_FALSE(sent);
    EXPECT_EQ(connection.socket, -1);
    EXPECT_EQ(Stream_Content(stream), content);
}

}  // namespace
