/*
 * Keeps an INI file as a vector of lines, each holding its trimmed text, the lower-case section it
 * falls in and, for key lines, the lower-case key and trimmed value. Parse builds the lines, the
 * getters scan them in order, and the setters edit the vector in place. Text and Save therefore
 * write comments, blank lines and order back as they were, except that indentation is gone. Edited
 * lines are rewritten as "key = value", with the key spelled as the caller gave it.
 */
#include "server/policy/TqIni_File.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Only A-Z is folded, so UTF-8 bytes in section or key names must match exactly.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Stripping '\r' lets CRLF files parse; they are saved back with '\n' endings.
std::string Trim(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        --b;
    return std::string(s.substr(a, b - a));
}

}  // namespace

bool TqIni_File::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Clearing here means a failed Load never leaves an earlier file's lines behind; on success
    // Parse clears them.
    if (!in) {
        lines_.clear();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Parse(text.str());
    return true;
}

void TqIni_File::Parse(std::string_view text)
{
    lines_.clear();
    std::string section;
    size_t start = 0;
    // A last line without '\n' is still read, while a trailing '\n' adds no empty line: "a=1\n"
    // gives one line.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        Line line;
        line.text = Trim(text.substr(start, end - start));
        start = end + 1;
        // "[ Server ]" opens section "server"; the header line itself is stored under the new
        // section, which Section_End relies on.
        if (line.text.size() >= 2 && line.text.front() == '[' && line.text.back() == ']') {
            section = Lower(Trim(std::string_view(line.text).substr(1, line.text.size() - 2)));
        } else if (!line.text.empty() && line.text[0] != '#' && line.text[0] != ';') {
            // Only the first '=' splits, so "url = a=b" has the value "a=b".
            const size_t eq = line.text.find('=');
            if (eq != std::string::npos) {
                line.key = Lower(Trim(std::string_view(line.text).substr(0, eq)));
                line.value = Trim(std::string_view(line.text).substr(eq + 1));
            }
        }
        line.section = section;
        lines_.push_back(std::move(line));
    }
}

std::string TqIni_File::Text() const
{
    std::string text;
    for (const Line& line : lines_)
        text.append(line.text).append("\n");
    return text;
}

bool TqIni_File::Save(const std::string& path) const
{
    // Writing beside the file and renaming means readers see either the old file or the whole new
    // one; on any failure the temporary file is removed and the original stays untouched.
    const std::string temp = path + ".new";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return false;
    const std::string text = Text();
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Each call runs before `ok` is tested, so the file is flushed, synced and closed even after a
    // failed write.
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// The first matching line wins; a key present with an empty value returns "" rather than fallback.
std::string TqIni_File::Get(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const std::string s = Lower(section), k = Lower(key);
    for (const Line& line : lines_)
        if (line.section == s && line.key == k)
            return line.value;
    return std::string(fallback);
}

std::vector<std::string> TqIni_File::Get_All(std::string_view section, std::string_view key) const
{
    const std::string s = Lower(section), k = Lower(key);
    std::vector<std::string> values;
    // Lines with an empty value are skipped, unlike in Get.
    for (const Line& line : lines_)
        if (line.section == s && line.key == k && !line.value.empty())
            values.push_back(line.value);
    return values;
}

// Returns the index just after the section's last non-blank line. For lines "[a]", "x = 1", "",
// "[b]", section a ends at 2, so the new key goes before the blank line. A missing section is
// appended at the end after a blank separator, with the header spelled as the caller gave it.
size_t TqIni_File::Section_End(std::string_view section)
{
    const std::string s = Lower(section);
    size_t end = lines_.size();
    bool found = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].section != s)
            continue;
        found = true;
        // Blank lines at the section's end stay after the new key.
        if (!lines_[i].text.empty())
            end = i + 1;
    }
    if (found)
        return end;
    if (!lines_.empty() && !lines_.back().text.empty())
        lines_.push_back(Line{"", lines_.back().section, "", ""});
    lines_.push_back(Line{"[" + std::string(section) + "]", s, "", ""});
    return lines_.size();
}

void TqIni_File::Set(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string s = Lower(section), k = Lower(key);
    bool done = false;
    for (size_t i = 0; i < lines_.size();) {
        if (lines_[i].section == s && lines_[i].key == k) {
            // Later duplicates are erased; `continue` skips `++i` because the erase shifts the
            // next line into slot i.
            if (done) {
                lines_.erase(lines_.begin() + long(i));
                continue;
            }
            // Any formatting the old line had is replaced by the canonical form.
            lines_[i].text = std::string(key) + " = " + std::string(value);
            lines_[i].value = value;
            done = true;
        }
        ++i;
    }
    if (!done) {
        const size_t at = Section_End(section);
        lines_.insert(lines_.begin() + long(at), Line{std::string(key) + " = " + std::string(value), s, k, std::string(value)});
    }
}

void TqIni_File::Add(std::string_view section, std::string_view key, std::string_view value)
{
    // This duplicate check is case-sensitive, unlike Remove, which ignores case.
    for (const std::string& present : Get_All(section, key))
        if (present == value)
            return;
    const std::string s = Lower(section), k = Lower(key);
    const size_t at = Section_End(section);
    lines_.insert(lines_.begin() + long(at), Line{std::string(key) + " = " + std::string(value), s, k, std::string(value)});
}

bool TqIni_File::Remove(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string s = Lower(section), k = Lower(key), v = Lower(value);
    const size_t before = lines_.size();
    // Both sides are lower-cased, so removing "Bob" also drops a line holding "bob".
    std::erase_if(lines_, [&](const Line& line) { return line.section == s && line.key == k && Lower(line.value) == v; });
    return lines_.size() != before;
}
