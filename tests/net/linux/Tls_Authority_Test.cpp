// The certificates the authority makes carry ECDSA signatures whose halves are both 32 bytes long:
// without that, one certificate in about 128 would be refused by Wine's certificate checks.

#include "net/Tls_Authority.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

// The byte lengths of r and s in the certificate's signature; {0, 0} when it cannot be read.
std::pair<int, int> Signature_Half_Lengths(const std::string& path)
{
    std::pair<int, int> lengths{0, 0};
    FILE* file = std::fopen(path.c_str(), "r");
    X509* certificate = file ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr;
    if (file)
        std::fclose(file);
    if (!certificate)
        return lengths;
    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, certificate);
    const unsigned char* der = signature->data;
    if (ECDSA_SIG* halves = d2i_ECDSA_SIG(nullptr, &der, signature->length)) {
        lengths = {BN_num_bytes(ECDSA_SIG_get0_r(halves)), BN_num_bytes(ECDSA_SIG_get0_s(halves))};
        ECDSA_SIG_free(halves);
    }
    X509_free(certificate);
    return lengths;
}

TEST(Tls_Authority, EverySignatureHasFullLengthHalves)
{
    // 600 certificates: a signer that let short halves through would show one with near certainty.
    Temp_Folder folder;
    const std::string base = folder.Path().string() + "/";
    const std::pair<int, int> full{32, 32};
    std::string error;
    for (int ca = 0; ca < 100; ++ca) {
        ASSERT_TRUE(Make_Tls_Authority({"ORV Test CA", {}}, base + "ca.key", base + "ca.crt", error)) << error;
        EXPECT_EQ(Signature_Half_Lengths(base + "ca.crt"), full) << "CA " << ca;
        for (int server = 0; server < 5; ++server) {
            ASSERT_TRUE(Issue_Tls_Certificate(base + "ca.key", base + "ca.crt", {"server", {"127.0.0.1"}},
                                              base + "server.key", base + "server.crt", error))
                << error;
            EXPECT_EQ(Signature_Half_Lengths(base + "server.crt"), full) << "CA " << ca << ", server " << server;
        }
    }
}

}  // namespace
