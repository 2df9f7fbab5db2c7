/*
 * Routes text through one process-wide translator hook, giving the text back unchanged when no
 * hook is set, the text is empty or the hook throws; qe_Unknown is turned into the application
 * language before the hook is called.
 */
#include "platform/Translation.h"

#include "platform/Settings.h"

#include <memory>
#include <mutex>

namespace {

std::mutex hook_mutex;
std::shared_ptr<const TqTranslate_Hook> installed_hook;

std::shared_ptr<const TqTranslate_Hook> Current_Hook()
{
    std::lock_guard<std::mutex> lock(hook_mutex);
    return installed_hook;
}

}  // namespace

void Set_Translate_Hook(TqTranslate_Hook hook)
{
    auto shared = hook ? std::make_shared<const TqTranslate_Hook>(std::move(hook)) : nullptr;
    std::lock_guard<std::mutex> lock(hook_mutex);
    installed_hook = std::move(shared);
}

std::u16string Translate_Text(std::u16string_view text) { return Translate_Text(text, qe_Unknown); }

std::u16string Translate_Text(std::u16string_view text, TqTranslation_Language language)
{
    // Holding a copy of the shared pointer keeps the hook alive for the whole call, even if
    // Set_Translate_Hook replaces it on another thread meanwhile.
    auto hook = Current_Hook();
    if (!hook || text.empty())
        return std::u16string(text);
    if (language == qe_Unknown)
        language = Settings().Application_Language;
    try {
        return (*hook)(text, language);
    } catch (...) {
        return std::u16string(text);
    }
}

int Language_LCID(TqTranslation_Language language)
{
    switch (language) {
    case qe_Hebrew: return 1037;
    case qe_Russian: return 1049;
    case qe_Arabic: return 1025;
    case qe_Spanish: return 1034;
    case qe_Chinese: return 2052;
    default: return 1033;
    }
}
