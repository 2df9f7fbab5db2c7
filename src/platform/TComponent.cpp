#include "platform/TComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : Owner_(owner), Alive_(std::make_shared<char>(0))
{
    if (Owner_)
        Owner_->Components_.push_back(this);
}

TComponent::~TComponent()
{
    Alive_.reset();
    // Each child takes itself out of the list when it goes, so the list shrinks every turn.
    while (!Components_.empty())
        delete Components_.back();
    if (Owner_) {
        auto& siblings = Owner_->Components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::Set_Working_Under_Thread(bool)
{
}

void Set_Components_Thread_Flag(TComponent* parent, bool on)
{
    if (!parent)
        return;
    for (TComponent* child : parent->Components()) {
        try {
            child->Set_Working_Under_Thread(on);
        } catch (...) {
        }
        Set_Components_Thread_Flag(child, on);
    }
}
