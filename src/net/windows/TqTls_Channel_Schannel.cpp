// TqTls_Channel over Schannel, client side only (servers run on Linux). The security context
// reads the records that Feed stored and writes its own into the output; records are deciphered
// in place. Schannel is told to leave the certificate to us: the chain is built against the
// system's store with the CA file's certificates beside it, and the chain's root, the host dialled
// and the validity period are checked here, so that a refusal reads as it does with OpenSSL. With
// a pinned key, the presented certificate that has it is the chain's only anchor instead.
// One credential per CA file and pin lives as long as the process, so Schannel's session cache lets the
// many short request connections of a client resume.

#include "net/TqTls_Channel.h"

#include "net/Socket_System.h"

#define SECURITY_WIN32
// SCH_CREDENTIALS and its TLS parameters.
#define SCHANNEL_USE_BLACKLISTS
#include <windows.h>
#include <subauth.h>
#include <wincrypt.h>
#include <schannel.h>
#include <security.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD Context_Requests = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                   ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION |
                                   ISC_REQ_EXTENDED_ERROR;
constexpr DWORD Client_Protocols = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
// Records are at most 16 KiB plus their overhead; a peer that sends more without completing one
// is not speaking TLS.
constexpr size_t Max_Pending_Input = 1 << 20;
// The most a CA file may hold.
constexpr std::streamsize Max_Ca_File = 4 << 20;

std::string Narrow(const wchar_t* text)
{
    std::string result;
    for (; text && *text; ++text)
        result += *text < 0x80 ? char(*text) : '?';
    return result;
}

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::string Status_Text(SECURITY_STATUS status)
{
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        DWORD(status), 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    return message.empty() ? std::string("error ") + code : message + " (" + code + ")";
}

// Certificates and their store -----------------------------------------------------------------

struct Store_Closer {
    void operator()(void* store) const { CertCloseStore(HCERTSTORE(store), 0); }
};
using Store = std::unique_ptr<void, Store_Closer>;

struct Certificate_Freer {
    void operator()(const CERT_CONTEXT* certificate) const { CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, Certificate_Freer>;

struct Chain_Freer {
    void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, Chain_Freer>;

// The certificates of a PEM file in a memory store; nothing when the file holds none.
Store Load_Pem_Certificates(const std::string& path, std::string& problem)
{
    std::ifstream file(path, std::ios::binary);
    std::string text(size_t(Max_Ca_File), '\0');
    file.read(text.data(), Max_Ca_File);
    text.resize(size_t(file.gcount()));
    if (!file.eof() && file.fail()) {
        problem = "it cannot be opened";
        return nullptr;
    }
    Store store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
    constexpr const char* Begin = "-----BEGIN CERTIFICATE-----";
    constexpr const char* End = "-----END CERTIFICATE-----";
    int count = 0;
    for (size_t at = text.find(Begin); store && at != std::string::npos; at = text.find(Begin, at)) {
        const size_t end = text.find(End, at);
        if (end == std::string::npos)
            break;
        const std::string block = text.substr(at, end + std::strlen(End) - at);
        at = end;
        DWORD size = 0;
        if (!CryptStringToBinaryA(block.data(), DWORD(block.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                                  nullptr, nullptr))
            continue;
        std::vector<BYTE> der(size);
        if (CryptStringToBinaryA(block.data(), DWORD(block.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                                 nullptr, nullptr) &&
            CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, der.data(), size,
                                             CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
            ++count;
    }
    if (count == 0) {
        problem = file ? "it holds no PEM certificate" : "it cannot be opened";
        return nullptr;
    }
    return store;
}

// Host names -----------------------------------------------------------------------------------

bool Same_Text(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A certificate's DNS name against the host: a "*" may only stand for the whole leftmost label of
// a name with at least two labels after it, and then matches exactly one label.
bool Name_Matches(const std::string& pattern, const std::string& host)
{
    if (pattern.rfind("*.", 0) != 0)
        return Same_Text(pattern, host);
    const std::string rest = pattern.substr(1);
    const size_t dot = host.find('.');
    return std::count(rest.begin(), rest.end(), '.') >= 2 && dot != std::string::npos && dot > 0 &&
           Same_Text(host.substr(dot), rest);
}

// Whether the certificate is for the host dialled: a dotted address against its IP addresses,
// a name against its DNS names (or its common name when it has none).
bool Certificate_Is_For(const CERT_CONTEXT* certificate, const std::string& host)
{
    uint32_t address = 0;
    const bool is_address = Parse_Dotted_Address(host, address);
    bool has_dns_name = false;
    const CERT_EXTENSION* extension = CertFindExtension(szOID_SUBJECT_ALT_NAME2, certificate->pCertInfo->cExtension,
                                                        certificate->pCertInfo->rgExtension);
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    if (extension && CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                                         extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size)) {
        bool matched = false;
        for (DWORD i = 0; i < names->cAltEntry && !matched; ++i) {
            const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
            if (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS)
                matched = is_address && entry.IPAddress.cbData == 4 &&
                          std::memcmp(entry.IPAddress.pbData, &address, 4) == 0;
            if (entry.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME) {
                has_dns_name = true;
                matched = !is_address && Name_Matches(Narrow(entry.pwszDNSName), host);
            }
        }
        LocalFree(names);
        if (matched)
            return true;
    }
    if (is_address || has_dns_name)
        return false;
    wchar_t common_name[256] = {};
    CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(szOID_COMMON_NAME), common_name, 256);
    return Same_Text(Narrow(common_name), host);
}

// Verification ---------------------------------------------------------------------------------

std::string Untrusted_Reason(DWORD status)
{
    if (status & CERT_TRUST_IS_PARTIAL_CHAIN)
        return "no trusted authority issued it";
    if (status & CERT_TRUST_IS_UNTRUSTED_ROOT)
        return "its root authority is not trusted";
    if (status & CERT_TRUST_IS_NOT_SIGNATURE_VALID)
        return "a signature in its chain is not valid";
    if (status & CERT_TRUST_IS_REVOKED)
        return "it has been revoked";
    if (status & CERT_TRUST_IS_NOT_VALID_FOR_USAGE)
        return "it is not for servers";
    char text[32];
    std::snprintf(text, sizeof text, "chain status 0x%08lX", static_cast<unsigned long>(status));
    return text;
}

// Why a chain that is trusted is still refused: the leaf is for another host, or one of the first
// count certificates of the chain is outside its validity period.
std::string Host_And_Dates_Refusal(const CERT_CONTEXT* certificate, const std::string& host,
                                   const CERT_SIMPLE_CHAIN& chain, DWORD count)
{
    if (!Certificate_Is_For(certificate, host))
        return "the server's certificate is for another host";
    for (DWORD i = 0; i < count; ++i) {
        const LONG validity = CertVerifyTimeValidity(nullptr, chain.rgpElement[i]->pCertContext->pCertInfo);
        if (validity > 0)
            return "the server's certificate has expired";
        if (validity < 0)
            return "the server's certificate is not valid yet";
    }
    return std::string();
}

// Why the server's certificate is refused, empty when it is accepted: first whether an authority
// we trust issued it, then whether it is for the host, then its validity period.
std::string Verify_Server_Certificate(const CERT_CONTEXT* certificate, HCERTSTORE ca_store, const std::string& host)
{
    // The certificates the server sent, and those of the CA file, are candidates for the chain.
    Store candidates(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
    if (!candidates)
        return "the server's certificate is not trusted (no certificate store)";
    CertAddStoreToCollection(candidates.get(), certificate->hCertStore, 0, 0);
    if (ca_store)
        CertAddStoreToCollection(candidates.get(), ca_store, 0, 0);
    char* usages[] = {const_cast<char*>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
    parameters.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    const CERT_CHAIN_CONTEXT* built = nullptr;
    if (!CertGetCertificateChain(nullptr, certificate, nullptr, candidates.get(), &parameters, 0, nullptr, &built))
        return "the server's certificate is not trusted (its chain cannot be built)";
    Chain chain(built);
    constexpr DWORD Not_Checked = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION |
                                  CERT_TRUST_IS_NOT_TIME_VALID | CERT_TRUST_IS_NOT_TIME_NESTED |
                                  CERT_TRUST_CTL_IS_NOT_TIME_VALID;
    DWORD status = chain->TrustStatus.dwErrorStatus & ~Not_Checked;
    const CERT_SIMPLE_CHAIN* simple = chain->cChain > 0 ? chain->rgpChain[0] : nullptr;
    if (!simple || simple->cElement == 0)
        return "the server's certificate is not trusted (its chain is empty)";
    // A root that the system does not know is trusted when the CA file names it.
    const CERT_CONTEXT* root = simple->rgpElement[simple->cElement - 1]->pCertContext;
    if ((status & CERT_TRUST_IS_UNTRUSTED_ROOT) && ca_store) {
        const CERT_CONTEXT* found =
            CertFindCertificateInStore(ca_store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, root, nullptr);
        if (found) {
            CertFreeCertificateContext(found);
            status &= ~DWORD(CERT_TRUST_IS_UNTRUSTED_ROOT);
        }
    }
    if (status != 0)
        return "the server's certificate is not trusted (" + Untrusted_Reason(status) + ")";
    return Host_And_Dates_Refusal(certificate, host, *simple, simple->cElement);
}

// The SHA-256 of a certificate's DER SubjectPublicKeyInfo; empty when it cannot be encoded.
std::string Key_Pin(const CERT_CONTEXT* certificate)
{
    BYTE* der = nullptr;
    DWORD length = 0;
    if (!CryptEncodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &certificate->pCertInfo->SubjectPublicKeyInfo,
                             CRYPT_ENCODE_ALLOC_FLAG, nullptr, &der, &length))
        return std::string();
    std::string pin(32, '\0');
    DWORD size = DWORD(pin.size());
    const bool hashed = CryptHashCertificate2(L"SHA256", 0, nullptr, der, length,
                                              reinterpret_cast<BYTE*>(pin.data()), &size) && size == pin.size();
    LocalFree(der);
    return hashed ? pin : std::string();
}

// Why a pinned server's certificate is refused, empty when it is accepted: the chain built from
// what the server sent must reach a certificate with the pinned key, each link signed by the next,
// and host and dates count as without a pin (up to that anchor).
std::string Verify_Pinned_Certificate(const CERT_CONTEXT* certificate, const std::string& pin, const std::string& host)
{
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    const CERT_CHAIN_CONTEXT* built = nullptr;
    if (!CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &parameters, 0, nullptr,
                                 &built))
        return Tls_Pin_Mismatch;
    Chain chain(built);
    const CERT_SIMPLE_CHAIN* simple = chain->cChain > 0 ? chain->rgpChain[0] : nullptr;
    constexpr DWORD Broken_Link = CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_REVOKED |
                                  CERT_TRUST_IS_CYCLIC | CERT_TRUST_INVALID_BASIC_CONSTRAINTS;
    for (DWORD i = 0; simple && i < simple->cElement; ++i) {
        const CERT_CHAIN_ELEMENT* element = simple->rgpElement[i];
        if (element->TrustStatus.dwErrorStatus & Broken_Link)
            break;
        if (Key_Pin(element->pCertContext) == pin)
            return Host_And_Dates_Refusal(certificate, host, *simple, i + 1);
    }
    return Tls_Pin_Mismatch;
}

// Credentials per CA file ----------------------------------------------------------------------

class Client_Context {
public:
    Client_Context(const std::string& ca_file, const std::string& pin, std::string& error) : pin_(pin)
    {
        if (!ca_file.empty()) {
            std::string problem;
            ca_store_ = Load_Pem_Certificates(ca_file, problem);
            if (!ca_store_) {
                error = "the CA file " + ca_file + " cannot be read (" + problem + ")";
                return;
            }
        }
        ready_ = Acquire(error);
    }
    ~Client_Context()
    {
        if (ready_)
            FreeCredentialsHandle(&credentials_);
    }
    Client_Context(const Client_Context&) = delete;
    Client_Context& operator=(const Client_Context&) = delete;

    bool Ready() const { return ready_; }
    CredHandle* Credentials() { return &credentials_; }
    const std::string& Pin() const { return pin_; }

    // Why the server's certificate is refused, empty when it is accepted.
    std::string Refusal(const CERT_CONTEXT* certificate, const std::string& host) const
    {
        return pin_.empty() ? Verify_Server_Certificate(certificate, ca_store_.get(), host)
                            : Verify_Pinned_Certificate(certificate, pin_, host);
    }

private:
    // SCH_CREDENTIALS where the system knows it (TLS 1.3 on Windows 11 needs it), else the older
    // SCHANNEL_CRED with TLS 1.2 and 1.3, else with TLS 1.2 alone.
    bool Acquire(std::string& error)
    {
        constexpr DWORD Flags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
        TLS_PARAMETERS parameters{};
        parameters.grbitDisabledProtocols = ~Client_Protocols & SP_PROT_CLIENTS;
        SCH_CREDENTIALS modern{};
        modern.dwVersion = SCH_CREDENTIALS_VERSION;
        modern.dwFlags = Flags;
        modern.cTlsParameters = 1;
        modern.pTlsParameters = &parameters;
        SECURITY_STATUS status = Acquire_With(&modern);
        for (DWORD protocols : {Client_Protocols, DWORD(SP_PROT_TLS1_2_CLIENT)}) {
            if (status == SEC_E_OK)
                break;
            SCHANNEL_CRED older{};
            older.dwVersion = SCHANNEL_CRED_VERSION;
            older.grbitEnabledProtocols = protocols;
            older.dwFlags = Flags;
            status = Acquire_With(&older);
        }
        if (status != SEC_E_OK)
            error = "TLS is not available (" + Status_Text(status) + ")";
        return status == SEC_E_OK;
    }

    SECURITY_STATUS Acquire_With(void* data)
    {
        TimeStamp expiry{};
        return AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr,
                                         data, nullptr, nullptr, &credentials_, &expiry);
    }

    Store ca_store_;
    std::string pin_;
    CredHandle credentials_{};
    bool ready_ = false;
};

// A pinned connection trusts only its pin, so it keeps its own credential and session cache.
Client_Context* Client_Context_For(const TqTls_Client_Options& options, std::string& error)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<Client_Context>> contexts;
    std::lock_guard lock(mutex);
    const std::string ca_file = options.Pin.empty() ? options.Ca_File : std::string();
    auto& slot = contexts[{ca_file, options.Pin}];
    if (!slot || !slot->Ready()) {
        slot = std::make_unique<Client_Context>(ca_file, options.Pin, error);
        if (!slot->Ready())
            return nullptr;
    }
    return slot.get();
}

// The channel ----------------------------------------------------------------------------------

class Schannel_Channel final : public TqTls_Channel {
public:
    Schannel_Channel(Client_Context& client, const std::string& host) : client_(client), host_(host) {}
    ~Schannel_Channel() override
    {
        if (has_context_)
            DeleteSecurityContext(&context_);
    }

    void Feed(const uint8_t* data, size_t size) override { input_.append(reinterpret_cast<const char*>(data), size); }
    void Take_Output(std::string& out) override
    {
        out += output_;
        output_.clear();
    }
    bool Has_Output() const override { return !output_.empty(); }
    TqTls_Result Handshake() override;
    bool Handshake_Done() const override { return done_; }
    TqTls_Result Read(void* buffer, size_t size, size_t& got) override;
    bool Write(const void* data, size_t size) override;
    void Shutdown() override;
    std::string Peer_Description() const override;
    const std::string& Failure() const override { return failure_; }

private:
    // One step of the handshake (or of a post-handshake message) with what input holds.
    SECURITY_STATUS Step();
    TqTls_Result Finish_Handshake();
    TqTls_Result Decipher_Record();
    TqTls_Result Fail(const std::string& reason);

    Client_Context& client_;
    std::string host_;
    CtxtHandle context_{};
    bool has_context_ = false;
    bool done_ = false;
    bool closed_ = false;
    bool failed_ = false;
    SecPkgContext_StreamSizes sizes_{};
    std::string input_;
    std::string output_;
    std::string plain_;
    size_t plain_taken_ = 0;
    std::string failure_;
};

TqTls_Result Schannel_Channel::Fail(const std::string& reason)
{
    if (failure_.empty())
        failure_ = reason;
    failed_ = true;
    return TqTls_Result::Failed;
}

SECURITY_STATUS Schannel_Channel::Step()
{
    SecBuffer in[2] = {{ULONG(input_.size()), SECBUFFER_TOKEN, input_.data()}, {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc in_description{SECBUFFER_VERSION, 2, in};
    SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
    SecBufferDesc out_description{SECBUFFER_VERSION, 1, out};
    std::wstring target = Wide(host_);
    ULONG attributes = 0;
    TimeStamp expiry{};
    const SECURITY_STATUS status = InitializeSecurityContextW(
        client_.Credentials(), has_context_ ? &context_ : nullptr, target.data(), Context_Requests, 0, 0,
        has_context_ && !input_.empty() ? &in_description : nullptr, 0, &context_, &out_description, &attributes,
        &expiry);
    if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED || status == SEC_I_INCOMPLETE_CREDENTIALS)
        has_context_ = true;
    if (out[0].pvBuffer) {
        output_.append(static_cast<const char*>(out[0].pvBuffer), out[0].cbBuffer);
        FreeContextBuffer(out[0].pvBuffer);
    }
    // An incomplete record, or a server that asked for a client certificate (there is none), is
    // tried again with the same input.
    if (status != SEC_E_INCOMPLETE_MESSAGE && status != SEC_I_INCOMPLETE_CREDENTIALS) {
        // What the step did not take belongs to the next record.
        const bool extra = in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer <= input_.size();
        input_ = extra ? input_.substr(input_.size() - in[1].cbBuffer) : std::string();
    }
    return status;
}

TqTls_Result Schannel_Channel::Handshake()
{
    if (done_)
        return TqTls_Result::Done;
    if (failed_)
        return TqTls_Result::Failed;
    for (int credential_requests = 0;;) {
        if (has_context_ && input_.empty())
            return TqTls_Result::Want_More;
        const SECURITY_STATUS status = Step();
        if (status == SEC_I_INCOMPLETE_CREDENTIALS && ++credential_requests > 1)
            return Fail("the server insists on a client certificate");
        if (status == SEC_E_OK)
            return Finish_Handshake();
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (input_.size() > Max_Pending_Input)
                return Fail("the server's handshake records are too large");
            return TqTls_Result::Want_More;
        }
        if (status != SEC_I_CONTINUE_NEEDED && status != SEC_I_INCOMPLETE_CREDENTIALS)
            return Fail("the TLS handshake failed: " + Status_Text(status));
        if (status == SEC_I_CONTINUE_NEEDED && input_.empty())
            return TqTls_Result::Want_More;
    }
}

TqTls_Result Schannel_Channel::Finish_Handshake()
{
    const CERT_CONTEXT* remote = nullptr;
    if (QueryContextAttributesW(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &remote) != SEC_E_OK || !remote) {
        output_.clear();
        return Fail("the server sent no certificate");
    }
    Certificate certificate(remote);
    const std::string refusal = client_.Refusal(certificate.get(), host_);
    if (!refusal.empty()) {
        // The client's last handshake message stays unsent: the server never takes the session up.
        output_.clear();
        return Fail(refusal);
    }
    // Wine's Schannel takes the protocols from its own settings rather than the credential's, and
    // may offer TLS 1.0 and 1.1: a server that picks one is refused here.
    SecPkgContext_ConnectionInfo connection{};
    if (QueryContextAttributesW(&context_, SECPKG_ATTR_CONNECTION_INFO, &connection) != SEC_E_OK ||
        !(connection.dwProtocol & Client_Protocols)) {
        output_.clear();
        return Fail("the server offers no TLS version from 1.2 on");
    }
    if (QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) != SEC_E_OK ||
        sizes_.cbMaximumMessage == 0)
        return Fail("the TLS session gives no record sizes");
    done_ = true;
    return TqTls_Result::Done;
}

TqTls_Result Schannel_Channel::Decipher_Record()
{
    SecBuffer buffers[4] = {{ULONG(input_.size()), SECBUFFER_DATA, input_.data()},
                            {0, SECBUFFER_EMPTY, nullptr},
                            {0, SECBUFFER_EMPTY, nullptr},
                            {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc description{SECBUFFER_VERSION, 4, buffers};
    const SECURITY_STATUS status = DecryptMessage(&context_, &description, 0, nullptr);
    if (status == SEC_E_INCOMPLETE_MESSAGE)
        return input_.size() > Max_Pending_Input ? Fail("the server's records are too large") : TqTls_Result::Want_More;
    if (status == SEC_I_CONTEXT_EXPIRED) {
        closed_ = true;
        input_.clear();
        return TqTls_Result::Closed;
    }
    if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE)
        return Fail("a TLS record cannot be read: " + Status_Text(status));
    std::string extra;
    for (const SecBuffer& buffer : buffers) {
        if (buffer.BufferType == SECBUFFER_DATA && buffer.pvBuffer)
            plain_.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
        if (buffer.BufferType == SECBUFFER_EXTRA && buffer.pvBuffer)
            extra.assign(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
    }
    input_ = std::move(extra);
    // A handshake message after the handshake (a session ticket, a key update) goes to the context.
    if (status == SEC_I_RENEGOTIATE && !input_.empty()) {
        const SECURITY_STATUS step = Step();
        if (step != SEC_E_OK && step != SEC_I_CONTINUE_NEEDED && step != SEC_E_INCOMPLETE_MESSAGE)
            return Fail("the server's message after the handshake was refused: " + Status_Text(step));
    }
    return TqTls_Result::Done;
}

TqTls_Result Schannel_Channel::Read(void* buffer, size_t size, size_t& got)
{
    got = 0;
    if (!done_) {
        const TqTls_Result state = Handshake();
        if (state != TqTls_Result::Done)
            return state;
    }
    if (size == 0)
        return TqTls_Result::Want_More;
    // Records without data (a ticket) are read past, so Done always brings bytes.
    while (plain_taken_ == plain_.size()) {
        plain_.clear();
        plain_taken_ = 0;
        if (failed_)
            return TqTls_Result::Failed;
        if (closed_)
            return TqTls_Result::Closed;
        if (input_.empty())
            return TqTls_Result::Want_More;
        const TqTls_Result state = Decipher_Record();
        if (state != TqTls_Result::Done)
            return state;
    }
    got = std::min(size, plain_.size() - plain_taken_);
    std::memcpy(buffer, plain_.data() + plain_taken_, got);
    plain_taken_ += got;
    return TqTls_Result::Done;
}

bool Schannel_Channel::Write(const void* data, size_t size)
{
    if (!done_ || failed_ || closed_)
        return false;
    const char* bytes = static_cast<const char*>(data);
    std::string record;
    while (size > 0) {
        const size_t chunk = std::min<size_t>(size, sizes_.cbMaximumMessage);
        record.assign(size_t(sizes_.cbHeader) + chunk + sizes_.cbTrailer, '\0');
        std::memcpy(record.data() + sizes_.cbHeader, bytes, chunk);
        SecBuffer buffers[4] = {{sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                                {ULONG(chunk), SECBUFFER_DATA, record.data() + sizes_.cbHeader},
                                {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes_.cbHeader + chunk},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc description{SECBUFFER_VERSION, 4, buffers};
        const SECURITY_STATUS status = EncryptMessage(&context_, 0, &description, 0);
        if (status != SEC_E_OK) {
            Fail("a TLS record cannot be written: " + Status_Text(status));
            return false;
        }
        // The trailer may come out shorter than the most it can be.
        output_.append(record.data(), size_t(buffers[0].cbBuffer) + buffers[1].cbBuffer);
        output_.append(static_cast<const char*>(buffers[2].pvBuffer), buffers[2].cbBuffer);
        bytes += chunk;
        size -= chunk;
    }
    return true;
}

void Schannel_Channel::Shutdown()
{
    if (!done_ || !has_context_)
        return;
    DWORD token = SCHANNEL_SHUTDOWN;
    SecBuffer control{sizeof token, SECBUFFER_TOKEN, &token};
    SecBufferDesc control_description{SECBUFFER_VERSION, 1, &control};
    if (ApplyControlToken(&context_, &control_description) != SEC_E_OK)
        return;
    input_.clear();
    Step();
    done_ = false;
    closed_ = true;
}

std::string Protocol_Name(DWORD protocol)
{
    if (protocol & SP_PROT_TLS1_3_CLIENT)
        return "TLSv1.3";
    if (protocol & SP_PROT_TLS1_2_CLIENT)
        return "TLSv1.2";
    return "protocol 0x" + std::to_string(protocol);
}

std::string Schannel_Channel::Peer_Description() const
{
    auto* context = const_cast<CtxtHandle*>(&context_);
    SecPkgContext_ConnectionInfo connection{};
    if (!has_context_ || QueryContextAttributesW(context, SECPKG_ATTR_CONNECTION_INFO, &connection) != SEC_E_OK)
        return "TLS";
    std::string text = Protocol_Name(connection.dwProtocol);
    SecPkgContext_CipherInfo cipher{};
    cipher.dwVersion = SECPKGCONTEXT_CIPHERINFO_V1;
    if (QueryContextAttributesW(context, SECPKG_ATTR_CIPHER_INFO, &cipher) == SEC_E_OK && cipher.szCipherSuite[0])
        text += " " + Narrow(cipher.szCipherSuite);
    else
        text += " cipher 0x" + std::to_string(connection.aiCipher) + "/" + std::to_string(connection.dwCipherStrength);
    SecPkgContext_SessionInfo session{};
    if (QueryContextAttributesW(context, SECPKG_ATTR_SESSION_INFO, &session) == SEC_E_OK &&
        (session.dwFlags & SSL_SESSION_RECONNECT))
        text += " (resumed)";
    const CERT_CONTEXT* remote = nullptr;
    if (QueryContextAttributesW(context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &remote) == SEC_E_OK && remote) {
        Certificate certificate(remote);
        wchar_t subject[256] = {};
        CertNameToStrW(X509_ASN_ENCODING, &certificate->pCertInfo->Subject, CERT_X500_NAME_STR, subject, 256);
        text += ", certificate " + Narrow(subject);
    }
    return text;
}

}  // namespace

std::unique_ptr<TqTls_Channel> New_Tls_Client_Channel(const TqTls_Client_Options& options, std::string& error)
{
    Client_Context* client = Client_Context_For(options, error);
    if (!client)
        return nullptr;
    return std::make_unique<Schannel_Channel>(*client, options.Host);
}
