// TqTls_Channel over OpenSSL with memory BIOs: the SSL object reads what Feed stored and writes
// what Take_Output hands on. Client contexts are kept per CA file or pin, and with them the last
// session of each host, so that the many short request connections of a client resume instead of
// paying for a full handshake each time; a session verified one way is never resumed by a
// connection that must verify another.

#include "net/TqTls_Channel.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace {

// TLS 1.2 suites with ephemeral keys only; every TLS 1.3 suite is forward-secret.
constexpr const char* Tls12_Suites = "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL:!eNULL";
// Fed bytes beyond this are not taken until the channel has read what it holds.
constexpr int Max_Read_Chunk = 1 << 20;

std::string Last_Error_Text()
{
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    if (error == 0)
        return "the connection ended during the handshake";
    const char* reason = ERR_reason_error_string(error);
    return reason ? reason : "error " + std::to_string(error);
}

std::string Verify_Failure_Text(long result)
{
    switch (result) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "the server's certificate has expired";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "the server's certificate is not valid yet";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return "the server's certificate is for another host";
    default:
        return std::string("the server's certificate is not trusted (") + X509_verify_cert_error_string(result) + ")";
    }
}

// A failure that a pin does not change: the certificate's dates and names are checked with one too.
bool Is_Date_Or_Host_Failure(long result)
{
    return result == X509_V_ERR_CERT_HAS_EXPIRED || result == X509_V_ERR_CERT_NOT_YET_VALID ||
           result == X509_V_ERR_HOSTNAME_MISMATCH || result == X509_V_ERR_IP_ADDRESS_MISMATCH;
}

// The SHA-256 of a certificate's DER SubjectPublicKeyInfo; empty when it cannot be encoded.
std::string Key_Pin(X509* certificate)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &der);
    std::string pin(EVP_MAX_MD_SIZE, '\0');
    unsigned int size = 0;
    const bool hashed = length > 0 && EVP_Digest(der, size_t(length), reinterpret_cast<unsigned char*>(pin.data()),
                                                 &size, EVP_sha256(), nullptr) == 1;
    OPENSSL_free(der);
    pin.resize(hashed ? size : 0);
    return pin;
}

bool Is_Address(const std::string& host)
{
    in_addr ignored{};
    return inet_pton(AF_INET, host.c_str(), &ignored) == 1;
}

void Restrict_Protocols(SSL_CTX* context)
{
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_3_VERSION);
    SSL_CTX_set_cipher_list(context, Tls12_Suites);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION | SSL_OP_CIPHER_SERVER_PREFERENCE);
}

class Client_Context;

class OpenSSL_Channel final : public TqTls_Channel {
public:
    OpenSSL_Channel(SSL_CTX* context, bool server, Client_Context* client = nullptr, std::string host = {});
    ~OpenSSL_Channel() override { SSL_free(ssl_); }

    void Feed(const uint8_t* data, size_t size) override;
    void Take_Output(std::string& out) override;
    bool Has_Output() const override { return BIO_ctrl_pending(out_) > 0; }
    TqTls_Result Handshake() override;
    bool Handshake_Done() const override { return SSL_is_init_finished(ssl_) == 1; }
    TqTls_Result Read(void* buffer, size_t size, size_t& got) override;
    bool Write(const void* data, size_t size) override;
    void Shutdown() override;
    std::string Peer_Description() const override;
    const std::string& Failure() const override { return failure_; }

    SSL* Ssl() { return ssl_; }
    const std::string& Host() const { return host_; }
    // A reason known before OpenSSL's own (a pin that does not match).
    void Refuse(const std::string& reason) { failure_ = reason; }

private:
    TqTls_Result Fail(int code);

    SSL* ssl_;
    BIO* in_;
    BIO* out_;
    bool server_;
    Client_Context* client_;
    std::string host_;
    std::string failure_;
};

// A client context per CA file or pin, living as long as the process, with the last session of
// each host.
class Client_Context {
public:
    Client_Context(const std::string& ca_file, const std::string& pin, std::string& error);
    ~Client_Context();
    SSL_CTX* Get() const { return context_; }
    const std::string& Pin() const { return pin_; }

    void Remember(const std::string& host, SSL_SESSION* session);
    // Puts the host's last session on the SSL object, when there is one.
    void Resume(const std::string& host, SSL* ssl);

private:
    SSL_CTX* context_ = nullptr;
    std::string pin_;
    std::mutex mutex_;
    std::map<std::string, SSL_SESSION*> sessions_;
};

int On_New_Session(SSL* ssl, SSL_SESSION* session)
{
    auto* channel = static_cast<OpenSSL_Channel*>(SSL_get_app_data(ssl));
    auto* client = static_cast<Client_Context*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    if (!channel || !client)
        return 0;
    client->Remember(channel->Host(), session);
    return 1;  // the context keeps the reference
}

// The certificate of the presented chain that has the pinned key; null when none has.
X509* Pinned_Certificate(X509_STORE_CTX* store, const std::string& pin)
{
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_untrusted(store);
    for (int i = 0; chain && i < sk_X509_num(chain); ++i)
        if (Key_Pin(sk_X509_value(chain, i)) == pin)
            return sk_X509_value(chain, i);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    return leaf && Key_Pin(leaf) == pin ? leaf : nullptr;
}

// Verifies a pinned server's chain with the pinned certificate as its only anchor, which may be
// the server's own certificate or any CA above it.
int Verify_Pinned(X509_STORE_CTX* store, void* argument)
{
    const auto* client = static_cast<const Client_Context*>(argument);
    SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* channel = ssl ? static_cast<OpenSSL_Channel*>(SSL_get_app_data(ssl)) : nullptr;
    X509* pinned = Pinned_Certificate(store, client->Pin());
    STACK_OF(X509)* anchors = pinned ? sk_X509_new_null() : nullptr;
    int verified = 0;
    if (anchors && sk_X509_push(anchors, pinned) > 0) {
        X509_STORE_CTX_set0_trusted_stack(store, anchors);
        X509_VERIFY_PARAM_set_flags(X509_STORE_CTX_get0_param(store), X509_V_FLAG_PARTIAL_CHAIN);
        verified = X509_verify_cert(store);
        X509_STORE_CTX_set0_trusted_stack(store, nullptr);
    }
    sk_X509_free(anchors);
    if (verified == 1)
        return 1;
    if (!Is_Date_Or_Host_Failure(X509_STORE_CTX_get_error(store))) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
        if (channel)
            channel->Refuse(Tls_Pin_Mismatch);
    }
    return 0;
}

Client_Context::Client_Context(const std::string& ca_file, const std::string& pin, std::string& error) : pin_(pin)
{
    context_ = SSL_CTX_new(TLS_client_method());
    if (!context_) {
        error = Last_Error_Text();
        return;
    }
    Restrict_Protocols(context_);
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    if (!pin_.empty())
        SSL_CTX_set_cert_verify_callback(context_, Verify_Pinned, this);
    else
        SSL_CTX_set_default_verify_paths(context_);
    if (pin_.empty() && !ca_file.empty() && SSL_CTX_load_verify_locations(context_, ca_file.c_str(), nullptr) != 1) {
        error = "the CA file " + ca_file + " cannot be read (" + Last_Error_Text() + ")";
        SSL_CTX_free(context_);
        context_ = nullptr;
        return;
    }
    SSL_CTX_set_app_data(context_, this);
    SSL_CTX_set_session_cache_mode(context_, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(context_, On_New_Session);
}

Client_Context::~Client_Context()
{
    for (auto& [host, session] : sessions_)
        SSL_SESSION_free(session);
    SSL_CTX_free(context_);
}

void Client_Context::Remember(const std::string& host, SSL_SESSION* session)
{
    std::lock_guard lock(mutex_);
    SSL_SESSION*& slot = sessions_[host];
    if (slot)
        SSL_SESSION_free(slot);
    slot = session;
}

void Client_Context::Resume(const std::string& host, SSL* ssl)
{
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(host);
    if (found != sessions_.end())
        SSL_set_session(ssl, found->second);
}

// The client context of a CA file, or of a pin (which makes the CA file moot), made on first use.
Client_Context* Client_Context_For(const TqTls_Client_Options& options, std::string& error)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<Client_Context>> contexts;
    const std::string ca_file = options.Pin.empty() ? options.Ca_File : std::string();
    std::lock_guard lock(mutex);
    auto& slot = contexts[{ca_file, options.Pin}];
    if (!slot || !slot->Get()) {
        slot = std::make_unique<Client_Context>(ca_file, options.Pin, error);
        if (!slot->Get())
            return nullptr;
    }
    return slot.get();
}

OpenSSL_Channel::OpenSSL_Channel(SSL_CTX* context, bool server, Client_Context* client, std::string host)
    : ssl_(SSL_new(context)),
      in_(BIO_new(BIO_s_mem())),
      out_(BIO_new(BIO_s_mem())),
      server_(server),
      client_(client),
      host_(std::move(host))
{
    // An empty input is "wait for more", never the end of the stream.
    BIO_set_mem_eof_return(in_, -1);
    SSL_set_bio(ssl_, in_, out_);
    SSL_set_app_data(ssl_, this);
    if (server_) {
        SSL_set_accept_state(ssl_);
        return;
    }
    SSL_set_connect_state(ssl_);
    X509_VERIFY_PARAM* check = SSL_get0_param(ssl_);
    if (Is_Address(host_)) {
        X509_VERIFY_PARAM_set1_ip_asc(check, host_.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl_, host_.c_str());
        X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(check, host_.c_str(), 0);
    }
    client_->Resume(host_, ssl_);
}

void OpenSSL_Channel::Feed(const uint8_t* data, size_t size)
{
    while (size > 0) {
        const int chunk = int(std::min<size_t>(size, Max_Read_Chunk));
        BIO_write(in_, data, chunk);
        data += chunk;
        size -= size_t(chunk);
    }
}

void OpenSSL_Channel::Take_Output(std::string& out)
{
    const size_t waiting = BIO_ctrl_pending(out_);
    if (waiting == 0)
        return;
    const size_t at = out.size();
    out.resize(at + waiting);
    const int taken = BIO_read(out_, out.data() + at, int(waiting));
    out.resize(at + size_t(std::max(taken, 0)));
}

TqTls_Result OpenSSL_Channel::Fail(int code)
{
    const int error = SSL_get_error(ssl_, code);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
        return TqTls_Result::Want_More;
    if (error == SSL_ERROR_ZERO_RETURN)
        return TqTls_Result::Closed;
    if (failure_.empty()) {
        const long verified = SSL_get_verify_result(ssl_);
        failure_ = !server_ && verified != X509_V_OK ? Verify_Failure_Text(verified) : Last_Error_Text();
    }
    ERR_clear_error();
    return TqTls_Result::Failed;
}

TqTls_Result OpenSSL_Channel::Handshake()
{
    if (Handshake_Done())
        return TqTls_Result::Done;
    const int code = SSL_do_handshake(ssl_);
    return code == 1 ? TqTls_Result::Done : Fail(code);
}

TqTls_Result OpenSSL_Channel::Read(void* buffer, size_t size, size_t& got)
{
    got = 0;
    if (!Handshake_Done()) {
        const TqTls_Result state = Handshake();
        if (state != TqTls_Result::Done)
            return state;
    }
    if (size == 0)
        return TqTls_Result::Want_More;
    const int code = SSL_read_ex(ssl_, buffer, size, &got);
    return code == 1 ? TqTls_Result::Done : Fail(code);
}

bool OpenSSL_Channel::Write(const void* data, size_t size)
{
    size_t written = 0;
    if (size == 0)
        return true;
    if (SSL_write_ex(ssl_, data, size, &written) == 1 && written == size)
        return true;
    Fail(0);
    return false;
}

void OpenSSL_Channel::Shutdown()
{
    if (Handshake_Done())
        SSL_shutdown(ssl_);
    ERR_clear_error();
}

std::string OpenSSL_Channel::Peer_Description() const
{
    std::string text = std::string(SSL_get_version(ssl_)) + " " + SSL_get_cipher_name(ssl_);
    if (SSL_session_reused(ssl_))
        text += " (resumed)";
    if (X509* certificate = SSL_get0_peer_certificate(ssl_)) {
        char subject[256] = {};
        X509_NAME_oneline(X509_get_subject_name(certificate), subject, sizeof subject);
        text += std::string(", certificate ") + subject;
    }
    return text;
}

class OpenSSL_Server_Context final : public TqTls_Server_Context {
public:
    explicit OpenSSL_Server_Context(SSL_CTX* context) : context_(context) {}
    ~OpenSSL_Server_Context() override { SSL_CTX_free(context_); }
    std::unique_ptr<TqTls_Channel> New_Channel() override
    {
        return std::make_unique<OpenSSL_Channel>(context_, true);
    }

private:
    SSL_CTX* context_;
};

}  // namespace

std::shared_ptr<TqTls_Server_Context> New_Tls_Server_Context(const std::string& certificate_file,
                                                             const std::string& key_file, std::string& error)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) {
        error = Last_Error_Text();
        return nullptr;
    }
    Restrict_Protocols(context);
    // One ticket is enough for the next connection of the same client.
    SSL_CTX_set_num_tickets(context, 1);
    if (SSL_CTX_use_certificate_chain_file(context, certificate_file.c_str()) != 1) {
        error = "the certificate " + certificate_file + " cannot be used (" + Last_Error_Text() + ")";
    } else if (SSL_CTX_use_PrivateKey_file(context, key_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
               SSL_CTX_check_private_key(context) != 1) {
        error = "the key " + key_file + " cannot be used (" + Last_Error_Text() + ")";
    } else {
        return std::make_shared<OpenSSL_Server_Context>(context);
    }
    SSL_CTX_free(context);
    return nullptr;
}

std::unique_ptr<TqTls_Channel> New_Tls_Client_Channel(const TqTls_Client_Options& options, std::string& error)
{
    Client_Context* client = Client_Context_For(options, error);
    if (!client)
        return nullptr;
    return std::make_unique<OpenSSL_Channel>(client->Get(), false, client, options.Host);
}

bool Tls_Chain_Pins(const std::string& certificate_file, std::vector<std::string>& pins, std::string& error)
{
    pins.clear();
    FILE* file = std::fopen(certificate_file.c_str(), "r");
    if (!file) {
        error = "cannot read the certificate " + certificate_file;
        return false;
    }
    ERR_clear_error();
    while (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) {
        pins.push_back(Key_Pin(certificate));
        X509_free(certificate);
    }
    std::fclose(file);
    // The file's end reads as "no start line"; anything else is a certificate that did not parse.
    const unsigned long last = ERR_peek_last_error();
    const bool at_end = ERR_GET_LIB(last) == ERR_LIB_PEM && ERR_GET_REASON(last) == PEM_R_NO_START_LINE;
    ERR_clear_error();
    if (!at_end || pins.empty() || std::find(pins.begin(), pins.end(), std::string()) != pins.end()) {
        error = "the certificate file " + certificate_file + " does not hold certificates only";
        pins.clear();
        return false;
    }
    return true;
}
