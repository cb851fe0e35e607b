// The embedded-control host: creation from a saved value or the insert-control prompt, saving,
// the control's name, the guard around its calls, its events and watched changes to a recording
// applet, its property pages, and the automation model, with the calendar and a probe control of
// the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/blob_value.h"
#include "platform/core/compound_file.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/property_sheet.h"
#include "uiframe/applets/frame.h"
#include "uiframe/controls/activex_container.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/tests/activex_probe.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

// An applet that records what its embedded controls tell it.
class RecordingApplet : public COVFrame {
public:
    // Folds an event and its arguments into one line, such as Changed(new,old). The comma goes
    // before every argument but the first, so an event without arguments gives DateChanged(). The
    // arguments keep the order they came in, which lets a test see how the host hands them over.
    int EventActiveX(const std::string& event, CStringArray& args, ovui::Window* control) override {
        std::string line = event + "(";
        for (size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + args[i];
        events.push_back(line + ")");
        from = control;
        return 1;
    }
    // The notice carries the control but neither the property nor its new value, so a test can
    // count changes and must read the property itself to learn what changed.
    int EventActiveXPropChanged(ovui::Window* control) override {
        ++changes;
        from = control;
        return 1;
    }
    std::vector<std::string> events;
    int changes = 0;
    // A borrowed pointer to the last sender, written by both handlers. It is not cleared when that
    // control goes away.
    ovui::Window* from = nullptr;
};

// Hosts are made inside the test bodies, so they are gone before the fixture's members are
// destroyed. The members then go in reverse order of declaration: the probe's registrations first,
// then the frame manager, then the parent window.
class ActiveXHost : public DialogsTest {
protected:
    // The probe's switches and counters are static and would carry over from an earlier test, so
    // they are reset before anything is made. The handler gets the address of reported as its
    // data, and errors raised later in the test land there as text.
    void SetUp() override {
        ProbeControl::Reset();
        ASSERT_TRUE(parent.make({0, 0, 640, 480}));
        mgr.SetErrorHandler(&Collect, &reported);
    }
    // The storage hook is a static member of the container, so a replacement left in place would
    // reach the tests that follow.
    void TearDown() override { COVActiveXContainer::sm_pfnNewStorage = saved; }

    // The data pointer must be the reported vector, as SetUp passes it. The message at index 0 is
    // stored as its number, a colon and its text, for example "20498: The property Boom could not
    // be set to 7."
    static void Collect(COVObjectBase* frameMgr, void* data) {
        auto* out = static_cast<std::vector<std::string>*>(data);
        uint16_t number = 0;
        std::string text;
        int more = 0;
        if (frameMgr->GetErrorMsg(0, number, text, more)) out->push_back(std::to_string(number) + ": " + text);
    }
    // The numbers reported since the last call.
    std::vector<int> Reported() {
        // stoi stops at the colon, so "20498: The property..." gives 20498. Clearing the list
        // makes each check cover just the errors raised since the check before it.
        std::vector<int> out;
        for (const std::string& r : reported) out.push_back(std::stoi(r));
        reported.clear();
        return out;
    }

    // Builds the saved form of a control: the 16 raw bytes of the class id, then the state image.
    // Without an image the value is exactly 16 bytes, which names a class and carries no state.
    static COVBLOB Value(const ovui::ClassId& id, const std::string& image = {}) {
        COVBLOB v;
        std::string bytes(reinterpret_cast<const char*>(id.data()), id.size());
        bytes += image;
        v.Write(bytes.data(), int(bytes.size()));
        return v;
    }
    // Makes a compound file in memory with one stream under its root. The checks are EXPECT rather
    // than ASSERT because ASSERT returns without a value and cannot be used in a function that
    // returns one.
    static std::string Image(const char* stream, const std::string& content) {
        ov::CompoundFileWriter w;
        std::string error, bytes;
        EXPECT_TRUE(w.AddStream(w.Root(), stream, content, error)) << error;
        EXPECT_TRUE(w.ToBytes(bytes, error)) << error;
        return bytes;
    }
    // The length is passed explicitly because class ids and compound files may hold zero bytes, at
    // which a plain C string would end.
    static std::string Bytes(const COVBLOB& v) {
        return std::string(reinterpret_cast<const char*>(v.GetDataPointer()), size_t(v.GetDataLength()));
    }
    // A kept host over the parent (or another window), made from value.
    std::unique_ptr<COVActiveXContainer> Make(COVBLOB* value, int keep = 1, ovui::Window* over = nullptr) {
        // The host comes back even when Create fails, so a test can look at what was left;
        // Create's own answer is in last. With keep at 1 the caller's unique_ptr owns the object.
        // A host that is not kept is deleted with its window, so it must not be held this way.
        auto host = std::make_unique<COVActiveXContainer>();
        const ovui::Rect rect{10, 10, 310, 230};
        last = host->Create(&mgr, ovui::WS_CHILD | ovui::WS_VISIBLE, &rect, over ? over : &parent, 7001, value, keep);
        return host;
    }
    std::unique_ptr<COVActiveXContainer> MakeProbe() {
        COVBLOB v = Value(ProbeClassId());
        return Make(&v);
    }

    Form parent;
    COVFrameMgr mgr;
    std::vector<std::string> reported;
    // -1 means that Make has not run yet, which differs from both answers of Create, 0 and 1.
    int last = -1;
    ProbeClasses classes;
    // Taken while the fixture is constructed, before a test body can replace the hook, so it holds
    // the value TearDown has to put back.
    std::unique_ptr<ov::CompoundFileWriter> (*saved)() = COVActiveXContainer::sm_pfnNewStorage;
};

// The text starts as "unset" so that a read which leaves it alone can be told from one that
// empties it. A test that expects an empty string therefore also proves that GetProp wrote to the
// value.
std::string ReadProp(COVActiveXContainer& host, const std::string& name, int* result = nullptr) {
    std::string value = "unset";
    const int r = host.GetProp(&name, &value);
    if (result) *result = r;
    return value;
}

int WriteProp(COVActiveXContainer& host, const std::string& name, const std::string& value) { return host.SetProp(&name, &value); }

// --- Creation ---------------------------------------------------------------------------------------

TEST_F(ActiveXHost, SixteenBytesMakeTheControlWithoutStateAndFifteenMakeNothing) {
    // The same expectations run over the test's own probe and the calendar. The reset at the top
    // of each round keeps the probe's counters from mixing, and the host of one round is destroyed
    // before the next begins.
    for (const ovui::ClassId& id : {ProbeClassId(), ovui::CalendarClassId()}) {
        SCOPED_TRACE(ovui::ClassIdText(id));
        ProbeControl::Reset();
        COVBLOB v = Value(id);
        auto host = Make(&v);
        ASSERT_EQ(last, 1);
        ASSERT_NE(host->GetControl(), nullptr);
        EXPECT_EQ(host->GetClassId(), id);
        EXPECT_EQ(ProbeControl::loads, 0);
        // The control's window fills the host, with id 1.
        ovui::Window* inner = host->GetControl()->window();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->parent(), host.get());
        EXPECT_EQ(inner->controlId(), 1u);
        EXPECT_EQ(inner->clientRect(), host->clientRect());
        EXPECT_EQ(host->controlId(), 7001u);
        EXPECT_EQ(host->parent(), &parent);
        // A new size reaches the control's window.
        host->moveWindow({10, 10, 210, 110});
        EXPECT_EQ(inner->clientRect(), (ovui::Rect{0, 0, 200, 100}));
    }
    EXPECT_TRUE(env.modal.requests.empty());
    EXPECT_TRUE(Reported().empty());

    // Starts the counters again, so that made at 0 below shows that no control was constructed for
    // the short value.
    ProbeControl::Reset();
    COVBLOB shortValue;
    shortValue.Write(ProbeClassId().data(), 15);
    // Counted before the attempt: the equal number afterwards shows that a failed Create leaves no
    // child window in the parent.
    const size_t windows = parent.children().size();
    auto host = Make(&shortValue);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(host->id(), 0u);  // no window
    EXPECT_EQ(parent.children().size(), windows);
    EXPECT_TRUE(env.modal.requests.empty());  // no prompt, no message
    EXPECT_TRUE(Reported().empty());
    EXPECT_EQ(ProbeControl::made, 0);
}

TEST_F(ActiveXHost, ARefusedStateGivesTheDefaultControlAndIsReportedOnlyWhenKept) {
    // Each row gives the saved image, the keep flag, the errors expected and the caption read
    // back. The caption tells whether the state was applied: "Plain" is what a probe starts with,
    // so seeing it means that the image had no effect.
    struct Case {
        const char* what;
        std::string image;
        int keep;
        std::vector<int> reported;
        std::string caption;
    };
    const Case cases[] = {
        {"accepted", Image("Probe", "caption=Harbour Light"), 0, {}, "Harbour Light"},
        {"refused, not kept", Image("Probe", "garbled"), 0, {}, "Plain"},
        {"refused, kept", Image("Probe", "garbled"), 1, {20497}, "Plain"},
        {"no storage at all, kept", "not a compound file", 1, {20497}, "Plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeControl::Reset();
        COVBLOB v = Value(ProbeClassId(), c.image);
        // A raw pointer, because the owner depends on the row. A kept host is deleted by the test,
        // while one that is not kept deletes itself when its window is destroyed; a unique_ptr
        // would then delete it a second time.
        auto* host = new COVActiveXContainer;
        const ovui::Rect rect{0, 0, 200, 100};
        ASSERT_EQ(host->Create(&mgr, ovui::WS_CHILD | ovui::WS_VISIBLE, &rect, &parent, 7002, &v, c.keep), 1);
        EXPECT_EQ(Reported(), c.reported);
        EXPECT_EQ(ReadProp(*host, "Caption"), c.caption);
        if (c.keep) {
            delete host;
        } else {
            // Not kept: the object goes with its window.
            const int alive = ProbeControl::alive;
            // The host pointer is dead after this call. The count of living probes falling by one
            // shows that the embedded control went together with its host.
            host->destroy();
            EXPECT_EQ(ProbeControl::alive, alive - 1);
        }
    }
}

TEST_F(ActiveXHost, AnUnregisteredClassFailsWith20494) {
    // Turning over all bits of the last byte makes 0xFE out of 0x01. The registered test classes
    // end in 1 to 5, so this id matches none of them.
    ovui::ClassId unknown = ProbeClassId();
    unknown[15] ^= 0xFF;
    // The class fails in the same way with and without a saved state, with one error in both
    // cases.
    for (const std::string& image : {std::string(), Image("Probe", "caption=x")}) {
        SCOPED_TRACE(image.size());
        COVBLOB v = Value(unknown, image);
        auto host = Make(&v);
        EXPECT_EQ(last, 0);
        EXPECT_EQ(host->GetControl(), nullptr);
        EXPECT_EQ(Reported(), std::vector<int>{20494});
    }
    // A control without an object fails with 20496.
    ProbeControl::setup.unknown = false;
    // The probe can be constructed here but says that it has no object, so Create answers 0 and a
    // different number is reported than for an unknown class.
    auto host = MakeProbe();
    EXPECT_EQ(last, 0);
    EXPECT_EQ(Reported(), std::vector<int>{20496});
    // Without an automation interface it is made, and told.
    ProbeControl::Reset();
    // The reset above switched the object back on, so the automation interface alone is missing.
    // Create still answers 1 but reports 20495, and reading a property later reports it once more
    // and gives an empty text.
    ProbeControl::setup.dispatch = false;
    auto plain = MakeProbe();
    EXPECT_EQ(last, 1);
    EXPECT_EQ(Reported(), std::vector<int>{20495});
    EXPECT_EQ(ReadProp(*plain, "Caption"), "");
    EXPECT_EQ(Reported(), std::vector<int>{20495});
}

TEST_F(ActiveXHost, AnEmptyValueAsksTheUserForTheControl) {
    struct Case {
        const char* what;
        int pick;  // the row to take, -1 for Cancel
        bool dblClick;
        int result;
    };
    const Case cases[] = {{"Cancel", -1, false, 0}, {"OK on the second row", 1, false, 1}, {"a double click", 0, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows;
        std::string chosen;
        // Create runs the prompt modally, so this handler is called while Make is still on the
        // stack. It captures the row and the local lists by reference, and they outlive that call.
        // The answer is given anew for every row.
        env.modal.answer(ovui::ModalKind::Dialog, "11481", [&](ovui::ModalRequest& r) -> intptr_t {
            auto* dlg = dynamic_cast<ovui::Dialog*>(r.window);
            auto* list = dynamic_cast<ovui::ListBox*>(dlg->getDlgItem(OVIDC_INSERT_CONTROL_LIST));
            rows.clear();
            for (int i = 0; i < list->getCount(); ++i) rows.push_back(list->getText(i));
            EXPECT_EQ(list->getCurSel(), 0);  // the first is selected
            if (c.pick < 0) {
                env.click(*dlg->getDlgItem(ovui::IDCANCEL), {4, 4});
            } else {
                // The click on the first row gives the list a known starting point, and the Down
                // keys then walk to the wanted row. For pick 1 that is one key from row 0 to row
                // 1; for pick 0 no key is sent.
                env.click(*list, {4, list->getItemRect(0).top + 2});
                for (int i = 0; i < c.pick; ++i) env.key(ovui::VK_DOWN);
                chosen = list->getText(list->getCurSel());
                const ovui::Rect row = list->getItemRect(c.pick);
                if (c.dblClick)
                    env.dblClick(*list, {row.left + 4, row.top + 2});
                else
                    env.click(*dlg->getDlgItem(ovui::IDOK), {4, 4});
            }
            EXPECT_TRUE(dlg->ended());
            return 0;
        });
        // A value of no bytes at all opens the prompt. A value that holds some bytes but fewer
        // than a class id does not, as the test with 15 bytes shows.
        COVBLOB empty;
        auto host = Make(&empty);
        EXPECT_EQ(last, c.result);
        // Every class of the category once, by its shown name or else its ProgID.
        const std::vector<std::string> shown = {"Orvane Calendar Control", "Probe Control", "Plain", "maker.name.1"};
        // Two registered classes share the name "Probe Control", yet it must appear once. "Plain"
        // is registered under "Control" and the others under "control", so the category is matched
        // without regard to case.
        for (const std::string& name : shown)
            EXPECT_EQ(std::count(rows.begin(), rows.end(), name), 1) << name;
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "Hidden Helper"), 0);  // not a control
        if (c.result) {
            ASSERT_NE(host->GetControl(), nullptr);
            ovui::ControlRegistry::Entry entry;
            // The row is traced back through the registry: the class the host really made must
            // carry the text that was selected. Comparing names rather than ids also works for the
            // two classes that share a name.
            ASSERT_TRUE(ovui::ControlRegistry::find(host->GetClassId(), entry));
            EXPECT_EQ(entry.name.empty() ? entry.progId : entry.name, chosen);
        } else {
            EXPECT_EQ(host->id(), 0u);
        }
    }
}

// --- Saving and naming -------------------------------------------------------------------------------

TEST_F(ActiveXHost, TheStateGoesRoundThroughTheBinaryValue) {
    // The value is checked from both sides: first its bytes are taken apart by hand, then a new
    // host is made from it. A fault that saving and loading had in common would pass the second
    // check but not the first.
    auto probe = MakeProbe();
    ASSERT_EQ(WriteProp(*probe, "Caption", "Harbour Light"), 1);
    COVBLOB saved;
    ASSERT_EQ(probe->GetBlob(&saved), 1);
    const std::string bytes = Bytes(saved);
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 16), std::string(reinterpret_cast<const char*>(ProbeClassId().data()), 16));
    // The rest is a compound file holding what the control saved.
    std::string error, content;
    // The first 16 bytes are the class id and do not belong to the compound file, so they are cut
    // off before it is opened.
    auto file = ov::CompoundFile::OpenBytes(bytes.substr(16), error);
    ASSERT_NE(file, nullptr) << error;
    ov::CompoundFile::Entry entry;
    ASSERT_TRUE(file->Find(file->Root(), "Probe", entry));
    ASSERT_TRUE(file->ReadStream(entry.id, content, error));
    EXPECT_EQ(content, "caption=Harbour Light");
    EXPECT_EQ(ProbeControl::completed, 1);
    // Through the canonical text, as a control definition keeps it.
    std::string text;
    saved.GetAsString(text);
    COVBLOB back;
    // SetAsString answers 0 for success, the opposite of the host's methods, which answer 1.
    ASSERT_EQ(back.SetAsString(text.c_str()), 0);
    auto again = Make(&back);
    ASSERT_EQ(last, 1);
    EXPECT_EQ(ReadProp(*again, "Caption"), "Harbour Light");

    // The calendar keeps its first day and its week numbers.
    COVBLOB calendarValue = Value(ovui::CalendarClassId());
    // The calendar's two settings are changed before saving, so the second host can show them only
    // if they travelled in the value.
    auto calendar = Make(&calendarValue);
    ASSERT_EQ(WriteProp(*calendar, "FirstDayOfWeek", "1 - Monday"), 1);
    ASSERT_EQ(WriteProp(*calendar, "ShowWeekNumbers", "TRUE"), 1);
    COVBLOB calendarSaved;
    ASSERT_EQ(calendar->GetBlob(&calendarSaved), 1);
    auto calendarAgain = Make(&calendarSaved);
    ASSERT_EQ(last, 1);
    EXPECT_EQ(ReadProp(*calendarAgain, "FirstDayOfWeek"), "1 - Monday");
    EXPECT_EQ(ReadProp(*calendarAgain, "ShowWeekNumbers"), "TRUE");
    EXPECT_TRUE(Reported().empty());
}

TEST_F(ActiveXHost, GetBlobWritesTheClassAloneForAStatelessControl) {
    COVBLOB plainValue = Value(PlainClassId());
    auto plain = Make(&plainValue);
    ASSERT_EQ(last, 1);
    COVBLOB out;
    // 26 bytes go in beforehand and 16 are expected afterwards, so GetBlob must replace the
    // content and drop the old tail instead of writing over its beginning.
    out.Write("old content that is longer", 26);
    ASSERT_EQ(plain->GetBlob(&out), 1);
    EXPECT_EQ(Bytes(out), std::string(reinterpret_cast<const char*>(PlainClassId().data()), 16));
    EXPECT_EQ(plain->GetBlob(nullptr), 0);

    // Without a control nothing is written: the old content stays, from position 0.
    COVActiveXContainer empty;
    COVBLOB kept;
    kept.Write("abc", 3);
    // Having no control is not a failure here: the answer is 1 even though the value is left as it
    // was. A null target, checked above, answers 0.
    EXPECT_EQ(empty.GetBlob(&kept), 1);
    EXPECT_EQ(Bytes(kept), "abc");
    EXPECT_EQ(kept.GetPosition(), 0);
}

TEST_F(ActiveXHost, AStorageThatCannotBeMadeAnswers0AndWritesNothing) {
    auto probe = MakeProbe();
    // A lambda without captures converts to the plain function pointer the hook needs. This one
    // gives back no writer and the later one throws; the host must treat both alike.
    COVActiveXContainer::sm_pfnNewStorage = []() -> std::unique_ptr<ov::CompoundFileWriter> { return nullptr; };
    COVBLOB out;
    out.Write("abc", 3);
    EXPECT_EQ(probe->GetBlob(&out), 0);
    EXPECT_EQ(Bytes(out), "abc");
    COVActiveXContainer::sm_pfnNewStorage = []() -> std::unique_ptr<ov::CompoundFileWriter> { throw std::bad_alloc(); };
    EXPECT_EQ(probe->GetBlob(&out), 0);
    EXPECT_EQ(Bytes(out), "abc");
    // The control was not asked to save in either case, so the storage is made first and its
    // failure ends the attempt.
    EXPECT_EQ(ProbeControl::saves, 0);
}

TEST_F(ActiveXHost, TheClassNameIsTheProgIdsMiddlePart) {
    struct Case {
        const char* progId;
        const char* name;
    };
    // The name is the part between the first and the second dot: "maker.name.1" and "maker.name"
    // both give "name", and "a.b.c.d" gives "b". A ProgID without a dot is used whole.
    const Case cases[] = {{"maker.name.1", "name"}, {"Plain", "Plain"}, {"maker.name", "name"}, {"a.b.c.d", "b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        // The probe's factory reads this text each time it makes a control, so the change takes
        // effect with the next host and needs no new registration.
        ProbeClasses::Progid() = c.progId;
        auto host = MakeProbe();
        EXPECT_EQ(host->GetClassName(), c.name);
    }
    COVActiveXContainer none;
    EXPECT_EQ(none.GetClassName(), "(no control)");
    COVBLOB calendarValue = Value(ovui::CalendarClassId());
    EXPECT_EQ(Make(&calendarValue)->GetClassName(), "Calendar");
}

TEST_F(ActiveXHost, WhatTheControlThrowsIsAFailureAndTheClientGoesOn) {
    auto probe = MakeProbe();
    // The probe throws inside its put. The host turns the exception into the answer 0 and an error
    // that names the property and the text it was given.
    EXPECT_EQ(WriteProp(*probe, "Boom", "7"), 0);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "20498: The property Boom could not be set to 7.");
    reported.clear();
    int result = -1;
    // A read that throws also answers 0 and gives an empty text but reports nothing, as the single
    // error expected at the end of the test shows.
    EXPECT_EQ(ReadProp(*probe, "Boom", &result), "");
    EXPECT_EQ(result, 0);
    // A throwing maker and a throwing save are failures too.
    EXPECT_EQ(WriteProp(*probe, "Caption", "Still here"), 1);
    EXPECT_EQ(ReadProp(*probe, "Caption"), "Still here");
    ProbeControl::setup.throwOnSave = true;
    COVBLOB out;
    // A control that throws while saving still leaves a usable value: GetBlob answers 1 and writes
    // the 16 bytes of the class. That differs from a storage that cannot be made, which answers 0
    // and leaves the old content.
    EXPECT_EQ(probe->GetBlob(&out), 1);
    EXPECT_EQ(out.GetDataLength(), 16);
    ProbeControl::setup.throwOnMake = true;
    // A factory that throws is reported with the same number as a class that is not registered.
    EXPECT_EQ(MakeProbe()->GetControl(), nullptr);
    EXPECT_EQ(Reported(), std::vector<int>{20494});
}

// --- Events, watched changes, property pages ------------------------------------------------------

TEST_F(ActiveXHost, EventsAndTheWatchedChangeReachTheApplet) {
    RecordingApplet applet;
    ASSERT_TRUE(applet.create(ovui::WS_CHILD | ovui::WS_VISIBLE, {0, 0, 600, 400}, &parent, 7100));
    // The applet lives on the stack, so it must not delete itself when its window is destroyed.
    applet.setAutoDelete(false);  // the test's own
    COVBLOB v = Value(ProbeClassId());
    // The applet is the host's parent window, and that is how the host finds whom to tell.
    auto host = Make(&v, 1, &applet);
    ASSERT_EQ(last, 1);
    EXPECT_EQ(host->GetApplet(), &applet);
    auto* probe = dynamic_cast<ProbeControl*>(host->GetControl());
    ASSERT_NE(probe, nullptr);

    // The arguments as the block holds them: the last declared first.
    EXPECT_TRUE(probe->Fire(kProbeChanged, {ov::Variant::FromString(u"new"), ov::Variant::FromString(u"old")}));
    EXPECT_TRUE(probe->Fire(kProbeTicked, {ov::Variant::FromBool(true)}));
    // An argument without a text is empty; an event the host does not know goes nowhere.
    EXPECT_TRUE(probe->Fire(kProbeTicked, {ProbeControl::Unknown()}));
    EXPECT_FALSE(probe->Fire(99, {}));
    EXPECT_EQ(applet.events, (std::vector<std::string>{"Changed(new,old)", "Ticked(TRUE)", "Ticked()"}));
    EXPECT_EQ(applet.from, host.get());

    // Changes go only while the property is watched, and never echo a write of the host's.
    EXPECT_FALSE(probe->UserTypes("typed"));
    // The name in small letters checks that a property to watch is found in any case. Registering
    // none ends the watch further down.
    const std::string caption = "caption", nope = "Nope", none;
    EXPECT_EQ(host->RegisterNotifyPropChanged(&nope), 0);
    EXPECT_EQ(Reported(), std::vector<int>{20505});
    EXPECT_EQ(host->RegisterNotifyPropChanged(&caption), 1);
    EXPECT_TRUE(probe->UserTypes("typed again"));
    EXPECT_EQ(applet.changes, 1);
    EXPECT_EQ(WriteProp(*host, "Caption", "written"), 1);
    // The three notices are "typed", "typed again" and the write. The applet saw one of them: the
    // first came before the watch began, and the last came from the host's own write.
    EXPECT_EQ(ProbeControl::notices, 3);  // the control did tell of the write
    EXPECT_EQ(applet.changes, 1);
    // The applet is told again, so the silence during the host's write ended with that write.
    EXPECT_TRUE(probe->UserTypes("and again"));
    EXPECT_EQ(applet.changes, 2);
    EXPECT_FALSE(probe->FireChange(kProbeDay));  // another property
    EXPECT_EQ(host->RegisterNotifyPropChanged(&none), 1);
    EXPECT_FALSE(probe->UserTypes("unwatched"));
    EXPECT_EQ(applet.changes, 2);

    // Over a window that is no applet, nothing is told.
    auto loose = MakeProbe();
    auto* other = dynamic_cast<ProbeControl*>(loose->GetControl());
    EXPECT_EQ(loose->GetApplet(), nullptr);
    EXPECT_FALSE(other->Fire(kProbeChanged, {ov::Variant::FromString(u"b"), ov::Variant::FromString(u"a")}));
    // The host is a child window of the applet on this stack frame, so it is released while the
    // applet still exists.
    host.reset();
    loose.reset();
}

TEST_F(ActiveXHost, TheCalendarTellsOfAClickedDayAndADoubleClick) {
    RecordingApplet applet;
    ASSERT_TRUE(applet.create(ovui::WS_CHILD | ovui::WS_VISIBLE, {0, 0, 600, 400}, &parent, 7100));
    applet.setAutoDelete(false);  // the test's own
    COVBLOB v = Value(ovui::CalendarClassId());
    auto host = Make(&v, 1, &applet);
    ASSERT_EQ(last, 1);
    const std::string value = "Value";
    // With the watch in place before the write, the count of 0 after it shows that the calendar's
    // change is held back like the probe's.
    ASSERT_EQ(host->RegisterNotifyPropChanged(&value), 1);
    ASSERT_EQ(WriteProp(*host, "Value", "03/12/1984"), 1);
    EXPECT_EQ(applet.changes, 0);
    EXPECT_EQ(ReadProp(*host, "Value"), "03/12/1984");

    ovui::Window* calendar = host->GetControl()->window();
    // Value was just set to a day in March 1984, the month asked for here. The rectangle must not
    // be empty, or the clicks at its middle would not land on the day.
    const ovui::Rect day = ovui::CalendarDayRect(*host->GetControl(), 1984, 3, 20);
    ASSERT_FALSE(day.isEmpty());
    env.click(*calendar, {(day.left + day.right) / 2, (day.top + day.bottom) / 2});
    EXPECT_EQ(ReadProp(*host, "Value"), "03/20/1984");
    EXPECT_EQ(applet.changes, 1);
    EXPECT_EQ(applet.events, std::vector<std::string>{"DateChanged()"});
    // A double click may bring other events before its own, so just the last one is compared.
    env.dblClick(*calendar, {(day.left + day.right) / 2, (day.top + day.bottom) / 2});
    ASSERT_FALSE(applet.events.empty());
    EXPECT_EQ(applet.events.back(), "DayDblClick(03/20/1984)");

    // The methods move the value; Today cannot be written.
    const std::string addDays = "AddDays";
    // The click left the value at 03/20/1984, and 19 days back from there is 03/01/1984.
    const CStringArray back{"-19"};
    EXPECT_EQ(host->CallMethod(&addDays, &back), 1);
    EXPECT_EQ(ReadProp(*host, "Value"), "03/01/1984");
    const std::string goToToday = "GoToToday";
    const CStringArray noArgs;
    EXPECT_EQ(host->CallMethod(&goToToday, &noArgs), 1);
    // Compared with the calendar's own Today because a fixed date would hold for a single day.
    EXPECT_EQ(ReadProp(*host, "Value"), ReadProp(*host, "Today"));
    EXPECT_EQ(WriteProp(*host, "Today", "01/01/2000"), 0);
    EXPECT_EQ(Reported(), std::vector<int>{20502});
    // Both refused writes answer 0, but the numbers differ: 20502 for a property that cannot be
    // written, 20498 for one whose control did not accept the text.
    EXPECT_EQ(WriteProp(*host, "Value", "not a date"), 0);
    EXPECT_EQ(Reported(), std::vector<int>{20498});
}

TEST_F(ActiveXHost, ThePropertyPagesRunThroughTheModalRunner) {
    COVBLOB v = Value(ovui::CalendarClassId());
    auto host = Make(&v);
    std::string caption;
    // The handler plays the user while ShowPropSheet is still running. The caption is copied out
    // here because the window belongs to the sheet and is not looked at afterwards.
    env.modal.answer(ovui::ModalKind::Dialog, "PropertySheet", [&](ovui::ModalRequest& r) -> intptr_t {
        caption = r.window->text();
        auto* sheet = dynamic_cast<ovui::PropertySheet*>(r.window);
        ovui::PropertyPage* page = sheet->getPage(0);
        auto* list = dynamic_cast<ovui::ComboBox*>(page->getDlgItem(11770));
        auto* weeks = dynamic_cast<ovui::Button*>(page->getDlgItem(11771));
        EXPECT_EQ(list->getLBText(list->getCurSel()), "Sunday");
        // The Down key goes to the focused control, so the list takes the focus first. One key
        // moves the selection from Sunday to Monday, which the property then shows as "1 -
        // Monday".
        list->setFocus();
        env.key(ovui::VK_DOWN);
        env.click(*weeks, {4, 4});
        env.click(*sheet->getDlgItem(ovui::IDOK), {4, 4});
        return 0;
    });
    const std::string title = "Birthday";
    EXPECT_EQ(host->ShowPropSheet(&title), 1);
    EXPECT_EQ(caption, "Birthday Properties");
    EXPECT_EQ(ReadProp(*host, "FirstDayOfWeek"), "1 - Monday");
    EXPECT_EQ(ReadProp(*host, "ShowWeekNumbers"), "TRUE");
    EXPECT_EQ(host->ShowPropSheet(nullptr), 0);
    // A control with neither pages nor a properties verb.
    COVBLOB plainValue = Value(PlainClassId());
    EXPECT_EQ(Make(&plainValue)->ShowPropSheet(&title), 0);
}

// --- The automation model ----------------------------------------------------------------------------

TEST_F(ActiveXHost, TheModelDescribesTheMembersByName) {
    auto host = MakeProbe();
    CStringArray props, methods, events;
    // The order follows the probe's declarations in two passes. The properties with a put come
    // first, which places the put-only Secret second; Count and Handle, which have a get alone,
    // follow, and the variable Tag ends the list.
    ASSERT_EQ(host->GetPropList(&props), 1);
    // A get and a put of one name once, then the gets alone, then the dispatch interface's variables.
    EXPECT_EQ(props, (CStringArray{"Caption", "Secret", "Flaky", "Enabled", "Day", "Boom", "Count", "Handle", "Tag"}));
    ASSERT_EQ(host->GetMethodList(&methods), 1);
    EXPECT_EQ(methods, (CStringArray{"Move", "Ping"}));
    ASSERT_EQ(host->GetEventList(&events), 1);
    EXPECT_EQ(events, (CStringArray{"Changed", "Ticked"}));
    EXPECT_EQ(host->GetPropList(nullptr), 0);

    struct Attr {
        const char* name;
        int flags;
    };
    // The flag is 0 for a property that can be read and written, 1 for one that can just be read
    // and 2 for one that can just be written. A variable counts as both, and names match in any
    // case.
    for (const Attr& a : {Attr{"caption", 0}, Attr{"Secret", 2}, Attr{"COUNT", 1}, Attr{"Handle", 1}, Attr{"Tag", 0}}) {
        const std::string name = a.name;
        EXPECT_EQ(host->GetPropAttrs(&name), a.flags) << a.name;
    }
    EXPECT_TRUE(Reported().empty());

    struct Args {
        const char* member;
        bool method;
        CStringArray names, types;
    };
    // Names and types come in declared order, unlike the blocks for calls and events, which are
    // reversed. The member's own name, first in the probe's description, is not listed among its
    // arguments.
    const Args args[] = {
        {"move", true, {"X", "Y", "Label"}, {"Long", "Long", "String"}},
        {"Ping", true, {}, {}},
        {"CHANGED", false, {"Old", "New"}, {"String", "String"}},
        {"Ticked", false, {"Count"}, {"Integer"}},
    };
    for (const Args& a : args) {
        SCOPED_TRACE(a.member);
        const std::string name = a.member;
        // The lists start with an entry of their own, so the comparison also proves that they are
        // replaced, not added to. For Ping they must end up empty.
        CStringArray names{"x"}, types{"x"};
        EXPECT_EQ(a.method ? host->GetMethodArgs(&name, &names, &types) : host->GetEventArgs(&name, &names, &types), 1);
        EXPECT_EQ(names, a.names);
        EXPECT_EQ(types, a.types);
    }
    const std::string nope = "Nope";
    CStringArray list;
    EXPECT_EQ(host->GetMethodArgs(&nope, &list, &list), 0);
    EXPECT_EQ(host->GetEventArgs(&nope, &list, &list), 0);
    EXPECT_EQ(host->GetPropValueList(&nope, &list), 0);
    EXPECT_EQ(Reported(), (std::vector<int>{20504, 20503, 20505}));

    struct Values {
        const char* prop;
        CStringArray values;
    };
    // Day takes its list from the control's predefined names and Enabled from being a Boolean.
    // Caption has neither: its list is emptied and the answer is still 1.
    for (const Values& v : {Values{"Day", {"0 - Sunday", "1 - Monday", "2 - Tuesday"}},
                            Values{"Enabled", {"TRUE", "FALSE"}}, Values{"Caption", {}}}) {
        const std::string name = v.prop;
        CStringArray got{"x"};
        EXPECT_EQ(host->GetPropValueList(&name, &got), 1);
        EXPECT_EQ(got, v.values) << v.prop;
    }
}

TEST_F(ActiveXHost, PropertiesAreReadAndWrittenAsTexts) {
    struct Case {
        const char* what;
        const char* prop;
        const char* write;  // null: only read
        int wrote;
        std::string read;
        int readResult;
        std::vector<int> reported;
    };
    // The rows run in order on one control, so later ones depend on earlier ones: Flaky becomes
    // read-only through the failed read in the row before. In a row without a write, wrote is not
    // checked. Nope reports twice, once for the write and once for the read.
    const Case cases[] = {
        {"a get and put property", "Caption", "Pier 7", 1, "Pier 7", 1, {}},
        {"names in any case", "CAPTION", "Mill", 1, "Mill", 1, {}},
        {"get-only refuses a write", "Count", "9", 0, "7", 1, {20502}},
        {"put-only reads empty", "Secret", "hush", 1, "", 1, {}},
        {"a failed read", "Flaky", nullptr, 0, "", 0, {}},
        {"then it is read-only", "Flaky", "x", 0, "", 0, {20502}},
        {"the Boolean's word for true", "Enabled", "true", 1, "TRUE", 1, {}},
        {"and for false", "Enabled", "FALSE", 1, "FALSE", 1, {}},
        {"any other text is false", "Enabled", "yes", 1, "FALSE", 1, {}},
        {"a number read as the predefined name it begins", "Day", nullptr, 0, "1 - Monday", 1, {}},
        {"a predefined name writes its value", "Day", "2 - Tuesday", 1, "2 - Tuesday", 1, {}},
        {"another text is the control's to coerce", "Day", "0", 1, "0 - Sunday", 1, {}},
        {"a value without a text", "Handle", nullptr, 0, "?vt=13?", 0, {}},
        {"a variable of the dispatch interface", "Tag", "blue", 1, "blue", 1, {}},
        {"no such property", "Nope", "x", 0, "", 0, {20505, 20505}},
    };
    auto host = MakeProbe();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.write) {
            EXPECT_EQ(WriteProp(*host, c.prop, c.write), c.wrote);
        }
        int result = -1;
        EXPECT_EQ(ReadProp(*host, c.prop, &result), c.read);
        EXPECT_EQ(result, c.readResult);
        EXPECT_EQ(Reported(), c.reported);
    }
    // What the control was handed: a Boolean for the Boolean, the predefined value, else the text.
    EXPECT_EQ(ProbeControl::puts, (std::vector<std::string>{"Caption=8:Pier 7", "Caption=8:Mill", "Secret=8:hush",
                                                            "Enabled=11:-1", "Enabled=11:0", "Enabled=11:0",
                                                            "Day=2:2", "Day=8:0", "Tag=8:blue"}));
}

TEST_F(ActiveXHost, MethodsAreCalledWithTextArguments) {
    struct Case {
        const char* what;
        const char* method;
        CStringArray args;
        int result;
        std::vector<std::string> reported;
    };
    // The probe names a bad argument by its place in the reversed block, and the message counts
    // from 1 in declared order. For Move the block is Label, Y, X: place 2 is X, so 3 - 2 gives
    // Argument 1, and place 1 is Y, so 3 - 1 gives Argument 2.
    const Case cases[] = {
        {"three for three", "Move", {"4", "5", "Pier"}, 1, {}},
        {"any case", "move", {"1", "2", "Mill"}, 1, {}},
        {"two for three", "Move", {"4", "5"}, 0, {"20500: The method Move takes 3 arguments."}},
        {"the first mistyped", "Move", {"x", "5", "Pier"}, 0,
         {"20499: Argument 1 of the method Move has the wrong type or is missing."}},
        {"the second mistyped", "Move", {"4", "y", "Pier"}, 0,
         {"20499: Argument 2 of the method Move has the wrong type or is missing."}},
        {"none for none", "Ping", {}, 1, {}},
        {"a failing method", "Ping", {}, 0, {"20501: The method Ping failed."}},
        {"no such method", "Jump", {}, 0, {"20504: The control has no method Jump."}},
    };
    auto host = MakeProbe();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The switch is tied to the row's description, so renaming that row would make Ping
        // succeed and the test fail.
        ProbeControl::setup.failPing = std::string(c.what) == "a failing method";
        const std::string name = c.method;
        // The probe records a call just when it succeeds, so the rows with errors leave no trace
        // in the list compared after the loop.
        EXPECT_EQ(host->CallMethod(&name, &c.args), c.result);
        EXPECT_EQ(reported, c.reported);
        reported.clear();
    }
    // The block holds the last argument first.
    EXPECT_EQ(ProbeControl::calls, (std::vector<std::string>{"Move(Pier,5,4)", "Move(Mill,2,1)", "Ping()"}));
}

TEST_F(ActiveXHost, TypesHaveTheirNames) {
    struct Case {
        int vt;
        const char* name;
    };
    // 0x4000 marks a value passed by reference. It does not change the name: 0x4000 | 3 is "Long",
    // just as 3 is. An empty type and a date, 0 and 7, both count as "String".
    const Case cases[] = {{2, "Integer"},  {11, "Integer"}, {16, "Integer"}, {17, "Integer"}, {18, "Integer"},
                          {22, "Integer"}, {23, "Integer"}, {3, "Long"},     {19, "Long"},    {4, "Single"},
                          {29, "Single"},  {5, "Double"},   {14, "Double"},  {8, "String"},   {7, "String"},
                          {0, "String"},   {0x4000 | 3, "Long"}, {0x4000 | 5, "Double"}};
    for (const Case& c : cases) EXPECT_STREQ(COVActiveXContainer::TypeName(c.vt), c.name) << c.vt;
}

}  // namespace
}  // namespace uiframe::test
