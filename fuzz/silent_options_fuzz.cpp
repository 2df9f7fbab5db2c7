// Command-line words of orv-setup's silent mode (split at NUL bytes, read as UTF-8) through its switch
// reader, and the shortcut titles from the server through their cleaner. An accepted silent run names
// a catalog category and, for the custom one, a long enough password; names to install are never
// blank; a safe title is never a path.

#include "app/setup/Application_Shortcuts.h"
#include "app/setup/Catalog_Categories.h"
#include "app/setup/Silent_Options.h"
#include "platform/Unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::u16string> words;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\0', start), text.size());
        words.push_back(Utf8_To_Wide(text.substr(start, end - start)));
        start = end + 1;
    }
    TSilent_Options options;
    std::u16string problem;
    const bool ok = Parse_Silent_Options(words, options, problem);
    Require(ok == problem.empty());
    if (ok && options.Silent) {
        Require(Is_Catalog_Category(options.Category));
        Require(options.Category != Category_Custom || options.Password.size() >= Min_Password_Length);
        for (const std::u16string& name : options.Install)
            Require(!name.empty() && name.front() > u' ' && name.back() > u' ');
    }
    for (const std::u16string& word : words) {
        const std::u16string title = Safe_Shortcut_Title(word);
        Require(title.find_first_of(u"/\\") == std::u16string::npos && title != u"." && title != u"..");
    }
    return 0;
}
