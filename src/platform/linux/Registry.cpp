/*
 * Keeps string values in a registry-like INI file under the user's config folder. Each read or
 * write takes registry_mutex and loads the whole file into keys and their values; a write changes
 * or adds one value and saves everything back through a temporary file renamed over the target.
 * Key and value names are matched with Same_Text, and value texts escape backslash, CR and LF so
 * each value stays on one line.
 */
#include "platform/Registry.h"
#include "platform/linux/Registry_File.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Special_Folder.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <vector>

namespace {

struct TqRegistry_Value {
    std::u16string Name;
    std::u16string Text;
};

struct TqRegistry_Key {
    std::u16string Name;
    std::vector<TqRegistry_Value> Values;
};

std::mutex registry_mutex;

bool Has_Any(std::u16string_view s, std::u16string_view characters)
{
    return s.find_first_of(characters) != std::u16string_view::npos;
}

// Example: the five characters a, LF, b, backslash, c are written as a\nb\\c, seven characters,
// which Unescape turns back into the original.
std::u16string Escape(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'\\')
            out.append(u"\\\\");
        else if (c == u'\r')
            out.append(u"\\r");
        else if (c == u'\n')
            out.append(u"\\n");
        else
            out.push_back(c);
    }
    return out;
}

std::u16string Unescape(std::u16string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that is the last character is kept as it is; after any other backslash, r
        // and n become CR and LF and every other character stands for itself.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        char16_t next = text[++i];
        out.push_back(next == u'r' ? u'\r' : next == u'n' ? u'\n' : next);
    }
    return out;
}

std::vector<TqRegistry_Key> Load(const std::u16string& path)
{
    std::vector<TqRegistry_Key> keys;
    std::ifstream in(Os_Path(path), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::u16string wide = Utf8_To_Wide(line);
        // A line of two or more characters in brackets starts a new key; [] gives a key with an
        // empty name.
        if (wide.size() >= 2 && wide.front() == u'[' && wide.back() == u']') {
            keys.push_back({wide.substr(1, wide.size() - 2), {}});
            continue;
        }
        size_t equals = wide.find(u'=');
        // Lines before any key and lines without = are dropped; the name is everything before the
        // first =, so the text may contain more of them.
        if (!keys.empty() && equals != std::u16string::npos)
            keys.back().Values.push_back({wide.substr(0, equals), Unescape(wide.substr(equals + 1))});
    }
    return keys;
}

std::string Serialise(const std::vector<TqRegistry_Key>& keys)
{
    std::u16string text;
    for (const TqRegistry_Key& key : keys) {
        text.append(u"[").append(key.Name).append(u"]\n");
        for (const TqRegistry_Value& value : key.Values)
            text.append(value.Name).append(u"=").append(Escape(value.Text)).append(u"\n");
        // The blank line after each key is skipped by Load, since it has neither brackets nor =.
        text.append(u"\n");
    }
    return Wide_To_Utf8(text);
}

// Writes the whole file beside the old one and renames it over, so readers see the old or the new file.
bool Save(const std::u16string& path, const std::vector<TqRegistry_Key>& keys)
{
    // The folder chain is created first, since the temporary file is written beside the target.
    if (!Force_Folders(Folder_Of(path)))
        return false;
    std::random_device random;
    std::string target = Os_Path(path);
    // The random suffix makes a clash with a leftover temporary name unlikely.
    std::string temporary = target + ".tmp" + std::to_string(random());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Serialise(keys);
        out.flush();
        // Flushing first makes a failed write show in the stream state; the partial temporary is
        // then removed and the target left untouched.
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error)
        std::filesystem::remove(temporary, error);
    return !error;
}

// The first match wins, so when the file holds duplicate names only the first is read or changed.
TqRegistry_Key* Find_Key(std::vector<TqRegistry_Key>& keys, std::u16string_view name)
{
    for (TqRegistry_Key& key : keys)
        if (Same_Text(key.Name, name))
            return &key;
    return nullptr;
}

TqRegistry_Value* Find_Value(TqRegistry_Key& key, std::u16string_view name)
{
    for (TqRegistry_Value& value : key.Values)
        if (Same_Text(value.Name, name))
            return &value;
    return nullptr;
}

// A key must be non-empty and free of CR, LF and ]; a value name must be free of CR, LF and = and
// must not start with [.
bool Valid_Names(std::u16string_view key, std::u16string_view value_name)
{
    return !key.empty() && !Has_Any(key, u"\r\n]") && !Has_Any(value_name, u"\r\n=") &&
           (value_name.empty() || value_name.front() != u'[');
}

}  // namespace

// The file sits in the ORV Software folder under Config_Folder.
std::u16string Registry_File_Path() { return Config_Folder() + u"ORV Software/registry.ini"; }

std::u16string Registry_Read_String(std::u16string_view key, std::u16string_view value_name)
{
    // Any exception gives an empty string, the same result as a missing key or value.
    try {
        std::lock_guard<std::mutex> lock(registry_mutex);
        std::vector<TqRegistry_Key> keys = Load(Registry_File_Path());
        TqRegistry_Key* found = Find_Key(keys, key);
        TqRegistry_Value* value = found ? Find_Value(*found, value_name) : nullptr;
        return value ? value->Text : std::u16string();
    } catch (...) {
        return {};
    }
}

bool Registry_Write_String(std::u16string_view key, std::u16string_view value_name, std::u16string_view text)
{
    // Names are checked before the lock and the load, so a rejected write touches no file.
    if (!Valid_Names(key, value_name))
        return false;
    try {
        std::lock_guard<std::mutex> lock(registry_mutex);
        std::u16string path = Registry_File_Path();
        std::vector<TqRegistry_Key> keys = Load(path);
        TqRegistry_Key* found = Find_Key(keys, key);
        // A missing key is appended after all others, holding just the new value.
        if (!found) {
            keys.push_back({std::u16string(key), {}});
            found = &keys.back();
        }
        TqRegistry_Value* value = Find_Value(*found, value_name);
        if (value)
            value->Text = text;
        else
            found->Values.push_back({std::u16string(value_name), std::u16string(text)});
        // The whole file is rewritten, even when the value already held this text.
        return Save(path, keys);
    } catch (...) {
        return false;
    }
}

bool Registry_Write_Integer(std::u16string_view key, std::u16string_view value_name, int64_t number)
{
    // The number is stored as its text, so it is read back with Registry_Read_String.
    return Registry_Write_String(key, value_name, Integer_Text(number));
}
