/*
 * Reads the silent-mode switches from the program's words. Each word is split into a name and an
 * optional value, and the name is matched by Same_Text against the known switches, whose value
 * rule must also hold: a flag takes no value, the others need one. A word that matches nothing is
 * passed over, so the connection switches go through untouched. Only after every word is read are
 * the rules between switches checked, and only when -Silent was among them.
 */
#include "app/setup/Silent_Options.h"

#include "app/setup/Catalog_Categories.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <charconv>

namespace {

// The name part of a switch word ("-Name", "/Name=value", "Name=value") and its value.
struct Switch_Word {
    std::u16string_view Name;
    std::u16string Value;
    bool Has_Value = false;
};

// A word without a leading "-" or "/" counts only when it holds "=". So "Name=value" is read, and
// a bare "Name" returns an empty name that matches no switch. The quotes are removed only when the
// value both starts and ends with one: "\"my dir\"" gives my dir, while a lone "\"" is kept.
Switch_Word Split_Word(std::u16string_view word)
{
    Switch_Word split;
    const size_t equals = word.find(u'=');
    std::u16string_view name = word.substr(0, equals);
    if (!name.empty() && (name[0] == u'-' || name[0] == u'/'))
        name.remove_prefix(1);
    else if (equals == std::u16string_view::npos)
        return split;
    split.Name = name;
    if (equals != std::u16string_view::npos) {
        split.Has_Value = true;
        std::u16string_view value = word.substr(equals + 1);
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.substr(1, value.size() - 2);
        split.Value = std::u16string(value);
    }
    return split;
}

// Splits at ";" and drops the pieces that come out of Trim_Below empty: "A;;B;" gives A and B. The
// loop runs while start <= size so the piece after the last ";" is read too; a failed find is
// clamped to the size, and start then passes the size and ends the loop.
std::vector<std::u16string> Application_Names(const std::u16string& list)
{
    std::vector<std::u16string> names;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(u';', start), list.size());
        std::u16string name = Trim_Below(std::u16string_view(list).substr(start, end - start));
        if (!name.empty())
            names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

// The whole text must be decimal digits: "3" is read, but "3x" or "" fails because end must reach
// the end of the digits. Is_Catalog_Category must then accept the number.
bool Read_Category(const std::u16string& text, int& category)
{
    const std::string digits = Wide_To_Utf8(text);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), category);
    return error == std::errc() && end == digits.data() + digits.size() && Is_Catalog_Category(category);
}

}  // namespace

bool Parse_Silent_Options(const std::vector<std::u16string>& words, TSilent_Options& options, std::u16string& problem)
{
    bool install = false;
    for (const std::u16string& word : words) {
        const Switch_Word split = Split_Word(word);
        if (Same_Text(split.Name, u"Silent") && !split.Has_Value)
            options.Silent = true;
        else if (Same_Text(split.Name, u"Desktop") && !split.Has_Value)
            options.Desktop = true;
        else if (Same_Text(split.Name, u"NoMenu") && !split.Has_Value)
            options.No_Menu = true;
        else if (Same_Text(split.Name, u"Password") && split.Has_Value)
            options.Password = split.Value;
        else if (Same_Text(split.Name, u"Folder") && split.Has_Value)
            options.Folder = split.Value;
        else if (Same_Text(split.Name, u"Install") && split.Has_Value) {
            // A separate flag, because "-Install=;" leaves an empty list, and that must be told
            // apart from no -Install at all.
            install = true;
            options.Install = Application_Names(split.Value);
        } else if (Same_Text(split.Name, u"Category") && split.Has_Value &&
                   !Read_Category(split.Value, options.Category)) {
            // A bad category ends the parse at once. The other problems are found only after all
            // the words are read.
            problem = u"-Category=" + split.Value + u" is not a catalog category (1 to 5)";
            return false;
        }
    }
    // Without -Silent the switches that were read are returned unchecked. The checks run in order,
    // and the first one that fails sets the problem.
    if (!options.Silent)
        return true;
    if (options.Category == 0)
        problem = u"-Silent needs -Category=N (1 to 5)";
    else if (install && options.Install.empty())
        problem = u"-Install needs the names of applications, separated by \";\"";
    else if (options.Category == Category_Custom && options.Password.size() < Min_Password_Length)
        problem = u"-Category=4 needs -Password=PW: Password cannot be shorter then 4 letters / digits.";
    // True when no check set a problem.
    return problem.empty();
}
