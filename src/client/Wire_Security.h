#pragma once
// How the server clients secure their connections. Every connection speaks TLS and checks the
// server's certificate against the system's trust store and the CA file named by the switch
// CaFile=PATH (a deployment's private CA), for the host or address dialled; a client whose
// connection profile pins the server's key checks against that pin instead. A failed check ends
// the connection; nothing falls back to plain frames, except that with the switch LegacyWire a
// server that does not speak TLS at all is spoken to in plain frames, as older servers are.

#include <string>
#include <vector>

struct TqWire_Security {
    std::string Ca_File;
    bool Legacy_Wire = false;
};

// The switches' values, read afresh each time (tests change the command line).
TqWire_Security Wire_Security();
// Appends the switches that say so to a command line a program builds for its client.
void Add_Wire_Switches(std::vector<std::string>& line, const TqWire_Security& security);
