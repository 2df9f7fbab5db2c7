#pragma once
// A message box host that answers every box as the test says and keeps the texts it was shown.

#include "platform/Message_Box.h"

#include <string>
#include <vector>

struct Answering_Boxes : TqMessage_Box_Host {
    bool Show_Message_Box(const TqMessage_Box_Request& request) override
    {
        Texts.push_back(request.Text);
        return Answer;
    }
    bool Answer = true;
    std::vector<std::u16string> Texts;
};
