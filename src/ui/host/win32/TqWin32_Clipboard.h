#pragma once
// The system clipboard's Unicode text (CF_UNICODETEXT) through Win32. What it puts there belongs to
// the owner window the host gives it, as the system wants a window to own clipboard data.

#include "platform/TqClipboard.h"

class TqWin32_Clipboard : public TqClipboard {
public:
    // owner: the HWND that owns the data this clipboard sets.
    explicit TqWin32_Clipboard(void* owner) : Owner_(owner) {}

    void Clear() override;
    bool Has_Text() override;
    std::u16string Get_Text() override;
    bool Set_Text(std::u16string_view text) override;

private:
    void* Owner_;
};
