#pragma once
// The system clipboard's Unicode text through SDL (UTF-8 there, UTF-16 here).

#include "platform/TqClipboard.h"

class TqSdl2_Clipboard : public TqClipboard {
public:
    void Clear() override;
    bool Has_Text() override;
    std::u16string Get_Text() override;
    bool Set_Text(std::u16string_view text) override;
};
