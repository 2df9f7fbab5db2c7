/*
 * Parses the picture table line by line. Blank and "#" lines are skipped, and a "[name]" line sets
 * the group for the rows after it. Every other line is split on "|" into trimmed fields and
 * checked before a row is appended. The first malformed row stops parsing with an error naming its
 * line; rows appended before it stay in the vector.
 */
#include "Icon_Table.h"

#include <sstream>

namespace {

std::string Trim(const std::string& s)
{
    // Carriage returns are trimmed too, so tables with CRLF line ends parse the same; an all-blank
    // string becomes empty.
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Fields_Of(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    // getline yields no empty field after a trailing "|", so "a | 24 | t:x |" still counts as
    // three fields.
    while (std::getline(in, field, '|'))
        fields.push_back(Trim(field));
    return fields;
}

bool Parse_Size(const std::string& text, int& width, int& height)
{
    const size_t x = text.find('x');
    try {
        // stoi reads the leading digits and ignores the rest, so "24px" gives 24; without an "x"
        // the size is square.
        width = std::stoi(text.substr(0, x));
        height = x == std::string::npos ? width : std::stoi(text.substr(x + 1));
    } catch (...) {
        return false;
    }
    return width >= 8 && height >= 8 && width <= 512 && height <= 512;
}

}  // namespace

bool Parse_Icon_Table(const std::string& text, std::vector<TqIcon_Row>& rows, std::string& error)
{
    std::stringstream in(text);
    std::string line;
    std::string group;
    for (int number = 1; std::getline(in, line); ++number) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        std::vector<std::string> fields = Fields_Of(line);
        TqIcon_Row row;
        row.Group = group;
        row.Line = number;
        // Rows before any group header are rejected, and the source must contain ":" so Theme_File
        // can split it.
        if (group.empty() || (fields.size() != 3 && fields.size() != 4) || fields[0].empty() ||
            !Parse_Size(fields[1], row.Width, row.Height) || fields[2].find(':') == std::string::npos) {
            error = "line " + std::to_string(number) + ": expected \"name | size | source [| overlay]\" in a group";
            return false;
        }
        row.Name = fields[0];
        row.Source = fields[2];
        if (fields.size() == 4)
            row.Overlay = fields[3];
        rows.push_back(row);
    }
    return true;
}
