/*
 * Keeps named PNG pictures, decodes each to a bitmap on first use and looks them up by name for
 * drawing. A library searches its own items and then those of the registered built-in collection.
 * After Loaded, lookups use buckets keyed by the first two characters of a name instead of a
 * linear scan. Each newly constructed library becomes the application library, and destroying the
 * current one makes the built-in collection the application library.
 */
#include "platform/TqBmpIcon.h"

#include "platform/Centre_Crop.h"
#include "platform/Text.h"
#include "platform/icons/Icon_Registry.h"
#include "platform/pictures/Picture_Decoders.h"

#include <utility>

namespace {

TqBmpIcon* application_icons = nullptr;
TqBmpIcon* built_in_collection = nullptr;

// Pictures that point the other way, swapped for right-to-left drawing.
constexpr std::pair<std::u16string_view, std::u16string_view> Twins[] = {
    {u"arrow left", u"arrow right"},
    {u"backward_16p", u"forward_16p"},
    {u"tree_arrow_left", u"tree_arrow_right"},
    {u"action-goto-previous_16p", u"action-goto-next_16p"},
    {u"folder_open-arrow_left", u"folder_open-arrow_right"},
    {u"mail-arrow_left", u"mail-arrow_right"},
    {u"multi_mail-arrow_left", u"multi_mail-arrow_right"},
    {u"button-circle-browse-left_16p", u"button-circle-browse-right_16p"},
};

// 1..10 for the digits, 11..36 for the letters of either case, 0 for anything else.
int Key_Of(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return 1 + (c - u'0');
    const char16_t upper = Ascii_Upper(c);
    return upper >= u'A' && upper <= u'Z' ? 11 + (upper - u'A') : 0;
}

}  // namespace

// ---- TqBmpIconItem

TqBmpIconItem::TqBmpIconItem(TqBmpIconCollection& collection) : Collection_(collection) {}

void TqBmpIconItem::Set_Name(std::u16string name)
{
    FName = std::move(name);
    Collection_.Owner().Items_Changed();
}

void TqBmpIconItem::Set_PNG_Image(std::vector<uint8_t> png)
{
    FPNG_Image = std::move(png);
    // Dropping the decoded bitmap and the failure flag makes the next Bitmap call decode the new
    // PNG.
    rt_Bitmap.reset();
    Decode_Failed_ = false;
}

const TBitmap* TqBmpIconItem::Bitmap()
{
    // Decodes only once; a failed decode is remembered, so a bad PNG is not decoded again on every
    // draw, and null is returned.
    if (!rt_Bitmap && !Decode_Failed_) {
        rt_Bitmap = Decode_Png(FPNG_Image, TqPng_Alpha::Keep);
        Decode_Failed_ = !rt_Bitmap;
    }
    return rt_Bitmap.get();
}

void TqBmpIconItem::Release_PNG()
{
    // Without a bitmap the PNG is the only copy of the picture.
    if (rt_Bitmap)
        std::vector<uint8_t>().swap(FPNG_Image);
}

// ---- TqBmpIconCollection

TqBmpIconItem* TqBmpIconCollection::Items(int index) const
{
    // An out-of-range index gives null instead of throwing.
    return index >= 0 && index < Count() ? Items_[size_t(index)].get() : nullptr;
}

TqBmpIconItem& TqBmpIconCollection::Add()
{
    // Items are held through pointers, so a reference returned by Add stays valid when the vector
    // grows.
    Items_.push_back(std::make_unique<TqBmpIconItem>(*this));
    Owner_.Items_Changed();
    return *Items_.back();
}

TqBmpIconItem& TqBmpIconCollection::Add(std::u16string name, std::vector<uint8_t> png)
{
    TqBmpIconItem& item = Add();
    item.Set_Name(std::move(name));
    item.Set_PNG_Image(std::move(png));
    return item;
}

void TqBmpIconCollection::Clear()
{
    Items_.clear();
    Owner_.Items_Changed();
}

// ---- TqBmpIcon

TqBmpIcon::TqBmpIcon(TComponent* owner) : TComponent(owner) { application_icons = this; }

TqBmpIcon::~TqBmpIcon()
{
    // The built-in collection going away must not stay the fallback of the reference.
    if (built_in_collection == this)
        built_in_collection = nullptr;
    if (application_icons == this)
        application_icons = nullptr;
    if (!application_icons)
        application_icons = built_in_collection;
}

int TqBmpIcon::Index_Key(std::u16string_view name)
{
    // A name shorter than two units, or starting with non-ASCII units, gets no key: it is left out
    // of the index, and while the index is ready a lookup for it returns null.
    if (name.size() < 2 || name[0] >= 127 || name[1] >= 127)
        return -1;
    // Example: "ar" gives 11 and 28, so its key is 11 * Key_Range + 28; letters fold to upper
    // case, so "Ar" lands in the same bucket.
    return Key_Of(name[0]) * Key_Range + Key_Of(name[1]);
}

std::u16string_view TqBmpIcon::Mirrored_Twin(std::u16string_view name)
{
    for (const auto& [left, right] : Twins) {
        // Each pair works both ways: "arrow left" gives "arrow right" and the reverse; any other
        // name comes back unchanged.
        if (Same_Text(name, left))
            return right;
        if (Same_Text(name, right))
            return left;
    }
    return name;
}

TqBmpIconItem* TqBmpIcon::Find_In_This_Collection(std::u16string_view Name)
{
    if (Index_Ready_) {
        const int key = Index_Key(Name);
        if (key < 0)
            return nullptr;
        for (int position : Index_[size_t(key)]) {
            TqBmpIconItem* item = FIcons.Items(position);
            if (item && Same_Text(item->Name(), Name))
                return item;
        }
        return nullptr;
    }
    for (int i = 0; i < FIcons.Count(); ++i)
        if (Same_Text(FIcons.Items(i)->Name(), Name))
            return FIcons.Items(i);
    return nullptr;
}

TqBmpIconItem* TqBmpIcon::Find(std::u16string_view Name)
{
    if (Name.empty())
        return nullptr;
    // A library never falls back to itself, so the built-in collection searches only its own
    // items.
    TqBmpIcon* fallback = built_in_collection != this ? built_in_collection : nullptr;
    // An empty library hands the whole lookup to the built-in collection; otherwise its own items
    // come first and the built-in collection is searched only when they have no match.
    if (FIcons.Count() == 0)
        return fallback ? fallback->Find(Name) : nullptr;
    if (TqBmpIconItem* item = Find_In_This_Collection(Name))
        return item;
    return fallback ? fallback->Find_In_This_Collection(Name) : nullptr;
}

const TBitmap* TqBmpIcon::Bitmap(std::u16string_view Name, bool RTL_Flag)
{
    TqBmpIconItem* item = Find(RTL_Flag ? Mirrored_Twin(Name) : Name);
    return item ? item->Bitmap() : nullptr;
}

void TqBmpIcon::Draw(TqPicture_Target& TargetCanvas, int X, int Y, std::u16string_view Name, bool RTL_Flag)
{
    const TBitmap* picture = Bitmap(Name, RTL_Flag);
    if (picture && !picture->Empty())
        TargetCanvas.Draw_Bitmap(X, Y, *picture);
}

void TqBmpIcon::DrawCenter(std::u16string_view Name, int X1, int Y1, int X2, int Y2, TqPicture_Target& Canvas,
                           bool RTL_Flag)
{
    const TBitmap* picture = Bitmap(Name, RTL_Flag);
    if (!picture || picture->Empty() || X1 > X2 || Y1 > Y2)
        return;
    // Example: a 16x16 picture in the box 0,0,20,20 is drawn at 2,2; a larger picture is cropped
    // on a copy, leaving the stored bitmap untouched.
    const int width = X2 - X1;
    const int height = Y2 - Y1;
    if (picture->Width() <= width && picture->Height() <= height) {
        Canvas.Draw_Bitmap(X1 + (width - picture->Width()) / 2, Y1 + (height - picture->Height()) / 2, *picture);
        return;
    }
    TBitmap cropped = *picture;
    Centre_Crop(cropped, width, height);
    Canvas.Draw_Bitmap(X1 + (width - cropped.Width()) / 2, Y1 + (height - cropped.Height()) / 2, cropped);
}

uint16_t TqBmpIcon::SafeWidth(std::u16string_view Name, int Add_Pixels_If_Exists)
{
    const TBitmap* picture = Bitmap(Name, false);
    // A missing picture gives 0 even when pixels would be added; the sum wraps to 16 bits.
    return picture ? uint16_t(picture->Width() + Add_Pixels_If_Exists) : 0;
}

uint16_t TqBmpIcon::SafeHeight(std::u16string_view Name, int Add_Pixels_If_Exists)
{
    const TBitmap* picture = Bitmap(Name, false);
    return picture ? uint16_t(picture->Height() + Add_Pixels_If_Exists) : 0;
}

void TqBmpIcon::Loaded() { Runtime_Optimization(); }

void TqBmpIcon::Runtime_Optimization()
{
    // The index is dropped first, so a library with fewer than two items keeps using linear
    // lookup.
    Index_Ready_ = false;
    for (std::vector<int>& list : Index_)
        list.clear();
    if (FIcons.Count() < 2)
        return;
    for (int i = 0; i < FIcons.Count(); ++i) {
        TqBmpIconItem* item = FIcons.Items(i);
        // Decoding every item here lets Release_PNG free the PNG of each item whose bitmap now
        // exists; an item that fails to decode keeps its PNG.
        item->Bitmap();
        item->Release_PNG();
        const int key = Index_Key(item->Name());
        if (key >= 0)
            Index_[size_t(key)].push_back(i);
    }
    Index_Ready_ = true;
}

TqBmpIcon* Application_Icons() { return application_icons; }

TqBmpIcon* ORV_Collection() { return built_in_collection; }

void Register_Built_In_Collection(TqBmpIcon* library) { built_in_collection = library; }
