// hunspell has no Windows build here, so Windows has no dictionary: every checker is without one,
// not Ready(), and passes every word, as for a language that has no dictionary.

#include "platform/Spell_Dictionary.h"

std::unique_ptr<Spell_Dictionary> Open_Spell_Dictionary(const std::string&, const std::string&)
{
    return nullptr;
}
