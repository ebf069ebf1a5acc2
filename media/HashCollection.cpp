#include "media/HashCollection.h"

#include <algorithm>

namespace {
// Code points of UTF-8 text, lower-cased: ASCII and the Latin-1 letters fold, as in the
// Western European locales the names come from; malformed bytes stand for themselves.
std::u32string LowerCodePoints(std::string_view s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xC0 && c < 0xE0 && i + 1 < s.size())
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F), len = 2;
        else if (c >= 0xE0 && c < 0xF0 && i + 2 < s.size())
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F), len = 3;
        else if (c >= 0xF0 && i + 3 < s.size())
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                 (s[i + 3] & 0x3F),
            len = 4;
        if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
            cp += 0x20;
        out.push_back(cp);
        i += len;
    }
    return out;
}
} // namespace

void THashCollectionItem::SetName(const std::string& name)
{
    if (name == name_)
        return;
    collection_->Unchain(this);
    name_ = name;
    collection_->Chain(this);
}

THashCollection::~THashCollection()
{
    Clear();
}

int THashCollection::HashOf(std::string_view name)
{
    const std::u32string lower = LowerCodePoints(name);
    const std::size_t l = lower.size();
    std::uint32_t h = static_cast<std::uint32_t>(l) * 16;
    if (l >= 2)
        h += static_cast<std::uint32_t>(lower[l - 2]) + static_cast<std::uint32_t>(lower[0]);
    return static_cast<int>(h % 256);
}

bool THashCollection::SameText(std::string_view a, std::string_view b)
{
    return LowerCodePoints(a) == LowerCodePoints(b);
}

int THashCollection::IndexOf(std::string_view name) const
{
    const auto& chain = chains_[static_cast<std::size_t>(HashOf(name))];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (SameText((*it)->name_, name))
            return (*it)->index_;
    return -1;
}

void THashCollection::Adopt(std::unique_ptr<THashCollectionItem> item)
{
    item->index_ = Count();
    Chain(item.get());
    items_.push_back(std::move(item));
}

void THashCollection::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    auto owned = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    Unchain(owned.get());
    for (std::size_t i = static_cast<std::size_t>(index); i < items_.size(); ++i)
        --items_[i]->index_;
}

void THashCollection::Clear()
{
    while (Count() > 0)
        Delete(Count() - 1);
}

void THashCollection::Chain(THashCollectionItem* item)
{
    chains_[static_cast<std::size_t>(HashOf(item->name_))].push_back(item);
}

void THashCollection::Unchain(THashCollectionItem* item)
{
    std::erase(chains_[static_cast<std::size_t>(HashOf(item->name_))], item);
}
