#pragma once

#include <string>
#include <vector>

enum TOperation { opInsert, opRemove };

// Base of everything that sits on a form: a name, an owner, the components it owns (in creation
// order), a notice when loading has finished and notices when a sibling goes away. The owner
// keeps its components alive through typed owning fields; this list only lets them find each other.
class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }
    TComponent* FindComponent(const std::string& name) const;

    std::string Name;

    // Called once after the stored settings have been applied and references resolved.
    virtual void Loaded() {}
    // A component of the same owner is being inserted or removed.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* owner_;
    std::vector<TComponent*> components_;
};
