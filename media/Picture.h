#pragma once

#include "media/Graphic.h"

#include <cstdint>
#include <memory>
#include <span>

class TDIB;

// Holder of one picture as an image item stores it: empty, or one graphic of a registered class.
class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture& other) { Assign(other); }
    TPicture& operator=(const TPicture& other)
    {
        Assign(other);
        return *this;
    }

    // Copies the other holder's picture (or its emptiness) into this one.
    void Assign(const TPicture& source);
    // Reads a picture block: length byte, class name, that class's data. An unregistered class
    // name empties the holder; a failing read throws and leaves the previous picture in place.
    void ReadData(std::span<const std::uint8_t> block);
    void Clear() { graphic_.reset(); }

    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    bool Empty() const { return !graphic_ || graphic_->Empty(); }
    const TGraphic* Graphic() const { return graphic_.get(); }
    // The held picture when it is a DIB, otherwise none.
    const TDIB* DIB() const;

    // A new, empty graphic of the registered class with exactly that name; none otherwise.
    static std::unique_ptr<TGraphic> CreateGraphic(std::span<const std::uint8_t> className);

private:
    std::unique_ptr<TGraphic> graphic_;
};
