// Column statistics: counts of distinct texts, or minimum, maximum, average and sum, over the
// selected rows (all rows when one row is selected).

#include "ui/grid/TqDataGrid.h"

#include "platform/Dates.h"
#include "platform/Format.h"
#include "platform/Message_Box.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/TqClipboard.h"
#include "platform/Translation.h"
#include "ui/grid/Value_List.h"

#include <cmath>
#include <unordered_map>

namespace {

// Distinct texts beyond this many are not counted: the report must stay readable and bounded.
constexpr size_t Max_Distinct_Texts = 1000;

// Counts texts without regard to case, keeping the spelling seen first. Once 1000 distinct texts
// are held, new ones are dropped, though known ones are still counted.
struct Text_Counts {
    std::vector<std::pair<std::u16string, int64_t>> Entries;
    std::unordered_map<std::u16string, size_t> Index;

    void Count(const std::u16string& text)
    {
        const std::u16string key = Lower_Text(text);
        const auto found = Index.find(key);
        if (found != Index.end()) {
            ++Entries[found->second].second;
        } else if (Entries.size() < Max_Distinct_Texts) {
            Index.emplace(key, Entries.size());
            Entries.emplace_back(text, 1);
        }
    }
};

// The last line of the report gets no trailing line break.
std::u16string Value_Line(const std::u16string& caption, const std::u16string& value, bool last)
{
    return caption + u" = <Color=Red>" + value + (last ? u"</color>" : u"</color>\r\n");
}

std::u16string Time_Of(TDateTime value)
{
    return Format_Date_Time(u"HH:NN:SS.ZZZ", value);
}

}  // namespace

// Returns an empty report unless the grid is linked with a bound current column. The header counts
// the rows: selected rows 3 to 7 give 5.
std::u16string TqDataGrid::Statistics_Report()
{
    TqTable* table = HTable();
    const TqDG_Item* item = Columns.GetItem(Curr_Col_Pos_);
    if (Link_Status() < 2 || !table || !item || item->rt_TblCol < 0)
        return {};
    const int32_t column = item->rt_TblCol;
    TqdgSelection rows = Selection();
    // A selection of one row widens to every row of the table.
    if (rows.FromRow == rows.UntilRow)
        rows.FromRow = 0, rows.UntilRow = table->RowCount() - 1;
    const int64_t count = int64_t(rows.UntilRow) - rows.FromRow + 1;
    const Trt_FieldDef def = table->Get_Field_Def(column, false);
    std::u16string report = u"<Color=Red>" + Integer_Text(count) + u"</color> " + Translate(u"Records") + u".\r\n\r\n";
    Text_Counts counts;
    switch (def.Kind) {
    case qe_Bool: {
        const std::u16string no = def.LocalLang ? Translate(u"No") : u"No";
        const std::u16string yes = def.LocalLang ? Translate(u"Yes") : u"Yes";
        // Entry 0 is No and entry 1 is Yes, indexed straight by the cell's boolean.
        counts.Entries = {{no, 0}, {yes, 0}};
        for (int32_t r = rows.FromRow; r <= rows.UntilRow; ++r)
            ++counts.Entries[table->GetBCell(column, r) ? 1 : 0].second;
        break;
    }
    case qe_Status: {
        const std::u16string list = table->Get_Field_ValList(column);
        for (const std::u16string_view line : Value_List_Lines(list, Max_Distinct_Texts))
            counts.Entries.emplace_back(std::u16string(line), 0);
        // A status value is an index into the values-list lines; values outside that list are not
        // counted.
        for (int32_t r = rows.FromRow; r <= rows.UntilRow; ++r) {
            const int64_t value = table->GetICell(column, r);
            if (value >= 0 && value < int64_t(counts.Entries.size()))
                ++counts.Entries[size_t(value)].second;
        }
        break;
    }
    case qe_String:
    case qe_Serial:
    case qe_Name:
    case qe_Phone:
        for (int32_t r = rows.FromRow; r <= rows.UntilRow; ++r)
            counts.Count(table->GetCell(column, r));
        break;
    default: {
        // Numbers and dates; values that are not finite (NaN, infinity) take no part.
        Extended low = 0, high = 0, sum = 0;
        int64_t finite = 0;
        for (int32_t r = rows.FromRow; r <= rows.UntilRow; ++r) {
            const Extended value = table->GetRCell(column, r);
            if (!std::isfinite(value))
                continue;
            // The first finite value seeds both the minimum and the maximum. If none is finite,
            // all results stay 0.
            low = finite > 0 ? std::min(low, value) : value;
            high = finite > 0 ? std::max(high, value) : value;
            sum += value;
            ++finite;
        }
        const Extended average = finite > 0 ? sum / Extended(finite) : 0;
        // Numbers print as money text, hours as times, FixDT as date and time, and any other kind
        // as a date.
        auto text = [&](Extended value) -> std::u16string {
            switch (def.Kind) {
            case qe_Integer:
            case qe_Real:
            case qe_Money: return Money_Text(value);
            case qe_Hour: return Time_Of(TDateTime(value));
            case qe_FixDT: return Date_Text(false, TDateTime(value)) + u" ;; " + Time_Of(TDateTime(value));
            default: return Date_Text(false, TDateTime(value));
            }
        };
        // A sum is given only for numbers; otherwise the average closes the report.
        const bool numbers = def.Kind == qe_Integer || def.Kind == qe_Real || def.Kind == qe_Money;
        report += Value_Line(Translate(u"Minimum"), text(low), false);
        report += Value_Line(Translate(u"Maximum"), text(high), false);
        report += Value_Line(Translate(u"Average"), text(average), !numbers);
        if (numbers)
            report += Value_Line(Translate(u"Summary"), text(sum), true);
        return report;
    }
    }
    report += u"<u><color=Black>" + Translate(u"Number of instances") + u":</color></u>";
    for (const auto& [text, number] : counts.Entries)
        report += u"\r\n" + text + u" = <Color=Red>" + Integer_Text(number) + u"</color>";
    return report;
}

void TqDataGrid::Column_Statistics()
{
    TqTable* table = HTable();
    if (Link_Status() < 2 || table->Empty(0))
        return;
    const std::u16string report = Statistics_Report();
    if (report.empty())
        return;
    const std::u16string title = Translate(u"Column Statistics");
    // With the clipboard banned, the report is only shown. Otherwise the user is asked, and the
    // copy has its markup stripped.
    if (Has_Option(qe_NO_Clipboard)) {
        Show_Message(report, title, true);
        return;
    }
    const std::u16string question = report + u"\r\n\r\n<Color=Green>" +
        Translate(u"Do you wish to have this report data in the Clipboard (so you can paste it) ?");
    if (Ask_Confirmation(question, title, true))
        Clipboard().Set_Text(Strip_Markup_Tags(report));
}
