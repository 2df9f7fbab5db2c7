// The row stream of 100,000 rows of "ORV_Application Updates" (1,450-byte records, ~145 MB): saving
// into and loading from a memory stream, in MB/s beside one memcpy of the same bytes in the same run
// (target: each at least an eighth of memcpy's speed). Loading refills a table as a repeated query
// does; the first load into a new table, which allocates everything, is shown beside it. Then Parse_Document of a response carrying
// those rows beside one carrying ten rows: the parser hands the rows on without reading them, so the
// two should cost about the same (target: less than 2x apart). Ratios are printed at the end.

#include "client/TqXML_Processor.h"
#include "data/App_Schema.h"
#include "data/TqTable.h"
#include "net/TqMemoryStream.h"
#include "platform/Unicode.h"

#include "Timing_Reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t Large_Rows = 100000;
constexpr int32_t Small_Rows = 10;

// The schema, a filled table and its row stream, built once for all benchmarks.
struct Fixture {
    TqScm scm;
    std::unique_ptr<TqTable> table;
    TqMemoryStream rows;

    Fixture()
    {
        Define_App_Schema(scm);
        table = Create_Table(App_Updates_Table);
        table->Set_RowCount(Large_Rows);
        for (int32_t r = 0; r < Large_Rows; ++r) {
            const std::u16string n = Utf8_To_Wide(std::to_string(r));
            table->SetCell(0, r, u"Zelto Application " + n);
            table->SetRCell(1, r, 1 + r / 1000.0L);
            table->SetRCell(2, r, 1 + r % 9);
            table->SetCell(3, r, r % 10 == 0 ? u"pw" + n : u"");
            table->SetCell(4, r, u"zelto.exe\r\nzelto_helper_" + n + u".exe");
            table->SetCell(5, r, u"zelto.exe /after-install /quiet /log=install" + n);
            table->SetCell(6, r, std::u16string(180, u'a') + u" release notes of build " + n);
            table->SetRCell(7, r, 12.5L + r % 100);
        }
        table->Save_Rows_To_Stream(rows);
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_Save_100000_Rows(benchmark::State& state)
{
    Fixture& f = Shared();
    // Grown and touched once beforehand, as memcpy's target is.
    TqMemoryStream stream;
    f.table->Save_Rows_To_Stream(stream);
    for (auto _ : state) {
        stream.SetPosition(0);
        if (!f.table->Save_Rows_To_Stream(stream))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * f.rows.GetSize());
}

void BM_Load_100000_Rows(benchmark::State& state)
{
    Fixture& f = Shared();
    std::unique_ptr<TqTable> table = Create_Table(App_Updates_Table);
    for (auto _ : state) {
        f.rows.SetPosition(0);
        if (!table->Load_Rows_From_Stream(f.rows, true, f.rows.GetSize()))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * f.rows.GetSize());
}

// The first load into a new table, which allocates every column array and text.
void BM_Load_100000_Rows_Into_New_Table(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TqTable> table = Create_Table(App_Updates_Table);
        f.rows.SetPosition(0);
        state.ResumeTiming();
        if (!table->Load_Rows_From_Stream(f.rows, true, f.rows.GetSize()))
            state.SkipWithError("load failed");
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.rows.GetSize());
}

void BM_Baseline_Memcpy_100000_Rows(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<uint8_t> copy(size_t(f.rows.GetSize()), 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), f.rows.Memory(), copy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * f.rows.GetSize());
}

// Hands the rows on untouched, as the server client's reader gets them before loading a table.
class Response_Reader : public TqXML_Processor {
public:
    void On_Stream_Element(const std::string&, TqStream&, bool&, int32_t) override {}
};

void Build_Response(TqXML_Processor& processor, TqMemoryStream& rows, int64_t bytes)
{
    processor.Begin_Document("UTF-8", true, false);
    processor.Add_Text_Element("Your_IP", u"127.0.0.1");
    processor.Open_Element("Response");
    processor.Add_Text_Element("Index", u"0");
    processor.Add_Text_Element("Command", u"Query");
    processor.Add_Text_Element("Data_Source", u"Main");
    processor.Push_Buffer("Data", rows.Memory(), uint32_t(bytes));
    processor.Close_Element("");
    processor.Read_XML_MS->Clear();
    processor.Write_XML_MS->SetPosition(0);
    processor.Read_XML_MS->CopyFrom(*processor.Write_XML_MS, 0, false);
}

void Parse_Response(benchmark::State& state, int32_t rows)
{
    Fixture& f = Shared();
    Response_Reader reader;
    Build_Response(reader, f.rows, int64_t(rows) * f.table->Calc_Single_Row_SizeInBytes(true));
    for (auto _ : state)
        if (!reader.Parse_Document())
            state.SkipWithError("parse failed");
    state.counters["document_bytes"] = double(reader.Read_XML_MS->GetSize());
}

void BM_Parse_Ten_Rows(benchmark::State& state)
{
    Parse_Response(state, Small_Rows);
}

void BM_Parse_100000_Rows(benchmark::State& state)
{
    Parse_Response(state, Large_Rows);
}

BENCHMARK(BM_Save_100000_Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_100000_Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_100000_Rows_Into_New_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Memcpy_100000_Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Ten_Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse_100000_Rows)->Unit(benchmark::kMicrosecond);

void Print_Summary(const Timing_Reporter& reporter)
{
    const double copy = reporter.Real("BM_Baseline_Memcpy_100000_Rows");
    for (const char* name : {"BM_Save_100000_Rows", "BM_Load_100000_Rows", "BM_Load_100000_Rows_Into_New_Table"}) {
        const double time = reporter.Real(name);
        if (copy > 0 && time > 0)
            std::printf("%s: %.3f of memcpy's speed (target at least 0.125)\n", name, copy / time);
    }
    const double small = reporter.Real("BM_Parse_Ten_Rows");
    const double large = reporter.Real("BM_Parse_100000_Rows");
    if (small > 0 && large > 0)
        std::printf("Parse_Document, 100,000 rows / ten rows: %.2fx (target below 2x)\n", large / small);
}

}  // namespace

int main(int argc, char** argv)
{
    Timing_Reporter reporter;
    Run_Benchmarks(argc, argv, reporter);
    Print_Summary(reporter);
    return 0;
}
