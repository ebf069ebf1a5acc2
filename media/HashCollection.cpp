#include "media/HashCollection.h"

#include "core/Utf8.h"

#include <algorithm>

namespace {
// Code points of UTF-8 text, lower-cased: ASCII and the Latin-1 letters fold, as in the
// Western European locales the names come from. Malformed bytes stand for themselves as Latin-1
// characters, as everywhere text is decoded, so a name stored in Latin-1 finds its UTF-8 twin.
std::u32string LowerCodePoints(std::string_view s)
{
    std::u32string out;
    for (std::size_t at = 0; at < s.size();) {
        char32_t cp = NextCodePoint(s, at);
        if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
            cp += 0x20;
        out.push_back(cp);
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
