/*
 * Builds the framework's built-in icon library: the constructor creates it, registers it as the
 * process-wide built-in collection, copies in every framework picture and then calls Loaded, which
 * indexes the items present. Load_App_Icons fills another library from the application pictures in
 * the same way, so Loaded always follows the last add.
 */
#include "platform/TqBmpIcon.h"

#include "platform/icons/Built_In_Pictures.h"
#include "platform/icons/Icon_Registry.h"

namespace {

void Load_Pictures(TqBmpIcon& library, std::span<const TqPicture_Data> pictures)
{
    for (const TqPicture_Data& picture : pictures)
        library.Icons().Add(picture.Name, std::vector<uint8_t>(picture.Png, picture.Png + picture.Size));
    library.Loaded();
}

}  // namespace

TDesign_Time_Icons::TDesign_Time_Icons(TComponent* owner) : TComponent(owner)
{
    ORV_Collection = new TqBmpIcon(this);
    ORV_Collection->Set_Name(u"ORV_Collection");
    Register_Built_In_Collection(ORV_Collection);
    Load_Pictures(*ORV_Collection, Framework_Pictures());
}

TDesign_Time_Icons::~TDesign_Time_Icons()
{
    // Forget the collection before the component base frees it, so that no reference outlives it.
    if (::ORV_Collection() == ORV_Collection)
        Register_Built_In_Collection(nullptr);
}

void Load_App_Icons(TqBmpIcon& library) { Load_Pictures(library, Application_Pictures()); }
