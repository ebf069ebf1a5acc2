#include "platform/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->InsertComponent(this);
}

TComponent::~TComponent()
{
    if (owner_)
        owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    for (TComponent* c : components_)
        if (c->Name == name)
            return c;
    return nullptr;
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::InsertComponent(TComponent* component)
{
    components_.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component)
{
    std::erase(components_, component);
    // Everyone still on the owner hears that a sibling goes, so references to it can be dropped.
    Notification(component, opRemove);
    for (TComponent* c : std::vector<TComponent*>(components_))
        c->Notification(component, opRemove);
}
