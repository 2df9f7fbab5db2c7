// What one batch may cost the server: the rows a request writes, the database's quota and the
// disk's reserve, reads no larger than the answer may be, the memory its parse and rows take, its
// deadline, the only writes the supervisor's folder takes, and which protected applications each of
// its batches sees. Batches run on a database file of their own, as a folder's worker runs them.

#include "client/TqXML_Processor.h"
#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqScmTable.h"
#include "platform/Unicode.h"
#include "server/Answer_Reader.h"
#include "server/Request_Writer.h"
#include "server/requests/TqBatch_Executor.h"
#include "server/requests/TqRequest_Parser.h"
#include "server/storage/Server_Schema.h"
#include "server/storage/TqFolder_Database.h"
#include "support/Temp_Folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// The table names are kept as u16 strings because requests and schema lookups both take them in
// that form; Shortcuts and Monitor name the shortcuts table and the keep-alive table that the
// supervisor tests write.
const std::u16string Apps = std::u16string(App_Updates_Table);
const std::u16string Shortcuts = std::u16string(App_Shortcuts_Table);
const std::u16string Monitor = std::u16string(Keep_Alive_Table);

// Builds an eight-field catalog row with the name in field 0 and fields 1 and 2 set to 1; the
// other fields keep their defaults, and Protected_App later puts a password in field 3.
TqServer_Row App(const std::u16string& name)
{
    TqServer_Row row(8);
    row[0].Text = name;
    row[1].Number = 1;
    row[2].Number = 1;
    return row;
}

// A four-field keep-alive row: the module name, a fixed 46000 in field 1 and the flag in field 2.
// The supervisor test reads the flag back to see which save of a module was kept.
TqServer_Row Module(const std::u16string& name, Extended flag)
{
    TqServer_Row row(4);
    row[0].Text = name;
    row[1].Number = 46000;
    row[2].Number = flag;
    return row;
}

// Names run from prefix+"0" to prefix+(count-1). For example, ("app ", 3) gives "app 0", "app 1"
// and "app 2". One prefix always gives the same names, which the save test relies on to repeat
// rows.
std::vector<TqServer_Row> Apps_Named(const std::u16string& prefix, int count)
{
    std::vector<TqServer_Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(App(prefix + Utf8_To_Wide(std::to_string(i))));
    return rows;
}

// A clock that moves a second each time it is read.
struct Stepping_Clock {
    // Starts at the clock's epoch and adds one second before every read. Time then passes only as
    // often as the deadline reads the clock, so an overrun depends on how many checks a parse or
    // run makes, not on how fast the machine is.
    std::chrono::steady_clock::time_point now{};
    std::chrono::steady_clock::time_point operator()() { return now += std::chrono::seconds(1); }
};

class Batch_Limits_Test : public ::testing::Test {
protected:
    // The database is built on the server's schema and opened on a file in the temporary folder.
    // The context points at it, so every batch of a test runs against that same file under the
    // folder name "Limits".
    Batch_Limits_Test() : database(Server_Schema())
    {
        EXPECT_TRUE(database.Open((temp_.Path() / "folder.sqlite3").string(), false)) << database.Problem();
        context.Folder = u"Limits";
        context.Database = &database;
        context.Peer_Address = "127.0.0.1";
    }

    // Runs the document as one batch of the folder; the problem, empty when the batch happened.
    std::string Run(Request_Writer& request, TqRequest_Deadline* deadline = nullptr)
    {
        // The parser reads the whole document from its input stream and is bound to the context's
        // limits, budget and the deadline before parsing. A parse problem returns before the
        // executor runs, and in that case last_answer still holds the previous batch's answer.
        const std::string document = request.Document();
        TqRequest_Parser parser;
        parser.Read_XML_MS->Write(document.data(), uint32_t(document.size()));
        parser.Bound(context.Limits, context.Budget, deadline);
        if (!parser.Parse())
            return parser.Problem();
        TqXML_Processor answer(nullptr);
        TqBatch_Executor executor(context, deadline);
        const bool done = executor.Execute(parser, answer);
        // The answer's bytes are copied out whole, so Query and the protection test can read them
        // after the processor and executor are gone.
        last_answer = std::string(reinterpret_cast<const char*>(answer.Write_XML_MS->Memory()),
                                  size_t(answer.Write_XML_MS->Size()));
        // Execute's result must agree with its problem text: it is true exactly when no problem
        // was recorded.
        EXPECT_EQ(done, executor.Problem().empty());
        return executor.Problem();
    }

    // One request of the command on the table under attribute "N", carrying the rows. The result
    // is Run's problem text.
    std::string Write(const std::u16string& command, const std::u16string& table, const std::vector<TqServer_Row>& rows)
    {
        Request_Writer request;
        request.Request(command, table, u"N");
        request.Rows(table, rows);
        request.End_Request();
        return Run(request);
    }

    // Queries every row of the table. The rows are taken from answer 0, since the batch holds one
    // request, and only when the batch had no problem; otherwise the result is empty.
    std::vector<TqServer_Row> Query(const std::u16string& table, std::string& problem)
    {
        Request_Writer request;
        request.Request(u"Query", table, u"N");
        request.End_Request();
        problem = Run(request);
        Answer_Reader answer;
        EXPECT_TRUE(answer.Read(last_answer));
        return problem.empty() ? answer.Rows(0, table) : std::vector<TqServer_Row>{};
    }

    // Member order matters: temp_ is built before database and destroyed after it, so the folder
    // holding the file exists for as long as the database is open.
    Temp_Folder temp_;
    TqFolder_Database database;
    TqBatch_Context context;
    std::string last_answer;
};

// A catalog row with a password (empty: none), and a shortcut of an application.
TqServer_Row Protected_App(const std::u16string& name, const std::u16string& password)
{
    TqServer_Row row = App(name);
    row[3].Text = password;
    return row;
}

// A four-field shortcut row: field 0 names its application, which the protection test lists, and
// field 1 is a title of the form "<app> shortcut".
TqServer_Row Shortcut(const std::u16string& app)
{
    TqServer_Row row(4);
    row[0].Text = app;
    row[1].Text = app + u" shortcut";
    return row;
}

TEST_F(Batch_Limits_Test, WritesStayWithinTheRowCapTheQuotaAndTheDisksReserve)
{
    // Exactly 100 rows pass the cap. A request of 101 rows is refused with a message that names
    // both counts.
    context.Limits.Max_Rows_Per_Request = 100;
    EXPECT_EQ(Write(u"Append Blindly", Apps, Apps_Named(u"app ", 100)), "");
    EXPECT_NE(Write(u"Save", Apps, Apps_Named(u"more ", 101)).find("101 rows in one request (limit 100)"),
              std::string::npos);

    // A save of many distinct keys replaces each record once.
    context.Limits.Max_Rows_Per_Request = 50000;
    // Appends the first 100 of the 5000 distinct names again, 5100 rows in one save, and the query
    // expects all 5100 to be stored.
    std::vector<TqServer_Row> twice = Apps_Named(u"app ", 5000);
    twice.insert(twice.end(), twice.begin(), twice.begin() + 100);
    EXPECT_EQ(Write(u"Save", Apps, twice), "");
    std::string problem;
    EXPECT_EQ(Query(Apps, problem).size(), 5100u);

    // 1 << 20 is 1048576 bytes, which the message reports as "1 MB"; 20000 filler rows exceed it.
    // The quota is then raised to 1 << 40, so the next refusal can come only from the disk
    // reserve.
    context.Limits.Database_Quota_Bytes = int64_t(1) << 20;
    const std::string full = Write(u"Append Blindly", Apps, Apps_Named(u"filler ", 20000));
    EXPECT_NE(full.find("the folder's database has reached its quota of 1 MB"), std::string::npos) << full;
    context.Limits.Database_Quota_Bytes = int64_t(1) << 40;

    // A reserve of 1 << 60 bytes is more than the disk can have free, so even a one-row batch is
    // refused. The count of 5100 afterwards shows that neither refused batch left rows behind.
    context.Free_Space_Reserve = int64_t(1) << 60;
    EXPECT_NE(Write(u"Append Blindly", Apps, Apps_Named(u"late ", 1)).find("the server's disk is too full"),
              std::string::npos);
    // Nothing of the refused batches was stored.
    EXPECT_EQ(Query(Apps, problem).size(), 5100u);
}

TEST_F(Batch_Limits_Test, ReadsStopAtTheAnswersLimitAndTheBudget)
{
    EXPECT_EQ(Write(u"Append Blindly", Apps, Apps_Named(u"app ", 3000)), "");
    std::string problem;
    ASSERT_EQ(Query(Apps, problem).size(), 3000u);

    // A 100000-byte cap is smaller than an answer of 3000 catalog rows, so the query fails and
    // Query gives no rows.
    context.Max_Answer_Bytes = 100000;
    EXPECT_TRUE(Query(Apps, problem).empty());
    EXPECT_NE(problem.find("the answer is larger than"), std::string::npos) << problem;

    // A 256 MiB answer cap takes that limit out of the way. The 200000-byte budget, reached
    // through a share, is what now refuses the same query as busy.
    context.Max_Answer_Bytes = int64_t(256) << 20;
    TqMemory_Budget budget(200000);
    TqBudget_Share share(budget);
    context.Budget = &share;
    EXPECT_TRUE(Query(Apps, problem).empty());
    EXPECT_NE(problem.find("the server is busy"), std::string::npos) << problem;
    // A second share of the same 200000-byte budget. A save of 3000 rows is refused as busy too,
    // so the charge covers a request's incoming rows as well as answers.
    TqBudget_Share decoding(budget);
    context.Budget = &decoding;
    EXPECT_NE(Write(u"Save", Apps, Apps_Named(u"big ", 3000)).find("the server is busy"), std::string::npos);
}

TEST_F(Batch_Limits_Test, WhatAParseKeepsIsChargedAndBounded)
{
    // Sixty values of 3000 characters in one AND group. With no budget and default limits, the
    // batch runs without a problem.
    const std::u16string value(3000, u'v');
    Request_Writer many;
    many.Request(u"Query", Apps, u"N");
    many.Open_Wheres();
    many.Where(u"Application Name", "AND", std::vector<std::u16string>(60, value));
    many.Close_Wheres();
    many.End_Request();
    EXPECT_EQ(Run(many), "");

    // With a 200000-byte budget, the same document is refused as busy. Its sixty values alone come
    // to 60 × 3000 UTF-16 units, or 360000 bytes. The budget is set back to nullptr afterwards, so
    // later runs have no memory bound.
    TqMemory_Budget budget(200000);
    TqBudget_Share share(budget);
    context.Budget = &share;
    EXPECT_EQ(Run(many), "the server is busy; try again later");
    context.Budget = nullptr;

    // With the list cap at 10, both of these have 11 entries and are refused: 11 Select fields,
    // and 11 names joined by CR LF in PsKey.
    context.Limits.Max_List_Lines = 10;
    Request_Writer fields;
    fields.Request(u"Query", Apps, u"N");
    fields.Select(std::vector<std::u16string>(11, u"Category"));
    fields.End_Request();
    EXPECT_EQ(Run(fields), "more than 10 fields in one list");
    Request_Writer users;
    users.Request(u"Get Online Users List");
    users.Text("PsKey", u"a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk");
    users.End_Request();
    EXPECT_NE(Run(users).find("more than 10 names in one list"), std::string::npos);

    // Each value of 3000 'v' characters takes at least 3000 bytes in any encoding, so a 2048-byte
    // text cap refuses the document.
    context.Limits.Max_Text_Bytes = 2048;
    EXPECT_EQ(Run(many), "a text of the document is longer than 2048 bytes");
}

TEST_F(Batch_Limits_Test, ABatchPastItsDeadlineIsAbandonedAndRolledBack)
{
    // Each call makes a fresh deadline on its own stepping clock, so the parse deadline and the
    // run deadline do not share elapsed time.
    const auto deadline = [] { return TqRequest_Deadline(Stepping_Clock(), std::chrono::seconds(30)); };
    Request_Writer long_parse;
    // 200 Load requests make enough deadline checks during the parse to pass 30 stepped seconds,
    // so the batch fails before it executes.
    for (int i = 0; i < 200; ++i) {
        long_parse.Request(u"Load", Apps, u"N");
        long_parse.Text("PsKey", u"app");
        long_parse.End_Request();
    }
    TqRequest_Deadline parse_deadline = deadline();
    EXPECT_EQ(Run(long_parse, &parse_deadline), "the request took longer than 30 seconds");

    Request_Writer long_run;
    long_run.Request(u"Append Blindly", Apps, u"N");
    long_run.Rows(Apps, Apps_Named(u"app ", 10));
    long_run.End_Request();
    // Ten appended rows are followed by forty queries, and the deadline passes during execution.
    // The follow-up query, run without a deadline, succeeds and finds no rows, which shows the
    // append was rolled back with the rest of the batch.
    for (int i = 0; i < 40; ++i) {
        long_run.Request(u"Query", Apps, u"N");
        long_run.End_Request();
    }
    TqRequest_Deadline run_deadline = deadline();
    EXPECT_NE(Run(long_run, &run_deadline).find("the request took longer than 30 seconds"), std::string::npos);
    std::string problem;
    EXPECT_TRUE(Query(Apps, problem).empty());
    EXPECT_EQ(problem, "");

    // One long statement is stopped in its course.
    ASSERT_EQ(Write(u"Append Blindly", Apps, Apps_Named(u"app ", 2000)), "");
    // The direct query asks for all eight catalog fields, indices 0 to 7.
    const TqScmTable& table = *database.Schema().FindTable(Apps);
    const std::vector<int> fields{0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<TqServer_Row> rows;
    // An interrupt that always answers true makes the query fail. Setting an empty function
    // removes it, after which the same query returns all 2000 rows.
    database.Set_Interrupt([] { return true; });
    EXPECT_FALSE(database.Query(table, u"N", {}, fields, rows));
    database.Set_Interrupt({});
    rows.clear();
    EXPECT_TRUE(database.Query(table, u"N", {}, fields, rows));
    EXPECT_EQ(rows.size(), 2000u);
}

TEST_F(Batch_Limits_Test, TheSupervisorsFolderTakesOnlyTheMonitorsSaveOfOneRow)
{
    // Marks the context as the supervisor's folder, so the keep-alive table accepts only one-row
    // saves.
    context.Public_Folder = true;
    // All three one-row saves are accepted. The second save of "orv-setup" carries flag 2, and
    // that is the value the query must find.
    EXPECT_EQ(Write(u"Save", Monitor, {Module(u"orv-setup", 1)}), "");
    EXPECT_EQ(Write(u"Save", Monitor, {Module(u"orv-setup", 2)}), "");
    EXPECT_EQ(Write(u"Save", Monitor, {Module(u"orv-support", 1)}), "");
    // Each case breaks the rule in a different way: two rows, an append, a field update and an
    // empty save. The Delete below is refused the same way.
    const std::vector<std::pair<std::u16string, std::vector<TqServer_Row>>> refused{
        {u"Save", {Module(u"a", 1), Module(u"b", 1)}},
        {u"Append Blindly", {Module(u"a", 1)}},
        {u"Update Selected Fields", {Module(u"orv-setup", 1)}},
        {u"Save", {}},
    };
    for (const auto& [command, rows] : refused)
        EXPECT_NE(Write(command, Monitor, rows).find("takes only saves of one row"), std::string::npos)
            << Wide_To_Utf8(command) << " of " << rows.size();
    Request_Writer remove;
    remove.Request(u"Delete", Monitor, u"N");
    remove.Text("PsKey", u"orv-setup");
    remove.End_Request();
    EXPECT_NE(Run(remove).find("takes only saves of one row"), std::string::npos);

    // One row per module, the latest save's.
    std::string problem;
    // Exactly two rows remain: "orv-setup" first with flag 2, then "orv-support".
    const std::vector<TqServer_Row> rows = Query(Monitor, problem);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].Text, u"orv-setup");
    EXPECT_EQ(rows[0][2].Number, 2);
    EXPECT_EQ(rows[1][0].Text, u"orv-support");
}

TEST_F(Batch_Limits_Test, EverySupervisorBatchSeesTheProtectionTheDatabaseHoldsThen)
{
    // One protection object for batch after batch, as the folder's strand keeps it; a second
    // connection to the file stands for the administrator's tools.
    TqCatalog_Protection protection;
    // The same protection object serves every batch of the loop, so anything it keeps between
    // batches shows up in the steps.
    context.Public_Folder = true;
    context.Protection = &protection;
    const auto table_of = [&](const std::u16string& name) -> const TqScmTable& {
        return *database.Schema().FindTable(name);
    };
    // A second TqFolder_Database opened on the same file, so changes it saves are made outside the
    // connection the batches use.
    TqFolder_Database tools(Server_Schema());
    ASSERT_TRUE(tools.Open((temp_.Path() / "folder.sqlite3").string(), false)) << tools.Problem();
    // "Locked" has the password "pw" and "Open" has none; each gets one shortcut.
    ASSERT_TRUE(database.Save(table_of(Apps), u"N", {Protected_App(u"Locked", u"pw"), Protected_App(u"Open", u"")}));
    ASSERT_TRUE(database.Save(table_of(Shortcuts), u"N", {Shortcut(u"Locked"), Shortcut(u"Open")}));
    struct Step {
        const char* what;
        std::function<bool()> change;
        std::u16string offered;
        std::vector<std::u16string> listed;
    };
    // The expected lists trace the rules: without a password only Open's shortcut is listed, and
    // "pw" adds Locked's. The next batch is back to Open only, so an offer lasts for its own
    // batch. Once the other connection protects Open with "pw2", nothing is listed. Freeing Locked
    // lists Locked alone.
    const std::vector<Step> steps{
        {"nothing offered", nullptr, u"", {u"Open"}},
        {"the password offered", nullptr, u"pw", {u"Locked", u"Open"}},
        {"the next batch offers none", nullptr, u"", {u"Open"}},
        {"another connection protects Open",
         [&] { return tools.Save(table_of(Apps), u"N", {Protected_App(u"Open", u"pw2")}); }, u"", {}},
        {"this connection frees Locked",
         [&] { return database.Save(table_of(Apps), u"N", {Protected_App(u"Locked", u"")}); }, u"", {u"Locked"}},
    };
    for (const Step& step : steps) {
        if (step.change) {
            ASSERT_TRUE(step.change()) << step.what;
        }
        Request_Writer request;
        // When a password is offered, a catalog query filtered on "Pw for Custom" comes first in
        // the batch. The shortcuts then come back as answer 1 instead of answer 0.
        if (!step.offered.empty()) {
            request.Request(u"Query", Apps, u"N");
            request.Open_Wheres();
            request.Where(u"Pw for Custom", "AND", std::vector<std::u16string>{step.offered});
            request.Close_Wheres();
            request.End_Request();
        }
        request.Request(u"Query", Shortcuts, u"N");
        request.End_Request();
        ASSERT_EQ(Run(request), "") << step.what;
        Answer_Reader answer;
        ASSERT_TRUE(answer.Read(last_answer));
        std::vector<std::u16string> listed;
        for (const TqServer_Row& row : answer.Rows(step.offered.empty() ? 0 : 1, Shortcuts))
            listed.push_back(row[0].Text);
        EXPECT_EQ(listed, step.listed) << step.what;
    }
}

}  // namespace
