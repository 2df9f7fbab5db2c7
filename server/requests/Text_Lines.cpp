#include "server/requests/Text_Lines.h"

#include "platform/TqStringList.h"

std::vector<std::u16string> Text_Lines(std::u16string_view text)
{
    TqStringList list;
    list.Set_Text(text);
    std::vector<std::u16string> lines;
    for (int i = 0; i < list.Data_RowCount(); ++i)
        if (!list.Item(i).Text.empty())
            lines.push_back(list.Item(i).Text);
    return lines;
}
