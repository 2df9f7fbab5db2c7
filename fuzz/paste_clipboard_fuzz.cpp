// Arbitrary bytes as UTF-16 clipboard text, pasted into a table with a column of every kind and into
// a table of text columns, at the end and at a row. The rows a paste reports must exist. For the text
// table, copying the pasted rows and pasting that copy must give back the same copy: the clipboard
// text of a table reads back exactly.

#include "data/TqPrvTable.h"
#include "data/TqScm.h"
#include "data/TqScmTable.h"
#include "platform/Log.h"
#include "platform/TqClipboard.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Schema {
    TqScm scm;

    Schema()
    {
        Set_Log_File_Path(u"/dev/null");
        TqScmTable& table = *scm.Tables.Add();
        table.Set_Name(u"Fuzz");
        for (int kind = 0; kind < Data_Type_Count; ++kind) {
            TqScmField& field = *table.Fields.Add();
            field.Name = u"K" + std::u16string(1, char16_t(u'a' + kind));
            field.Kind = TqDataType(kind);
        }
        table.Fields.Items(qe_Status)->Set_ValuesList(u"Zero\r\nOne");
    }
};

std::unique_ptr<TqPrvTable> Text_Table()
{
    auto table = std::make_unique<TqPrvTable>();
    for (const char16_t* name : {u"A", u"B", u"C"})
        table->Fields.AddNew(name, u"", qe_String, false, 0, qe_Edit, false, false, false);
    table->GlobalInit();
    return table;
}

void Paste(TqTable& table, const std::u16string& text, int32_t insert_at)
{
    Clipboard().Set_Text(text);
    const TqdgNewLines lines = table.Paste_From_Clipboard(insert_at);
    Require(lines.FromRow >= 0 && lines.FromRow <= lines.UntilRow && lines.UntilRow < table.RowCount());
}

std::u16string Copy_All(TqTable& table)
{
    table.Copy_To_Clipboard(0, table.RowCount() - 1, false, false, nullptr);
    return Clipboard().Get_Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Schema schema;
    if (size > (1u << 14))
        return 0;
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);

    std::unique_ptr<TqTable> kinds = Create_Table(u"Fuzz");
    Paste(*kinds, text, -1);
    Paste(*kinds, text, 0);
    kinds->Clear();  // forgets the status texts reported missing, which the schema field keeps

    auto pasted = Text_Table();
    Paste(*pasted, text, -1);
    const std::u16string first = Copy_All(*pasted);
    auto again = Text_Table();
    Paste(*again, first, -1);
    Require(Copy_All(*again) == first);
    return 0;
}
