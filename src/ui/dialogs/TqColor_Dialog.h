#pragma once
// The framework's own colour dialog, for desktops without a dialog program: the palette of swatches and
// an edit of the colour as "#RRGGBB". A swatch chosen writes its code into the edit; a code typed shows
// its colour. OK (F6, Enter) takes the edit's colour, and refuses a code that is not one; Cancel (F2,
// Escape) closes without a choice.

#include "ui/dialogs/TqBand_Dialog.h"
#include "ui/dialogs/TqColor_Swatches.h"
#include "ui/edits/TqEdit.h"

#include <string>

class TqColor_Dialog : public TqBand_Dialog {
public:
    static constexpr int32_t Client_Width = 300;
    static constexpr int32_t Client_Height = 400;

    TqColor_Dialog();
    ~TqColor_Dialog() override;

    TqDialogFormTitle Title{this};
    TqColor_Swatches Swatches{this};
    TqEdit Hex{this};

    // Starts from Colour and runs modally; true with Colour set when the user confirmed.
    bool Execute(TColor& Colour);

private:
    void Form_Show() override;
    void Form_Shown() override;
    void BAStrClick(const std::u16string& Name);
    void Hex_Key(uint16_t& Key, TShiftState Shift);
    void Confirm();

    bool Writing_Hex_ = false;
};

// "#RRGGBB" of a colour (0x00BBGGRR), and back: six hexadecimal digits, the "#" optional, spaces around
// ignored; false for anything else.
std::u16string Hex_Colour_Text(TColor Colour);
bool Parse_Hex_Colour(std::u16string_view Text, TColor& Colour);
