#include "server/requests/Text_Lines.h"

// Read as a string list reads a text: other control characters than a tab inside the text are
// dropped, and so are those at its end.
std::optional<std::vector<std::u16string>> Text_Lines(std::u16string_view text, size_t max_lines)
{
    while (!text.empty() && text.back() < 32)
        text.remove_suffix(1);
    std::vector<std::u16string> lines;
    std::u16string line;
    const auto keep = [&]() {
        if (line.empty())
            return true;
        if (lines.size() == max_lines)
            return false;
        lines.push_back(std::move(line));
        line.clear();
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || (c == u'\n' && (i == 0 || text[i - 1] != u'\r'))) {
            if (!keep())
                return std::nullopt;
        } else if (c >= 32 || (c == u'\t' && i > 0)) {
            line.push_back(c);
        }
    }
    if (!keep())
        return std::nullopt;
    return lines;
}
