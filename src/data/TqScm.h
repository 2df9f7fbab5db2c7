#pragma once
// The schema: the application-wide dictionary of tables and fields, the caption translation store
// and the change counter that bound tables watch.
//
// The first schema created becomes the application schema, which every table, private table and
// server client reaches through TqScm::Application(); it installs itself as the translator of the
// framework's fixed texts. A second schema is an ordinary, unconnected object.

#include "data/TqCaption_Store.h"
#include "data/TqDB_Object.h"
#include "data/TqScmTables.h"
#include "platform/TComponent.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TqScm : public TComponent {
public:
    explicit TqScm(TComponent* owner = nullptr);
    ~TqScm() override;

    // The application schema, nothing when none exists.
    static TqScm* Application();

    TqScmTables Tables;
    TqDB_Objects DB_Objects;
    std::u16string Backup_XML;
    bool Backup_XML_Enabled = false;

    // Starts at 1; every change of Tables or DB_Objects adds one.
    int32_t Change_Counter() const { return change_counter_; }
    void Changed() { ++change_counter_; }

    // First table of that name (ASCII letters without case); nothing for an empty name.
    TqScmTable* FindTable(std::u16string_view table_name) const;
    TqScmField* FindField(std::u16string_view table_name, std::u16string_view field_name) const;

    // The caption of text in a language; the text itself when the store is not loaded, the text is
    // shorter than two characters or starts outside ASCII, or nothing better is known.
    std::u16string Translate_Caption(std::u16string_view text, TqTranslation_Language lang) const;

    // The translation store: whoever fills it marks it loaded.
    TqCaption_Store& Captions() { return *captions_; }
    bool Translations_Loaded() const { return translations_loaded_; }
    void Set_Translations_Loaded(bool loaded) { translations_loaded_ = loaded; }
    std::u16string Translation_File_Name;

private:
    int32_t change_counter_ = 1;
    std::unique_ptr<TqCaption_Store> captions_;
    bool translations_loaded_ = false;
};
