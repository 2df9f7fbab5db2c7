#pragma once
// One named button of a button area or a pop-up menu. Its name is normalised to an identifier (lower
// case, "Use TCP Port 80" becomes use_tcp_port_80), because the application dispatches clicks by name.
// Changing what it looks like asks its area for a new layout or a repaint; a burst of changes gives
// one of each.

#include "ui/surface/Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

class TqButtonItems;

enum TqButtonType : uint8_t { qe_Button, qe_UpDown, qe_Checkbox, qe_RadioBtn, qe_Spacer };
enum TqButtonLocation : uint8_t { qe_FromStart, qe_FromEnd, qe_Popup };

class TqButtonItem {
public:
    explicit TqButtonItem(TqButtonItems& Collection) : Collection_(Collection) {}
    TqButtonItem(const TqButtonItem&) = delete;
    TqButtonItem& operator=(const TqButtonItem&) = delete;

    TqButtonItems& Collection() const { return Collection_; }
    // The place in the collection, -1 when it is no longer there.
    int Index() const;

    const std::u16string& Name() const { return FName; }
    void Set_Name(std::u16string_view Name);
    const std::u16string& Caption() const { return FCaption; }
    void Set_Caption(const std::u16string& Caption);
    TqButtonType ButtonType() const { return FButtonType; }
    void Set_ButtonType(TqButtonType Type);
    const std::u16string& Bmp_Icon() const { return FBmp_Icon; }
    void Set_Bmp_Icon(std::u16string_view Icon);
    TqButtonLocation Location() const { return FLocation; }
    void Set_Location(TqButtonLocation Location);
    const std::u16string& HotKey_Desc() const { return FHotKey_Desc; }
    void Set_HotKey_Desc(const std::u16string& Desc);
    bool Visible() const { return FVisible; }
    void Set_Visible(bool Visible);
    bool HotTrack() const { return FHotTrack; }
    void Set_HotTrack(bool HotTrack);
    bool Down() const { return FDown; }
    void Set_Down(bool Down);
    bool Enabled() const { return FEnabled; }
    void Set_Enabled(bool Enabled);

    bool Auto_Translate = true;
    // The form's controls are disabled while the click runs.
    bool Lock_Release_UI = true;
    bool Run_Under_Thread = false;

    // Run-time state: the caption shown, the place given by layout (the height is the area's button
    // height), and the handler's wish that the controls stay disabled after this click.
    std::u16string Translated_Caption;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    bool rt_Skip_Next_ReleaseUI = false;

    // The caption to show, with the hot key after it in grey when Inc_HotKey.
    std::u16string Final_Caption_String(bool Inc_HotKey) const;
    // The screen point at the middle of the button's bottom edge; the origin when it is hidden or its
    // area is not ready.
    TPoint Popup_Screen_Coords() const;
    // An up-down button or check box inverts Down; other kinds stay as they are.
    void Toggle();

private:
    void Layout_Changed();
    void Paint_Changed();

    TqButtonItems& Collection_;
    std::u16string FName;
    std::u16string FCaption;
    TqButtonType FButtonType = qe_Button;
    std::u16string FBmp_Icon;
    TqButtonLocation FLocation = qe_FromStart;
    std::u16string FHotKey_Desc;
    bool FVisible = true;
    bool FHotTrack = false;
    bool FDown = false;
    bool FEnabled = true;
};
