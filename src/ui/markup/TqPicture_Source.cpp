#include "ui/markup/TqPicture_Source.h"

#include "platform/Files.h"
#include "platform/TqBmpIcon.h"

namespace {

// The application's icon library and its file loader, behind the seam.
class TqIcon_Library_Pictures : public TqPicture_Source {
public:
    const TBitmap* Bitmap(const std::u16string& name, bool rtl) override
    {
        TqBmpIcon* library = Application_Icons();
        return library ? library->Bitmap(name, rtl) : nullptr;
    }

    std::unique_ptr<TBitmap> Load_Picture_From_File(const std::u16string& path) override
    {
        // Captions carry server and user text: nothing but a regular local file is ever opened.
        if (!Is_Regular_Local_File(path))
            return nullptr;
        return Bmp_LoadPictureFromFile(path);
    }
};

TqPicture_Source* installed_source = nullptr;

}  // namespace

TqPicture_Source& Picture_Source()
{
    static TqIcon_Library_Pictures library;
    return installed_source ? *installed_source : library;
}

void Set_Picture_Source(TqPicture_Source* source) { installed_source = source; }

TqMarkup_Picture Find_Markup_Picture(const std::u16string& name)
{
    TqMarkup_Picture picture;
    picture.Owned = Picture_Source().Load_Picture_From_File(name);
    if (!picture.Owned)
        picture.Shared = Picture_Source().Bitmap(name, false);
    return picture;
}
