// Names are found case-insensitively through their lower-cased code points, decoded from UTF-8
// by the same rule as all text: a byte that does not start a well-formed sequence is a Latin-1
// character of its own.
#include "media/HashCollection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TNames : public THashCollection {
public:
    THashCollectionItem& Add(const std::string& name)
    {
        auto& item = AddItem<THashCollectionItem>();
        item.SetName(name);
        return item;
    }
};

TEST(HashCollection, NamesCompareByTheOneDecodingRule)
{
    struct TCase {
        std::string A, B;
        bool Same;
    };
    const TCase cases[] = {
        {"Landschaft", "LANDSCHAFT", true},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true}, // UTF-8 letters fold
        {"\xC9T\xC9", "\xC3\xA9t\xC3\xA9", true},         // Latin-1 spelling of the same name
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9", true},         // a lead byte without continuation
        {"\xC3(", "\xC3)", false},                        // bad continuation is no wildcard
        {"\xF8\x88\x80\x80", "\xF8\x88\x80\x81", false},  // no five-byte sequences
        {"A", "B", false},
        {"\xC3\x97", "\xC3\xB7", false}, // x and / signs: no letters, no case
        {"\xC3\x9E", "\xC3\xBE", true},  // thorn, the last folding capital
        {"\xC3\x80", "\xC3\xA0", true},  // A grave, the first
        {"\xC3\x9F", "\xC3\xBF", false}, // sharp s has no capital here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(THashCollection::SameText(c.A, c.B), c.Same) << c.A << " / " << c.B;
        if (c.Same) {
            EXPECT_EQ(THashCollection::HashOf(c.A), THashCollection::HashOf(c.B)) << c.A;
        }
    }
}

TEST(HashCollection, ALatin1SpeltNameFindsItsUtf8Item)
{
    TNames names;
    names.Add("Motor");
    const THashCollectionItem& summer = names.Add("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(names.IndexOf("\xC9T\xC9"), summer.Index());
    EXPECT_EQ(names.IndexOf("\xE9t\xE9"), summer.Index());
    EXPECT_EQ(names.IndexOf("\xC3(t\xC3("), -1);
}

} // namespace
