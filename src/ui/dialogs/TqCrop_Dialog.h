#pragma once
// The crop dialog: the picture in a skin mapper with an area marked on it, which the user drags by
// its corners or as a whole; OK (F6, Enter) cuts the picture down to the area when it is at least
// 10 x 10, Cancel (F2, Escape) leaves it.

#include "ui/controls/TqSkinMapper.h"
#include "ui/dialogs/TqBand_Dialog.h"

class TqCrop_Dialog : public TqBand_Dialog {
public:
    static constexpr int32_t Client_Width = 640;
    static constexpr int32_t Client_Height = 520;
    static constexpr int32_t Min_Side = 10;

    TqCrop_Dialog();
    ~TqCrop_Dialog() override;

    TqDialogFormTitle Title{this};
    TqSkinMapper Mapper{this};

    // Marks an area of Default_Area's size (centred; the whole picture without one or when larger)
    // and runs modally; true when the picture was cut.
    bool Execute(TBitmap& Picture, TSize Default_Area);

private:
    void Form_Show() override;
    void Form_Shown() override;
    void BAStrClick(const std::u16string& Name);
};

// Runs the crop dialog on the picture; true when it was cut.
bool Crop_Picture_Dialog(TBitmap& Picture, TSize Default_Area);
