#pragma once

#include <memory>
#include <string_view>

class TByteReader;

// Base of the picture classes a picture block can name. A reader that fails leaves the
// graphic as it was, so a holder can discard the new one and keep its old picture.
class TGraphic {
public:
    virtual ~TGraphic() = default;

    virtual std::string_view ClassName() const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    // Reads the class's own data from the rest of a picture block.
    virtual void ReadData(TByteReader& reader) = 0;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
};
