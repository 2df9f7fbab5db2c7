// The certificate authority over OpenSSL: P-256 keys, SHA-256 signatures, X.509 v3 extensions.

#include "net/Tls_Authority.h"

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

// The deleters let unique_ptr free OpenSSL keys and certificates, so every early return below
// releases what was made so far.
struct Free_Key {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct Free_Certificate {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, Free_Key>;
using Certificate = std::unique_ptr<X509, Free_Certificate>;

std::string Error_Text(const std::string& what)
{
    // ERR_get_error takes the oldest queued error, and the rest of the queue is cleared so a later
    // message does not report a stale reason; with nothing queued, only what is returned.
    const unsigned long error = ERR_get_error();
    ERR_clear_error();
    const char* reason = error ? ERR_reason_error_string(error) : nullptr;
    return what + (reason ? std::string(" (") + reason + ")" : std::string());
}

// A file opened for writing; a key file is readable by its owner only.
FILE* Create_File(const std::string& path, bool secret)
{
    // O_TRUNC replaces any earlier content; the mode is given to a newly created file, subject to
    // the umask.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
    if (descriptor < 0)
        return nullptr;
    FILE* file = fdopen(descriptor, "w");
    // When fdopen fails the descriptor has no owner yet, so it is closed here; on success fclose
    // closes both.
    if (!file)
        close(descriptor);
    return file;
}

bool Write_Key(EVP_PKEY* key, const std::string& path)
{
    FILE* file = Create_File(path, true);
    if (!file)
        return false;
    // The null cipher and passphrase arguments write the key as clear PEM.
    const bool written = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose runs even after a failed write, and its result counts because buffered data is
    // flushed there.
    return std::fclose(file) == 0 && written;
}

// Writes the certificate, followed by its issuer's when there is one.
bool Write_Certificate(X509* certificate, const std::string& path, X509* issuer = nullptr)
{
    FILE* file = Create_File(path, false);
    if (!file)
        return false;
    const bool written = PEM_write_X509(file, certificate) == 1 && (!issuer || PEM_write_X509(file, issuer) == 1);
    return std::fclose(file) == 0 && written;
}

Key Read_Key(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return nullptr;
    // Null both for a missing file and for text that does not parse as a PEM key; callers treat
    // the two alike.
    Key key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    return key;
}

Certificate Read_Certificate(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return nullptr;
    Certificate certificate(PEM_read_X509(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    return certificate;
}

bool Add_Extension(X509* certificate, X509* issuer, int id, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The issuer lets keyid copy the issuer's subject key identifier, and hash is taken from the
    // certificate's public key, so the key must already be set; for the CA the certificate is its
    // own issuer.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value.c_str());
    if (!extension)
        return false;
    // X509_add_ext adds a copy (-1 appends), so the local extension is freed whether or not it was
    // added.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

std::string Alternative_Names(const std::vector<std::string>& hosts)
{
    std::string names;
    for (const std::string& host : hosts) {
        in_addr ignored{};
        const bool address = inet_pton(AF_INET, host.c_str(), &ignored) == 1;
        names += (names.empty() ? "" : ",") + std::string(address ? "IP:" : "DNS:") + host;
    }
    return names;
}

// A certificate for key, named and dated as issue says, with a random serial number; the
// extensions are added by the caller before signing.
Certificate New_Certificate(const TqTls_Issue& issue, EVP_PKEY* key)
{
    Certificate certificate(X509_new());
    uint8_t serial[16];
    if (!certificate || RAND_bytes(serial, sizeof serial) != 1)
        return nullptr;
    // A DER INTEGER with its top bit set is negative, so clearing it keeps the 128-bit serial
    // positive.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    // The version is counted from zero: 2 is X.509 v3, which the extensions need.
    X509_set_version(certificate.get(), 2);
    // Both dates are offsets from now: Valid_From_Seconds -3600 with Valid_For_Seconds 86400 gives
    // an hour ago to 23 hours ahead.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), long(issue.Valid_From_Seconds));
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), long(issue.Valid_From_Seconds + issue.Valid_For_Seconds));
    X509_NAME* name = X509_get_subject_name(certificate.get());
    // Length -1 takes the NUL-terminated text; loc -1 appends the entry to the name.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(issue.Common_Name.c_str()), -1, -1, 0);
    X509_set_pubkey(certificate.get(), key);
    return certificate;
}

// P-256's size: each half of a signature (r, s) written as a 32-byte number.
constexpr int Signature_Half_Bytes = 32;

// Signs with SHA-256 until both halves of the ECDSA signature are full length. A shorter half (one
// signature in 128 has one) is valid, but Wine's certificate checks (crypt32 8.0) take the halves as
// their DER integers hold them instead of padding them to the curve's size, and then reject the chain:
// a Windows client under Wine could not trust such a server.
bool Sign_Full_Length(X509* certificate, EVP_PKEY* key)
{
    // Each X509_sign signs anew and replaces the stored signature, so a retry yields different
    // halves; after 64 short ones the caller reports failure.
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (X509_sign(certificate, key, EVP_sha256()) == 0)
            return false;
        const ASN1_BIT_STRING* signature = nullptr;
        X509_get0_signature(&signature, nullptr, certificate);
        // d2i_ECDSA_SIG advances the pointer it is given, so a copy is passed and signature->data
        // stays as it is.
        const unsigned char* der = signature->data;
        ECDSA_SIG* halves = d2i_ECDSA_SIG(nullptr, &der, signature->length);
        // BN_num_bytes drops leading zero bytes, so a half whose first byte is zero counts 31 and
        // causes another signing.
        const bool full = halves && BN_num_bytes(ECDSA_SIG_get0_r(halves)) == Signature_Half_Bytes &&
                          BN_num_bytes(ECDSA_SIG_get0_s(halves)) == Signature_Half_Bytes;
        ECDSA_SIG_free(halves);
        if (full)
            return true;
    }
    return false;
}

}  // namespace

bool Make_Tls_Authority(const TqTls_Issue& issue, const std::string& key_file, const std::string& certificate_file,
                        std::string& error)
{
    // EVP_EC_gen returns null on failure, and then no certificate is made.
    Key key(EVP_EC_gen("P-256"));
    Certificate certificate = key ? New_Certificate(issue, key.get()) : nullptr;
    if (!certificate) {
        error = Error_Text("a CA key cannot be made");
        return false;
    }
    // Issuer name equal to subject name makes the certificate self-signed.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
    // pathlen:0 lets this CA sign only end-entity certificates; every extension is added before
    // signing because the signature covers them.
    if (!Add_Extension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !Add_Extension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !Add_Extension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash") ||
        !Sign_Full_Length(certificate.get(), key.get())) {
        error = Error_Text("the CA certificate cannot be signed");
        return false;
    }
    if (!Write_Key(key.get(), key_file) || !Write_Certificate(certificate.get(), certificate_file)) {
        // The message names both files because the failed write is not told apart.
        error = "cannot write " + key_file + " or " + certificate_file;
        return false;
    }
    return true;
}

bool Issue_Tls_Certificate(const std::string& ca_key_file, const std::string& ca_certificate_file,
                           const TqTls_Issue& issue, const std::string& key_file,
                           const std::string& certificate_file, std::string& error)
{
    Key ca_key = Read_Key(ca_key_file);
    Certificate ca = Read_Certificate(ca_certificate_file);
    if (!ca_key || !ca) {
        error = Error_Text("cannot read the CA's key " + ca_key_file + " or certificate " + ca_certificate_file);
        return false;
    }
    Key key(EVP_EC_gen("P-256"));
    Certificate certificate = key ? New_Certificate(issue, key.get()) : nullptr;
    // A missing host is reported even when the key was made, since a server certificate without
    // alternative names is refused.
    if (!certificate || issue.Hosts.empty()) {
        error = issue.Hosts.empty() ? "a server certificate needs a host name or address" : Error_Text("no key");
        return false;
    }
    // Naming the CA's subject as issuer is what links this certificate to the CA during chain
    // building.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(ca.get()));
    if (!Add_Extension(certificate.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !Add_Extension(certificate.get(), ca.get(), NID_key_usage, "critical,digitalSignature") ||
        !Add_Extension(certificate.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !Add_Extension(certificate.get(), ca.get(), NID_subject_alt_name, Alternative_Names(issue.Hosts)) ||
        !Add_Extension(certificate.get(), ca.get(), NID_authority_key_identifier, "keyid") ||
        !Sign_Full_Length(certificate.get(), ca_key.get())) {
        error = Error_Text("the server certificate cannot be signed");
        return false;
    }
    // The file holds the server certificate and then the CA's, in the order a chain file is read.
    if (!Write_Key(key.get(), key_file) || !Write_Certificate(certificate.get(), certificate_file, ca.get())) {
        error = "cannot write " + key_file + " or " + certificate_file;
        return false;
    }
    return true;
}
