/*
 * Builds and reads values lists held as CR LF separated text. Appending trims a line and joins it
 * to the list, splitting accepts any of the three line ends, and lookup compares whole lines with
 * ASCII case ignored. The too-long warning is assembled from translated phrases and the caller's
 * text. Values_Assignment_Lines splits only text that holds a CR.
 */
#include "data/Values_List.h"

#include "platform/Text.h"
#include "platform/Translation.h"

std::u16string Append_Values_Line(std::u16string& list, std::u16string_view line)
{
    std::u16string value = Trim_Below(line, 33);
    if (value.empty())
        return value;
    // The separator goes only between lines, so a list built here never starts or ends with CR LF.
    if (!list.empty())
        list += u"\r\n";
    list += value;
    return value;
}

std::vector<std::u16string_view> Values_Assignment_Lines(std::u16string_view text)
{
    // Without a CR, even text with LF line ends counts as one piece.
    if (text.find(u'\r') == std::u16string_view::npos)
        return {text};
    return Values_Lines(text);
}

std::vector<std::u16string_view> Values_Lines(std::u16string_view list)
{
    std::vector<std::u16string_view> lines;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) {
            lines.push_back(list.substr(start));
            break;
        }
        lines.push_back(list.substr(start, end - start));
        // CR followed by LF is skipped as one line end, and a lone CR or LF as one each, so
        // "a\r\n\r\nb" gives a, an empty line, b. A final line end adds no empty line, because the
        // loop stops when start reaches the size.
        start = end + ((list[end] == u'\r' && end + 1 < list.size() && list[end + 1] == u'\n') ? 2 : 1);
    }
    return lines;
}

int32_t Values_Line_Index(std::u16string_view list, std::u16string_view text)
{
    const auto lines = Values_Lines(list);
    for (size_t i = 0; i < lines.size(); ++i)
        if (Same_Text(lines[i], text))
            return int32_t(i);
    return -1;
}

std::u16string Too_Long_Value_Text(std::u16string_view value, std::u16string_view field_name,
                                   std::u16string_view table_part)
{
    std::u16string text = Translate_Text(u"The Value");
    text += u" \"";
    text += value;
    text += u"\" ";
    text += Translate_Text(u"is longer then field length !");
    text += u"\r\n";
    text += Translate_Text(u"Field Name");
    text += u": ";
    text += field_name;
    text += u", ";
    text += Translate_Text(u"From Table");
    text += u": ";
    text += table_part;
    return text;
}
