#include "platform/Message_Box.h"

#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Translation.h"

#include <mutex>

namespace {

// Until the user-interface framework installs its dialog, messages go to the log.
class TqLog_Message_Box_Host final : public TqMessage_Box_Host {
public:
    bool Show_Message_Box(const TqMessage_Box_Request& request) override
    {
        Write_Log(request.Title + u": " + request.Text);
        return !request.Confirmation;
    }
};

std::mutex host_mutex;
std::shared_ptr<TqMessage_Box_Host> installed_host;

std::shared_ptr<TqMessage_Box_Host> Current_Host()
{
    std::lock_guard<std::mutex> lock(host_mutex);
    if (!installed_host)
        installed_host = std::make_shared<TqLog_Message_Box_Host>();
    return installed_host;
}

std::u16string Title_Of(std::u16string_view title, std::u16string_view fallback, bool english)
{
    std::u16string chosen(title.empty() ? fallback : title);
    return english ? chosen : Translate_Text(chosen);
}

bool Show(TqMessage_Box_Request request)
{
    try {
        return Current_Host()->Show_Message_Box(request);
    } catch (...) {
        return !request.Confirmation;
    }
}

}  // namespace

void Set_Message_Box_Host(std::shared_ptr<TqMessage_Box_Host> host)
{
    std::lock_guard<std::mutex> lock(host_mutex);
    installed_host = std::move(host);
}

void Show_Message(std::u16string_view text, std::u16string_view title, bool english)
{
    if (Settings().Silent_Mode || text.empty())
        return;
    TqMessage_Box_Request request;
    request.Text = text;
    request.Title = Title_Of(title, u"System Message", english);
    Show(std::move(request));
}

bool Ask_Confirmation(std::u16string_view text, std::u16string_view title, bool english,
                      std::u16string_view help_address)
{
    // Silent mode means nobody is there to answer: a confirmation guards a change (deleting rows, replacing
    // data), so an unattended run declines it, as the box itself does when left unanswered.
    if (Settings().Silent_Mode)
        return false;
    TqMessage_Box_Request request;
    request.Text = text;
    request.Title = Title_Of(title, u"Confirmation", english);
    request.Confirmation = true;
    request.Help_Address = help_address;
    return Show(std::move(request));
}
