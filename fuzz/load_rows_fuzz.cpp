// Arbitrary bytes as a row stream: loaded into a schema table with a column of every kind and into a
// private table with linked and stand-alone columns (both ways of choosing its stored columns). The
// whole input is offered, then its largest whole number of records. Every loaded cell is shown,
// whatever 80-bit pattern or text arrived, and the rows must save back to the same number of bytes
// and survive a second load and save unchanged.

#include "data/TqPrvTable.h"
#include "data/TqScm.h"
#include "data/TqScmTable.h"
#include "net/TqMemoryStream.h"
#include "platform/Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Tables {
    TqScm scm;
    std::unique_ptr<TqTable> kinds;
    std::unique_ptr<TqPrvTable> mixed;

    Tables()
    {
        Set_Log_File_Path(u"/dev/null");
        TqScmTable& table = *scm.Tables.Add();
        table.Set_Name(u"Fuzz");
        const struct {
            const char16_t* Name;
            TqDataType Kind;
            uint16_t Length;
        } fields[] = {{u"S", qe_String, 3},   {u"Ser", qe_Serial, 1}, {u"Nm", qe_Name, 2},  {u"Ph", qe_Phone, 2},
                      {u"I", qe_Integer, 0},  {u"R", qe_Real, 0},     {u"M", qe_Money, 0},  {u"B", qe_Bool, 0},
                      {u"D", qe_Date, 0},     {u"H", qe_Hour, 0},     {u"F", qe_FixDT, 0},  {u"St", qe_Status, 0},
                      {u"Mo", qe_Month, 0},   {u"W", qe_Week, 0}};
        for (const auto& shape : fields) {
            TqScmField& field = *table.Fields.Add();
            field.Name = shape.Name;
            field.Kind = shape.Kind;
            field.Set_TextLength(shape.Length);
        }
        table.FindField(u"St")->Set_ValuesList(u"Zero\r\nOne");
        table.FindField(u"R")->StrMask = u"/#,##0.00";
        kinds = Create_Table(u"Fuzz");

        mixed = std::make_unique<TqPrvTable>();
        mixed->TableName = u"Fuzz";
        for (const char16_t* linked : {u"S", u"D", u"R"})
            mixed->Fields.AddNew(linked, u"", qe_String, false, 0, qe_Edit, false, false, false)->Link_To_Field =
                linked;
        mixed->Fields.AddNew(u"Note", u"", qe_String, false, 4, qe_Edit, false, false, false)->DefStr = u"n";
        mixed->Fields.AddNew(u"Count", u"", qe_Integer, false, 0, qe_Edit, false, false, false);
        mixed->GlobalInit();
    }
};

void Show_All(TqTable& table)
{
    for (int32_t r = 0; r < table.RowCount(); ++r)
        for (int32_t c = 0; c < table.ColCount(); ++c) {
            table.GetCell(c, r);
            table.GetICell(c, r);
            table.GetBCell(c, r);
        }
}

// Streams live across runs: a memory stream's block is at least 1 MiB, too much to take per run.
TqMemoryStream& Stream(int which)
{
    static TqMemoryStream streams[3];
    return streams[which];
}

// The rows saved at the start of a stream; the stream's position ends behind them.
TqMemoryStream& Saved(TqTable& table, bool only_linked, int which)
{
    TqMemoryStream& stream = Stream(which);
    stream.SetPosition(0);
    Require(table.Save_Rows_To_Stream(stream, only_linked));
    return stream;
}

void Load(TqTable& table, bool only_linked, size_t size)
{
    const uint32_t record = table.Calc_Single_Row_SizeInBytes(only_linked);
    for (const size_t offered : {size, size - size % record}) {
        TqMemoryStream& input = Stream(0);
        input.SetPosition(0);
        const bool loaded = table.Load_Rows_From_Stream(input, only_linked, int64_t(offered));
        Require(loaded == (offered > 0 && offered % record == 0));
        if (!loaded)
            continue;
        Require(input.GetPosition() == int64_t(offered));
        Require(table.RowCount() == int32_t(offered / record));
        Show_All(table);
        TqMemoryStream& first = Saved(table, only_linked, 1);
        Require(first.GetPosition() == int64_t(offered));
        first.SetPosition(0);
        Require(table.Load_Rows_From_Stream(first, only_linked, int64_t(offered)));
        TqMemoryStream& second = Saved(table, only_linked, 2);
        Require(second.GetPosition() == int64_t(offered));
        Require(std::memcmp(first.Memory(), second.Memory(), offered) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Tables tables;
    if (size > (1u << 16))
        return 0;
    TqMemoryStream& input = Stream(0);
    input.SetPosition(0);
    input.Write(data, uint32_t(size));
    Load(*tables.kinds, true, size);
    Load(*tables.mixed, true, size);
    Load(*tables.mixed, false, size);
    return 0;
}
