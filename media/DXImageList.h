#pragma once

#include "platform/Component.h"
#include "platform/DXDraw.h"

// The image list on the form, bound to the display. (Items arrive with the picture collection.)
class TDXImageList : public TComponent {
public:
    explicit TDXImageList(TComponent* owner) : TComponent(owner) {}
    ~TDXImageList() override { SetDXDraw(nullptr); }

    TDXDraw* DXDraw() const { return dxDraw_; }
    void SetDXDraw(TDXDraw* value)
    {
        if (dxDraw_)
            dxDraw_->UnRegisterNotifyEvent(this);
        dxDraw_ = value;
        if (dxDraw_)
            dxDraw_->RegisterNotifyEvent(this, [this](TDXDraw&, TDXDrawNotifyType notify) {
                if (notify == dnDestroying)
                    SetDXDraw(nullptr);
            });
    }

private:
    TDXDraw* dxDraw_ = nullptr;
};
