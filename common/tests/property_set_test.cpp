#include "common/property_set.h"

#include <gtest/gtest.h>

#include "platform/core/archive.h"

namespace {

std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

std::unique_ptr<COVPropertySet> Sample() {
    auto set = std::make_unique<COVPropertySet>("Prefs");
    set->AddProperty("A", "1");
    set->AddProperty("a", "2");  // keys are case-sensitive: two properties
    auto sub = std::make_unique<COVPropertySet>("Screen");
    sub->AddProperty("StartUpView", "Accounts");
    auto inner = std::make_unique<COVPropertySet>("X");
    sub->AddSubset(std::move(inner));
    set->AddSubset(std::move(sub));
    return set;
}

TEST(PropertySetTest, GoldenArchiveBytes) {
    EXPECT_EQ(Hex(COVPropertySet("").ToBytes()), "00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(Sample()->ToBytes()),
              "05 50 72 65 66 73 "                    // "Prefs"
              "02 00 00 00 01 41 01 31 01 61 01 32 "  // 2 properties: A=1, a=2
              "01 00 00 00 "                          // 1 subset
              "06 53 63 72 65 65 6E "                 // "Screen"
              "01 00 00 00 0B 53 74 61 72 74 55 70 56 69 65 77 08 41 63 63 6F 75 6E 74 73 "
              "01 00 00 00 01 58 00 00 00 00 00 00 00 00");  // subset "X", empty
    COVPropertySet big("T");
    big.AddProperty("k", std::string(300, 'v').c_str());
    std::string bytes = big.ToBytes();
    EXPECT_EQ(Hex(bytes.substr(8, 3)), "FF 2C 01");  // after type, count, key
}

TEST(PropertySetTest, RoundTripAndReplaceOnLoad) {
    auto original = Sample();
    COVPropertySet loaded("old");
    loaded.AddProperty("stale", "x");
    loaded.AddSubset(std::make_unique<COVPropertySet>("Stale"));
    ASSERT_TRUE(loaded.FromBytes(original->ToBytes()));
    EXPECT_TRUE(loaded.SameContent(*original));
    std::string v;
    EXPECT_FALSE(loaded.GetProperty("stale", v));
    EXPECT_TRUE(loaded.GetSubProperty("Screen", "StartUpView", v));
    EXPECT_EQ(v, "Accounts");

    // Written through the object writer: class tag first, then the set's own bytes.
    std::vector<uint8_t> out;
    ov::Archive w(out);
    w.WriteObject(original.get());
    std::string tagged(out.begin(), out.end());
    EXPECT_EQ(Hex(tagged.substr(0, 6)), "FF FF 01 00 0E 00");
    EXPECT_EQ(tagged.substr(6, 14), "COVPropertySet");
    EXPECT_EQ(tagged.substr(20), original->ToBytes());
    ov::Archive r(out.data(), out.size());
    std::unique_ptr<ov::Object> obj(r.ReadObject(OV_RUNTIME_CLASS(COVPropertySet)));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(static_cast<COVPropertySet*>(obj.get())->SameContent(*original));
}

TEST(PropertySetTest, DamagedArchivesFailCleanly) {
    std::string good = Sample()->ToBytes();
    for (size_t cut = 0; cut < good.size(); ++cut) {
        COVPropertySet set("keep");
        EXPECT_FALSE(set.FromBytes(good.substr(0, cut))) << cut;
        EXPECT_EQ(set.GetPropertyCount(), 0u);
        EXPECT_EQ(set.GetSubsetCount(), 0u);
    }
    const std::string damaged[] = {
        std::string("\x00\xFF\xFF\xFF\x7F", 5),           // property count far beyond the data
        std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x10", 9),  // subset count beyond the data
        std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7),   // type string longer than the data
    };
    for (const auto& d : damaged) {
        COVPropertySet set;
        std::string error;
        EXPECT_FALSE(set.FromBytes(d, &error));
        EXPECT_FALSE(error.empty());
    }
    // Subsets nested beyond any sane depth fail instead of exhausting the stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += std::string("\x00\x00\x00\x00\x00\x01\x00\x00\x00", 9);
    COVPropertySet set;
    EXPECT_FALSE(set.FromBytes(deep));
}

TEST(PropertySetTest, SubsetsMergeCopyAndOwnership) {
    COVPropertySet set("Top");
    auto x = std::make_unique<COVPropertySet>("X");
    COVPropertySet* xp = x.get();
    set.AddSubset(std::move(x));
    set.AddSubset(std::make_unique<COVPropertySet>("X"));  // replaces (and frees) the first
    COVPropertySet* found = nullptr;
    ASSERT_TRUE(set.GetSubset("X", found));
    EXPECT_NE(found, xp);

    found->SetType("Y");  // still kept under its old type until stored and loaded
    EXPECT_TRUE(set.GetSubset("X", found));
    COVPropertySet reloaded;
    ASSERT_TRUE(reloaded.FromBytes(set.ToBytes()));
    EXPECT_FALSE(reloaded.GetSubset("X", found));
    EXPECT_TRUE(reloaded.GetSubset("Y", found));

    std::unique_ptr<COVPropertySet> removed = reloaded.RemoveSubset("Y");
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(reloaded.RemoveSubset("Y"), nullptr);

    COVPropertySet base("B"), extra("B");
    auto bx = std::make_unique<COVPropertySet>("X");
    bx->AddProperty("keep", "1");
    base.AddSubset(std::move(bx));
    auto ex = std::make_unique<COVPropertySet>("X");
    ex->AddProperty("K", "new");
    extra.AddSubset(std::move(ex));
    extra.AddSubset(std::make_unique<COVPropertySet>("Z"));
    extra.AddProperty("p", "q");
    base.Merge(extra);
    std::string v;
    EXPECT_TRUE(base.GetSubProperty("X", "keep", v));
    EXPECT_TRUE(base.GetSubProperty("X", "K", v));
    EXPECT_EQ(v, "new");
    EXPECT_TRUE(base.GetSubset("Z", found));
    EXPECT_TRUE(base.GetProperty("p", v));

    COVPropertySet copy;
    copy = base;
    EXPECT_TRUE(copy.SameContent(base));
    COVPropertySet* copySub = nullptr;
    COVPropertySet* baseSub = nullptr;
    ASSERT_TRUE(copy.GetSubset("X", copySub) && base.GetSubset("X", baseSub));
    EXPECT_NE(copySub, baseSub);  // a deep copy

    // A set takes the content of one of its own subsets, or of the set it sits in.
    auto top = Sample();
    COVPropertySet* screen = nullptr;
    ASSERT_TRUE(top->GetSubset("Screen", screen));
    const std::string screenBytes = screen->ToBytes();
    *top = *screen;
    EXPECT_EQ(top->ToBytes(), screenBytes);
    top = Sample();
    ASSERT_TRUE(top->GetSubset("Screen", screen));
    const std::string topBytes = top->ToBytes();
    *screen = *top;
    EXPECT_EQ(screen->ToBytes(), topBytes);

    std::string key, value;
    auto pos = base.GetPropertyStartPosition();
    int n = 0;
    while (base.GetNextProperty(pos, key, value)) ++n;
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(base.RemoveProperty("p"));
    EXPECT_FALSE(base.RemoveProperty("p"));
}

}  // namespace
