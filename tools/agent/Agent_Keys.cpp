#include "tools/agent/Agent_Keys.h"

#include <array>
#include <cstring>

namespace {

struct Key_Of_Char {
    char plain;
    char shifted;
    uint8_t code;
};

// The punctuation keys (and the digits' shifted characters) of a US keyboard.
constexpr std::array<Key_Of_Char, 21> Keys{{
    {'1', '!', '1'}, {'2', '@', '2'}, {'3', '#', '3'}, {'4', '$', '4'}, {'5', '%', '5'}, {'6', '^', '6'},
    {'7', '&', '7'}, {'8', '*', '8'}, {'9', '(', '9'}, {'0', ')', '0'}, {';', ':', 186}, {'=', '+', 187},
    {',', '<', 188}, {'-', '_', 189}, {'.', '>', 190}, {'/', '?', 191}, {'`', '~', 192}, {'[', '{', 219},
    {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222},
}};

}  // namespace

std::vector<Tkvm_Key_Record> Key_Records_For(std::string_view text)
{
    std::vector<Tkvm_Key_Record> records;
    for (const char c : text) {
        if (c >= 'a' && c <= 'z')
            records.push_back({uint8_t(c - 'a' + 'A'), 0});
        else if (c >= 'A' && c <= 'Z')
            records.push_back({uint8_t(c), qe_Left_Shift});
        else if (c == ' ' || c == '\n' || c == '\t')
            records.push_back({uint8_t(c == ' ' ? 32 : c == '\n' ? 13 : 9), 0});
        else
            for (const Key_Of_Char& key : Keys)
                if (c == key.plain || c == key.shifted)
                    records.push_back({key.code, uint8_t(c == key.shifted ? qe_Left_Shift : 0)});
    }
    // The generic Shift key with no modifier bits: lets go of a Shift still held, types nothing.
    if (!records.empty() && records.back().State)
        records.push_back({16, 0});
    return records;
}
