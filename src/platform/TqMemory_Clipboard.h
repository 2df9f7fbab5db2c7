#pragma once
// A clipboard that keeps its text in memory: the default until the window host installs the system
// clipboard, and the one tests and tools use.

#include "platform/TqClipboard.h"

class TqMemory_Clipboard : public TqClipboard {
public:
    void Clear() override;
    bool Has_Text() override { return has_text_; }
    std::u16string Get_Text() override { return text_; }
    bool Set_Text(std::u16string_view text) override;

private:
    std::u16string text_;
    bool has_text_ = false;
};
