#pragma once
// A small INI file that keeps its lines: "[section]" headers, "key = value" lines, "#" or ";"
// comments. Sections and keys are compared without ASCII case; a key may occur several times
// (a list). Saving replaces the file atomically and keeps comments and order.

#include <string>
#include <string_view>
#include <vector>

class TqIni_File {
public:
    // False when the file cannot be read; a missing file gives an empty INI and false.
    bool Load(const std::string& path);
    void Parse(std::string_view text);
    // Written to a temporary file beside it, flushed and renamed over it.
    bool Save(const std::string& path) const;
    std::string Text() const;

    // The first value of a key, or fallback.
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    // Every value of a key, in order.
    std::vector<std::string> Get_All(std::string_view section, std::string_view key) const;
    // Replaces the first value (removing any further ones), or adds the key at the end of its section.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Adds one more value of the key unless that exact value is present.
    void Add(std::string_view section, std::string_view key, std::string_view value);
    // Removes the lines of the key whose value equals value without ASCII case; true when any went.
    bool Remove(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Line {
        std::string text;
        std::string section;   // the section the line belongs to (lower case)
        std::string key;       // lower case; empty for headers, comments and blank lines
        std::string value;
    };

    // Index after the last line of the section (appending the header when missing).
    size_t Section_End(std::string_view section);

    std::vector<Line> lines_;
};
