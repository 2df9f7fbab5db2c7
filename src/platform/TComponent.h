#pragma once
// The component base: an owner that frees what it owns, a name, and a liveness token that
// callbacks use to notice that the component was freed while they ran.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TComponent;

// A notification: the component that raised it.
using TNotifyEvent = std::function<void(TComponent* sender)>;

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return _Owner; }
    // The components this one owns, in the order they were created.
    const std::vector<TComponent*>& Components() const { return _Components; }

    const std::u16string& Name() const { return _Name; }
    void Set_Name(std::u16string name) { _Name = std::move(name); }

    // Tables and server clients override this to learn that a worker thread of their owner runs,
    // so that they report instead of showing dialogs.
    virtual void Set_Working_Under_Thread(bool on);

    // Expires when the component is freed: hold it across a callback that might free us.
    std::weak_ptr<void> Alive_Token() const { return _Alive; }

private:
    TComponent* _Owner = nullptr;
    std::vector<TComponent*> _Components;
    std::u16string _Name;
    std::shared_ptr<char> _Alive;
};

// Sets or clears the working-under-thread flag on every component that `parent` owns, walking
// owned components recursively.
void Set_Components_Thread_Flag(TComponent* parent, bool on);
