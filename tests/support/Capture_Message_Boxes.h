#pragma once
// Installs a message box host that records the boxes instead of showing them, for one test.

#include "platform/Message_Box.h"

#include <memory>
#include <string>
#include <vector>

class Capture_Message_Boxes {
public:
    Capture_Message_Boxes() : host_(std::make_shared<Host>()) { Set_Message_Box_Host(host_); }
    ~Capture_Message_Boxes() { Set_Message_Box_Host(nullptr); }

    const std::vector<std::u16string>& Texts() const { return host_->texts; }

private:
    struct Host : TqMessage_Box_Host {
        bool Show_Message_Box(const TqMessage_Box_Request& request) override
        {
            texts.push_back(request.Text);
            return true;
        }
        std::vector<std::u16string> texts;
    };
    std::shared_ptr<Host> host_;
};
