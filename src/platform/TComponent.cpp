#include "platform/TComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : _Owner(owner), _Alive(std::make_shared<char>(0))
{
    if (_Owner)
        _Owner->_Components.push_back(this);
}

TComponent::~TComponent()
{
    _Alive.reset();
    // Each child takes itself out of the list when it goes, so the list shrinks every turn.
    while (!_Components.empty())
        delete _Components.back();
    if (_Owner) {
        auto& siblings = _Owner->_Components;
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
