// The clipboard text of a table: an optional title line, then one line per row, the display texts of
// the columns separated by TAB, each line ending in CR LF. A value holding a double quote has it
// doubled and is enclosed in double quotes; one holding a CR, an LF or a semicolon is enclosed; a
// TAB inside a value becomes a space.

#include "data/TqTable.h"
#include "platform/TqClipboard.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

void Append_Clip_Value(std::u16string& out, std::u16string_view value)
{
    const bool enclose = value.find_first_of(u"\"\r\n;") != std::u16string_view::npos;
    if (enclose)
        out += u'"';
    for (char16_t c : value) {
        if (c == u'"')
            out += u"\"\"";
        else
            out += c == u'\t' ? u' ' : c;
    }
    if (enclose)
        out += u'"';
}

// Rows top .. bottom of a table, after a title line when asked. Columns that export protection
// hides are written as empty values.
void Append_Clip_Rows(TqTable& table, std::u16string& out, int32_t top, int32_t bottom, bool with_titles)
{
    const int32_t columns = table.ColCount();
    std::vector<bool> hidden(static_cast<size_t>(columns));
    std::u16string titles;
    for (int32_t c = 0; c < columns; ++c) {
        const Trt_FieldDef def = table.Get_Field_Def(c, true);
        hidden[size_t(c)] = def.Hidden;
        if (c > 0)
            titles += u'\t';
        Append_Clip_Value(titles, def.VisualName);
    }
    if (with_titles)
        out += titles + u"\r\n";
    for (int32_t row = top; row <= bottom; ++row) {
        for (int32_t c = 0; c < columns; ++c) {
            if (c > 0)
                out += u'\t';
            if (!hidden[size_t(c)])
                Append_Clip_Value(out, table.GetCell(c, row));
        }
        out += u"\r\n";
    }
}

// One paste: reads the text character by character into the cells of the rows it opens.
class Paste_Run {
public:
    Paste_Run(TqTable& table, int32_t insert_at) : table_(table), insert_at_(insert_at) {}

    TqdgNewLines Run(std::u16string_view text)
    {
        TqdgNewLines lines;
        if (!Open_Row())
            return lines;
        lines.FromRow = lines.UntilRow = row_;
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            const char16_t next = i + 1 < text.size() ? text[i + 1] : 0;
            if (c == u'\t' || c == u';') {
                if (in_quotes_)
                    value_ += c;
                else
                    Store();
            } else if (c == u'\n') {
                if (in_quotes_)
                    value_ += c;
            } else if (c == u'\r') {
                if (in_quotes_) {
                    value_ += c;
                    continue;
                }
                Store();
                column_ = 0;
                // A CR LF at the very end opens no row of its own.
                row_complete_ = text.size() - i <= 2;
                if (!row_complete_ && !Open_Row())
                    return lines;
                lines.UntilRow = row_;
            } else if (c == u'"') {
                Quote(next, i);
            } else if (c >= 32) {
                value_ += c;
            }
        }
        if (!value_.empty() && !row_complete_)
            table_.SetCell(column_, row_, value_);
        table_.Set_Row(row_ + 1);
        return lines;
    }

private:
    // A row to fill: appended (or the empty table's own row), or inserted from insert_at on. False
    // when the table could not take another row.
    bool Open_Row()
    {
        const int32_t before = table_.RowCount();
        const bool reuse = table_.Empty(0);
        if (insert_at_ >= 0 && !reuse)
            table_.Insert(insert_at_);
        else
            table_.Add(false);
        if (!reuse && table_.RowCount() == before)
            return false;
        row_ = table_.Row();
        if (insert_at_ >= 0)
            insert_at_ = row_ + 1;
        row_complete_ = false;
        return true;
    }

    void Store()
    {
        table_.SetCell(column_, row_, value_);
        value_.clear();
        ++column_;
    }

    // A quote at the start of a value opens quotes (so a value that itself starts with a quote,
    // written as three quotes, reads back whole). Otherwise a doubled quote is one quote, a quote
    // inside a value before a printable character is kept, and any other closes open quotes.
    void Quote(char16_t next, size_t& i)
    {
        if (!in_quotes_ && value_.empty()) {
            in_quotes_ = true;
        } else if (next == u'"') {
            value_ += u'"';
            ++i;
        } else if (!value_.empty() && next >= 32) {
            value_ += u'"';
        } else if (in_quotes_) {
            in_quotes_ = false;
        }
    }

    TqTable& table_;
    int32_t insert_at_;
    int32_t row_ = 0;
    int32_t column_ = 0;
    std::u16string value_;
    bool in_quotes_ = false;
    // The row's last value was ended by a CR that opened no further row.
    bool row_complete_ = false;
};

}  // namespace

bool TqTable::Copy_To_Clipboard(int32_t Top, int32_t Bottom, bool Cut, bool WithTitles, TqTable* HeaderTbl)
{
    if (ColCount() == 0)
        return false;
    try {
        Clipboard().Clear();
        if (!Has_Cells())
            return false;
        Top = std::clamp(Top, 0, row_count_ - 1);
        Bottom = std::clamp(Bottom, 0, row_count_ - 1);
        if (Bottom < Top)
            return false;
        std::u16string text;
        if (HeaderTbl && HeaderTbl != this && HeaderTbl->Has_Cells() && HeaderTbl->ColCount() > 0)
            Append_Clip_Rows(*HeaderTbl, text, 0, HeaderTbl->RowCount() - 1, WithTitles);
        Append_Clip_Rows(*this, text, Top, Bottom, WithTitles);
        if (!Clipboard().Set_Text(text))
            return false;
        if (Cut)
            DeleteRange(Top, Bottom);
        return true;
    } catch (const std::exception& error) {
        Report_Error(u"Exception on \"Copy_To_Clipboard\": " + Name() + u"; " + Utf8_To_Wide(error.what()));
    }
    return false;
}

TqdgNewLines TqTable::Paste_From_Clipboard(int32_t InsertAt)
{
    if (ColCount() == 0 || !Has_Cells() || !Clipboard().Has_Text())
        return {};
    try {
        return Paste_Run(*this, InsertAt).Run(Clipboard().Get_Text());
    } catch (const std::exception& error) {
        Report_Error(u"Exception on \"Paste_From_Clipboard\": " + Name() + u"; " + Utf8_To_Wide(error.what()));
        return {};
    }
}
