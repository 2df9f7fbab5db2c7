/*
 * Keeps the first constructed schema in a file-local pointer as the application schema and routes
 * the framework's translation hook through its Translate_Caption; the destructor undoes both only
 * for that schema. Table and field lookups search the Tables collection by name.
 */
#include "data/TqScm.h"

#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Translation.h"

namespace {

TqScm* application_schema = nullptr;

std::u16string Translate_By_Application_Schema(std::u16string_view text, TqTranslation_Language lang)
{
    // With no application schema the hook returns its text unchanged.
    if (!application_schema)
        return std::u16string(text);
    return application_schema->Translate_Caption(text, lang);
}

}  // namespace

void Notify_Schema_Changed(TqScm* schema)
{
    if (schema)
        schema->Changed();
}

TqScm::TqScm(TComponent* owner)
    : TComponent(owner), Tables(this), DB_Objects(this), captions_(std::make_unique<TqCaption_Store>())
{
    // A later schema leaves the first schema's registration and hook alone.
    if (application_schema)
        return;
    application_schema = this;
    Set_Translate_Hook(&Translate_By_Application_Schema);
}

TqScm::~TqScm()
{
    if (application_schema == this) {
        application_schema = nullptr;
        // An empty hook is installed so the destroyed schema is no longer reached through it.
        Set_Translate_Hook({});
    }
    translations_loaded_ = false;
    // The store is cleared inside a try so that no exception leaves the destructor; a failure is
    // only logged.
    try {
        captions_->Clear();
    } catch (...) {
        Write_Log(u"Exception on TqScm._Free_Caption_Translation_Arrays");
    }
}

TqScm* TqScm::Application()
{
    return application_schema;
}

TqScmTable* TqScm::FindTable(std::u16string_view table_name) const
{
    if (table_name.empty())
        return nullptr;
    for (int i = 0; i < Tables.Count(); ++i)
        if (Same_Text(Tables.Items(i)->Name(), table_name))
            return Tables.Items(i);
    return nullptr;
}

TqScmField* TqScm::FindField(std::u16string_view table_name, std::u16string_view field_name) const
{
    if (table_name.empty() || field_name.empty())
        return nullptr;
    const TqScmTable* table = FindTable(table_name);
    return table ? table->FindField(field_name) : nullptr;
}

std::u16string TqScm::Translate_Caption(std::u16string_view text, TqTranslation_Language lang) const
{
    // The cheap checks come before the store lookup: "A", or a text whose first two units are not
    // both below 127, is returned as is.
    if (!translations_loaded_ || text.size() < 2 || text[0] >= 127 || text[1] >= 127)
        return std::u16string(text);
    const Trt_Caption_Translation* entry = captions_->Find(text);
    if (entry && !entry->Caption(lang).empty())
        return entry->Caption(lang);
    return std::u16string(text);
}
