#include "common/blob_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/bool_value.h"
#include "common/commonlib.h"
#include "common/string_value.h"
#include "platform/core/pkware.h"

namespace {

using Bytes = std::vector<uint8_t>;

class BlobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError(); }
    static void TearDownTestSuite() { QRXCommonDLLExit(); }
};

// Bytes that do not pack: a fixed xorshift sequence.
Bytes Noise(size_t n, uint32_t seed = 7) {
    Bytes v(n);
    for (auto& b : v) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        b = static_cast<uint8_t>(seed);
    }
    return v;
}

// Bytes that pack well: short runs of a few values.
Bytes Runs(size_t n) {
    Bytes v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>("ABCD"[(i / 7) % 4]);
    return v;
}

void Fill(COVBLOB& blob, const Bytes& bytes) {
    blob.Rewind();
    ASSERT_EQ(blob.Write(bytes.data(), static_cast<int>(bytes.size())), 0);
}

Bytes Held(const COVBLOB& blob) {
    const uint8_t* p = blob.GetDataPointer();
    return p ? Bytes(p, p + blob.GetDataLength()) : Bytes();
}

std::string TextOf(const Bytes& bytes) {
    COVBLOB blob;
    if (!bytes.empty()) Fill(blob, bytes);
    return blob.GetString();
}

TEST_F(BlobTest, CanonicalTextOfShortValues) {
    struct Case { Bytes bytes; std::string text; };
    const Case cases[] = {
        {{}, "-b64-0--"},
        {{0x00, 0x01, 0x02}, "-b64-3-AAEC-"},
        {{0xFF}, "-b64-1-/w==-"},                    // padded to four characters
        {{'a', 'b'}, "-b64-2-YWI=-"},
        {{0xFB, 0xEF, 0xBE}, "-b64-3-++++-"},        // the last two letters of the alphabet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextOf(c.bytes), c.text);
        COVBLOB back;
        ASSERT_EQ(back.SetAsString(c.text.c_str()), 0);
        EXPECT_EQ(Held(back), c.bytes);
        EXPECT_EQ(back.IsNull(), c.bytes.empty() ? 1 : 0);
    }
}

TEST_F(BlobTest, PacksBySize) {
    struct Case { const char* what; Bytes bytes; const char* prefix; };
    const Case cases[] = {
        {"1000 equal bytes are below the threshold", Bytes(1000, 0), "-b64-1000-"},
        {"1023 equal bytes", Bytes(1023, 0), "-b64-1023-"},
        {"1024 equal bytes", Bytes(1024, 0), "-b64-PK1-"},
        {"8192 bytes: 1 KiB dictionary", Runs(8192), "-b64-PK1-"},
        {"8193 bytes: 2 KiB dictionary", Runs(8193), "-b64-PK2-"},
        {"10000 bytes", Runs(10000), "-b64-PK2-"},
        {"32768 bytes", Runs(32768), "-b64-PK2-"},
        {"32769 bytes: 4 KiB dictionary", Runs(32769), "-b64-PK4-"},
        {"40000 bytes", Runs(40000), "-b64-PK4-"},
        {"1024 bytes that do not pack", Noise(1024), "-b64-1024-"},
        {"40000 bytes that do not pack", Noise(40000), "-b64-40000-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = TextOf(c.bytes);
        EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text.substr(0, 40);
        EXPECT_EQ(text.back(), '-');
        COVBLOB back;
        ASSERT_EQ(back.SetAsString(text.c_str()), 0);
        EXPECT_EQ(Held(back), c.bytes);
    }
}

TEST_F(BlobTest, PacksOnlyWhenItSavesMoreThanFourBytes) {
    // Noise followed by zeros: the zeros cost almost nothing packed, so each one more saves one
    // byte more. Find the lengths where packing saves exactly 4 and exactly 5 bytes.
    Bytes saves4, saves5;
    size_t packed5 = 0;
    for (size_t zeros = 0; zeros < 1000 && (saves4.empty() || saves5.empty()); ++zeros) {
        Bytes bytes = Noise(1100);
        bytes.resize(1100 + zeros, 0);
        Bytes packed;
        ASSERT_TRUE(ov::pkware::Implode(bytes, ov::pkware::Mode::binary, 1024, packed));
        if (packed.size() + 4 == bytes.size()) saves4 = bytes;
        if (packed.size() + 5 == bytes.size()) saves5 = bytes, packed5 = packed.size();
    }
    ASSERT_FALSE(saves4.empty());
    ASSERT_FALSE(saves5.empty());
    EXPECT_EQ(TextOf(saves4).rfind("-b64-" + std::to_string(saves4.size()) + "-", 0), 0u);
    EXPECT_EQ(TextOf(saves5).rfind("-b64-PK1-" + std::to_string(packed5) + "-", 0), 0u);
}

TEST_F(BlobTest, ParsingAcceptsTheFormsWritersProduce) {
    const std::string packed = TextOf(Bytes(2000, 'x'));
    ASSERT_EQ(packed.rfind("-b64-PK1-", 0), 0u);
    std::string lowerPk = packed;
    lowerPk.replace(5, 2, "pk");
    struct Case { std::string text; Bytes want; };
    const Case cases[] = {
        {"-B64-3-AAEC-", {0, 1, 2}},                        // prefix in any case
        {"  \t-b64---3--AAEC-", {0, 1, 2}},                 // leading blanks, extra hyphens
        {"-b64-3-A A\r\n\tE C \n-", {0, 1, 2}},             // blanks and line breaks in the groups
        {"-b64-3-AAEC", {0, 1, 2}},                         // no closing hyphen
        {"-b64-3-AAEC-trailing text", {0, 1, 2}},           // nothing read after it
        {"-b64-1-AA==-", {0}},                              // "=" stands for zero bits
        {"-b64-10-AAECAwQFBgcICQoL-", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // 12 bytes, cut to 10
        {lowerPk, Bytes(2000, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        COVBLOB blob;
        EXPECT_EQ(blob.SetAsString(c.text.c_str()), 0);
        EXPECT_EQ(Held(blob), c.want);
        EXPECT_EQ(blob.IsNull(), 0);
        EXPECT_EQ(blob.HasErrorMsg(), 0);
    }
}

TEST_F(BlobTest, EmptyTextsGiveAValueWithoutBytes) {
    for (const char* text : {static_cast<const char*>(nullptr), "", " \t\r\n", "-b64-0--", "-b64-0-AAEC-",
                             "-b64-PK1-0-"}) {
        SCOPED_TRACE(text ? text : "(null)");
        COVBLOB blob;
        Fill(blob, {1, 2, 3});
        EXPECT_EQ(blob.SetAsString(text), 0);
        EXPECT_EQ(blob.GetDataPointer(), nullptr);
        EXPECT_EQ(blob.GetDataLength(), 0);
        EXPECT_EQ(blob.GetCapacity(), 0);
        EXPECT_EQ(blob.IsNull(), 1);
        EXPECT_EQ(blob.GetString(), "-b64-0--");
    }
}

TEST_F(BlobTest, DamagedTextsFail) {
    const std::string packed = TextOf(Bytes(2000, 'x'));  // -b64-PK1-<n>-<base64>-
    std::string digit0 = packed;
    digit0[7] = '0';
    // The packed stream cut in half, with the count to match: it has no end marker.
    COVBLOB stream;
    ASSERT_EQ(stream.SetAsString(("-b64-" + packed.substr(9)).c_str()), 0);  // read as plain bytes
    Bytes half = Held(stream);
    half.resize(half.size() / 2);
    const std::string cutStream = "-b64-PK1-" + TextOf(half).substr(5);

    struct Case { std::string text; uint16_t want; };
    const Case cases[] = {
        {"b64-3-AAEC-", OVMSG_BLOB_MALFORMED},              // no prefix
        {"-b65-3-AAEC-", OVMSG_BLOB_MALFORMED},
        {"x -b64-3-AAEC-", OVMSG_BLOB_MALFORMED},
        {"-b64-", OVMSG_BLOB_MALFORMED},                     // no count
        {"-b64-three-AAEC-", OVMSG_BLOB_MALFORMED},
        {"-b64-3", OVMSG_BLOB_MALFORMED},                    // count without a hyphen
        {"-b64-3 AAEC-", OVMSG_BLOB_MALFORMED},
        {"-b64-3-AA!C-", OVMSG_BLOB_MALFORMED},              // not in the alphabet
        {"-b64-3-AA-C-", OVMSG_BLOB_MALFORMED},              // hyphen inside a group
        {"-b64-3-AA\xC3\xA9-", OVMSG_BLOB_MALFORMED},        // outside 7-bit ASCII
        {digit0, OVMSG_BLOB_MALFORMED},                       // dictionary digit 0
        {"-b64-PK-4-AAAAAA==-", OVMSG_BLOB_MALFORMED},       // no digit
        {"-b64-PK1-4-AAAAAA==-", OVMSG_BLOB_MALFORMED},      // not a packed stream
        {cutStream, OVMSG_BLOB_MALFORMED},                    // a stream without its end
        {"-b64-3-AA", OVMSG_BLOB_SHORT},                     // a group cut off by the end
        {"-b64-3-AAE", OVMSG_BLOB_SHORT},
        {"-b64-3-", OVMSG_BLOB_SHORT},                       // no bytes at all
        {"-b64-10-AAECAwQFBgc=-", OVMSG_BLOB_SHORT},         // 8 bytes where 10 are declared
        {"-b64-99999999999999999999-AAEC-", OVMSG_BLOB_SHORT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        for (int wasNull : {0, 1}) {
            COVBLOB blob;
            if (!wasNull) Fill(blob, {1, 2, 3});
            EXPECT_EQ(blob.SetAsString(c.text.c_str()), c.want);
            EXPECT_EQ(blob.GetErrorCode(), c.want);
            EXPECT_EQ(blob.GetDataPointer(), nullptr);
            EXPECT_EQ(blob.GetDataLength(), 0);
            EXPECT_EQ(blob.GetCapacity(), 0);
            EXPECT_EQ(blob.GetPosition(), 0);
            EXPECT_EQ(blob.IsNull(), wasNull);  // the null flag stays as it was
        }
    }
}

TEST_F(BlobTest, UnpackingStopsAtTheLimit) {
    const std::string text = TextOf(Bytes(200000, 0));
    ASSERT_EQ(text.rfind("-b64-PK4-", 0), 0u);
    struct Case { int32_t limit; uint16_t want; };
    const Case cases[] = {
        {199999, OVMSG_BLOB_MALFORMED},  // a field of 199999 bytes
        {200000, 0},                     // exactly the field's size
        {0, 0},                          // no field limit: 64 MiB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        COVBLOB blob;
        blob.SetUnpackLimit(c.limit);
        EXPECT_EQ(blob.SetAsString(text.c_str()), c.want);
        EXPECT_EQ(blob.GetDataLength(), c.want ? 0 : 200000);
    }
}

TEST_F(BlobTest, AShortTextCannotUnpackPastSixtyFourMebibytes) {
    // 64 MiB and one byte of zeros pack into a text of about half a megabyte.
    Bytes bomb(static_cast<size_t>(COVBLOB::kDefaultUnpackLimit) + 1, 0);
    Bytes packed;
    ASSERT_TRUE(ov::pkware::Implode(bomb, ov::pkware::Mode::binary, 4096, packed));
    bomb = Bytes();
    const std::string text = "-b64-PK4-" + TextOf(packed).substr(5);
    ASSERT_LT(text.size(), 1000000u);
    COVBLOB blob;
    EXPECT_EQ(blob.GetUnpackLimit(), 64 * 1024 * 1024);
    EXPECT_EQ(blob.SetAsString(text.c_str()), OVMSG_BLOB_MALFORMED);
    EXPECT_EQ(blob.GetDataPointer(), nullptr);
}

TEST_F(BlobTest, WriteReadAndRewind) {
    // start: a value of 100 bytes 0..99, its position moved by reading readFirst bytes (after a
    // rewind when rewind is set); then a write of 10 bytes 0xEE.
    struct Case { const char* what; int readFirst; int wantLength; int wantPosition; };
    const Case cases[] = {
        {"after rewind a write starts a new value", 0, 10, 10},
        {"after reading 50 a write cuts behind it", 50, 60, 60},
        {"after reading 95 the value grows", 95, 105, 105},
        {"at the end it appends", 100, 110, 110},
    };
    Bytes start(100);
    for (int i = 0; i < 100; ++i) start[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    const Bytes tenEE(10, 0xEE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COVBLOB blob;
        Fill(blob, start);
        blob.Rewind();
        Bytes sink(100);
        ASSERT_EQ(blob.Read(sink.data(), c.readFirst), c.readFirst);
        ASSERT_EQ(blob.Write(tenEE.data(), 10), 0);
        EXPECT_EQ(blob.GetDataLength(), c.wantLength);
        EXPECT_EQ(blob.GetPosition(), c.wantPosition);
        Bytes want(start.begin(), start.begin() + c.readFirst);
        want.insert(want.end(), tenEE.begin(), tenEE.end());
        EXPECT_EQ(Held(blob), want);
    }
}

TEST_F(BlobTest, ReadCopiesWhatIsLeft) {
    COVBLOB blob;
    Fill(blob, {1, 2, 3, 4, 5});
    blob.Rewind();
    uint8_t buf[8] = {};
    EXPECT_EQ(blob.Read(buf, 2), 2);
    EXPECT_EQ(blob.Read(buf, 8), 3);  // only what is left
    EXPECT_EQ(Bytes(buf, buf + 3), (Bytes{3, 4, 5}));
    EXPECT_EQ(blob.Read(buf, 8), 0);  // at the end: nothing, position kept
    EXPECT_EQ(blob.GetPosition(), 5);
    blob.Rewind();
    EXPECT_EQ(blob.Read(nullptr, 2), 0);
    EXPECT_EQ(blob.Read(buf, 0), 0);
    EXPECT_EQ(blob.Read(buf, -1), 0);
    EXPECT_EQ(blob.GetPosition(), 0);

    COVBLOB empty;
    EXPECT_EQ(empty.Read(buf, 8), 0);
}

TEST_F(BlobTest, WriteRefusesNoBytes) {
    const uint8_t b[3] = {7, 8, 9};
    struct Case { const void* buffer; int count; };
    const Case cases[] = {{nullptr, 3}, {b, 0}, {b, -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        COVBLOB blob;
        Fill(blob, {1, 2, 3});
        EXPECT_EQ(blob.Write(c.buffer, c.count), OVMSG_BLOB_BAD_ARGS);
        EXPECT_EQ(blob.GetErrorCode(), OVMSG_BLOB_BAD_ARGS);
        EXPECT_EQ(Held(blob), (Bytes{1, 2, 3}));  // unchanged
    }
}

TEST_F(BlobTest, CapacityDoublesFrom1024) {
    struct Case { std::vector<int> writes; int wantCapacity; int wantLength; };
    const Case cases[] = {
        {{1}, 1024, 1},
        {{1024}, 1024, 1024},
        {{1025}, 2048, 1025},
        {{3000}, 4096, 3000},
        {{1024, 1}, 2048, 1025},         // a continued write grows the buffer
        {{1000, 5000}, 8192, 6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wantLength);
        COVBLOB blob;
        for (int n : c.writes) {
            const Bytes bytes = Noise(static_cast<size_t>(n));
            ASSERT_EQ(blob.Write(bytes.data(), n), 0);
        }
        EXPECT_EQ(blob.GetCapacity(), c.wantCapacity);
        EXPECT_EQ(blob.GetDataLength(), c.wantLength);
    }
}

TEST_F(BlobTest, WriteMayTakeTheValuesOwnBytes) {
    const Bytes bytes = Noise(1500);
    COVBLOB blob;
    Fill(blob, bytes);
    blob.Rewind();  // a new value made of the old one's bytes from 10 on
    ASSERT_EQ(blob.Write(blob.GetDataPointer() + 10, 1490), 0);
    EXPECT_EQ(Held(blob), Bytes(bytes.begin() + 10, bytes.end()));

    // Continued past the capacity: the tail appended to itself.
    const Bytes before = Held(blob);
    ASSERT_EQ(blob.Write(blob.GetDataPointer(), 1000), 0);
    Bytes want = before;
    want.insert(want.end(), before.begin(), before.begin() + 1000);
    EXPECT_EQ(Held(blob), want);
}

TEST_F(BlobTest, RoundTripsThroughTheText) {
    for (size_t n : {1u, 2u, 3u, 4u, 1023u, 1024u, 5000u, 8193u, 40000u}) {
        for (const Bytes& bytes : {Noise(n), Runs(n)}) {
            SCOPED_TRACE(n);
            COVBLOB back;
            ASSERT_EQ(back.SetAsString(TextOf(bytes).c_str()), 0);
            EXPECT_EQ(Held(back), bytes);
        }
    }
}

TEST_F(BlobTest, UnpackedValuesSitInADoublingBuffer) {
    COVBLOB blob;
    ASSERT_EQ(blob.SetAsString(TextOf(Bytes(5000, 0)).c_str()), 0);
    EXPECT_EQ(blob.GetDataLength(), 5000);
    EXPECT_EQ(blob.GetCapacity(), 8192);
}

TEST_F(BlobTest, CopiesAndAssignment) {
    COVBLOB source;
    Fill(source, Noise(300));
    source.SetFormat("fmt");

    COVBLOB copy(source);
    EXPECT_EQ(Held(copy), Held(source));
    EXPECT_EQ(copy.GetCapacity(), 300);  // exactly the length
    EXPECT_EQ(copy.GetPosition(), 0);
    EXPECT_EQ(copy.IsNull(), 0);
    EXPECT_EQ(copy.HasFormat(), 0);      // the display format stays behind
    const COVBLOB none;
    const COVBLOB copyOfNone(none);
    EXPECT_EQ(copyOfNone.IsNull(), 1);
    EXPECT_EQ(copyOfNone.GetDataPointer(), nullptr);

    for (auto op : {&COVBLOB::Assign, &COVBLOB::Copy}) {
        COVBLOB target;
        Fill(target, {1, 2, 3});
        EXPECT_EQ((target.*op)(source), 0);
        EXPECT_EQ(Held(target), Held(source));
        EXPECT_EQ(target.GetCapacity(), 300);
        EXPECT_EQ(target.GetPosition(), 0);
        EXPECT_EQ(target.HasFormat(), 0);

        EXPECT_EQ((target.*op)(COVBLOB()), 0);  // from a value without bytes
        EXPECT_EQ(target.IsNull(), 1);
        EXPECT_EQ(target.GetDataPointer(), nullptr);
    }

    COVBLOB self;
    Fill(self, {4, 5, 6});
    EXPECT_EQ(self.Assign(self), 0);
    EXPECT_EQ(Held(self), (Bytes{4, 5, 6}));
}

TEST_F(BlobTest, AssignsFromStringsAndRefusesOtherValues) {
    COVBLOB blob;
    EXPECT_EQ(blob.CanAssign(COVBLOB()), 1);
    EXPECT_EQ(blob.CanAssign(COVString("x")), 1);
    EXPECT_EQ(blob.CanAssign(COVBool()), 0);

    EXPECT_EQ(blob.Assign(COVString("-b64-3-AAEC-")), 0);
    EXPECT_EQ(Held(blob), (Bytes{0, 1, 2}));
    EXPECT_EQ(blob.IsError(), 0);

    EXPECT_EQ(blob.Assign(COVString("-b64-3-AA")), OVMSG_BLOB_SHORT);
    EXPECT_EQ(blob.IsError(), 1);
    EXPECT_EQ(blob.GetErrorCode(), OVMSG_BLOB_SHORT);

    EXPECT_EQ(blob.Assign(COVString("-b64-3-AAEC-")), 0);
    EXPECT_EQ(blob.IsError(), 0);
    EXPECT_EQ(blob.HasErrorMsg(), 0);

    EXPECT_EQ(blob.Assign(COVBool()), OVMSG_DATUM_CANNOT_ASSIGN);
    EXPECT_EQ(blob.IsError(), 1);
    uint16_t number = 0;
    std::string text;
    int more = 0;
    ASSERT_TRUE(blob.GetErrorMsg(0, number, text, more));
    EXPECT_EQ(number, OVMSG_DATUM_CANNOT_ASSIGN);
    EXPECT_NE(text.find("COVBLOB"), std::string::npos) << text;
    EXPECT_NE(text.find("COVBool"), std::string::npos) << text;
}

TEST_F(BlobTest, BehavesAsAValueOfTypeBinary) {
    const ov::RuntimeClass* cls = QRXGetRuntimeClass("COVBLOB");
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<ov::Object> made(cls->CreateObject());
    auto* blob = dynamic_cast<COVBLOB*>(made.get());
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->GetDataType(), DTYPE_BINARY);
    EXPECT_EQ(blob->IsNull(), 1);
    EXPECT_EQ(blob->GetString(), "-b64-0--");

    Fill(*blob, {0, 1, 2});
    EXPECT_EQ(blob->GetFormattedString(), "-b64-3-AAEC-");
    EXPECT_EQ(blob->Compare(*blob), -1);  // binary values do not compare
    COVBLOB other;
    EXPECT_EQ(other.SetAsFormattedString("-b64-3-AAEC-"), 0);
    EXPECT_EQ(Held(other), (Bytes{0, 1, 2}));
    other.Init(0);
    EXPECT_EQ(other.IsNull(), 1);
    EXPECT_EQ(other.GetDataLength(), 3);  // Init keeps the bytes
}

}  // namespace
