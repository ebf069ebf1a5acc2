#pragma once

#include "core/Color.h"
#include "core/Exception.h"
#include "core/Rect.h"
#include "media/HashCollection.h"
#include "media/Picture.h"
#include "platform/DirectDrawSurface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class TDXDraw;
class TPictureCollection;
class TCustomDXImageList;

VOLANTIS_DECLARE_EXCEPTION(EPictureCollectionError, Exception);

// Where one pattern lies: a rectangle inside one of the item's surfaces (not owned here).
struct TPictureCollectionItemPattern {
    TRect Rect;
    TDirectDrawSurface* Surface = nullptr;
};

// A named picture cut into equal patterns, held in display surfaces of its own while bound to
// an open display, and drawn by index keyed, stretched, blended or rotated.
class TPictureCollectionItem : public THashCollectionItem {
public:
    explicit TPictureCollectionItem(THashCollection& collection);
    ~TPictureCollectionItem() override;

    TPicture Picture;
    std::int32_t PatternHeight = 0;
    std::int32_t PatternWidth = 0;
    std::int32_t SkipHeight = 0;
    std::int32_t SkipWidth = 0;
    bool SystemMemory = false;
    bool Transparent = true;

    TColor TransparentColor() const { return transparentColor_; }
    // Re-keys every existing surface at once; a failure on one surface is skipped.
    void SetTransparentColor(TColor color);

    bool Initialized() const { return initialized_; }
    TPictureCollection& Collection() const;

    // The pattern size: PatternWidth/Height when positive, else the picture's size.
    std::int32_t Width() const;
    std::int32_t Height() const;

    std::int32_t PatternCount() const { return static_cast<std::int32_t>(patterns_.size()); }
    TRect PatternRect(std::int32_t index) const;
    TDirectDrawSurface* PatternSurface(std::int32_t index) const;
    const std::vector<std::unique_ptr<TDirectDrawSurface>>& Surfaces() const { return surfaces_; }

    // The five drawing operations are virtual so that a test item can record the calls.
    virtual void Draw(TDirectDrawSurface& dest, std::int32_t x, std::int32_t y, std::int32_t index);
    virtual void DrawScaled(TDirectDrawSurface& dest, const TRect& destRect, std::int32_t index);
    virtual void DrawBlended(TDirectDrawSurface& dest, const TRect& destRect, std::int32_t index,
                             std::int32_t alpha);
    virtual void DrawRotated(TDirectDrawSurface& dest, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height, std::int32_t index,
                             double centerX, double centerY, std::int32_t angle);
    virtual void DrawRotatedBlended(TDirectDrawSurface& dest, std::int32_t x, std::int32_t y,
                                    std::int32_t width, std::int32_t height, std::int32_t index,
                                    double centerX, double centerY, std::int32_t angle,
                                    std::int32_t alpha);

    void Initialize();
    void Finalize();
    void Restore();

    // From another picture item: its settings and picture, not its name; otherwise the name.
    void Assign(const THashCollectionItem& source) override;

private:
    const TPictureCollectionItemPattern* PatternAt(std::int32_t index) const;
    TDirectDrawSurface* MakeSurface(int left, int top, int width, int height);
    // Runs a software drawing call on the locked destination and pattern surface.
    template <class Operation>
    void SoftwareCopy(TDirectDrawSurface& dest, std::int32_t index, std::int32_t alpha,
                      const Operation& operation);

    TColor transparentColor_ = clBlack;
    bool initialized_ = false;
    std::vector<TPictureCollectionItemPattern> patterns_;
    std::vector<std::unique_ptr<TDirectDrawSurface>> surfaces_;
};

// The image list's items, bound to a display while it is open.
class TPictureCollection : public THashCollection {
public:
    explicit TPictureCollection(TCustomDXImageList* owner = nullptr) : owner_(owner) {}
    ~TPictureCollection() override;

    TPictureCollectionItem& Items(int index) const
    {
        return static_cast<TPictureCollectionItem&>(Item(index));
    }
    TPictureCollectionItem& Add() { return AddItem<TPictureCollectionItem>(); }
    // The item with that name (the one named last); "Image '%s' not found" when none has it.
    TPictureCollectionItem& Find(std::string_view name) const;

    TDXDraw* DXDraw() const { return dxDraw_; }
    TCustomDXImageList* Owner() const { return owner_; }
    bool Initialized() const;

    void Initialize(TDXDraw* display);
    void Finalize();
    void Restore();

    // Every item copied from another collection with Assign, names included.
    void Assign(const TPictureCollection& source);

    // 256 colour entries offered to stored data as the 1024-byte property "ColorTable".
    std::array<std::uint32_t, 256> ColorTable{};
    void ReadColorTable(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> WriteColorTable() const;

private:
    TCustomDXImageList* owner_;
    TDXDraw* dxDraw_ = nullptr;
};
