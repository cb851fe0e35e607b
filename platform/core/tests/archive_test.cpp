#include "platform/core/archive.h"

#include <gtest/gtest.h>

#include "platform/core/tests/bytes.h"

#include "platform/core/object.h"

namespace {

class ArcItem : public ov::Object {
    OV_DECLARE_SERIAL(ArcItem)
public:
    void Serialize(ov::Archive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteInt32(value);
            ar.WriteObject(next);
        } else {
            value = ar.ReadInt32();
            next = static_cast<ArcItem*>(ar.ReadObject(OV_RUNTIME_CLASS(ArcItem)));
        }
    }
    int value = 0;
    ArcItem* next = nullptr;  // not owned: the test frees what it reads
};
OV_IMPLEMENT_SERIAL(ArcItem, ov::Object, 3)

// Created dynamically, but with no archive form of its own.
class ArcPlain : public ArcItem {
    OV_DECLARE_DYNCREATE(ArcPlain)
};
OV_IMPLEMENT_DYNCREATE(ArcPlain, ArcItem)

using ovtest::Bytes;

TEST(ArchiveTest, StringLengthForms) {
    struct Case { size_t len; std::vector<uint8_t> prefix; };
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {300, Bytes({0xFF, 0x2C, 0x01})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.len);
        std::vector<uint8_t> out;
        ov::Archive w(out);
        std::string text(c.len, 'x');
        w.WriteString(text);
        ASSERT_EQ(out.size(), c.prefix.size() + c.len);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), out.begin()));
        ov::Archive r(out.data(), out.size());
        EXPECT_EQ(r.ReadString(), text);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST(ArchiveTest, CountsAndIntegersAreLittleEndian) {
    std::vector<uint8_t> out;
    ov::Archive w(out);
    w.WriteCount(3);
    w.WriteCount(0x12345);
    w.WriteInt32(-2);
    w.WriteWord(0xABCD);
    EXPECT_EQ(out, Bytes({0x03, 0x00, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xCD, 0xAB}));
    ov::Archive r(out.data(), out.size());
    EXPECT_EQ(r.ReadCount(), 3u);
    EXPECT_EQ(r.ReadCount(), 0x12345u);
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadWord(), 0xABCD);
    EXPECT_TRUE(r.ok());
}

TEST(ArchiveTest, ObjectAndClassTagsShareOneNumbering) {
    ArcItem a, b;
    a.value = 1;
    b.value = 2;
    a.next = &b;
    b.next = &a;  // a back reference
    std::vector<uint8_t> out;
    ov::Archive w(out);
    w.WriteObject(&a);
    // new class tag, schema 3, name; a's value; b: class reference 0x8001, value, then reference to a (2)
    std::vector<uint8_t> want = Bytes({0xFF, 0xFF, 0x03, 0x00, 0x07, 0x00});
    for (char c : std::string("ArcItem")) want.push_back(static_cast<uint8_t>(c));
    for (int x : {0x01, 0, 0, 0, 0x01, 0x80, 0x02, 0, 0, 0, 0x02, 0x00}) want.push_back(static_cast<uint8_t>(x));
    EXPECT_EQ(out, want);

    ov::Archive r(out.data(), out.size());
    std::unique_ptr<ov::Object> top(r.ReadObject(OV_RUNTIME_CLASS(ArcItem)));
    ASSERT_TRUE(r.ok()) << r.error();
    auto* ra = static_cast<ArcItem*>(top.get());
    ASSERT_NE(ra->next, nullptr);
    EXPECT_EQ(ra->value, 1);
    EXPECT_EQ(ra->next->value, 2);
    EXPECT_EQ(ra->next->next, ra);
    std::unique_ptr<ov::Object> second(ra->next);  // created by the read, owned by the reader
}

TEST(ArchiveTest, ReadNewObjectRefusesNullTagsAndReferences) {
    ArcItem a;
    a.value = 1;
    std::vector<uint8_t> out;
    ov::Archive w(out);
    w.WriteObject(&a);
    w.WriteObject(&a);      // a reference to a
    w.WriteObject(nullptr);
    ov::Archive r(out.data(), out.size());
    std::unique_ptr<ov::Object> first(r.ReadNewObject(OV_RUNTIME_CLASS(ArcItem)));
    ASSERT_TRUE(first && r.ok()) << r.error();
    EXPECT_EQ(r.ReadNewObject(OV_RUNTIME_CLASS(ArcItem)), nullptr);
    EXPECT_FALSE(r.ok());
    auto null = Bytes({0x00, 0x00});
    ov::Archive n(null.data(), null.size());
    EXPECT_EQ(n.ReadNewObject(OV_RUNTIME_CLASS(ArcItem)), nullptr);
    EXPECT_FALSE(n.ok());
    // Where a null object may stand, only the null tag is let through.
    ov::Archive orNull(out.data(), out.size());
    std::unique_ptr<ov::Object> again(orNull.ReadNewObjectOrNull(OV_RUNTIME_CLASS(ArcItem)));
    ASSERT_TRUE(again && orNull.ok()) << orNull.error();
    EXPECT_EQ(orNull.ReadNewObjectOrNull(OV_RUNTIME_CLASS(ArcItem)), nullptr);
    EXPECT_FALSE(orNull.ok());
    ov::Archive nullOnly(null.data(), null.size());
    EXPECT_EQ(nullOnly.ReadNewObjectOrNull(OV_RUNTIME_CLASS(ArcItem)), nullptr);
    EXPECT_TRUE(nullOnly.ok());
    EXPECT_EQ(nullOnly.remaining(), 0u);
}

TEST(ArchiveTest, BoundedCountsFitTheBytesLeft) {
    struct Case {
        std::vector<uint8_t> bytes;
        size_t minBytes;
        size_t count;  // 0 with a failed archive when bad
        bool ok;
    };
    const Case cases[] = {
        {Bytes({0x02, 0x00, 1, 2, 3, 4}), 2, 2, true},
        {Bytes({0x03, 0x00, 1, 2, 3, 4}), 2, 0, false},
        {Bytes({0xFF, 0xFF, 0x40, 0x42, 0x0F, 0x00, 1}), 1, 0, false},  // 1000000 in a long count
        {Bytes({0x00, 0x00}), 4, 0, true},
    };
    for (const Case& c : cases) {
        ov::Archive r(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(r.ReadBoundedCount(c.minBytes), c.count);
        EXPECT_EQ(r.ok(), c.ok);
    }
}

TEST(ArchiveTest, DamagedDataFailsCleanly) {
    const std::vector<std::vector<uint8_t>> damaged = {
        {},                                                  // nothing at all
        Bytes({0xFF, 0xFF, 0x03, 0x00, 0x07, 0x00, 'A'}),   // class name cut short
        Bytes({0xFF, 0xFF, 0x03, 0x00, 0x03, 0x00, 'B', 'a', 'd'}),  // unknown class
        Bytes({0x01, 0x80}),                                 // reference to a class never read
        Bytes({0x05, 0x00}),                                 // reference to an object never read
        Bytes({0xFF, 0xFF, 0x09, 0x00, 0x07, 0x00, 'A', 'r', 'c', 'I', 't', 'e', 'm'}),  // schema mismatch
        Bytes({0xFF, 0xFF, 0x03, 0x00, 0x00, 0x01}),        // absurd class-name length
        // a class without an archive form, stored with the "no schema" marker, and its data
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x00, 'A', 'r', 'c', 'P', 'l', 'a', 'i', 'n', 1, 0, 0, 0, 0, 0}),
    };
    for (const auto& d : damaged) {
        ov::Archive r(d.data(), d.size());
        std::unique_ptr<ov::Object> obj(r.ReadObject(OV_RUNTIME_CLASS(ArcItem)));
        EXPECT_EQ(obj, nullptr);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.ReadDWord(), 0u);  // failed state is sticky
    }
    // A string that claims more bytes than there are.
    auto s = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'x'});
    ov::Archive r(s.data(), s.size());
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_FALSE(r.ok());
}

TEST(ArchiveTest, SelfReferencingChainDoesNotRecurseForever) {
    // A long chain of new objects nests readers; beyond the depth limit the read fails.
    std::vector<uint8_t> out;
    ov::Archive w(out);
    std::vector<std::unique_ptr<ArcItem>> items(ov::Archive::kMaxDepth + 10);
    for (auto& i : items) i = std::make_unique<ArcItem>();
    for (size_t i = 0; i + 1 < items.size(); ++i) items[i]->next = items[i + 1].get();
    w.WriteObject(items[0].get());
    ov::Archive r(out.data(), out.size());
    ov::Object* obj = r.ReadObject(OV_RUNTIME_CLASS(ArcItem));
    EXPECT_EQ(obj, nullptr);
    EXPECT_FALSE(r.ok());
}

}  // namespace
