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

    TComponent* Owner() const { return Owner_; }
    // The components this one owns, in the order they were created.
    const std::vector<TComponent*>& Components() const { return Components_; }

    const std::u16string& Name() const { return Name_; }
    void Set_Name(std::u16string name) { Name_ = std::move(name); }

    // Tables and server clients override this to learn that a worker thread of their owner runs,
    // so that they report instead of showing dialogs.
    virtual void Set_Working_Under_Thread(bool on);

    // Expires when the component is freed: hold it across a callback that might free us.
    std::weak_ptr<void> Alive_Token() const { return Alive_; }

private:
    TComponent* Owner_ = nullptr;
    std::vector<TComponent*> Components_;
    std::u16string Name_;
    std::shared_ptr<char> Alive_;
};

// Sets or clears the working-under-thread flag on every component that `parent` owns, walking
// owned components recursively.
void Set_Components_Thread_Flag(TComponent* parent, bool on);
