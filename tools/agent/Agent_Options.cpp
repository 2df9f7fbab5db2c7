/*
 * Turns the agent's arguments into an Agent_Options in one pass from left to right, where each
 * word either sets a flag, takes the next argument as a string, as a whole-string integer or as an
 * X,Y pair. Parsing stops at the first problem and returns false with a message in problem. After
 * the loop, the required profile and the ranges are checked. Options never given keep the defaults
 * of Agent_Options.
 */
#include "tools/agent/Agent_Options.h"

#include <charconv>

namespace {

// True only when from_chars consumed the whole text: "12" gives 12, while "12x", "" and " 12"
// fail. A value too large for int also fails. On "12x" the value may already hold 12, so callers
// must rely on the result, not on value.
bool To_Int(const std::string& text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Lists the same options Parse_Agent_Options accepts, with their defaults.
const char* const Agent_Usage =
    "usage: orv-agent --profile FILE --name NAME [OPTIONS]\n"
    "  --supervisor ADDR[:PORT]  the supervisor (orv-server); with a PORT, servers are asked on that port\n"
    "  --ca-file FILE            trust the server certificates this CA issued (besides the system's)\n"
    "  --legacy-wire             speak plain frames to a server that does not speak TLS\n"
    "  --profile FILE            the agents' connection profile (orv-server profile DIR \"ORV Agents\" FILE)\n"
    "  --name NAME               log in as kvmControl_NAME, frames to kvmSession_NAME (default Agent)\n"
    "  --customer LOGIN          the customer's login (default: the first kvmRemote_ login online)\n"
    "  --monitor N               the customer's monitor to show (default: its primary monitor)\n"
    "  --snapshot DIR            headless: write each received screen as DIR/frame-NNNN.png and run the\n"
    "                            scripted input below (without it: a window, closed to end the session)\n"
    "  --every N                 with --snapshot: write only every Nth frame (default 1)\n"
    "  --probe X,Y               print \"probe NS RRGGBB\" (monotonic clock) when that pixel's colour changes\n"
    "  --frames N                frames to receive before ending (default 1)\n"
    "  --click X,Y               after the first frame, click at X,Y of the shown monitor\n"
    "  --type TEXT               after the first frame, type TEXT (US layout)\n"
    "  --clipboard TEXT          put TEXT on the customer's clipboard\n"
    "  --share-clipboard         ask for the customer's clipboard and print it\n"
    "  --slower                  ask the customer to send chunks more slowly (StreamSlower)\n"
    "  --legacy                  ask for frames with the original commands only (the original pace)\n"
    "  --terminate               end the customer's session at the end (its program closes with the last)\n"
    "  --timeout SECONDS         give up waiting after this long (default 60)\n";

// args holds the options only, without the program's name. A repeated option simply overwrites, so
// the last one wins.
bool Parse_Agent_Options(const std::vector<std::string>& args, Agent_Options& options, std::string& problem)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Read ahead so that options needing a value can refuse to be last; value is empty when
        // there is no next argument.
        const bool has_value = i + 1 < args.size();
        const std::string value = has_value ? args[i + 1] : std::string();
        // Each option maps to at most one field, so at most one of text and number is set for any
        // word.
        std::string* text = word == "--supervisor" ? &options.Supervisor
                            : word == "--profile"  ? &options.Profile
                            : word == "--name"     ? &options.Name
                            : word == "--customer" ? &options.Customer
                            : word == "--snapshot" ? &options.Snapshot_Dir
                            : word == "--type"     ? &options.Type_Text
                            : word == "--clipboard" ? &options.Clipboard_Text
                            : word == "--ca-file"   ? &options.Wire.Ca_File
                                                    : nullptr;
        int* number = word == "--monitor" ? &options.Monitor
                      : word == "--frames" ? &options.Frames
                      : word == "--timeout" ? &options.Timeout_Seconds
                      : word == "--every"   ? &options.Every
                                            : nullptr;
        // Flags consume no argument, so a word after them is read as an option of its own. A
        // number option whose value parses falls through every branch and is accepted by the final
        // !number test.
        if (word == "--legacy-wire")
            options.Wire.Legacy_Wire = true;
        else if (word == "--share-clipboard")
            options.Share_Clipboard = true;
        else if (word == "--slower")
            options.Slower = true;
        else if (word == "--legacy")
            options.Legacy = true;
        else if (word == "--terminate")
            options.Terminate = true;
        else if ((text || number || word == "--click" || word == "--probe") && !has_value)
            return problem = word + " needs a value", false;
        else if (text)
            *text = args[++i];
        else if (number && !To_Int(args[++i], *number))
            return problem = word + " needs a number", false;
        else if (word == "--click" || word == "--probe") {
            // Splits at the first comma: "10,20" gives x 10 and y 20, and "-5,3" is accepted.
            // "10,20,30" fails because "20,30" is not a whole number, and "10" alone fails because
            // no comma is found.
            const size_t comma = value.find(',');
            int x = 0, y = 0;
            if (comma == std::string::npos || !To_Int(value.substr(0, comma), x) || !To_Int(value.substr(comma + 1), y))
                return problem = word + " needs X,Y", false;
            (word == "--click" ? options.Click : options.Probe) = std::pair{x, y};
            // Skips the X,Y argument just used; the text and number branches skip theirs with
            // their own ++i.
            ++i;
        } else if (!number)
            return problem = "unknown option " + word, false;
    }
    // Only the profile has no usable default; Name falls back to "Agent" and an empty Supervisor
    // is passed on as is.
    if (options.Profile.empty())
        return problem = "--profile is needed", false;
    // Checked after all arguments so that order does not matter: --frames 0 or --monitor 10 fail
    // here, and the default Monitor of -1 passes.
    if (options.Frames < 1 || options.Timeout_Seconds < 1 || options.Every < 1 || options.Monitor > 9)
        return problem = "--frames, --every and --timeout are at least 1, --monitor at most 9", false;
    // problem is left untouched on success.
    return true;
}
