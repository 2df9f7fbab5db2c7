/*
 * Lock gathers every window below the form, disables the enabled ones, and records each with its
 * alive token and its Enabled write count. Release enables the recorded controls again, skipping
 * any that were destroyed or set again meanwhile. A second Lock appends to the record, and one
 * Release undoes everything recorded.
 */
#include "ui/buttons/TqUI_Lock.h"

#include "platform/TqApplication.h"
#include "ui/windows/TCustomForm.h"

namespace {

// The form's windows below it, depth first; false when there are more than the limit.
bool Collect(const TWinControl& parent, std::vector<TWinControl*>& found, size_t limit)
{
    for (TWinControl* child : parent.Controls()) {
        // The limit is checked before each addition, so at most limit controls are collected.
        if (found.size() >= limit)
            return false;
        found.push_back(child);
        if (!Collect(*child, found, limit))
            return false;
    }
    return true;
}

}  // namespace

void TqUI_Lock::Lock(TCustomForm& Form)
{
    std::vector<TWinControl*> controls;
    if (!Collect(Form, controls, Max_Controls) || controls.empty())
        return;
    Application().Process_Messages();
    for (TWinControl* control : controls) {
        if (!control->Enabled())
            continue;
        control->Set_Enabled(false);
        Disabled_.push_back({control, control->Alive_Token(), control->Enabled_Writes()});
    }
    Application().Process_Messages();
}

void TqUI_Lock::Release()
{
    if (Disabled_.empty())
        return;
    Application().Process_Messages();
    std::vector<Disabled_Control> disabled;
    // The record is swapped out before enabling, so a Lock from a message processed during Release
    // starts a fresh record.
    disabled.swap(Disabled_);
    for (const Disabled_Control& entry : disabled)
        if (!entry.Alive.expired() && entry.Control->Enabled_Writes() == entry.Writes)
            entry.Control->Set_Enabled(true);
    Application().Process_Messages();
}
