#pragma once
// The framework's select: a value of a field kind, chosen from a drop-down list of items or, for
// date kinds without items, from a month calendar; with EditEnabled it may also be typed into an
// inner TqEdit. The drop-down is a top-most window of its own that closes on a choice, Escape, Tab,
// a click outside, the focus leaving the select and its parts (watched by a timer as well), a second
// toggle, Enabled changes, resizing, language changes and destruction. A Bool select toggles
// between No and Yes on a press at its check box or on Space. A change made by the user fires
// OnChange once, from the message loop after the change; setting Text from the program never does.
// With the editor rules on, navigation keys become numbered requests (sender 4) to the parent.
//
//     TqSelect select(owner);
//     select.Set_Parent(form);
//     select.Items().Load_List_From_String(u"Ann\nBen");
//     select.OnChange = [&](TComponent*) { ... select.Text() ... };

#include "data/TqDataType.h"
#include "platform/TqClock.h"
#include "platform/TqStringList.h"
#include "ui/controls/TORV_Control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCustomForm;
class TqEdit;
class TqMonth_Calendar;
class TqSelect_List;

class TqSelect : public TORV_Control {
public:
    // 121 x 20, a tab stop, colour 0xF2F2F2, no items.
    explicit TqSelect(TComponent* owner);
    ~TqSelect() override;

    // The value, or the text being typed into the inner edit. Setting it brings it to the kind's form
    // (see Normalise_Select_Value) and fires nothing.
    std::u16string Text() const;
    void Set_Text(std::u16string_view value);
    TqStringList& Items() { return Items_; }
    // The place of Text among the items (without case), -1 when absent; an index out of range empties Text.
    int ItemIndex() const;
    void Set_ItemIndex(int index);
    TqDataType Kind() const { return Kind_; }
    // Clears the items; a Bool select gets No and Yes, and an empty text becomes No.
    void Set_Kind(TqDataType kind);
    bool EditEnabled() const { return Edit_ != nullptr; }
    void Set_EditEnabled(bool value);
    uint16_t MaxLength() const { return MaxLength_; }
    void Set_MaxLength(uint16_t length);
    std::u16string Hint;
    TNotifyEvent OnChange;

    bool Enable_Innr_Editor_Rules() const { return FInnr_Editor_Rules_; }
    void SetEnable_Innr_Editor_Rules(bool value);
    // The calendar's limits as day numbers, in force when checked.
    bool Date_MinCheck_ = false;
    int32_t Date_Minimum_ = 0;
    bool Date_MaxCheck_ = false;
    int32_t Date_Maximum_ = 0;
    // Today's date for the calendar; a test hands in a fixed one.
    std::function<TDateTime()> Today;
    // Counts the third of a second between toggles of the drop-down; a test hands in its own.
    void Set_Clock(const TqClock* clock) { Clock_ = clock ? clock : &TqClock::System(); }

    // The drop-down: open or close it as the user does; close it.
    void Toggle_Drop_Down();
    void Close_Drop_Down();
    bool Dropped_Down() const { return LayerForm_ != nullptr; }
    TCustomForm* Layer_Form() const { return LayerForm_.get(); }
    TqSelect_List* List() const { return List_; }
    TqMonth_Calendar* Calendar() const { return Calendar_; }
    TqEdit* Inner_Edit() const { return Edit_.get(); }
    bool Button_Down() const { return Button_Down_; }
    // The select, its inner edit, list or calendar has the focus, or the drop-down is opening.
    bool Has_Focus() override;

    void Draw_Content(TCanvas& Canvas) override;
    void Content_MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;
    void Focus_Changed(bool Lost) override;
    void Enabled_Changed() override;
    void Resized() override;
    void LocalLang_Changed() override;
    void User_Message(uint64_t WParam, int64_t LParam) override;
    void Timer_Event(uint32_t TimerID) override;

private:
    // A change by the user: stores the value (brought to the kind's form unless it already is) and,
    // outside the editor rules, posts the change notice.
    void Set_Value(std::u16string_view value, bool normalised = false);
    void Store_Text(std::u16string text);
    bool Bool_Toggles() const;
    void Toggle_Bool();
    void Request(uint8_t request);
    void Lose_Focus_Colour();
    void Move_Focus(bool forward);
    void Edit_Request(uint8_t request);
    // Tab and Shift+Tab: a request under the editor rules, else the focus moves on.
    void Tab_Away(uint8_t request);
    void List_Request(uint8_t request);
    void Calendar_Request(uint8_t request);
    // A value chosen in the drop-down: it closes, the value is stored and the select takes the focus.
    void Take_Choice(std::u16string value, bool normalised);
    // Part of the drop-down closed: repaint, then the request under the editor rules, else focus.
    void Leave_Drop_Down(uint8_t request);
    bool Has_Date_Kind() const;
    bool Drop_Down_Disabled() const;
    void Open_Drop_Down();
    void Open_List(TCustomForm& form, const TRect& work, TPoint origin);
    void Open_Calendar(TCustomForm& form, const TRect& work, TPoint origin);
    void Place_Layer(TCustomForm& form, const TRect& work, TPoint origin, int32_t width, int32_t height);
    std::u16string Calendar_Value() const;
    void Layout_Edit();
    void Show_Edit();

    TqStringList Items_;
    std::u16string Text_;
    TqDataType Kind_ = qe_String;
    uint16_t MaxLength_ = 0;
    bool FInnr_Editor_Rules_ = false;
    std::unique_ptr<TqEdit> Edit_;
    std::unique_ptr<TCustomForm> LayerForm_;
    TqSelect_List* List_ = nullptr;
    TqMonth_Calendar* Calendar_ = nullptr;
    // Closed drop-down windows, freed from the loop: a window may close from inside its own handler.
    std::vector<std::unique_ptr<TCustomForm>> Closed_Forms_;
    bool Button_Down_ = false;
    bool PopupList_IS_Running_ = false;
    bool Close_Popup_IS_Running_ = false;
    int64_t Last_Popup_Toggle_Ms_ = -1000000;
    const TqClock* Clock_ = &TqClock::System();
};
