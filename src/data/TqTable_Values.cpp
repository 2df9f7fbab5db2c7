// Conversion between text and stored values by field kind, and the typed cell accessors.

#include "data/TqTable.h"
#include "data/Values_List.h"
#include "platform/Dates.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <cmath>
#include <exception>

namespace {

// Used only for a nonzero Real with no mask; a zero Real is shown as "0" without it.
constexpr std::u16string_view Real_Default_Mask = u"###,###,###,###,##0.#####";
constexpr std::u16string_view Fixing_Number_Mask = u"###,###,###,###,##0.############";
// The bound against which Fits_Int64 tests a value before any cast to int64_t.
constexpr Extended Int64_Limit = 9.2233720368547758e18L;

bool Is_Date_Kind(TqDataType kind)
{
    return kind == qe_Date || kind == qe_Hour || kind == qe_FixDT || kind == qe_Month || kind == qe_Week;
}

// Both comparisons are strict, so a value equal to either bound fails, and so does NaN, since
// every comparison with NaN is false.
bool Fits_Int64(Extended value)
{
    return value > -Int64_Limit && value < Int64_Limit;
}

// A whole value in plain decimal.
std::u16string Plain_Number_Text(Extended value)
{
    // The fraction is dropped first, so 12.9 and -12.9 give "12" and "-12"; a value beyond the
    // int64 range goes to General_Float_Text instead of the integer cast.
    value = std::trunc(value);
    return Fits_Int64(value) ? Integer_Text(int64_t(value)) : General_Float_Text(value);
}

bool Is_Name_Character(char16_t c)
{
    // Every code unit above 191 counts as a name character, as do the ASCII digits and letters and
    // both parentheses.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 191 ||
           c == u'(' || c == u')';
}

// From the first to the last name character, with a lower-case first letter raised.
std::u16string Name_Text(std::u16string_view text)
{
    // Trace: "  john smith. " gives first at 'j' and last just after 'h', so name is "john smith"
    // and the result is "John smith"; only the first unit is raised, and only when it is an ASCII
    // lower-case letter.
    size_t first = 0;
    while (first < text.size() && !Is_Name_Character(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && !Is_Name_Character(text[last - 1]))
        --last;
    std::u16string name(text.substr(first, last - first));
    if (!name.empty() && name[0] >= u'a' && name[0] <= u'z')
        name[0] = Ascii_Upper(name[0]);
    return name;
}

// Digits, ASCII letters, "- . / \" and the letters of the field's language.
std::u16string Serial_Text(std::u16string_view text, TqTranslation_Language language)
{
    std::u16string serial;
    // Anything else is dropped rather than replaced: "AB 12,3" gives "AB123". A unit of 128 or
    // more is kept only when Get_Char_Language gives the field's language.
    for (char16_t c : text) {
        const bool plain = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                           c == u'-' || c == u'.' || c == u'/' || c == u'\\';
        if (plain || (c >= 128 && Get_Char_Language(c) == language))
            serial += c;
    }
    return serial;
}

// Rounded to 4 decimals, halves to even (the default rounding mode).
Extended Money_Value(Extended value)
{
    // Trace: 1.23456 times 10000 is 12345.6, nearbyint gives 12346, and dividing back gives
    // 1.2346.
    return std::nearbyint(value * 10000) / 10000;
}

bool All_Digits(std::u16string_view text)
{
    // An empty text is not all digits, so Status_Value goes on to its own empty-text check.
    if (text.empty())
        return false;
    for (char16_t c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// True when text is an item of a "|"-terminated list.
bool Listed_Item(std::u16string_view list, std::u16string_view item)
{
    // Trace: list "a|b|" and item "b": the first end is 1 and "a" differs; start becomes 2, end is
    // 3 and "b" matches. Text after the last "|" is never compared, because find returns npos and
    // the loop returns false.
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = list.find(u'|', start);
        if (end == std::u16string_view::npos)
            return false;
        if (list.substr(start, end - start) == item)
            return true;
        start = end + 1;
    }
    return false;
}

// Integer, Real and Money with the "/" rule: a mask starting with "/" shows nothing for 0.
std::u16string Number_Text(TqDataType kind, std::u16string_view mask, Extended data)
{
    // An Integer is truncated before any formatting, so the value passed to a mask has no
    // fraction.
    const Extended value = kind == qe_Integer ? std::trunc(data) : data;
    auto default_text = [&]() -> std::u16string {
        if (kind == qe_Integer)
            return Plain_Number_Text(value);
        if (kind == qe_Money)
            return Money_Text(value);
        return value == 0 ? std::u16string(u"0") : Format_Float(Real_Default_Mask, value);
    };
    // Without a leading "/", a zero is formatted like any other value.
    if (mask.empty() || mask[0] != u'/')
        return mask.empty() ? default_text() : Format_Float(mask, value);
    // The zero test reads the raw data, not the truncated value: an Integer holding 0.5 is not
    // hidden, and with mask "/" it is shown as "0".
    if (data == 0)
        return {};
    if (mask.size() == 1)
        return default_text();
    // Drops the "/" and passes at most 200 units of the remaining mask.
    return Format_Float(mask.substr(1, 200), value);
}

std::u16string FixDT_Text(std::u16string_view mask, Extended data)
{
    // Any mask other than "+S" and "+Z" is used as given.
    if (!mask.empty() && !Same_Text(mask, u"+S") && !Same_Text(mask, u"+Z"))
        return Format_Date_Time(mask, double(data));
    // The date part follows the Day_Before_Month setting; "+S" adds seconds, and "+Z" adds seconds
    // and milliseconds.
    std::u16string format = Settings().Day_Before_Month ? u"DD/MM/YYYY HH:NN" : u"MM/DD/YYYY HH:NN";
    if (Same_Text(mask, u"+S"))
        format += u":SS";
    else if (Same_Text(mask, u"+Z"))
        format += u":SS.ZZZ";
    return Format_Date_Time(format, double(data));
}

}  // namespace

// Text to cell ---------------------------------------------------------------------------------

TqDataCell TqTable::Text_To_Cell(int32_t Column, std::u16string_view Text)
{
    // String kinds fill Text and the rest fill Data; the member a kind does not set keeps its
    // default.
    TqDataCell cell;
    const Trt_FieldDef def = Get_Field_Def(Column, false);
    switch (def.Kind) {
    case qe_String: cell.Text = Trim_Below(Text, 33); break;
    case qe_Serial: cell.Text = Serial_Text(Text, def.Language); break;
    case qe_Name: cell.Text = Name_Text(Text); break;
    case qe_Phone: cell.Text = Phone_Text(Text); break;
    case qe_Integer: cell.Data = Extended(Lenient_Integer(Text)); break;
    case qe_Real: cell.Data = Lenient_Real(Text); break;
    case qe_Money: cell.Data = Money_Value(Lenient_Real(Text)); break;
    case qe_Bool: {
        // Only "1", "Yes", the configured true word, or the table's own translated yes give 1;
        // every other text, including "0", gives 0.
        const bool yes = Text == u"1" || Same_Text(Text, u"Yes") || Same_Text(Text, Settings().True_Word) ||
                         (own_translation_.Enabled && Same_Text(Text, own_translation_.Yes));
        cell.Data = yes ? 1 : 0;
        break;
    }
    case qe_Date: cell.Data = Parse_Date(Text); break;
    case qe_Hour: cell.Data = Parse_Time(Text, true); break;
    case qe_FixDT: cell.Data = Parse_Date_Time(Text); break;
    case qe_Status: cell.Data = Status_Value(Column, def, Text); break;
    case qe_Month: cell.Data = Parse_Month(Text); break;
    case qe_Week: cell.Data = Parse_Week(Text); break;
    }
    // Clamping is skipped only when the field checks a minimum, the text is empty and the parsed
    // value is 0, so an empty entry stays 0. With ExtMinValue 5, "" stays 0 but "0" becomes 5.
    if (!def.IS_String_Field && !(def.CheckExtMinValue && Text.empty() && cell.Data == 0))
        Clamp_Number(def, cell.Data, false);
    return cell;
}

void TqTable::Clamp_Number(const Trt_FieldDef& def, Extended& data, bool keep_minus_one) const
{
    // With keep_minus_one, -1 survives a higher minimum. The maximum is tested after the minimum,
    // so if the minimum is above the maximum the maximum wins.
    if (def.CheckExtMinValue && data < def.ExtMinValue && !(keep_minus_one && data == -1))
        data = def.ExtMinValue;
    if (def.CheckExtMaxValue && data > def.ExtMaxValue)
        data = def.ExtMaxValue;
}

Extended TqTable::Status_Value(int32_t Column, const Trt_FieldDef& def, std::u16string_view text)
{
    // A text of digits is taken as the line index directly, without being checked against the
    // value list: "3" gives 3.
    if (All_Digits(text))
        return Extended(Lenient_Integer(text));
    if (text.empty())
        return 0;
    // Otherwise the text is looked up among the field's value lines and its line position is
    // stored.
    const int32_t line = Values_Line_Index(Get_Field_ValList(Column), text);
    if (line >= 0)
        return line;
    // The missing list is "|"-terminated and remembers texts already reported, so each unknown
    // text is reported once per list; without a list nothing is reported. Either way the value is
    // 0.
    std::u16string* missing = Missing_Status_List(Column);
    if (missing && !Listed_Item(*missing, text)) {
        *missing += std::u16string(text) + u"|";
        Report_Error(u"String value \"" + std::u16string(text) + u"\" Doesn't Exists in the Field \"" + def.Name +
                     u"\"");
    }
    return 0;
}

// Cell to text ---------------------------------------------------------------------------------

std::u16string TqTable::Cell_To_Text(int32_t Column, const TqDataCell& Cell)
{
    // Any std::exception raised while formatting yields an empty text.
    try {
        const Trt_FieldDef def = Get_Field_Def(Column, false);
        const Extended data = Cell.Data;
        const std::u16string& mask = def.StrMask;
        // In the fixing interface, numbers use the long mask and nonzero Hour and FixDT values get
        // full precision; a zero Hour or FixDT goes on to the normal switch.
        if (TableAccess == qe_Fixing_Data_Interface) {
            if (def.Kind == qe_Integer || def.Kind == qe_Real || def.Kind == qe_Money)
                return Format_Float(Fixing_Number_Mask, data);
            if (def.Kind == qe_Hour && data != 0)
                return Format_Date_Time(u"HH:NN:SS.ZZZ", double(data));
            if (def.Kind == qe_FixDT && data != 0)
                return Format_Date_Time(u"YYYY-MM-DD  HH:NN:SS.ZZZ", double(data));
        }
        switch (def.Kind) {
        case qe_String:
        case qe_Serial:
        case qe_Name:
        case qe_Phone: return Cell.Text;
        case qe_Integer:
        case qe_Real:
        case qe_Money: return Number_Text(def.Kind, mask, data);
        case qe_Bool: {
            // Only exactly 1 counts as yes. LocalLang picks the table's own translation when it is
            // enabled, or the configured words otherwise.
            const bool yes = data == 1;
            if (!def.LocalLang)
                return yes ? u"Yes" : u"No";
            if (own_translation_.Enabled)
                return yes ? own_translation_.Yes : own_translation_.No;
            return yes ? Settings().True_Word : Settings().False_Word;
        }
        case qe_Date:
            // Values below 1 show nothing, and floor removes the time part before formatting.
            if (data < 1)
                return {};
            return Format_Date_Time(mask.empty() ? (Settings().Day_Before_Month ? u"DD/MM/YYYY" : u"MM/DD/YYYY")
                                                 : std::u16string_view(mask),
                                    double(std::floor(data)));
        case qe_Hour:
            return data < 1 ? std::u16string() : Format_Date_Time(mask.empty() ? u"HH:NN" : mask, double(data));
        case qe_FixDT: return data < 1 ? std::u16string() : FixDT_Text(mask, data);
        case qe_Status: {
            const std::u16string list = Get_Field_ValList(Column);
            const auto lines = Values_Lines(list);
            if (!(data >= 0 && data < Extended(lines.size())))
                return {};
            return std::u16string(lines[size_t(data)]);
        }
        case qe_Month:
            // LocalLang names the month in the table's language; otherwise English is used.
            return data < 1 ? std::u16string()
                            : Month_Year_Text(def.LocalLang ? Language() : qe_English, double(data));
        case qe_Week: return data < 1 ? std::u16string() : Week_Text(double(data));
        }
    } catch (const std::exception&) {
    }
    return {};
}

// Accessors ------------------------------------------------------------------------------------

std::u16string TqTable::GetCell(int32_t X, int32_t Y)
{
    // String columns return their stored text as is; others go through Cell_To_Text, so masks and
    // kind rules apply.
    if (!Valid_Cell(X, Y))
        return {};
    const TqData_Column& column = cells_[size_t(X)];
    if (column.String_Kind())
        return column.Text[size_t(Y)];
    TqDataCell cell;
    cell.Data = column.Data[size_t(Y)];
    return Cell_To_Text(X, cell);
}

void TqTable::SetCell(int32_t X, int32_t Y, std::u16string_view New)
{
    if (!Valid_Cell(X, Y))
        return;
    TqDataCell cell = Text_To_Cell(X, New);
    // The existing flag mark is carried into the new cell so that Store_Cell does not clear it.
    cell.Flag = cells_[size_t(X)].Marks[size_t(Y)].Flag;
    Store_Cell(X, Y, std::move(cell));
}

void TqTable::Store_Cell(int32_t X, int32_t Y, TqDataCell cell)
{
    TqData_Column& column = cells_[size_t(X)];
    // Without a handler the cell is simply put. With one, before and after are both read back from
    // the column, so the comparison sees the value as actually stored.
    if (!ON_Cell_Modified) {
        column.Put(size_t(Y), std::move(cell));
        return;
    }
    const TqDataCell before = column.Cell(size_t(Y));
    column.Put(size_t(Y), std::move(cell));
    const TqDataCell after = column.Cell(size_t(Y));
    // The handler is called only when the stored value really differs by the kind's comparison.
    if (!Cell_Value_Changed(X, before, after))
        return;
    if (column.String_Kind())
        ON_Cell_Modified(X, Y, before.Text, after.Text);
    else
        ON_Cell_Modified(X, Y, Cell_To_Text(X, before), GetCell(X, Y));
}

bool TqTable::Cell_Value_Changed(int32_t X, const TqDataCell& before, const TqDataCell& after) const
{
    const TqDataType kind = Field_Kind_By_Index(X);
    if (IS_String_Kind(kind))
        return before.Text != after.Text;
    // Real, Hour and FixDT use Same_Real; every other numeric kind, dates, Bool and Status
    // included, uses Same_Money.
    if (kind == qe_Real || kind == qe_Hour || kind == qe_FixDT)
        return !Same_Real(before.Data, after.Data);
    return !Same_Money(before.Data, after.Data);
}

int64_t TqTable::GetICell(int32_t X, int32_t Y) const
{
    if (!Valid_Cell(X, Y))
        return 0;
    const TqData_Column& column = cells_[size_t(X)];
    const Extended data = column.Data_At(size_t(Y));
    // Nonzero data is truncated toward zero and gives 0 beyond the int64 range. Zero data in a
    // String or Serial column is read from the text instead: "42" gives 42.
    if (data != 0)
        return Fits_Int64(data) ? int64_t(std::trunc(data)) : 0;
    const TqDataType kind = Field_Kind_By_Index(X);
    if (kind == qe_String || kind == qe_Serial)
        return Lenient_Integer(column.Text_At(size_t(Y)));
    return 0;
}

Extended TqTable::GetRCell(int32_t X, int32_t Y) const
{
    if (!Valid_Cell(X, Y))
        return 0;
    const TqData_Column& column = cells_[size_t(X)];
    const Extended data = column.Data_At(size_t(Y));
    // Nonzero data is returned unchanged; zero data in a String or Serial column is parsed from
    // the text.
    if (data != 0)
        return data;
    const TqDataType kind = Field_Kind_By_Index(X);
    if (kind == qe_String || kind == qe_Serial)
        return Lenient_Real(column.Text_At(size_t(Y)));
    return 0;
}

void TqTable::SetICell(int32_t X, int32_t Y, int64_t New)
{
    // An integer sets an Hour field only to set (1), empty (0) or -1.
    const bool hour = Field_Kind_By_Index(X) == qe_Hour;
    // Trace: 5 gives 1, -1 stays -1, and -3 gives 0; every other kind takes the number as given.
    Set_Number_Cell(X, Y, hour ? (New > 0 ? 1 : (New == -1 ? -1 : 0)) : Extended(New),
                    [](Extended number) { return Integer_Text(int64_t(number)); });
}

void TqTable::SetRCell(int32_t X, int32_t Y, Extended New)
{
    // The function is used only for String and Serial targets, which then hold the number with at
    // most four decimals.
    Set_Number_Cell(X, Y, New, [](Extended number) { return Format_Float(u"##################0.####", number); });
}

void TqTable::Set_Number_Cell(int32_t X, int32_t Y, Extended New, std::u16string (*as_text)(Extended))
{
    const TqDataType kind = Field_Kind_By_Index(X);
    // Name and Phone fields ignore numeric writes entirely.
    if (!Valid_Cell(X, Y) || kind == qe_Name || kind == qe_Phone)
        return;
    TqDataCell cell;
    cell.Flag = cells_[size_t(X)].Marks[size_t(Y)].Flag;
    switch (kind) {
    case qe_String:
    case qe_Serial: cell.Text = as_text(New); break;
    case qe_Bool: cell.Data = New > 0 ? 1 : 0; break;
    case qe_Hour:
    case qe_Date:
    case qe_FixDT:
    case qe_Month:
    // Values below -1 become 0, and -1 is kept; Is_Date_Kind then lets -1 pass the minimum clamp
    // as well.
    case qe_Week: cell.Data = New < -1 ? 0 : New; break;
    // A negative status becomes 0, and any other has its fraction dropped: 2.9 gives 2.
    case qe_Status: cell.Data = New < 0 ? 0 : std::trunc(New); break;
    default: cell.Data = New; break;
    }
    if (!IS_String_Kind(kind))
        Clamp_Number(Get_Field_Def(X, false), cell.Data, Is_Date_Kind(kind));
    Store_Cell(X, Y, std::move(cell));
}

bool TqTable::GetBCell(int32_t X, int32_t Y) const
{
    if (!Valid_Cell(X, Y))
        return false;
    const TqData_Column& column = cells_[size_t(X)];
    // A string column counts as true whenever its text is not empty.
    if (column.String_Kind())
        return !column.Text[size_t(Y)].empty();
    const Extended data = column.Data[size_t(Y)];
    switch (Field_Kind_By_Index(X)) {
    case qe_Integer:
    // Integer and Money need a magnitude of at least 0.01 and Real needs more than 1e-7. Bool,
    // Hour and Status need 1 or more, while the default kinds count both at least 1 and at most -1
    // as true.
    case qe_Money: return std::fabs(data) >= 0.01L;
    case qe_Real: return std::fabs(data) > 1e-7L;
    case qe_Bool:
    case qe_Hour:
    case qe_Status: return data >= 1;
    default: return data >= 1 || data <= -1;
    }
}

void TqTable::SetBCell(int32_t X, int32_t Y, bool New)
{
    if (!Valid_Cell(X, Y))
        return;
    // Starting from the stored cell keeps its flag and other content; only the size is cleared.
    TqDataCell cell = cells_[size_t(X)].Cell(size_t(Y));
    cell.Width = cell.Height = 0;
    switch (Field_Kind_By_Index(X)) {
    case qe_Integer:
    case qe_Real:
    case qe_Money:
    case qe_Bool:
    case qe_Status: cell.Data = New ? 1 : 0; break;
    default:
        // For the other kinds true leaves the cell's value untouched, and false clears both text
        // and data.
        if (!New) {
            cell.Text.clear();
            cell.Data = 0;
        }
        break;
    }
    Store_Cell(X, Y, std::move(cell));
}

bool TqTable::GetCFlag(int32_t X, int32_t Y) const
{
    return Valid_Cell(X, Y) && cells_[size_t(X)].Marks[size_t(Y)].Flag;
}

void TqTable::SetCFlag(int32_t X, int32_t Y, bool New)
{
    // Writes the mark directly, so ON_Cell_Modified is not called.
    if (Valid_Cell(X, Y))
        cells_[size_t(X)].Marks[size_t(Y)].Flag = New;
}

// By field name --------------------------------------------------------------------------------

std::u16string TqTable::GetField(std::u16string_view FldName, int32_t Y)
{
    // The name-based accessors pass the resolved index on unchecked; the cell accessor's
    // Valid_Cell test decides what happens when a name is not found.
    return GetCell(Get_Field_Index(FldName, true), Y);
}

void TqTable::SetField(std::u16string_view FldName, int32_t Y, std::u16string_view New)
{
    SetCell(Get_Field_Index(FldName, true), Y, New);
}

int64_t TqTable::GetIField(std::u16string_view FldName, int32_t Y)
{
    return GetICell(Get_Field_Index(FldName, true), Y);
}

void TqTable::SetIField(std::u16string_view FldName, int32_t Y, int64_t New)
{
    SetICell(Get_Field_Index(FldName, true), Y, New);
}

Extended TqTable::GetRField(std::u16string_view FldName, int32_t Y)
{
    return GetRCell(Get_Field_Index(FldName, true), Y);
}

void TqTable::SetRField(std::u16string_view FldName, int32_t Y, Extended New)
{
    SetRCell(Get_Field_Index(FldName, true), Y, New);
}

bool TqTable::GetBField(std::u16string_view FldName, int32_t Y)
{
    return GetBCell(Get_Field_Index(FldName, true), Y);
}

void TqTable::SetBField(std::u16string_view FldName, int32_t Y, bool New)
{
    SetBCell(Get_Field_Index(FldName, true), Y, New);
}

TqCell_Marks TqTable::Cell_Marks(int32_t X, int32_t Y) const
{
    if (!Valid_Cell(X, Y))
        return {};
    return cells_[size_t(X)].Marks[size_t(Y)];
}

void TqTable::Set_Cell_Size(int32_t X, int32_t Y, uint16_t Width, uint16_t Height)
{
    if (!Valid_Cell(X, Y))
        return;
    // Only the size marks change; the value and flag stay, and no change handler runs.
    TqCell_Marks& marks = cells_[size_t(X)].Marks[size_t(Y)];
    marks.Width = Width;
    marks.Height = Height;
}
