// What the platform's TLS client says of a server that speaks only plain frames and of a CA file
// it cannot read.

#include "net/Loopback_Peer.h"
#include "net/Sockets.h"
#include "net/Tls_Sockets.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Tls_Sockets, A_Peer_Without_Tls_Is_Named_As_Such)
{
    Loopback_Peer peer;
    std::thread plain([&] {
        // An old server reads the first word, finds no frame and hangs up.
        if (peer.Accept() && peer.Receive(4).size() == 4)
            peer.Close();
    });
    int32_t socket = Socket_Connect("127.0.0.1", peer.Port(), false, "");
    std::string error;
    EXPECT_EQ(Socket_Start_Tls(socket, {"127.0.0.1", ""}, 5000, error), TqTls_Start::Plain_Peer);
    EXPECT_EQ(error, "the server does not speak TLS");
    EXPECT_LE(socket, 0);
    plain.join();
}

TEST(Tls_Sockets, An_Unreadable_Ca_File_Is_Named)
{
    std::string error;
    EXPECT_EQ(New_Tls_Client_Channel({"127.0.0.1", "Z:/nonexistent/orv-ca.crt"}, error), nullptr);
    EXPECT_EQ(error.rfind("the CA file Z:/nonexistent/orv-ca.crt cannot be read", 0), 0u) << error;
}
