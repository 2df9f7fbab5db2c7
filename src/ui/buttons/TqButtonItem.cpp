/*
 * Holds one button's properties and turns each real change into a request to the owning area. Look
 * changes (caption, type, icon, location, hot key, visibility) call Schedule(true). State changes
 * (hot track, down, enabled) call Schedule(false), and only while the button is visible. Each
 * setter returns early on an unchanged value, so assigning the same value again schedules nothing.
 */
#include "ui/buttons/TqButtonItem.h"

#include "platform/Text.h"
#include "ui/buttons/TqBA_Foundation.h"
#include "ui/buttons/TqButtonItems.h"

int TqButtonItem::Index() const
{
    // A linear search by pointer through the owning collection.
    return Collection_.Index_Of(this);
}

void TqButtonItem::Set_Name(std::u16string_view Name)
{
    // Always normalised and stored, with no change test and no scheduling, since nothing in layout
    // or caption text reads the name.
    FName = Identifier_Text(Name);
}

void TqButtonItem::Set_Caption(const std::u16string& Caption)
{
    if (Caption == FCaption)
        return;
    FCaption = Caption;
    // Drops the old translation so Final_Caption_String falls back to the new FCaption until a
    // translation is stored again; otherwise the old translated text would keep showing.
    Translated_Caption.clear();
    Layout_Changed();
}

void TqButtonItem::Set_ButtonType(TqButtonType Type)
{
    if (Type == FButtonType)
        return;
    FButtonType = Type;
    Layout_Changed();
}

void TqButtonItem::Set_Bmp_Icon(std::u16string_view Icon)
{
    // Compared after lowering, so "Save" and "save" count as the same icon and cause no relayout.
    std::u16string lower = Lower_Text(Icon);
    if (lower == FBmp_Icon)
        return;
    FBmp_Icon = std::move(lower);
    Layout_Changed();
}

void TqButtonItem::Set_Location(TqButtonLocation Location)
{
    if (Location == FLocation)
        return;
    FLocation = Location;
    Layout_Changed();
}

void TqButtonItem::Set_HotKey_Desc(const std::u16string& Desc)
{
    if (Desc == FHotKey_Desc)
        return;
    FHotKey_Desc = Desc;
    Layout_Changed();
}

void TqButtonItem::Set_Visible(bool Visible)
{
    if (Visible == FVisible)
        return;
    FVisible = Visible;
    Layout_Changed();
}

void TqButtonItem::Set_HotTrack(bool HotTrack)
{
    if (HotTrack == FHotTrack)
        return;
    FHotTrack = HotTrack;
    Paint_Changed();
}

void TqButtonItem::Set_Down(bool Down)
{
    if (Down == FDown)
        return;
    FDown = Down;
    Paint_Changed();
}

void TqButtonItem::Set_Enabled(bool Enabled)
{
    if (Enabled == FEnabled)
        return;
    FEnabled = Enabled;
    Paint_Changed();
}

std::u16string TqButtonItem::Final_Caption_String(bool Inc_HotKey) const
{
    // A non-empty translation always wins over the raw caption.
    std::u16string caption = Translated_Caption.empty() ? FCaption : Translated_Caption;
    // Appended only when both texts are non-empty; caption "Open" with hot key "Ctrl+O" becomes
    // "Open   <color=#909090><ltr>(Ctrl+O)", which the painter draws as markup.
    if (Inc_HotKey && !caption.empty() && !FHotKey_Desc.empty())
        caption += u"   <color=#909090><ltr>(" + FHotKey_Desc + u")";
    return caption;
}

TPoint TqButtonItem::Popup_Screen_Coords() const
{
    TqBA_Foundation* area = Collection_.BA_Owner();
    // Returns the origin (0, 0) when the button is hidden, the collection has no area, the area
    // has no parent, or the area is still loading.
    if (!FVisible || !area || !area->Parent() || area->Is_Loading())
        return {};
    // For example, Left 40, Width 100, Top 0 and button height 32 give client point (90, 32)
    // before conversion to the screen.
    return area->ClientToScreen({Left + Width / 2, Top + area->Button_Height()});
}

void TqButtonItem::Toggle()
{
    // Radio buttons are not flipped here.
    if (FButtonType == qe_UpDown || FButtonType == qe_Checkbox)
        Set_Down(!FDown);
}

void TqButtonItem::Layout_Changed()
{
    // A collection with no area owner, such as a menu's, skips scheduling.
    if (TqBA_Foundation* area = Collection_.BA_Owner())
        area->Schedule(true);
}

void TqButtonItem::Paint_Changed()
{
    // A hidden button's state change causes no repaint.
    if (TqBA_Foundation* area = Collection_.BA_Owner(); area && FVisible)
        area->Schedule(false);
}
