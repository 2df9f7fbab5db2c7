// The server's handling of what clients send. The first byte chooses the way in:
//   0  the rest is a request document, parsed and run as a batch against an in-memory database
//      and a file store in a temporary folder (every other input as the public folder, whose
//      catalog keeps its passwords);
//   1  the rest is a request payload as the wire carries it (checksum taken as right), run through
//      the whole chain: decipher, decompress, parse, run, compress and encipher the answer; it may
//      inflate to 64 MB, and what its parse builds is held to the server's limits and budget, so
//      memory past the run's -rss_limit_mb is a finding;
//   2  the rest is taken as the heads of a request, a login and a large-file frame, and as a
//      message to relay between two members of different folders.

#include "client/Built_In_Identity.h"
#include "net/TqMemoryStream.h"
#include "server/policy/Login_Decision.h"
#include "server/policy/TqFile_Access.h"
#include "server/relay/TqLogin_Registry.h"
#include "server/relay/TqMessage_Relay.h"
#include "server/requests/Request_Runner.h"
#include "server/requests/TqCatalog_Protection.h"
#include "server/requests/TqRequest_Parser.h"
#include "server/storage/Server_Schema.h"
#include "server/storage/TqFile_Store.h"
#include "server/storage/TqFolder_Database.h"
#include "server/wire/TqMemory_Budget.h"
#include "server/wire/Wire_Frames.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

const std::u16string Key = u"Fuzzing session key with more than sixteen characters";

struct Server_Side {
    Server_Side() : database(Server_Schema())
    {
        char pattern[] = "/tmp/orv-fuzz-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp";
        files = std::make_unique<TqFile_Store>(root);
        files->Create_Folder(u"Shared");
        std::ofstream(files->File_Path(u"Shared", u"notes.txt")) << "a file to load";
        database.Open(":memory:", false);
        context.Folder = u"Fuzz Folder";
        context.Database = &database;
        context.Protection = &protection;
        context.Peer_Address = "127.0.0.1";
        context.Max_Request_Bytes = 64 << 20;
        context.Max_Answer_Bytes = 1 << 20;
        context.Online_Users = [](std::u16string_view) { return std::vector<std::u16string>{u"someone"}; };
        context.Grant_Files = [this](std::u16string_view, std::u16string_view, TqFile_Operation operation) {
            TqFile_Grant grant;
            grant.Store = files.get();
            grant.Verdict = Decide_File_Access(TqFolder_Mode::Private, operation, TqFile_Asker{false, true, false, false});
            return grant;
        };
        context.Password_Tries = [](int tries) { return int64_t(tries > 2 ? 60 : 0); };
    }
    ~Server_Side()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    std::filesystem::path root;
    TqFolder_Database database;
    TqCatalog_Protection protection;
    std::unique_ptr<TqFile_Store> files;
    TqMemory_Budget budget{int64_t(160) << 20};
    TqBatch_Context context;
};

Server_Side& Side()
{
    static Server_Side side;
    return side;
}

class Member : public TqLogin_Member {
public:
    Member(std::u16string folder, std::u16string user, std::u16string key)
        : TqLogin_Member(TqLogin_Identity{folder, user, key, "127.0.0.1", u"group fuzz", false, false})
    {
    }
    void Deliver(std::shared_ptr<const std::string> frame) override { delivered += frame->size(); }
    void Disconnect(const std::string&) override {}
    size_t delivered = 0;
};

void Run_Document(const uint8_t* data, size_t size)
{
    TqRequest_Parser parser;
    parser.Read_XML_MS->Write(data, uint32_t(size));
    if (!parser.Parse())
        return;
    TqXML_Processor answer(nullptr);
    TqBatch_Context context = Side().context;
    context.Public_Folder = size % 2 == 1;
    TqBatch_Executor executor(context);
    executor.Execute(parser, answer);
}

void Run_Payload(const uint8_t* data, size_t size)
{
    TqRequest_Parser parser;
    parser.Read_XML_MS->Write(data, uint32_t(size));
    TqBudget_Share share(Side().budget);
    TqBatch_Context context = Side().context;
    context.Budget = &share;
    Run_Request_Payload(parser, parser.Read_XML_MS->Calc_CRC_Word(-1, -1), Key, context);
}

void Run_Frames(const uint8_t* data, size_t size)
{
    TqRequest_Head request;
    if (size >= Request_Head_Size)
        Parse_Request_Head(data, request);
    if (size >= Login_Size) {
        TqLogin_Request login;
        Parse_Login_Folder_Part(data + 4, login);
        Parse_Login_User_Part(data + Login_Word.size() + Login_Head_Bytes, Key, login);
        TqLogin_Facts facts;
        facts.Folder_Known = true;
        facts.Server_Now_UTC = 46000;
        Decide_Login(login, facts, TqServer_Policy());
    }
    TqLarge_File_Head large;
    if (size >= Large_File_Head_Size && Parse_Large_File_Head(data, large) &&
        size - Large_File_Head_Size >= large.Names_Bytes()) {
        Parse_Large_File_Names(data + Large_File_Head_Size, large);
        TqFile_Store::Is_Safe_Name(large.Folder);
        TqFile_Store::Is_Safe_Name(large.Name);
    }
    TqLogin_Registry registry;
    auto sender = std::make_shared<Member>(u"One", u"sender", Key);
    auto recipient = std::make_shared<Member>(u"Two", u"recipient", u"Another key of more than sixteen characters");
    registry.Add(sender);
    registry.Add(recipient);
    const std::string_view payload(reinterpret_cast<const char*>(data), std::min<size_t>(size, Max_Message_Payload));
    TqMessage_Relay(registry).Relay(*sender, u"recipient", payload, Wire_Checksum(payload.data(), payload.size()), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    Server_Schema();
    switch (data[0] % 3) {
    case 0:
        Run_Document(data + 1, size - 1);
        break;
    case 1:
        Run_Payload(data + 1, size - 1);
        break;
    default:
        Run_Frames(data + 1, size - 1);
        break;
    }
    return 0;
}
