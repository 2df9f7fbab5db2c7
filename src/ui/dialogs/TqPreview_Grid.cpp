/*
 * Gives Key_Preview each key first; the grid handles only keys left nonzero.
 */
#include "ui/dialogs/TqPreview_Grid.h"

void TqPreview_Grid::Do_KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (Key_Preview)
        Key_Preview(Key, Shift);
    if (Key != 0)
        TqDataGrid::Do_KeyDown(Key, Shift);
}
