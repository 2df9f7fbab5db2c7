#pragma once
// What the attack tests share: the end-to-end server, and the raw frames an attacker sends with
// what every customer has (the built-in keys, the public support profile, the client's code).

#include "e2e/E2e_Fixture.h"
#include "platform/Unicode.h"
#include "server/Server_Fixture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Ini_Setting {
    std::string Section, Key, Value;
};

class Attack_Test : public E2e_Test {
protected:
    // The attacks speak raw frames without TLS (what an attacker says inside TLS is the same): here
    // every folder takes them, as on a server that allows plain clients.
    Attack_Test();
    // Writes settings into server.ini and serves the data folder again (the [server] and [files]
    // limits are read at start).
    void Restart_With(const std::vector<Ini_Setting>& settings);
    // A database folder's session key, as its profile holds it.
    std::u16string Key_Of(const std::u16string& folder) const;
    // The server's log so far.
    std::string Log() const;
    // The log holds the text, within a few seconds.
    bool Log_Has(const std::string& text) const;
    // The public catalog loads at once (the genuine query beside an attack).
    void Expect_Catalog_Works();
    // The server's resident memory, now and at its peak, stays below this many MB.
    void Expect_Memory_Below(long megabytes) const;
    // A memory limit of the plain build as this build measures it (sanitizers add their own).
    static long Allowed_MB(long megabytes);
    // A memory figure of the server process ("VmHWM": resident peak, "VmPeak": address space peak).
    long Server_Memory_MB(const std::string& figure) const;

    // A large-file frame (the head filled as given, names included) from an address; the server's
    // first answer word, empty when none came in time.
    std::string Large_File_Word(TqLarge_File_Head head, const char* from = nullptr);
    // A whole upload of bytes into a server folder, as its user, of a source with that time (0: now);
    // the final answer word.
    std::string Upload(const std::u16string& folder, const std::u16string& server_folder, const std::u16string& user,
                       const std::string& name, const std::string& bytes, double time = 0);
    // A request payload as the client compresses it (with the size trailer): head, then `repeated`
    // `times` over, then tail. Deflated as it is made, so gigabytes of document cost the test little.
    static std::string Compressed(std::string_view head, std::string_view repeated, size_t times,
                                  std::string_view tail);
    // Sends a compressed payload to the supervisor's folder under its public key; the connection
    // the answer comes on.
    std::unique_ptr<Wire_Client> Send_To_Supervisor(const std::string& compressed);
    // The answer on such a connection; false when none came.
    static bool Read_Answer(Wire_Client& wire, Answer_Reader& answer);

    // Puts a file into a server folder as the administrator does.
    void Put(const std::string& folder, const std::string& server_folder, const std::string& name,
             const std::string& bytes);
};
