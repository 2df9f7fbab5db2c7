#pragma once
// The operating-system half of the spell checker: one language's dictionary, asked about words in
// its own encoding. The checker (Spell_Checker.h) splits the text, converts each word, keeps the
// ignore list and orders the suggestions; the dictionary only knows words. hunspell on Linux; the
// Windows build has none.

#include <memory>
#include <string>
#include <vector>

class Spell_Dictionary {
public:
    virtual ~Spell_Dictionary() = default;
    // The name of the dictionary's encoding as its ".aff" file sets it ("UTF-8", "ISO8859-8",
    // "microsoft-cp1251").
    virtual std::string Encoding() const = 0;
    // Whether the dictionary knows the word, given in the dictionary's encoding.
    virtual bool Spell(const std::string& Word) = 0;
    // The dictionary's replacements for the word, best first, in its encoding.
    virtual std::vector<std::string> Suggest(const std::string& Word) = 0;
};

// The dictionary of an ".aff" and ".dic" pair; nothing when either file is missing or does not load
// (written to the log).
std::unique_ptr<Spell_Dictionary> Open_Spell_Dictionary(const std::string& Aff, const std::string& Dic);
