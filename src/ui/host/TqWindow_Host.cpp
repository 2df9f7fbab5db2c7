#include "ui/host/TqWindow_Host.h"

#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/TqApplication.h"
#include "ui/host/headless/TqHeadless_Host.h"
#include "ui/dialogs/TqFramework_File_Dialogs.h"
#include "ui/pages/TqMessage_Dialog.h"
#include "ui/windows/TCustomForm.h"

#include <algorithm>

namespace {

// How many paints each waiting window may get in one turn.
constexpr int Max_Paint_Rounds = 4;

TqWindow_Host* Installed_Host = nullptr;

TqWindow_Host& Default_Host()
{
    // Never freed, like the application object it feeds; it becomes the loop's event source at once.
    static TqHeadless_Host* host = [] {
        auto* created = new TqHeadless_Host();
        Application().Set_Event_Source(created);
        return created;
    }();
    return *host;
}

}  // namespace

void TqWindow_Host::Invalidate(TWinControl& control)
{
    if (std::find(Pending_Paint_.begin(), Pending_Paint_.end(), &control) == Pending_Paint_.end())
        Pending_Paint_.push_back(&control);
    Wake();
}

void TqWindow_Host::Form_Image_Changed(TCustomForm& form, const TRect& area)
{
    if (area.Empty())
        return;
    for (auto& [changed, dirty] : Changed_Forms_) {
        if (changed == &form) {
            dirty = {std::min(dirty.Left, area.Left), std::min(dirty.Top, area.Top), std::max(dirty.Right, area.Right),
                     std::max(dirty.Bottom, area.Bottom)};
            return;
        }
    }
    Changed_Forms_.emplace_back(&form, area);
}

void TqWindow_Host::Forget(TWinControl& control)
{
    std::erase(Pending_Paint_, &control);
    if (control.Is_Form())
        std::erase_if(Changed_Forms_, [&](const auto& changed) { return changed.first == &control; });
}

void TqWindow_Host::Log_Missing_Layout(uint16_t lcid)
{
    Write_Log(u"The display has no keyboard layout for locale " + Integer_Text(lcid) + u"; the keyboard stays as it is");
}

bool TqWindow_Host::Dispatch_Pending()
{
    bool painted = Paint_Pending();
    return Present_Changed() || painted;
}

bool TqWindow_Host::Paint_Pending()
{
    // One at a time from the live queue, so that a window freed by another's paint is already gone
    // from it; the budget stops a window that asks for a new paint from every paint.
    size_t budget = (Pending_Paint_.size() + 1) * Max_Paint_Rounds;
    bool any = false;
    while (!Pending_Paint_.empty() && budget-- > 0) {
        TWinControl* control = Pending_Paint_.front();
        Pending_Paint_.erase(Pending_Paint_.begin());
        control->Paint_Now();
        any = true;
    }
    return any;
}

bool TqWindow_Host::Present_Changed()
{
    if (Changed_Forms_.empty())
        return false;
    std::vector<std::pair<TCustomForm*, TRect>> forms;
    forms.swap(Changed_Forms_);
    for (const auto& [form, area] : forms)
        if (form->Showing())
            Present(*form, area);
    return true;
}

TqWindow_Host& Window_Host()
{
    return Installed_Host ? *Installed_Host : Default_Host();
}

void Set_Window_Host(TqWindow_Host* host)
{
    Installed_Host = host;
    Application().Set_Event_Source(&Window_Host());
    Install_Message_Dialogs(host && host->Shows_Message_Dialogs());
    Install_Framework_File_Dialogs(host && host->Shows_Message_Dialogs());
}
