/*
 * Keeps the ownership and drawing lists of the tree in step with the engine's count and dead list.
 * Adding a child enters it in both lists and links it to its engine; freeing undoes this through
 * the parent. Move and Draw go from parent to children, and Kill only queues a sprite until
 * RemoveDead frees it.
 */
#include "sprite/Sprite.h"

#include "core/Exception.h"
#include "core/Messages.h"
#include "core/Numeric.h"
#include "sprite/SpriteEngine.h"
#include "sprite/SpriteError.h"

#include <algorithm>

TSprite::~TSprite()
{
    FreeChildren();
    if (parent_ && engine_) {
        --engine_->spriteCount_;
        // A killed sprite may be freed directly, so it must leave the dead list here; this also
        // shortens the list that RemoveDead loops on.
        std::erase(engine_->deadList_, this);
    }
}

void TSprite::FreeChildren()
{
    while (ChildCount() > 0)
        FreeChild(lists_->Items.back().get());
}

void TSprite::Adopt(TSprite* parent, std::unique_ptr<TSprite> child)
{
    if (!parent)
        throw ESpriteError(std::string(Msg::SpriteWithoutParent));
    parent->AddChild(std::move(child));
}

void TSprite::AddChild(std::unique_ptr<TSprite> child)
{
    child->parent_ = this;
    if (!lists_)
        lists_ = std::make_unique<Lists>();
    TSprite* raw = child.get();
    lists_->Items.push_back(std::move(child));
    InsertByZ(lists_->DrawOrder, raw);
    // The cast succeeds only directly under the engine; deeper sprites inherit the pointer. Under
    // a parent without an engine the child stays uncounted.
    raw->engine_ = dynamic_cast<TSpriteEngine*>(this);
    if (!raw->engine_)
        raw->engine_ = engine_;
    if (raw->engine_)
        ++raw->engine_->spriteCount_;
}

void TSprite::FreeChild(TSprite* child)
{
    auto& items = lists_->Items;
    auto it = std::find_if(items.begin(), items.end(),
                           [child](const std::unique_ptr<TSprite>& p) { return p.get() == child; });
    // The child must be in the list, as the search result is not checked. It leaves both lists
    // before it is destroyed.
    std::unique_ptr<TSprite> owned = std::move(*it);
    items.erase(it);
    std::erase(lists_->DrawOrder, child);
    if (items.empty())
        lists_.reset();
    owned.reset();
}

void TSprite::Free()
{
    if (parent_)
        parent_->FreeChild(this);
}

void TSprite::InsertByZ(std::vector<TSprite*>& list, TSprite* sprite)
{
    // The first entry whose Z is not less than the sprite's: among equal Z the newest goes first.
    int lo = 0, hi = static_cast<int>(list.size()) - 1;
    // With Z values 1, 3, 3, 5 a new 3 ends at index 1, before both equal ones.
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        if (list[mid]->z_ < sprite->z_)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    list.insert(list.begin() + lo, sprite);
}

void TSprite::SetZ(std::int32_t value)
{
    if (z_ == value)
        return;
    z_ = value;
    if (parent_) {
        // Taken out before the search, which needs the rest of the list sorted.
        std::erase(parent_->lists_->DrawOrder, this);
        InsertByZ(parent_->lists_->DrawOrder, this);
    }
}

double TSprite::WorldX() const
{
    return parent_ ? parent_->WorldX() + X : X;
}

double TSprite::WorldY() const
{
    return parent_ ? parent_->WorldY() + Y : Y;
}

TSprite* TSprite::Children(int index) const
{
    if (!lists_)
        throw ESpriteError(FormatMessage(Msg::ListIndexError, index));
    if (index < 0 || index >= ChildCount())
        throw EListError(FormatMessage(Msg::ListIndexMaximum, index));
    return lists_->Items[static_cast<std::size_t>(index)].get();
}

const std::vector<TSprite*>& TSprite::DrawOrder() const
{
    static const std::vector<TSprite*> none;
    return lists_ ? lists_->DrawOrder : none;
}

void TSprite::Move(std::int32_t moveCount)
{
    if (!Movable)
        return;
    Advance(moveCount);
    // Taken once, so children added to this sprite during the loop wait for the next pass.
    const int count = ChildCount();
    for (int i = 0; i < count; ++i)
        Children(i)->Move(moveCount);
}

void TSprite::Draw()
{
    if (!Visible)
        return;
    if (engine_ && OverlapRect(BoundsRect(), engine_->SurfaceRect())) {
        Paint();
        ++engine_->paintCount_;
    }
    if (!lists_)
        return;
    const std::size_t count = lists_->DrawOrder.size();
    // Painting may change the list: count bounds the pass when children are added, the other tests
    // end it when they are freed.
    for (std::size_t i = 0; i < count && lists_ && i < lists_->DrawOrder.size(); ++i)
        lists_->DrawOrder[i]->Draw();
}

void TSprite::Kill()
{
    if (engine_ && !dead_) {
        dead_ = true;
        engine_->deadList_.push_back(this);
    }
}

TRect TSprite::BoundsRect()
{
    return Bounds(Trunc32(WorldX()), Trunc32(WorldY()), Width, Height);
}
