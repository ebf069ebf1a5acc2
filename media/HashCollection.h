#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class THashCollection;

// An item of a named collection: a name looked up case-insensitively and a kept index.
class THashCollectionItem {
public:
    explicit THashCollectionItem(THashCollection& collection) : collection_(&collection) {}
    virtual ~THashCollectionItem() = default;
    THashCollectionItem(const THashCollectionItem&) = delete;
    THashCollectionItem& operator=(const THashCollectionItem&) = delete;

    const std::string& Name() const { return name_; }
    // Moves the item to the head of its new name's chain, so the item named last wins.
    void SetName(const std::string& name);
    int Index() const { return index_; }
    THashCollection& Collection() const { return *collection_; }

    // The named-item copy: the name only.
    virtual void Assign(const THashCollectionItem& source) { SetName(source.Name()); }

private:
    friend class THashCollection;
    THashCollection* collection_;
    std::string name_;
    int index_ = 0;
};

// Items in order of creation, found by name through 256 chains over the lower-cased names.
class THashCollection {
public:
    THashCollection() = default;
    virtual ~THashCollection();
    THashCollection(const THashCollection&) = delete;
    THashCollection& operator=(const THashCollection&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    THashCollectionItem& Item(int index) const
    {
        return *items_.at(static_cast<std::size_t>(index));
    }
    // The kept index of the item with that name (the one named last), or -1.
    int IndexOf(std::string_view name) const;
    void Delete(int index);
    void Clear();

    // The bucket of a name: (L * 16 + second-to-last code + first code) mod 256 for L >= 2
    // characters of the lower-cased name, else (L * 16) mod 256.
    static int HashOf(std::string_view name);
    // Case-insensitive equality of two names.
    static bool SameText(std::string_view a, std::string_view b);

protected:
    template <class Item, class... Args> Item& AddItem(Args&&... args)
    {
        auto item = std::make_unique<Item>(*this, std::forward<Args>(args)...);
        Item& raw = *item;
        Adopt(std::move(item));
        return raw;
    }

private:
    friend class THashCollectionItem;
    void Adopt(std::unique_ptr<THashCollectionItem> item);
    void Unchain(THashCollectionItem* item);
    void Chain(THashCollectionItem* item);

    std::vector<std::unique_ptr<THashCollectionItem>> items_;
    std::array<std::vector<THashCollectionItem*>, 256> chains_; // head of each chain at its back
};
