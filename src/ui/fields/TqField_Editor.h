#pragma once
// One editor of the fields area, whatever control it is: a one-line edit, a memo or a select. The area
// reads and writes the text, places and focuses the control and hears of every change and key through
// this interface alone, so the three kinds share one path into row 0 of the table.

#include "ui/edits/TqEdit.h"

#include <memory>
#include <string>

class TqField_Editor {
public:
    virtual ~TqField_Editor() = default;

    // The control, which the area makes its child.
    virtual TWinControl& Control() = 0;
    // The value as the user sees it; for a select with free text, what is being typed.
    virtual std::u16string Text() const = 0;
    // A value from the table: no change is reported.
    virtual void Set_Text(std::u16string_view Text) = 0;
    virtual int32_t MaxLength() const = 0;
    // The control or one of its parts (a select's inner edit or list) has the keyboard.
    virtual bool Focused() = 0;
    // Takes the keyboard with the text selected, so that typing replaces it.
    virtual void Focus_And_Select() = 0;
    // Changed: every change the user makes, as it is made. Keys: every key pressed in the control, before
    // the control; a key set to 0 goes no further.
    virtual void Set_Hooks(TNotifyEvent Changed, TKeyEvent Keys) = 0;
    virtual void Set_Language(bool Enabled, TqTranslation_Language Language) = 0;
};
