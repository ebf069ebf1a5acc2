#pragma once

#include "platform/GlyphSource.h"
#include "platform/fonts/FontLocator.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The strikes in use, by family and pixel height, with the faces the families resolved to.
class TGlyphCache final : public TGlyphSource {
public:
    using TLocator = std::function<std::optional<TFontFace>(std::string_view family)>;

    explicit TGlyphCache(TLocator locator = LocateFontFace);

    std::shared_ptr<const TGlyphStrike> Strike(std::string_view family, int pixelHeight) override;

    // The cache of the system's fonts, shared by every program part that draws text.
    static TGlyphCache& Shared();

private:
    static constexpr std::size_t MaxStrikes = 16;
    static constexpr std::size_t MaxFamilies = 32;

    TLocator locator_;
    std::mutex mutex_;
    std::map<std::string, std::optional<TFontFace>> faces_;
    std::map<std::pair<std::string, int>, std::shared_ptr<const TGlyphStrike>> strikes_;
};
