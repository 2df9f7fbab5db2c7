#pragma once
// The memo's search and replace dialogs: field-entry dialogs in the memo's language, pre-filled with
// the memo's selection.

#include "platform/Types.h"

#include <string>

class TqMemo;

// "Search Text": one text of up to 1000 characters; false when cancelled.
bool Memo_Search_Dialog(TqTranslation_Language Language, std::u16string& Search);
// "Search and Replace": the old and the new value, up to 1000 characters each; false when cancelled.
bool Memo_Replace_Dialog(TqTranslation_Language Language, std::u16string& Old_Value, std::u16string& New_Value);
// Points the memo's search and replace hooks at these dialogs.
void Attach_Memo_Dialogs(TqMemo& Memo);
