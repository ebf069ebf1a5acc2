/*
 * Ties a picture collection to a display: SetDXDraw registers a callback, and DisplayNotify passes
 * the display's initialize, finalize and restore events on to the collection. A display that is
 * destroyed or removed is let go.
 */
#include "media/DXImageList.h"

TCustomDXImageList::TCustomDXImageList(TComponent* owner)
    : TComponent(owner), items_(std::make_unique<TPictureCollection>(this))
{
}

TCustomDXImageList::~TCustomDXImageList()
{
    // Unbinding comes first because DisplayNotify uses items_, which the next line destroys.
    SetDXDraw(nullptr);
    items_.reset();
}

void TCustomDXImageList::SetDXDraw(TDXDraw* value)
{
    RebindNotifyEvent(dxDraw_, value, this, [this](TDXDraw& sender, TDXDrawNotifyType notify) {
        DisplayNotify(sender, notify);
    });
}

void TCustomDXImageList::DisplayNotify(TDXDraw& sender, TDXDrawNotifyType notify)
{
    switch (notify) {
    case dnDestroying:
        SetDXDraw(nullptr);
        break;
    case dnInitialize:
        items_->Initialize(&sender);
        break;
    case dnFinalize:
        items_->Finalize();
        break;
    case dnRestore:
        items_->Restore();
        break;
    default:
        break;
    }
}

void TCustomDXImageList::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == dxDraw_)
        SetDXDraw(nullptr);
}
