// Streams on a query response of about 10 MB (40,000 catalog rows as the row stream lays them out):
// Compress(4) and DeCompress beside raw zlib compress2 (level 4) and uncompress on the same bytes, and
// Encode/Decode beside a bare loop of the same cipher steps over a plain array. The comparisons at the
// end are the figures to watch: the stream layer should add at most 10% to zlib, and the cipher class
// should reach at least 90% of the bare loop's speed.

#include "net/TqMemoryStream.h"

#include "Bench_Report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr int Rows = 40000;
const std::u16string Key = u"Bench-Session-Key-2024";

// The modulo keeps the index below words.size(), and the shared generator advances once per call.
std::u16string Pick(std::mt19937& random, const std::vector<std::u16string>& words)
{
    return words[random() % words.size()];
}

// One catalog row per record: id, name, category, version, file name, publisher, size, date, price
// (80-bit reals) and the flag, as fixed-width fields with UTF-16 texts padded with zeros.
std::vector<uint8_t> Make_Document()
{
    const std::vector<std::u16string> prefixes = {u"ORV", u"Smart", u"Easy", u"Cloud", u"Clinic", u"School",
                                                  u"Payroll", u"Stock", u"Sales", u"Garage", u"Hotel", u"Pharmacy"};
    const std::vector<std::u16string> kinds = {u" Manager", u" Suite", u" Studio", u" Desk", u" Center",
                                               u" Tracker", u" Accounting", u" Inventory", u" Planner"};
    const std::vector<std::u16string> categories = {u"Accounting", u"Medical", u"Education", u"Utilities",
                                                    u"Custom Made"};
    const std::vector<std::u16string> publishers = {u"ORV Software", u"ORV Labs", u"Partner Soft",
                                                    u"\u05D0\u05D5\u05E8 \u05EA\u05D5\u05DB\u05E0\u05D4"};
    // A fixed seed, with mt19937's sequence fixed by the standard, gives the same document on
    // every run, so figures compare between runs; the order of the random() calls below is part of
    // that, and reordering them changes the bytes.
    std::mt19937 random(2024);
    TqMemoryStream stream;
    for (int row = 0; row < Rows; ++row) {
        const std::u16string name = Pick(random, prefixes) + Pick(random, kinds);
        // Each digit is u'0' plus a draw modulo 10, so versions run from 1.0.0 to 1.9.9.
        std::u16string version = u"1." + std::u16string(1, char16_t(u'0' + random() % 10)) + u"." +
                                 std::u16string(1, char16_t(u'0' + random() % 10));
        // "Smart Suite", for one, becomes "Smart_Suite_Setup" after the loop below.
        std::u16string file = name + u"_Setup";
        for (char16_t& c : file)
            if (c == u' ')
                c = u'_';
        stream.Write_Value<int32_t>(row + 1);
        stream.Write_WideText(name, 40, 0);
        stream.Write_WideText(Pick(random, categories), 16, 0);
        stream.Write_WideText(version, 12, 0);
        stream.Write_WideText(file, 32, 0);
        stream.Write_WideText(Pick(random, publishers), 12, 0);
        stream.Write_Extended(Extended(100000 + random() % 90000000));
        stream.Write_Extended(Extended(43000 + random() % 2000));
        // The division happens in Extended, so a draw of 12345 becomes 123.45; values run from 0
        // to 999.99.
        stream.Write_Extended(Extended(random() % 100000) / 100);
        stream.Write_Byte(uint8_t(random() % 2));
    }
    return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.GetSize());
}

const std::vector<uint8_t>& Document()
{
    // Built once on first use; every benchmark first reaches it outside the timed region (paused,
    // or before its loop), so the build cost never enters a figure.
    static const std::vector<uint8_t> document = Make_Document();
    return document;
}

const std::vector<uint8_t>& Compressed_Document()
{
    // Produced by the stream's own Compress(4), so DeCompress is timed on its own format and
    // Zlib_Uncompress reuses the same bytes.
    static const std::vector<uint8_t> compressed = [] {
        TqMemoryStream stream;
        stream.Write(Document().data(), uint32_t(Document().size()));
        stream.Compress(4);
        return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.GetSize());
    }();
    return compressed;
}

void Load(TqMemoryStream& stream, const std::vector<uint8_t>& bytes)
{
    // Resizes first so Memory() has room for the copy; the stream's contents are replaced whole on
    // each call.
    stream.SetSize(int64_t(bytes.size()));
    std::memcpy(stream.Memory(), bytes.data(), bytes.size());
}

void Stream_Compress(benchmark::State& state)
{
    TqMemoryStream stream;
    for (auto _ : state) {
        state.PauseTiming();
        // Reloaded each iteration because Compress leaves its output in the stream; without this
        // each pass would compress the previous pass's output.
        Load(stream, Document());
        state.ResumeTiming();
        if (!stream.Compress(4))
            state.SkipWithError("Compress failed");
    }
    // Both directions count the uncompressed document's bytes, so throughput figures compare
    // across compress and decompress.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}

void Zlib_Compress2(benchmark::State& state)
{
    // compressBound is the most compress2 can write for this input, so the call cannot fail for
    // want of room.
    std::vector<uint8_t> output(compressBound(uLong(Document().size())));
    for (auto _ : state) {
        // Reset each pass, since compress2 replaces it with the compressed length.
        uLongf size = output.size();
        if (compress2(output.data(), &size, Document().data(), uLong(Document().size()), 4) != Z_OK)
            state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}

void Stream_DeCompress(benchmark::State& state)
{
    TqMemoryStream stream;
    for (auto _ : state) {
        state.PauseTiming();
        Load(stream, Compressed_Document());
        state.ResumeTiming();
        if (!stream.DeCompress())
            state.SkipWithError("DeCompress failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}

void Zlib_Uncompress(benchmark::State& state)
{
    // Sized to the document exactly; uncompress sets size to the bytes it produced.
    std::vector<uint8_t> output(Document().size());
    const std::vector<uint8_t>& input = Compressed_Document();
    for (auto _ : state) {
        uLongf size = output.size();
        if (uncompress(output.data(), &size, input.data(), uLong(input.size() - 8)) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}

void Stream_Encode(benchmark::State& state)
{
    TqMemoryStream stream;
    // Loaded once: each pass runs Encode again over the stream as the previous pass left it, as
    // the bare loop does with its buffer.
    Load(stream, Document());
    for (auto _ : state)
        if (!stream.Encode(Key))
            state.SkipWithError("Encode failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}

void Stream_Decode(benchmark::State& state)
{
    TqMemoryStream stream;
    Load(stream, Document());
    for (auto _ : state)
        if (!stream.Decode(Key))
            state.SkipWithError("Decode failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}

// The cipher's steps written as a plain loop: the state in locals, the cards in a local array, the
// 32-byte feedback register, over a plain buffer.
void Bare_Cipher_Loop(benchmark::State& state)
{
    std::vector<uint8_t> buffer = Document();
    uint8_t* data = buffer.data();
    // The deck and the registers start from fixed values rather than from Key, and keep their
    // state from one pass to the next.
    uint8_t cards[256];
    for (int i = 0; i < 256; ++i)
        cards[i] = uint8_t(i * 167 + 13);  // a permutation: 167 is odd
    uint8_t feedback[32];
    std::memset(feedback, 0x5C, sizeof feedback);
    uint8_t rotor = 1, ratchet = 3, avalanche = 5, last_plain = 7, last_cipher = 11;
    // Whole 32-byte blocks only: a 1,000-byte buffer gives 992, leaving the last 8 bytes
    // untouched.
    const size_t whole = buffer.size() / 32 * 32;
    for (auto _ : state) {
        for (size_t block = 0; block < whole; block += 32) {
            for (int k = 0; k < 32; ++k) {
                // Each byte is first mixed with the feedback byte at its place in the block, which
                // the cipher byte then changes, so the same place in the next block depends on
                // this one.
                const uint8_t plain = data[block + k] ^ feedback[k];
                // All state is uint8_t, so sums wrap modulo 256 and rotor++ goes from 255 to 0;
                // every index stays within cards[256].
                ratchet = uint8_t(ratchet + cards[rotor++]);
                // Four cards rotate among the places last_cipher, ratchet, last_plain and rotor,
                // through the temporary swap.
                const uint8_t swap = cards[last_cipher];
                cards[last_cipher] = cards[ratchet];
                cards[ratchet] = cards[last_plain];
                cards[last_plain] = cards[rotor];
                cards[rotor] = swap;
                avalanche = uint8_t(avalanche + cards[swap]);
                const uint8_t cipher =
                    plain ^ cards[uint8_t(cards[ratchet] + cards[rotor])] ^
                    cards[cards[uint8_t(cards[last_plain] + cards[last_cipher] + cards[avalanche])]];
                last_plain = plain;
                last_cipher = cipher;
                feedback[k] ^= cipher;
                data[block + k] = cipher;
            }
        }
        // ClobberMemory makes the writes to data count as observed, so the compiler keeps the
        // loop.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(data);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

// CPU time: each side runs on one thread.
void Compare(const Bench_Reporter& report)
{
    std::printf("Document: %d rows, %.2f MB, compressed to %.2f MB\n\n", Rows, double(Document().size()) / 1e6,
                double(Compressed_Document().size()) / 1e6);
    // Milliseconds of CPU time per iteration, looked up by benchmark name.
    const auto ms = [&](const char* name) { return report.Cpu_Seconds(name) * 1e3; };
    // Each target is a ratio of the first figure to the second; at most 1.10 means the stream
    // layer adds at most 10% to zlib.
    Print_Comparison("Compress(4) of the memory stream, CPU", ms("Stream_Compress"), "zlib compress2 at level 4, CPU",
                     ms("Zlib_Compress2"), "ms", "target at most 1.10");
    Print_Comparison("DeCompress of the memory stream, CPU", ms("Stream_DeCompress"), "zlib uncompress, CPU",
                     ms("Zlib_Uncompress"), "ms", "target at most 1.10");
    // Encode and Decode are both set against the one bare loop; 1.11 is about 1/0.9, the time
    // ratio at 90% of the loop's speed.
    Print_Comparison("Encode of the memory stream, CPU", ms("Stream_Encode"), "the cipher's steps as a bare loop, CPU",
                     ms("Bare_Cipher_Loop"), "ms", "target at most 1.11: 90% of the bare loop's speed");
    Print_Comparison("Decode of the memory stream, CPU", ms("Stream_Decode"), "the cipher's steps as a bare loop, CPU",
                     ms("Bare_Cipher_Loop"), "ms", "target at most 1.11");
}

}  // namespace

// Registered without UseRealTime, since Compare reads CPU time; they run in the order registered
// here.
BENCHMARK(Stream_Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib_Compress2)->Unit(benchmark::kMillisecond);
BENCHMARK(Stream_DeCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib_Uncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(Stream_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(Stream_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_Cipher_Loop)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Compare receives the collected results and prints the comparisons after the benchmark table.
    return Run_Benchmarks(argc, argv, Compare);
}
