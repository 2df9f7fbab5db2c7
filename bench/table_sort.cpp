// Sorting a million catalog rows ("ORV_Application Updates", every column filled) by "Category"
// then "Application Name", as the catalog does after every query: each timed sort starts from the
// rows freshly loaded in their generated order. Baselines from the same run and the same rows: SQLite
// in memory as a user of SQLite would sort them (an index-less SELECT ... ORDER BY stepped to the
// last row, reading every column the table sort moves), and std::sort of a plain vector of structs
// holding just the two keys with the same comparison. Also measured: a "Flag=T" search over all rows
// (the catalog's "is anything checked" test) beside std::find over plain bytes, and the table's
// memory per row beside SQLite's. The comparisons are printed after the benchmark table.

#include "data/App_Schema.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include "Bench_Report.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t Row_Count = 1000000;
constexpr int Category_Count = 10;
const TqFlds_Name_Array Sort_Keys = {u"Category", u"Application Name"};

// The two sort keys, as the plain-vector baseline holds them.
struct Catalog_Row {
    Extended Category;
    std::u16string Name;
};

// The other columns of a catalog row.
struct Catalog_Details {
    Extended Version;
    std::u16string Password;
    std::u16string Kill;
    std::u16string Run;
    std::u16string About;
    Extended Size;
};

// Application names as a catalog holds them: maker, product, edition and version, with the long
// shared beginnings that make name comparisons work.
std::vector<Catalog_Row> Catalog_Rows()
{
    static const char* makers[] = {"Zelto", "ORV", "zelto", "Nimbus", "Acme", "Orbital", "Kestrel", "Vantage"};
    static const char* products[] = {"RAP Client", "RAP Server", "Media Player", "Media Encoder", "Backup Agent",
                                     "Remote Desk", "Print Spooler", "Mail Relay", "Inventory", "Ledger",
                                     "Scheduler", "Viewer", "Updater", "Monitor", "Gateway", "Toolkit",
                                     "Driver Pack", "Codec Pack", "Plug-in", "Console"};
    static const char* editions[] = {"", " Lite", " Pro", " Enterprise", " (x64)", " Portable"};
    std::mt19937 random(20240601);
    std::vector<Catalog_Row> rows;
    rows.reserve(Row_Count);
    for (int32_t i = 0; i < Row_Count; ++i) {
        std::string name = std::string(makers[random() % 8]) + " " + products[random() % 20] + editions[random() % 6] +
                           " " + std::to_string(1 + random() % 12) + "." + std::to_string(random() % 20) + "." +
                           std::to_string(random() % 10000);
        rows.push_back({Extended(1 + random() % (Category_Count - 1)), Utf8_To_Wide(name)});
    }
    return rows;
}

Catalog_Details Details_Of(const Catalog_Row& row, int32_t index)
{
    Catalog_Details details;
    details.Version = 1 + (index % 97) / 10.0L;
    if (row.Category == 3)
        details.Password = u"c" + Utf8_To_Wide(std::to_string(index % 9000 + 1000));
    const std::u16string program = u"app" + Utf8_To_Wide(std::to_string(index % 50)) + u".exe";
    details.Kill = program;
    if (index % 3 == 0)
        details.Run = program + u" /setup";
    details.About = row.Name + u": installs and updates this application.";
    details.Size = (index % 5000) / 10.0L;
    return details;
}

inline char16_t Fold(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// The comparison of the table's sort for a Status key then a String key.
bool Catalog_Less(const Catalog_Row& a, const Catalog_Row& b)
{
    if (std::fabs(a.Category - b.Category) > 0.01L)
        return a.Category < b.Category;
    const size_t n = std::min(a.Name.size(), b.Name.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t ca = Fold(a.Name[i]);
        const char16_t cb = Fold(b.Name[i]);
        if (ca != cb)
            return ca < cb;
    }
    return a.Name.size() < b.Name.size();
}

struct Fixture {
    Fixture()
    {
        Settings().Silent_Mode = true;
        Define_App_Schema(scm);
        rows = Catalog_Rows();
        table = Create_Table(App_Updates_Table);
        Load();
    }

    // Fills the table in the order of the generated rows, as a query result is loaded.
    void Load()
    {
        table->Clear();
        table->Set_RowCount(Row_Count);
        auto column = [&](std::u16string_view name) { return table->Get_Field_Index(name, false); };
        for (int32_t r = 0; r < Row_Count; ++r) {
            const Catalog_Row& row = rows[size_t(r)];
            const Catalog_Details details = Details_Of(row, r);
            table->SetCell(column(u"Application Name"), r, row.Name);
            table->SetRCell(column(u"Category"), r, row.Category);
            table->SetRCell(column(u"Lastest Update"), r, details.Version);
            table->SetCell(column(u"Pw for Custom"), r, details.Password);
            table->SetCell(column(u"Kill Process Before Installing"), r, details.Kill);
            table->SetCell(column(u"Run Application After Installing"), r, details.Run);
            table->SetCell(column(u"About this Application"), r, details.About);
            table->SetRCell(column(u"Size in MB"), r, details.Size);
        }
    }

    TqScm scm;
    std::vector<Catalog_Row> rows;
    std::unique_ptr<TqTable> table;
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_Table_Sort_Category_Then_Name(benchmark::State& state)
{
    Fixture& data = Data();
    for (auto _ : state) {
        state.PauseTiming();
        data.Load();
        state.ResumeTiming();
        data.table->Sort(Sort_Keys, false);
    }
    state.counters["bytes_per_row"] = double(data.table->Memory_Used_In_Bytes()) / Row_Count;
}

void BM_Table_Search_Flag_T(benchmark::State& state)
{
    Fixture& data = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(data.table->SearchRow({u"Application Name"}, {u"Flag=T"}, {}));
}

void BM_Baseline_Find_Flag(benchmark::State& state)
{
    std::vector<uint8_t> flags(Row_Count, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(std::find(flags.begin(), flags.end(), uint8_t(1)));
}

void BM_Baseline_Std_Sort_Vector(benchmark::State& state)
{
    const std::vector<Catalog_Row>& rows = Data().rows;
    std::vector<Catalog_Row> copy;
    for (auto _ : state) {
        state.PauseTiming();
        copy = rows;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), Catalog_Less);
        benchmark::ClobberMemory();
    }
}

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "SQLite: %s\n", error ? error : "error");
        sqlite3_free(error);
    }
}

// The catalog in an in-memory SQLite table without an index, as a user of SQLite would hold it.
sqlite3* Catalog_Database(double& bytes_per_row)
{
    const int64_t before = sqlite3_memory_used();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    Exec(db, "CREATE TABLE apps (name TEXT, version REAL, category REAL, password TEXT, kill TEXT, run TEXT, "
             "about TEXT, size REAL)");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO apps VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    auto bind_text = [&](int index, const std::u16string& text) {
        sqlite3_bind_text16(insert, index, text.data(), int(text.size() * 2), SQLITE_TRANSIENT);
    };
    const std::vector<Catalog_Row>& rows = Data().rows;
    for (int32_t r = 0; r < Row_Count; ++r) {
        const Catalog_Row& row = rows[size_t(r)];
        const Catalog_Details details = Details_Of(row, r);
        bind_text(1, row.Name);
        sqlite3_bind_double(insert, 2, double(details.Version));
        sqlite3_bind_double(insert, 3, double(row.Category));
        bind_text(4, details.Password);
        bind_text(5, details.Kill);
        bind_text(6, details.Run);
        bind_text(7, details.About);
        sqlite3_bind_double(insert, 8, double(details.Size));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    bytes_per_row = double(sqlite3_memory_used() - before) / Row_Count;
    return db;
}

// The same order from SQLite: the select stepped to its last row, every column the table sort
// moves read from each row (texts in the database's own encoding, so no conversion is counted).
void BM_Baseline_SQLite_Select_Order_By(benchmark::State& state)
{
    double bytes_per_row = 0;
    sqlite3* db = Catalog_Database(bytes_per_row);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name, version, category, password, kill, run, about, size FROM apps "
                       "ORDER BY category, name COLLATE NOCASE",
                       -1, &select, nullptr);
    int64_t rows = 0;
    for (auto _ : state) {
        size_t bytes = 0;
        double sum = 0;
        rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int column : {0, 3, 4, 5, 6}) {
                benchmark::DoNotOptimize(sqlite3_column_text(select, column));
                bytes += size_t(sqlite3_column_bytes(select, column));
            }
            for (int column : {1, 2, 7})
                sum += sqlite3_column_double(select, column);
            ++rows;
        }
        sqlite3_reset(select);
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = double(rows);
    state.counters["bytes_per_row"] = bytes_per_row;
    sqlite3_finalize(select);
    sqlite3_close(db);
}

BENCHMARK(BM_Table_Sort_Category_Then_Name)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_Std_Sort_Vector)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_SQLite_Select_Order_By)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Table_Search_Flag_T)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Find_Flag)->Unit(benchmark::kMillisecond);

// Single-threaded work on both sides, so CPU time is compared: on a shared machine it varies less
// than wall time.
void Compare(const Bench_Reporter& report)
{
    Print_Comparison("table sort of 1,000,000 catalog rows by Category then Application Name, CPU",
                     report.Cpu_Seconds("BM_Table_Sort") * 1e3,
                     "SQLite in memory, index-less SELECT ... ORDER BY stepped to the last row reading every "
                     "column, CPU",
                     report.Cpu_Seconds("BM_Baseline_SQLite") * 1e3, "ms", "target at most 0.333: 3x faster");
    Print_Comparison("table sort, CPU", report.Cpu_Seconds("BM_Table_Sort") * 1e3,
                     "std::sort of a plain vector of the two keys, CPU",
                     report.Cpu_Seconds("BM_Baseline_Std_Sort") * 1e3, "ms", "target at most 2.5");
    Print_Comparison("Flag=T search over 1,000,000 rows", report.Real_Seconds("BM_Table_Search_Flag_T") * 1e3,
                     "std::find of a set flag in 1,000,000 plain bytes",
                     report.Real_Seconds("BM_Baseline_Find_Flag") * 1e3, "ms", "no target set: shown for reference");
    Print_Comparison("table memory per row, texts included", report.Counter("BM_Table_Sort", "bytes_per_row"),
                     "SQLite memory per row of the same catalog",
                     report.Counter("BM_Baseline_SQLite", "bytes_per_row"), "bytes",
                     "no target set: shown for reference");
}

}  // namespace

int main(int argc, char** argv)
{
    return Run_Benchmarks(argc, argv, Compare);
}
