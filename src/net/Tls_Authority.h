#pragma once
// A private certificate authority for a deployment's servers: a CA key that stays with whoever
// runs the servers and its self-signed certificate, which clients are given to trust; and server
// certificates it issues for the names and addresses clients dial. All files are PEM; keys are
// written readable by their owner only.

#include <cstdint>
#include <string>
#include <vector>

struct TqTls_Issue {
    std::string Common_Name;
    // Host names and dotted IPv4 addresses the certificate is for (ignored for a CA).
    std::vector<std::string> Hosts;
    // Valid from now plus this many seconds (negative: in the past), for this many seconds.
    int64_t Valid_From_Seconds = -3600;
    int64_t Valid_For_Seconds = int64_t(825) * 24 * 3600;
};

// A new CA: key and self-signed certificate.
bool Make_Tls_Authority(const TqTls_Issue& issue, const std::string& key_file, const std::string& certificate_file,
                        std::string& error);
// A new server key and a certificate for it signed by the CA. The certificate file holds the chain
// the server presents: the certificate, then the CA's, so that a client pinning the CA's key finds
// it in the handshake.
bool Issue_Tls_Certificate(const std::string& ca_key_file, const std::string& ca_certificate_file,
                           const TqTls_Issue& issue, const std::string& key_file,
                           const std::string& certificate_file, std::string& error);
