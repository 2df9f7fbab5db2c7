#pragma once
// orv-server serve DIR [--listen ADDR]... [--port N]... [--quiet]
//
// Runs the server over a data folder until SIGINT or SIGTERM. --listen and --port replace the
// addresses and ports of server.ini (port 0: a free port, chosen by the system). Once listening it
// prints "listening on ADDR:PORT" for every socket on standard output, which is how tests learn the
// ports. --quiet keeps the log off standard error (it still goes to DIR/logs/orv-server.log).

#include <string>
#include <vector>

int Admin_Serve(const std::vector<std::string>& args);
