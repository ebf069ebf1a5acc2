#pragma once

#include "media/PictureCollection.h"
#include "platform/Component.h"
#include "platform/DXDraw.h"

#include <memory>

// The image list on the form: owns the picture collection and binds it to the display.
class TCustomDXImageList : public TComponent {
public:
    explicit TCustomDXImageList(TComponent* owner);
    ~TCustomDXImageList() override;

    TDXDraw* DXDraw() const { return dxDraw_; }
    void SetDXDraw(TDXDraw* value);

    TPictureCollection& Items() const { return *items_; }
    // Copies the given collection into the list's own, item by item.
    void SetItems(const TPictureCollection& value) { items_->Assign(value); }

    void Notification(TComponent* component, TOperation operation) override;

private:
    void DisplayNotify(TDXDraw& sender, TDXDrawNotifyType notify);

    TDXDraw* dxDraw_ = nullptr;
    std::unique_ptr<TPictureCollection> items_;
};

class TDXImageList : public TCustomDXImageList {
public:
    using TCustomDXImageList::TCustomDXImageList;
};
