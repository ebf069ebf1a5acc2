#pragma once

#include "core/Rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

class TSpriteEngine;

// A node of the sprite tree. Every sprite is owned by its parent (the root, a TSpriteEngine, is
// owned by its component); create one under a parent with TSprite::Create<Kind>(parent), or one
// of your own without a parent with TSprite::Create<Kind>(nullptr).
class TSprite {
public:
    TSprite() = default;
    virtual ~TSprite();
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    // Creates a sprite of the given kind under parent, which owns it from then on. The new
    // sprite enters its parent's drawing order with Z 0 before its own fields are set. A null
    // parent fails with ESpriteError: nothing would own the sprite.
    template <class Kind> static Kind* Create(TSprite* parent)
    {
        static_assert(std::is_base_of_v<TSprite, Kind>);
        auto sprite = std::make_unique<Kind>();
        Kind* raw = sprite.get();
        Adopt(parent, std::move(sprite));
        return raw;
    }
    // Creates a sprite of the given kind without a parent, owned by the caller: it belongs to no
    // engine and is not counted (the engine itself is made this way).
    template <class Kind> static std::unique_ptr<Kind> Create(std::nullptr_t)
    {
        static_assert(std::is_base_of_v<TSprite, Kind>);
        return std::make_unique<Kind>();
    }

    TSpriteEngine* Engine() const { return engine_; }
    TSprite* Parent() const { return parent_; }
    bool Dead() const { return dead_; }

    bool Movable = true;
    bool Visible = true;
    double X = 0, Y = 0;
    std::int32_t Width = 0, Height = 0;

    std::int32_t Z() const { return z_; }
    void SetZ(std::int32_t value);

    double WorldX() const;
    double WorldY() const;

    int ChildCount() const { return lists_ ? static_cast<int>(lists_->Items.size()) : 0; }
    // The child at a position in creation order.
    TSprite* Children(int index) const;
    // The children sorted by ascending Z; empty while there are none.
    const std::vector<TSprite*>& DrawOrder() const;

    void Move(std::int32_t moveCount);
    virtual void Draw();
    // Marks the sprite for removal by the engine's RemoveDead.
    void Kill();
    // Frees this sprite and its subtree now, through its parent.
    void Free();

    virtual void Paint() {}
    virtual void Advance(std::int32_t /*moveCount*/) {}
    virtual TRect BoundsRect();
    virtual bool CollidesWith(TSprite& /*other*/) { return true; }

protected:
    // Frees the children, the newest first.
    void FreeChildren();

private:
    struct Lists {
        std::vector<std::unique_ptr<TSprite>> Items; // creation order, owning
        std::vector<TSprite*> DrawOrder;             // ascending Z
    };

    static void Adopt(TSprite* parent, std::unique_ptr<TSprite> child);
    void AddChild(std::unique_ptr<TSprite> child);
    void FreeChild(TSprite* child);
    static void InsertByZ(std::vector<TSprite*>& list, TSprite* sprite);

    TSpriteEngine* engine_ = nullptr;
    TSprite* parent_ = nullptr;
    std::unique_ptr<Lists> lists_;
    bool dead_ = false;
    std::int32_t z_ = 0;
};
