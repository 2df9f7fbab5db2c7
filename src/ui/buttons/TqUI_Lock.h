#pragma once
// Disables the controls of a form while a click runs, and enables them again afterwards. Only the
// controls that the lock itself disabled are enabled again: a control that was already disabled, or
// that a handler disabled on purpose meanwhile, stays as it is.

#include <memory>
#include <vector>

class TCustomForm;
class TWinControl;

class TqUI_Lock {
public:
    // At most this many controls are walked; a larger form is left alone.
    static constexpr size_t Max_Controls = 1000;

    // Disables every enabled control of the form (not the form itself), processing pending messages
    // before and after. Adds to what an earlier Lock disabled.
    void Lock(TCustomForm& Form);
    // Enables what Lock disabled, unless someone set its Enabled meanwhile.
    void Release();
    // Forgets what Lock disabled without enabling it.
    void Forget() { Disabled_.clear(); }
    bool Locked() const { return !Disabled_.empty(); }

private:
    struct Disabled_Control {
        TWinControl* Control;
        std::weak_ptr<void> Alive;
        uint64_t Writes;  // Enabled_Writes right after the lock disabled it
    };
    std::vector<Disabled_Control> Disabled_;
};
