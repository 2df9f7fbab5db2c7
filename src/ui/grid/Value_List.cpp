/*
 * Splits a values list into views over the caller's text, up to Max_Lines of them; CR LF is one
 * break, and a break at the very end yields a last empty line.
 */
#include "ui/grid/Value_List.h"

std::vector<std::u16string_view> Value_List_Lines(std::u16string_view List, size_t Max_Lines)
{
    std::vector<std::u16string_view> lines;
    size_t from = 0;
    while (from <= List.size() && lines.size() < Max_Lines) {
        size_t end = List.find_first_of(u"\r\n", from);
        if (end == std::u16string_view::npos)
            end = List.size();
        lines.push_back(List.substr(from, end - from));
        from = end + 1;
        // For "a\r\nb" the first break is found at 1 and from skips both characters to 3.
        if (end + 1 < List.size() && List[end] == u'\r' && List[end + 1] == u'\n')
            ++from;
    }
    return lines;
}
