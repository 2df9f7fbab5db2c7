/*
 * Registers a message handle with the application for the component's lifetime and routes its
 * messages to the overridable Message_Handler. Anything left unhandled gets a default result.
 */
#include "platform/TqComponent.h"

TqComponent::TqComponent(TComponent* owner) : TComponent(owner)
{
    Window_Handle_ = Application().Allocate_Handle([this](TqMessage& message) { Window_Procedure(message); });
}

TqComponent::~TqComponent()
{
    Application().Release_Handle(Window_Handle_);
}

bool TqComponent::Post_Message(uint32_t msg, uint64_t wparam, int64_t lparam)
{
    return Application().Post_Message(Window_Handle_, msg, wparam, lparam);
}

bool TqComponent::Post_Call(std::function<void()> call)
{
    return Application().Post_Call(Window_Handle_, std::move(call));
}

bool TqComponent::Message_Handler(TqMessage&)
{
    return false;
}

void TqComponent::Window_Procedure(TqMessage& message)
{
    bool handled = false;
    // An exception from a handler is swallowed here, so the message falls through to the default
    // result below instead of escaping the loop.
    try {
        handled = Message_Handler(message);
    } catch (...) {
        handled = false;
    }
    if (handled)
        return;
    // The default answer; asked whether the session may end, a component always agrees.
    message.Result = message.Msg == qm_Query_End_Session ? 1 : 0;
}
