/*
 * Covers data on its way from a source to a target: formats rendered on demand, their MIME names,
 * file paths as URI lists, and drags that end in a drop, a cancel or a refusal. A DataSource holds
 * callbacks, a DataObject reads them for the target, and drags are played from a script by
 * FakeDragRunner without a real mouse. RecordingTarget writes the calls it gets into a journal, so
 * the order of enter, over, leave and drop can be compared as text. Drops from other programs
 * arrive as a map of MIME types to bytes.
 */
#include "platform/ui/data_transfer.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/ui/clipboard.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/testing/fake_drag.h"
#include "platform/ui/tests/probe.h"

namespace ovui::test {
namespace {

// Each format is rendered only when a consumer asks for it, once per request.
TEST(DataSource, RendersAFormatOnlyWhenAskedOncePerRequest) {
    const uint16_t own = Clipboard::registerFormat("OrvaneData");
    int textRenders = 0, ownRenders = 0, secondItem = 0;
    DataSource source;
    source.offer(CF_TEXT, 0, [&] { ++textRenders; return std::string("Lindqvist Freight"); });
    source.offer(own, 0, [&] { ++ownRenders; return std::string("\x01\x02record"); });
    source.offer(own, 1, [&] { ++secondItem; return std::string("second"); });
    // The second format is listed once although it was offered for items 0 and 1, and the list
    // keeps the order of the offers.
    EXPECT_EQ(source.formats(), (std::vector<uint16_t>{CF_TEXT, own}));
    EXPECT_EQ(textRenders + ownRenders + secondItem, 0) << "offering renders nothing";

    auto data = DataObject::fromSource(source);
    EXPECT_TRUE(data->has(own));
    EXPECT_FALSE(data->has(CF_HDROP));
    EXPECT_EQ(textRenders + ownRenders + secondItem, 0) << "listing the formats renders nothing";
    // Asking for item 1 runs that item's callback alone; item 0 of the same format stays
    // unrendered.
    EXPECT_EQ(data->data(own, 1), "second");
    EXPECT_EQ(ownRenders, 0);
    EXPECT_EQ(secondItem, 1);
    EXPECT_EQ(data->data(own, 0), "\x01\x02record");
    EXPECT_EQ(data->data(own, 0), "\x01\x02record");
    // Nothing is cached: two requests for the same item run the callback twice.
    EXPECT_EQ(ownRenders, 2);
    EXPECT_EQ(textRenders, 0);
    // An item or format that was not offered gives no value, which a caller can tell from an empty
    // string.
    EXPECT_EQ(data->data(own, 2), std::nullopt);
    EXPECT_EQ(data->data(CF_HDROP, 0), std::nullopt);
}

TEST(DataTransfer, FormatsTravelUnderTheirMimeTypes) {
    const uint16_t own = Clipboard::registerFormat("OrvaneData");
    const uint16_t group = Clipboard::registerFormat("FileGroupDescriptor");
    const uint16_t contents = Clipboard::registerFormat("FileContents");
    struct Case {
        uint16_t format;
        const char* mime;
    };
    const Case cases[] = {
        {CF_TEXT, "text/plain;charset=utf-8"},
        {CF_HDROP, "text/uri-list"},
        {own, "application/x-orvane-data"},
        {group, "application/x-filegroupdescriptor"},
        {contents, "application/x-filecontents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        EXPECT_EQ(formatMimeType(c.format), c.mime);
        EXPECT_EQ(mimeTypeFormat(c.mime), c.format);
    }
    EXPECT_EQ(formatMimeType(2), "");
    // A type from outside never registers a format.
    EXPECT_EQ(mimeTypeFormat("application/x-never-registered-here"), 0);
    // Names are compared without regard to case. This has to stay after the lookup above, because
    // it registers the very name which that lookup expects to be unknown.
    EXPECT_EQ(Clipboard::registerFormat("never-registered-here"), Clipboard::registerFormat("Never-Registered-Here"));
}

TEST(DataTransfer, AFileDropCarriesItsPathsAsFileUris) {
    const std::vector<std::string> paths = {"/srv/share/Quarterly plan.txt", "/home/ana/notes%20#1.txt",
                                            "/tmp/\xc3\xa9t\xc3\xa9.csv"};
    auto drop = DataObject::fromPaths(paths);
    EXPECT_TRUE(drop->has(CF_HDROP));
    // The second path holds a literal "%20" and a "#". Its percent sign becomes %25, giving
    // "%2520%231", so decoding returns the original name and does not turn it into a space.
    EXPECT_EQ(*drop->data(CF_HDROP, 0),
              "file:///srv/share/Quarterly%20plan.txt\r\nfile:///home/ana/notes%2520%231.txt\r\n"
              "file:///tmp/%C3%A9t%C3%A9.csv\r\n");
    EXPECT_EQ(drop->filePaths(), paths);
    // Relative paths are not a file drop's.
    EXPECT_TRUE(DataObject::fromPaths({"relative/name.txt"})->filePaths().empty());
}

// A list from another program: only file URIs of this host with absolute paths are kept.
TEST(DataTransfer, AUriListFromOutsideKeepsOnlyLocalFilePaths) {
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    };
    // The host may be empty or localhost and the scheme may be in capitals. Lines may end in CRLF
    // or LF, the last one needs no ending, and comments and blank lines are skipped. An encoded
    // null, bad hex digits or a cut-off escape cost the entry its place.
    const Case cases[] = {
        {"file:///a/b.txt\r\n", {"/a/b.txt"}},
        {"FILE://localhost/a/b.txt\n", {"/a/b.txt"}},
        {"# comment\r\nfile:///a\r\n\r\nfile:///b", {"/a", "/b"}},
        {"file://otherhost/a/b.txt\r\n", {}},
        {"http://example.invalid/x\r\n", {}},
        {"file:///a%00b\r\nfile:///bad%zz\r\nfile:///trunc%4\r\n", {}},
        {"file:relative\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(uriListToPaths(c.list), c.paths);
    }
    // Ten entries more than the limit are offered; the surplus is dropped and the list itself is
    // still accepted.
    std::string many;
    for (size_t i = 0; i < kMaxDropPaths + 10; ++i) many += "file:///f\r\n";
    EXPECT_EQ(uriListToPaths(many).size(), kMaxDropPaths);
}

// Records what the drop target was called with.
class RecordingTarget : public DropTarget {
public:
    // The one answer is returned from enter, over and drop alike, so DROPEFFECT_NONE makes a
    // target that refuses from the start.
    explicit RecordingTarget(Journal& j, std::string name, uint32_t answer = DROPEFFECT_COPY)
        : m_journal(j), m_name(std::move(name)), m_answer(answer) {}
    uint32_t onDragEnter(DataObject& data, uint32_t keys, Point p) override {
        note("enter", keys, p);
        // The text is read on entering and the paths only on the drop, so both moments of access
        // to the data are exercised.
        text = data.data(CF_TEXT, 0).value_or("");
        return m_answer;
    }
    uint32_t onDragOver(uint32_t keys, Point p) override { return note("over", keys, p), m_answer; }
    void onDragLeave() override { m_journal.push_back(m_name + ":leave"); }
    uint32_t onDrop(DataObject& data, uint32_t keys, Point p) override {
        note("drop", keys, p);
        paths = data.filePaths();
        return m_answer;
    }
    std::string text;
    std::vector<std::string> paths;

private:
    // Writes entries such as "list:enter 1 5,6": name, call, key state, then the point in the
    // window's client coordinates.
    void note(const char* what, uint32_t keys, Point p) {
        m_journal.push_back(m_name + ":" + what + " " + std::to_string(keys) + " " + std::to_string(p.x) + "," +
                            std::to_string(p.y));
    }
    Journal& m_journal;
    std::string m_name;
    uint32_t m_answer;
};

// Member order matters: env is built before the windows and destroyed after them, and the journal
// exists before the probes and the target that refer to it.
struct DragScene {
    DragScene() {
        EXPECT_TRUE(frame.make(nullptr, {100, 100, 500, 400}));
        EXPECT_TRUE(list.make(&frame, {10, 10, 200, 200}));
        EXPECT_TRUE(plain.make(&frame, {210, 10, 380, 200}));
        EXPECT_TRUE(registerDropTarget(list, &listTarget));
        DragRunner::install(&runner);
    }
    // The runner is uninstalled in the destructor's body, while the member is still alive.
    ~DragScene() { DragRunner::install(nullptr); }
    Env env;
    Journal journal;
    Probe frame{journal, "frame"}, list{journal, "list"}, plain{journal, "plain"};
    RecordingTarget listTarget{journal, "list"};
    FakeDragRunner runner;
};

TEST(DropTargets, AFakeDragOverARegisteredWindowEntersMovesAndDrops) {
    DragScene s;
    DataSource source;
    source.offerText("Ridgeway Dairy");
    source.offerPaths({"/srv/Ridgeway Dairy.txt"});
    // These calls only queue the script; doDragDrop plays it from start to end before it returns.
    s.runner.moveTo(s.list, {5, 6});
    s.runner.moveTo(s.list, {20, 30});
    s.runner.endWithDrop(MK_CONTROL);
    EXPECT_EQ(doDragDrop(source, DROPEFFECT_COPY), DROPEFFECT_COPY);
    // The first move over the window is an enter and the second an over, both with the left
    // button's 1. The drop repeats the last point, 20,30, with the 8 of MK_CONTROL.
    EXPECT_EQ(s.journal, (Journal{"list:enter 1 5,6", "list:over 1 20,30", "list:drop 8 20,30"}));
    EXPECT_EQ(s.listTarget.text, "Ridgeway Dairy");
    EXPECT_EQ(s.listTarget.paths, (std::vector<std::string>{"/srv/Ridgeway Dairy.txt"}));
    ASSERT_EQ(s.runner.runs.size(), 1u);
    EXPECT_EQ(s.runner.runs[0].formats, (std::vector<uint16_t>{CF_TEXT, CF_HDROP}));
    EXPECT_EQ(s.runner.runs[0].effect, DROPEFFECT_COPY);
}

// A window without a target gets none of the drag; leaving a target's window for it leaves the
// target, and a drop there drops nothing.
TEST(DropTargets, AWindowWithoutATargetGetsNoneAndLeavingCallsLeave) {
    DragScene s;
    DataSource source;
    source.offerText("x");
    s.runner.moveTo(s.plain, {3, 3});
    s.runner.moveTo(s.list, {4, 4});
    s.runner.moveTo(s.plain, {5, 5});
    s.runner.endWithDrop();
    EXPECT_EQ(doDragDrop(source, DROPEFFECT_COPY), DROPEFFECT_NONE);
    EXPECT_EQ(s.journal, (Journal{"list:enter 1 4,4", "list:leave"}));
    // The runner's own list agrees with the journal: the moves over the plain window produced no
    // call.
    EXPECT_EQ(s.runner.calls, (std::vector<std::string>{"list enter 4,4", "list leave"}));
}

TEST(DropTargets, ACancelledOrRefusedDragLeavesAndARevokedTargetIsNotCalled) {
    DragScene s;
    DataSource source;
    source.offerText("x");
    s.runner.moveTo(s.list, {4, 4});
    s.runner.endWithCancel();
    EXPECT_EQ(doDragDrop(source, DROPEFFECT_COPY), DROPEFFECT_NONE);
    // A cancelled drag ends with a leave, so a target can drop its feedback there whichever way
    // the drag fails.
    EXPECT_EQ(s.journal, (Journal{"list:enter 1 4,4", "list:leave"}));

    // A target that answers none never gets the drop.
    s.journal.clear();
    RecordingTarget refusing(s.journal, "refusing", DROPEFFECT_NONE);
    ASSERT_TRUE(registerDropTarget(s.plain, &refusing));
    s.runner.moveTo(s.plain, {7, 8});
    s.runner.endWithDrop();
    EXPECT_EQ(doDragDrop(source, DROPEFFECT_COPY), DROPEFFECT_NONE);
    // The refusing target gets a leave in place of the drop, though the button was released over
    // it.
    EXPECT_EQ(s.journal, (Journal{"refusing:enter 1 7,8", "refusing:leave"}));

    s.journal.clear();
    revokeDropTarget(s.list);
    EXPECT_EQ(dropTargetOf(s.list), nullptr);
    s.runner.moveTo(s.list, {4, 4});
    EXPECT_EQ(doDragDrop(source, DROPEFFECT_COPY), DROPEFFECT_NONE);
    EXPECT_TRUE(s.journal.empty());
    // The refusing target is destroyed before the scene's windows are, so its registration has to
    // end here.
    revokeDropTarget(s.plain);
}

// Another program's drop reaches the target through the window's widget at client coordinates;
// each format is read under the cap, and paths are handed on as given.
TEST(DropTargets, AnotherProgramsDropIsReadUnderTheCap) {
    DragScene s;
    const uint16_t own = Clipboard::registerFormat("OrvaneData");
    struct Case {
        const char* what;
        std::map<std::string, std::string> data;
        std::optional<std::string> own;
        std::string text;
        std::vector<std::string> paths;
    };
    // One byte over the limit, next to a string of exactly the limit, to test both sides of the
    // boundary.
    const std::string big(kMaxDropData + 1, 'x');
    const std::string full(kMaxDropData, 'y');
    // In the first case the http line is dropped and the file path beside it kept. Data over the
    // limit counts as absent, and a list that is too long gives no paths at all, not even its
    // valid first line.
    const Case cases[] = {
        {"text and paths",
         {{"text/plain", "Harbour Office"}, {"text/uri-list", "file:///srv/a%20b.txt\r\nhttp://elsewhere/c\r\n"}},
         std::nullopt, "Harbour Office", {"/srv/a b.txt"}},
        {"own data at the cap", {{"application/x-orvane-data", full}}, full, "", {}},
        {"own data over the cap", {{"application/x-orvane-data", big}}, std::nullopt, "", {}},
        {"paths over the cap", {{"text/uri-list", "file:///a\r\n" + big}}, std::nullopt, "", {}},
    };
    // Also reads the registered format, whose number differs from the built-in ones and is
    // therefore set before each drop.
    struct Reader : RecordingTarget {
        using RecordingTarget::RecordingTarget;
        uint16_t format = 0;
        std::optional<std::string> own;
        uint32_t onDrop(DataObject& data, uint32_t keys, Point p) override {
            own = data.data(format, 0);
            return RecordingTarget::onDrop(data, keys, p);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.journal.clear();
        Reader reader(s.journal, "reader");
        reader.format = own;
        ASSERT_TRUE(registerDropTarget(s.list, &reader));
        EXPECT_EQ(platformDrop(s.list, {30, 40}, c.data), DROPEFFECT_COPY);
        // The whole drop becomes one enter and one drop at the same point, without an over between
        // them; the button counts as held (1) on entering and as released (0) at the drop.
        EXPECT_EQ(s.journal, (Journal{"reader:enter 1 30,40", "reader:drop 0 30,40"}));
        EXPECT_EQ(reader.own, c.own);
        EXPECT_EQ(reader.text, c.text);
        EXPECT_EQ(reader.paths, c.paths);
    }
    // A window without a target takes no drop.
    EXPECT_EQ(platformDrop(s.plain, {5, 5}, {{"text/plain", "x"}}), DROPEFFECT_NONE);
}

}  // namespace
}  // namespace ovui::test
