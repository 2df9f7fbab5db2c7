/*
 * Splits parameter text at characters up to space that lie outside quotes. Each quote toggles
 * quoting and is dropped, so "a \"b c\" \"\"" gives "a", "b c" and an empty argument, and "x\"y
 * z\"" gives "xy z".
 */
#include "platform/os/Split_Parameters.h"

std::vector<std::u16string> Split_Parameters(std::u16string_view parameters)
{
    std::vector<std::u16string> arguments;
    std::u16string current;
    // The flag any is set by a quote as well as by text, so a bare "" still yields one empty
    // argument.
    bool quoted = false, any = false;
    for (char16_t c : parameters) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c <= u' ' && !quoted) {
            if (any)
                arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current.push_back(c);
            any = true;
        }
    }
    if (any)
        arguments.push_back(current);
    return arguments;
}
