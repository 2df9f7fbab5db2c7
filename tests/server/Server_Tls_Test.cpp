// The server's connections under TLS: a request over TLS is answered whatever pieces its bytes
// come in, plain frames only for the folders that allow them (refusals logged), the handshake
// only with TLS 1.2 and up, and a ClientHello on a server without a certificate is turned away.

#include "server/Server_Fixture.h"

#include "net/Little_Endian.h"
#include "net/Sockets.h"
#include "net/Tls_Authority.h"
#include "net/Tls_Sockets.h"

#include <openssl/ssl.h>

namespace {

// 86400 seconds, the unit of the two offsets given with each certificate below.
constexpr int64_t Day = 24 * 3600;

class Server_Tls_Test : public Server_Test {
protected:
    Server_Tls_Test()
    {
        std::string error;
        EXPECT_TRUE(Make_Tls_Authority({"test CA", {}, -Day, 10 * Day}, File("ca.key"), File("ca.crt"), error))
            << error;
        EXPECT_TRUE(Issue_Tls_Certificate(File("ca.key"), File("ca.crt"), {"server", {"127.0.0.1"}, -Day, 10 * Day},
                                          File("server.key"), File("server.crt"), error))
            << error;
    }
    // Keys and certificates all live in temp_'s folder, so the issuing code and the server
    // settings get the same paths.
    std::string File(const std::string& name) const { return (temp_.Path() / name).string(); }
    // Points the server at the issued certificate and key. The folders in plain go to
    // Plain_Folders. The first test passes only Other_Folder and then expects plain frames for
    // Test_Folder to be refused.
    void Start_Tls(std::vector<std::u16string> plain = {})
    {
        Start([&](TqServer_Settings& settings) {
            settings.Tls_Certificate = File("server.crt");
            settings.Tls_Key = File("server.key");
            settings.Plain_Folders = plain;
        });
    }
    // One "Get Online Users List" request, sealed under the folder's key and wrapped in a request
    // frame that names the folder. The server needs both the folder name and the key to answer it.
    std::string Online_Users_Frame(const std::u16string& folder)
    {
        Request_Writer request;
        request.Request(u"Get Online Users List");
        request.End_Request();
        return Build_Request_Frame(folder, request.Sealed(Key(folder)));
    }
    // Sends a request frame over TLS, each send `piece` bytes, and reads the answer's first block.
    bool Tls_Request(const std::u16string& folder, size_t piece)
    {
        // A plain TCP connection is upgraded afterwards. Any result other than Secure fails the
        // test here, before a byte of the frame is sent.
        int32_t socket = Socket_Connect("127.0.0.1", Port(), false, "");
        std::string error;
        if (Socket_Start_Tls(socket, {"127.0.0.1", File("ca.crt")}, 5000, error) != TqTls_Start::Secure) {
            ADD_FAILURE() << error;
            return false;
        }
        const std::string frame = Online_Users_Frame(folder);
        // With piece 3, a 100-byte frame goes as 33 sends of 3 bytes and a last send of 1. With 1
        // << 20, it goes in one send.
        for (size_t at = 0; at < frame.size(); at += piece)
            Socket_Send(socket, frame.data() + at, int32_t(std::min(piece, frame.size() - at)));
        char head[8];
        // The answer starts with "ORV!" and then a 4-byte little-endian payload size. The && chain
        // stops at the first read or check that fails.
        bool answered = Socket_Receive_Exact(socket, head, 4, false, 5) && std::string(head, 4) == "ORV!" &&
                        Socket_Receive_Exact(socket, head + 4, 4, false, 5);
        // When the head failed, the payload is sized 0, and the && below skips the read.
        std::string payload(answered ? Get_Value<uint32_t>(reinterpret_cast<const uint8_t*>(head + 4)) : 0, '\0');
        answered = answered && Socket_Receive_Exact(socket, payload.data(), int32_t(payload.size()), false, 5);
        Socket_Close(socket, false);
        Answer_Reader answer;
        // True only when the payload opens under the folder's key and holds at least one block.
        return answered && answer.Read_Sealed(payload, Key(folder)) && !answer.Blocks.empty();
    }
};

}  // namespace

TEST_F(Server_Tls_Test, RequestsOverTlsAreAnsweredInAnyPiecesAndPlainOnlyWhereAllowed)
{
    // Other_Folder is the only folder that may still use plain frames.
    Start_Tls({Other_Folder});
    EXPECT_TRUE(Tls_Request(Test_Folder, 1 << 20));
    EXPECT_TRUE(Tls_Request(Test_Folder, 3));

    // The same request that went over TLS above. The refusal logged for Test_Folder shows these
    // batches go as plain frames.
    Request_Writer request;
    request.Request(u"Get Online Users List");
    request.End_Request();
    Answer_Reader answer;
    EXPECT_TRUE(Run_Batch(request, answer, Other_Folder));
    EXPECT_FALSE(Run_Batch(request, answer, Test_Folder));
    EXPECT_TRUE(Log_Has("plain frames for \"Test Folder\" refused"));
}

// The first flight of a client that offers only these protocols and TLS 1.2 suites.
std::string Client_Hello(int min_version, int max_version, const char* suites)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    // Level 0 keeps the old protocols and weak suites in the hello, which OpenSSL's default level
    // would leave out.
    SSL_CTX_set_security_level(context, 0);
    SSL_CTX_set_min_proto_version(context, min_version);
    SSL_CTX_set_max_proto_version(context, max_version);
    SSL_CTX_set_cipher_list(context, suites);
    SSL* ssl = SSL_new(context);
    BIO* out = BIO_new(BIO_s_mem());
    // The read BIO stays empty and the write BIO catches what the client sends. SSL_free below
    // frees both BIOs.
    SSL_set_bio(ssl, BIO_new(BIO_s_mem()), out);
    SSL_set_connect_state(ssl);
    // This writes the ClientHello and then stops, waiting for a reply that never comes. The return
    // value is not needed.
    SSL_do_handshake(ssl);
    // Everything pending is the first flight, the ClientHello record.
    std::string hello(size_t(BIO_ctrl_pending(out)), '\0');
    BIO_read(out, hello.data(), int(hello.size()));
    SSL_free(ssl);
    SSL_CTX_free(context);
    return hello;
}

TEST_F(Server_Tls_Test, OnlyTls12AndUpWithForwardSecretSuitesIsSpoken)
{
    Start_Tls();
    // The first case offers only TLS 1.0 and 1.1. The second offers TLS 1.2 with only RSA
    // key-transport suites, so the server has no forward-secret suite it can pick.
    const struct {
        int min, max;
        const char* suites;
        const char* logged;
    } cases[] = {
        {TLS1_VERSION, TLS1_1_VERSION, "ALL", "TLS: unsupported protocol"},
        {TLS1_2_VERSION, TLS1_2_VERSION, "AES128-GCM-SHA256:AES256-SHA256", "TLS: no shared cipher"},
    };
    for (const auto& c : cases) {
        // A raw client, so the hello bytes reach the server unchanged. Only the server's log is
        // checked, not its reply.
        Wire_Client wire(Port());
        ASSERT_TRUE(wire.Send(Client_Hello(c.min, c.max, c.suites)));
        EXPECT_TRUE(Log_Has(c.logged)) << c.logged;
    }
}

TEST_F(Server_Tls_Test, AClientHelloToAServerWithoutACertificateIsTurnedAway)
{
    // No certificate is set, and every folder is allowed plain frames.
    Start([](TqServer_Settings& settings) { settings.Plain_Folders = {u"*"}; });
    int32_t socket = Socket_Connect("127.0.0.1", Port(), false, "");
    std::string error;
    // Plain_Peer, not Secure, is the client's result when its TLS start meets this server.
    EXPECT_EQ(Socket_Start_Tls(socket, {"127.0.0.1", File("ca.crt")}, 5000, error), TqTls_Start::Plain_Peer) << error;
    EXPECT_TRUE(Log_Has("a TLS connection, but server.ini's [tls] names no usable certificate"));
}
