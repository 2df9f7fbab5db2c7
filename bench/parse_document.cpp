// Parse_Document of a response carrying a table as one binary element of 100,000 rows (~10 MB). The
// parser jumps over binary content, so it should cost a small part of even one pass over that
// content. Baselines from the same run: one memchr pass and one memcpy over the content, which is
// what scanning or copying it would cost at the very least. The comparisons are printed after the
// benchmark table.

#include "client/TqXML_Processor.h"

#include "Bench_Report.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Row_Size = 100;
constexpr uint32_t Large_Rows = 100000;

// Hands the rows on untouched, as a table loader gets them.
class Response_Reader : public TqXML_Processor {
public:
    int64_t row_bytes = 0;
    void On_Stream_Element(const std::string&, TqStream&, bool&, int32_t SizeInBytes) override
    {
        row_bytes += SizeInBytes;
    }
};

// Row bytes that look like a row stream: mostly text, with the markup bytes a parser looks for.
std::vector<uint8_t> Rows(uint32_t count)
{
    std::vector<uint8_t> rows(size_t(count) * Row_Size);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t("Application Name <Tools> 1.0 </> \x00\x01\x80\xFF"[i % 37]);
    return rows;
}

void Build_Response(TqXML_Processor& processor, uint32_t rows)
{
    processor.Begin_Document("UTF-8", true, false);
    processor.Add_Text_Element("Your_IP", u"127.0.0.1");
    processor.Open_Element("Response");
    processor.Add_Text_Element("Index", u"0");
    processor.Add_Text_Element("Command", u"Query");
    processor.Add_Text_Element("Data_Source", u"Main");
    const std::vector<uint8_t> content = Rows(rows);
    processor.Push_Buffer("Data", content.data(), uint32_t(content.size()));
    processor.Close_Element("");
    processor.Read_XML_MS->Clear();
    processor.Write_XML_MS->SetPosition(0);
    processor.Read_XML_MS->CopyFrom(*processor.Write_XML_MS, 0, false);
}

void Parse_Response(benchmark::State& state, uint32_t rows)
{
    Response_Reader reader;
    Build_Response(reader, rows);
    for (auto _ : state) {
        if (!reader.Parse_Document())
            state.SkipWithError("parse failed");
    }
    state.counters["document_bytes"] = double(reader.Read_XML_MS->GetSize());
}

void BM_Parse_100000_Rows(benchmark::State& state)
{
    Parse_Response(state, Large_Rows);
}

void BM_Baseline_Memchr_100000_Rows(benchmark::State& state)
{
    const std::vector<uint8_t> content = Rows(Large_Rows);
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(content.data(), 0xFE, content.size()));
}

void BM_Baseline_Memcpy_100000_Rows(benchmark::State& state)
{
    const std::vector<uint8_t> content = Rows(Large_Rows);
    std::vector<uint8_t> copy(content.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), content.data(), content.size());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Parse_100000_Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_Memchr_100000_Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_Memcpy_100000_Rows)->Unit(benchmark::kMicrosecond);

void Compare(const Bench_Reporter& report)
{
    const double parse = report.Real_Seconds("BM_Parse_100000_Rows") * 1e6;
    Print_Comparison("Parse_Document of a response with 100,000 rows (~10 MB) in one binary element", parse,
                     "one memchr pass over the 10 MB of rows", report.Real_Seconds("BM_Baseline_Memchr") * 1e6, "us",
                     "target at most 0.05: a twentieth of one pass over the rows");
    Print_Comparison("Parse_Document, the same response", parse, "one memcpy of the 10 MB of rows",
                     report.Real_Seconds("BM_Baseline_Memcpy") * 1e6, "us", "target at most 0.05");
}

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Compare);
}
