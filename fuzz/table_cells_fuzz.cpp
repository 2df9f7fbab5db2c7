// Arbitrary lines of text (UTF-8) written into a table with one column of every kind, shown again,
// searched, replaced, indexed and sorted. The first line is used as the display mask of the number
// and date columns. Nothing may crash, the table keeps at least one row, and after sorting by the
// text column its values never go down (ASCII letters without case).

#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "data/TqTable.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

TqScm& Schema()
{
    static TqScm* scm = [] {
        Settings().Silent_Mode = true;
        Set_Log_File_Path(u"/dev/null");
        auto* schema = new TqScm;
        TqScmTable& table = *schema->Tables.Add();
        table.Set_Name(u"Kinds");
        for (int k = 0; k < Data_Type_Count; ++k) {
            TqScmField& field = *table.Fields.Add();
            field.Name = Kind_Name(TqDataType(k));
            field.Kind = TqDataType(k);
            field.Set_TextLength(30);
        }
        table.FindField(u"Status")->Set_ValuesList(u"Zero\r\nOne\r\nTwo");
        return schema;
    }();
    return *scm;
}

std::vector<std::u16string> Lines(const uint8_t* data, size_t size)
{
    std::vector<std::u16string> lines;
    std::string line;
    for (size_t i = 0; i < size && lines.size() < 64; ++i) {
        if (data[i] == '\n') {
            lines.push_back(Utf8_To_Wide(line));
            line.clear();
        } else {
            line += char(data[i]);
        }
    }
    lines.push_back(Utf8_To_Wide(line));
    return lines;
}

bool Not_Before(const std::u16string& a, const std::u16string& b)
{
    return Lower_Text(a) <= Lower_Text(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TqScmTable& kinds = *Schema().FindTable(u"Kinds");
    const std::vector<std::u16string> lines = Lines(data, size);
    for (int k = qe_Integer; k < Data_Type_Count; ++k)
        kinds.Fields.Items(k)->StrMask = lines[0].substr(0, 40);
    auto table = Create_Table(u"Kinds");
    for (size_t i = 1; i < lines.size(); ++i) {
        table->Add(true);
        for (int32_t c = 0; c < table->ColCount(); ++c) {
            table->SetCell(c, -1, lines[i]);
            table->GetCell(c, -1);
            table->GetICell(c, -1);
        }
        table->SetCFlag(0, -1, i % 2 == 0);
    }
    const std::u16string key = lines.back();
    table->SearchRow({u"String", u"Real"}, {key, u"Flag=T"}, {0, 1});
    table->Replace(u"String", key.substr(0, 3), u"x", qe_ContString, -1, -1);
    table->Build_Index_Tree_For_Column(0, qe_CreateAnyway, 2, false);
    int32_t row = 0;
    table->Search_Value_By_Index_Tree(0, key, row, true);
    table->Sort({u"Status", u"!Date", u"~Money", u"@Serial", u"Name", u"Phone", u"Hour", u"Real"}, true);
    table->Sort({u"String"}, false);
    for (int32_t r = 1; r < table->RowCount(); ++r)
        Require(Not_Before(table->GetCell(0, r - 1), table->GetCell(0, r)));
    table->Delete_Empty_Records();
    table->Delete({u"Bool"}, {u""}, {1}, qe_AND_NOT);
    Require(table->RowCount() >= 1);
    return 0;
}
