#pragma once
// The TLS files of a data folder, in DIR/tls/: the deployment's private CA (ca.key, which never
// leaves this folder and is never served, and ca.crt, which clients are given to trust) and the
// server's certificate and key (server.crt, server.key) that server.ini's [tls] names.

#include "server/admin/Server_Admin.h"

#include <filesystem>
#include <string>
#include <vector>

struct TqTls_Files {
    std::filesystem::path Folder;
    std::filesystem::path Ca_Key() const { return Folder / "ca.key"; }
    std::filesystem::path Ca_Certificate() const { return Folder / "ca.crt"; }
    std::filesystem::path Server_Key() const { return Folder / "server.key"; }
    std::filesystem::path Server_Certificate() const { return Folder / "server.crt"; }
};

TqTls_Files Tls_Files_Of(const std::filesystem::path& data_root);
// The names a fresh server certificate is for: localhost, 127.0.0.1, this machine's name, and the
// listen and advertised addresses of the data folder's server.ini.
std::vector<std::string> Default_Tls_Hosts(const std::filesystem::path& data_root);
// Makes the CA when there is none, and a server certificate when there is none or replace is set;
// names them in server.ini when it names no certificate.
bool Make_Tls_Files(const std::filesystem::path& data_root, const std::vector<std::string>& hosts, bool replace,
                    std::string& problem);

// The pin that the data folder's connection profiles carry: the key of the last certificate of the
// chain that server.ini's [tls] certificate names, which is the CA's for a certificate the folder's
// CA issued and the server's own for a file that holds only it. Empty, and true, for a server
// without a certificate; false, with the problem, when the file cannot be read.
bool Server_Tls_Pin(const std::filesystem::path& data_root, std::string& pin, std::string& problem);

// "tls issue DIR [HOST...]": a new server certificate from the folder's CA for the default names
// and the given ones; the exit code.
int Admin_Tls_Issue(const TqAdmin_Args& args);
