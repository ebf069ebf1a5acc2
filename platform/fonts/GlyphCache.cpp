/*
 * Caches in two steps: a family resolves to a face, and a face with a pixel height to a strike.
 * Names are lowercased for both keys, so "Arial" and "ARIAL" share entries. Failures are stored
 * too, which spares repeating a slow lookup.
 */
#include "platform/fonts/GlyphCache.h"

#include "platform/fonts/FontStrike.h"

#include <algorithm>
#include <cctype>

TGlyphCache::TGlyphCache(TLocator locator) : locator_(std::move(locator)) {}

std::shared_ptr<const TGlyphStrike> TGlyphCache::Strike(std::string_view family, int pixelHeight)
{
    std::string key(family);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Held through locating and loading, so two threads cannot load the same strike twice.
    std::lock_guard lock(mutex_);
    if (auto found = strikes_.find({key, pixelHeight}); found != strikes_.end())
        return found->second;

    auto face = faces_.find(key);
    if (face == faces_.end()) {
        if (faces_.size() >= MaxFamilies)
            faces_.clear();
        face = faces_.emplace(key, locator_ ? locator_(family) : std::nullopt).first;
    }
    std::shared_ptr<const TGlyphStrike> strike;
    if (face->second)
        strike = TFontStrike::Load(*face->second, pixelHeight);

    if (strikes_.size() >= MaxStrikes) {
        // A count of 1 means only the map holds the strike; a cached failure counts 0 and goes
        // too. If all are in use, the first by key is dropped, and its holders keep it alive.
        std::erase_if(strikes_, [](const auto& entry) { return entry.second.use_count() <= 1; });
        if (strikes_.size() >= MaxStrikes)
            strikes_.erase(strikes_.begin());
    }
    strikes_.emplace(std::pair(std::move(key), pixelHeight), strike);
    return strike;
}

TGlyphCache& TGlyphCache::Shared()
{
    static TGlyphCache cache;
    return cache;
}
