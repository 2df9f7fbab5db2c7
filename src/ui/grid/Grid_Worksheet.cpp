/*
 * Builds a worksheet in the XML spreadsheet format. It writes the XML header, two number styles
 * and one worksheet named after the table, then a caption row for the columns bound to table
 * fields, then one row per table row in which Data_Cell chooses the cell type from the field's
 * kind. Every text passes through Xml_Text before it goes into the markup.
 */
#include "ui/grid/Grid_Worksheet.h"

#include "platform/Format.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "ui/grid/TqDataGrid.h"

#include <cmath>
#include <cstdio>

namespace {

// Text as XML character data: the five special characters escaped, and whatever XML 1.0 cannot
// carry (control characters, unpaired surrogates) left out.
std::string Xml_Text(std::u16string_view text)
{
    // The first pass drops what XML 1.0 cannot hold and keeps complete surrogate pairs; the second
    // escapes the UTF-8 bytes, which works byte by byte because the escaped characters are all
    // ASCII.
    std::u16string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            clean += c;
            clean += text[++i];
        } else if (!high && !low && (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') && c != 0xFFFE &&
                   c != 0xFFFF) {
            clean += c;
        }
    }
    std::string out;
    for (char ch : Wide_To_Utf8(clean)) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // A carriage return is written as a character reference so that it is not changed by the
        // parser's line-end handling.
        case '\r': out += "&#13;"; break;
        default: out += ch;
        }
    }
    return out;
}

std::string Cell(const char* type, const std::string& data, const char* style = nullptr)
{
    std::string cell = "<Cell";
    if (style)
        cell += std::string(" ss:StyleID=\"") + style + "\"";
    return cell + "><Data ss:Type=\"" + type + "\">" + data + "</Data></Cell>";
}

std::string Number_Text(long double value)
{
    char buffer[64];
    // Up to 15 significant digits, shortest form; 0.1 is written as 0.1.
    std::snprintf(buffer, sizeof buffer, "%.15Lg", value);
    return buffer;
}

std::string Data_Cell(TqTable& table, const TqDG_Item& item, int32_t row)
{
    const int32_t column = item.rt_TblCol;
    // Password columns are exported as empty strings.
    if (item.rt_Password)
        return Cell("String", "");
    const long double value = table.GetRCell(column, row);
    switch (item.rt_Field_Kind) {
    case qe_Integer:
    case qe_Real:
    case qe_Money:
        // Non-finite numbers fall through to the text path at the end.
        if (std::isfinite(value))
            return Cell("Number", Number_Text(value));
        break;
    case qe_Bool: return Cell("Boolean", table.GetBCell(column, row) ? "1" : "0");
    case qe_Date:
    case qe_FixDT:
    case qe_Hour:
    case qe_Month:
    case qe_Week: {
        // An empty date stays an empty cell; an hour is kept as 1 + its fraction of a day.
        if (!std::isfinite(value) || value < 1 || value > 2958465)
            return Cell("String", "");
        // An hour loses its leading 1, leaving the fraction of a day: 1.5 becomes 0.5, half a day.
        const double moment = item.rt_Field_Kind == qe_Hour ? double(value - 1) : double(value);
        const std::u16string iso = Format_Date_Time(u"YYYY-MM-DD\"T\"HH:NN:SS.ZZZ", moment);
        return Cell("DateTime", Xml_Text(iso), item.rt_Field_Kind == qe_Hour ? "time" : "date");
    }
    default: break;
    }
    // Other kinds, and numbers that are not finite, are exported as their display text with markup
    // tags removed.
    return Cell("String", Xml_Text(Strip_Markup_Tags(table.GetCell(column, row))));
}

}  // namespace

std::string Grid_Worksheet_Xml(TqDataGrid& grid)
{
    TqTable* table = grid.HTable();
    // Nothing is exported without a table or when Link_Status is below 2.
    if (!table || grid.Link_Status() < 2)
        return {};
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        "<Styles><Style ss:ID=\"date\"><NumberFormat ss:Format=\"General Date\"/></Style>"
        "<Style ss:ID=\"time\"><NumberFormat ss:Format=\"Long Time\"/></Style></Styles>\n";
    const std::u16string sheet = table->TableName.empty() ? u"Sheet1" : table->TableName;
    xml += "<Worksheet ss:Name=\"" + Xml_Text(sheet) + "\">\n<Table>\n";
    // Columns are collected while writing the caption row, so every data row uses the same columns
    // in the same order.
    std::vector<const TqDG_Item*> items;
    xml += "<Row>";
    for (int32_t c = 0; c < grid.Columns.Count(); ++c) {
        const TqDG_Item* item = grid.Columns.GetItem(c);
        if (item->rt_TblCol < 0)
            continue;
        items.push_back(item);
        xml += Cell("String", Xml_Text(Strip_Markup_Tags(grid.Column_Def(c).VisualName)));
    }
    xml += "</Row>\n";
    for (int32_t r = 0; r < table->RowCount(); ++r) {
        xml += "<Row>";
        for (const TqDG_Item* item : items)
            xml += Data_Cell(*table, *item, r);
        xml += "</Row>\n";
    }
    return xml + "</Table>\n</Worksheet>\n</Workbook>\n";
}
