#pragma once
// A component with its own message target: a handle registered with the application's loop for
// as long as the component lives. Messages posted to it arrive in Message_Handler on the main
// thread; whatever is still queued when the component is freed is dropped.

#include "platform/TComponent.h"
#include "platform/TqApplication.h"

#include <string>

class TqComponent : public TComponent {
public:
    explicit TqComponent(TComponent* owner);
    ~TqComponent() override;

    TqHandle Window_Handle() const { return Window_Handle_; }

    // Any thread: queue a message for this component.
    bool Post_Message(uint32_t msg, uint64_t wparam = 0, int64_t lparam = 0);
    // Any thread: queue a call that runs on the main thread unless the component is freed first.
    bool Post_Call(std::function<void()> call);

    std::u16string Usage_Notes;

protected:
    // Handles one message; true when handled (then message.Result is the answer). An exception
    // counts as not handled.
    virtual bool Message_Handler(TqMessage& message);

private:
    void Window_Procedure(TqMessage& message);

    TqHandle Window_Handle_ = 0;
};
