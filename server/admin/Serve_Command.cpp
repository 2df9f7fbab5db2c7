/*
 * Reads the serve arguments, lays any --listen and --port values over the settings read from the
 * data folder's server.ini, opens the log files and starts the server. It prints each endpoint,
 * then runs the server's io until SIGINT or SIGTERM triggers Shutdown. It logs the batch and relay
 * counters after Run returns. The signal handler is registered on server.Io() only after Start has
 * succeeded.
 */
#include "server/admin/Serve_Command.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "server/admin/Server_Admin.h"
#include "server/TqServer.h"
#include "server/TqServer_Log.h"

#include <asio/signal_set.hpp>

#include <charconv>
#include <csignal>
#include <cstdio>

int Admin_Serve(const std::vector<std::string>& args)
{
    static const std::string usage = "serve DIR [--listen ADDR]... [--port N]... [--quiet]";
    if (args.empty())
        return Admin_Usage(usage);
    std::vector<std::string> listen;
    std::vector<uint16_t> ports;
    bool quiet = false;
    // Index 0 is DIR. An option that needs a value but comes last fails its size test and falls to
    // the usage branch.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--quiet") {
            quiet = true;
        } else if (args[i] == "--listen" && i + 1 < args.size()) {
            listen.push_back(args[++i]);
        } else if (args[i] == "--port" && i + 1 < args.size()) {
            uint16_t port = 0;
            const std::string& text = args[++i];
            // from_chars into a uint16_t refuses "70000" as out of range. The end test refuses
            // trailing text: for "80x", end stops at 'x'.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
            if (error != std::errc() || end != text.data() + text.size())
                return Admin_Usage(usage);
            ports.push_back(port);
        } else {
            return Admin_Usage(usage);
        }
    }
    if (!Admin_Data_Folder_Exists(args[0]))
        return 1;
    TqData_Folder data(args[0]);
    TqIni_File ini;
    ini.Load(data.Ini_Path().string());
    TqServer_Settings settings = TqServer_Settings::From_Ini(ini);
    // Any --listen replaces the whole list from server.ini rather than adding to it, and --port
    // does the same for the ports.
    if (!listen.empty())
        settings.Listen = listen;
    if (!ports.empty())
        settings.Ports = ports;

    TqServer_Log& log = TqServer_Log::Instance();
    log.Set_Echo(!quiet);
    if (!log.Open_File((data.Logs_Folder() / "orv-server.log").string()))
        Server_Log("cannot open the log file in " + data.Logs_Folder().string());
    // The framework's own entries (bundles, tables) go beside it.
    Set_Log_File_Path(From_Os_Path((data.Logs_Folder() / "framework.log").string()));
    // With SIGPIPE ignored, a write to a socket the peer has closed returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    TqServer server(data, settings);
    std::string problem;
    if (!server.Start(problem)) {
        Server_Log("ERROR " + problem);
        return Admin_Fail(problem);
    }
    for (const auto& endpoint : server.Endpoints()) {
        Server_Log("listening on " + endpoint.address().to_string() + ":" + std::to_string(endpoint.port()));
        std::printf("listening on %s:%u\n", endpoint.address().to_string().c_str(), unsigned(endpoint.port()));
    }
    // When standard output is a pipe it is fully buffered, so the flush makes the lines visible
    // before Run blocks.
    std::fflush(stdout);
    asio::signal_set signals(server.Io(), SIGINT, SIGTERM);
    // The handler holds server by reference, which stays valid because server lives until this
    // function returns. A cancelled wait arrives with an error and does not shut the server down.
    signals.async_wait([&server](const std::error_code& error, int) {
        if (!error)
            server.Shutdown();
    });
    server.Run();
    Server_Log("stopped (" + std::to_string(server.Executed_Batches.load()) + " request batches, " +
               std::to_string(server.Relayed_Messages.load()) + " messages relayed)");
    return 0;
}
