// The dictionaries of hunspell.

#include "platform/Spell_Dictionary.h"

#include "platform/Log.h"
#include "platform/Unicode.h"

#include <hunspell.hxx>

#include <filesystem>

namespace {

// Wraps one Hunspell object loaded from an .aff and .dic pair and forwards each Spell_Dictionary
// call straight to it.
class Hunspell_Dictionary : public Spell_Dictionary {
public:
    Hunspell_Dictionary(const std::string& aff, const std::string& dic) : hunspell_(aff.c_str(), dic.c_str()) {}

    // Returns the encoding Hunspell reports for the loaded dictionary.
    std::string Encoding() const override { return hunspell_.get_dict_encoding(); }
    bool Spell(const std::string& Word) override { return hunspell_.spell(Word); }
    std::vector<std::string> Suggest(const std::string& Word) override { return hunspell_.suggest(Word); }

private:
    Hunspell hunspell_;
};

}  // namespace

std::unique_ptr<Spell_Dictionary> Open_Spell_Dictionary(const std::string& Aff, const std::string& Dic)
{
    // The error_code overload of is_regular_file reports a failed check as false instead of
    // throwing, so an unreadable path also gives nullptr.
    std::error_code error;
    // Hunspell takes missing files for an empty dictionary that knows no word.
    if (!std::filesystem::is_regular_file(Aff, error) || !std::filesystem::is_regular_file(Dic, error))
        return nullptr;
    // An exception from the constructor is logged with the .aff path and turned into nullptr, so a
    // load failure reaches the caller as a null pointer.
    try {
        return std::make_unique<Hunspell_Dictionary>(Aff, Dic);
    } catch (const std::exception& e) {
        Write_Log(u"Spell check: the dictionary " + Utf8_To_Wide(Aff) + u" did not load: " + Utf8_To_Wide(e.what()));
        return nullptr;
    }
}
