// Objects on the session bus (the program runs under dbus-run-session): methods served at a path
// and called from a second connection, the refusals, a caller's end, and the name.
#include "platform/ui/bus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/testing/bus_peer.h"
#include "platform/ui/testing/env.h"

namespace ovui::test {
namespace {

using bustest::BusAnswer;
using bustest::BusPeer;
using Texts = std::vector<std::string>;

// Calls made through Call go to this name, so SetUp has to own it before a test body can reach a
// served method.
constexpr const char* kBusTestName = "OrvaneLayerTest.Bus";
constexpr const char* kBusTestIface = "OrvaneLayerTest.Echo";

// The test program is both sides here: SessionBus serves the objects and peer calls them over its
// own connection, so arguments and answers really cross the bus. SetUp and TearDown bracket the
// process-wide SessionBus state: the name, the served paths, the served user and the log.
class Bus : public ::testing::Test {
protected:
    // A failed ASSERT here ends the setup, and gtest then skips the test body, so no test runs
    // without the bus or the name.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(SessionBus::Connected(error)) << error;
        ASSERT_TRUE(SessionBus::OwnName(kBusTestName, error)) << error;
        // The callback holds this, so TearDown must replace it before the fixture and its log
        // vector are destroyed.
        SessionBus::SetLog([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        // The list keeps paths that a test has given up itself, and "/once" stands in it twice, so
        // Unserve is also called here for paths that are no longer served.
        for (const std::string& path : served) SessionBus::Unserve(path);
        SessionBus::ReleaseName(kBusTestName);
        // The served user outlives a test, so a test that stops early at a failed ASSERT must not
        // leave its setting to the next one.
        SessionBus::SetServedUser(-1);
        SessionBus::SetLog(nullptr);
    }
    // The path is noted after Serve succeeds. On a refusal the ASSERT leaves this helper alone,
    // not the calling test, and the path is not added to the list.
    void Serve(const std::string& path, std::vector<BusMethod> methods) {
        std::string error;
        ASSERT_TRUE(SessionBus::Serve(path, kBusTestIface, std::move(methods), error)) << error;
        served.push_back(path);
    }
    // Each type's echo: the argument back as the result; a variant's content told as text.
    void ServeEchoes() {
        std::vector<BusMethod> methods;
        // The same type string serves as the method's suffix, its argument signature and its
        // result signature; "as" gives Echo_as, taking and returning a list of texts.
        for (const char* type : {"b", "n", "i", "s", "as", "o"})
            methods.push_back({std::string("Echo_") + type, type, type,
                               [](const BusCall& call) { return BusReply{{call.args[0]}}; }});
        methods.push_back({"Content", "v", "s", [](const BusCall& call) {
                               const BusValue& v = call.args[0];
                               // A text or a list inside the variant arrives as that plain type.
                               // The last branch takes the rest as BusOther, and std::get throws
                               // if the value holds yet another alternative.
                               if (const auto* text = std::get_if<std::string>(&v)) return BusReply{{"text " + *text}};
                               if (const auto* list = std::get_if<Texts>(&v))
                                   return BusReply{{"texts " + std::to_string(list->size())}};
                               return BusReply{{"other " + std::get<BusOther>(v).signature}};
                           }});
        // The method returns a plain string while its declared result is "v", so the wrapping has
        // to happen on the serving side.
        methods.push_back({"Wrapped", "", "v", [](const BusCall&) { return BusReply{{std::string("inside")}}; }});
        // Gives the caller its own bus name as the service sees it, which is the string
        // WatchCaller takes.
        methods.push_back({"Caller", "", "s", [](const BusCall& call) { return BusReply{{call.caller}}; }});
        Serve("/echo", std::move(methods));
    }
    // Without a from connection the call goes out on the fixture's peer. The interface is fixed,
    // so a test of another interface has to use peer.Call directly.
    BusAnswer Call(const std::string& path, const std::string& method, const std::string& signature = {},
                   const std::vector<BusValue>& args = {}, BusPeer* from = nullptr) {
        return (from ? *from : peer).Call(kBusTestName, path, kBusTestIface, method, signature, args);
    }

    Env env;
    BusPeer peer{"layer-peer"};
    // Paths that TearDown gives up; Serve fills it.
    std::vector<std::string> served;
    // Lines SessionBus logs during one test; it starts empty because gtest builds a new fixture
    // for each test.
    std::vector<std::string> log;
};

TEST_F(Bus, EachTypeCrossesAsItWasSent) {
    ServeEchoes();
    struct Case {
        const char* type;
        BusValue value;
    };
    // The values sit where a conversion would show: -4115 needs the sign kept in 16 bits, 70000
    // does not fit 16 bits at all, the text has non-ASCII letters and a CR LF, and empty texts and
    // lists must stay empty rather than vanish.
    const Case cases[] = {
        {"b", true},
        {"b", false},
        {"n", int16_t(-4115)},
        {"i", int32_t(70000)},
        {"s", std::string("Grüße\r\nzwei")},
        {"s", std::string()},
        {"as", Texts{"a", "", "c"}},
        {"as", Texts{}},
        {"o", BusPath{"/ApplicationObject/12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const BusAnswer answer = Call("/echo", std::string("Echo_") + c.type, c.type, {c.value});
        ASSERT_FALSE(answer.error) << answer.errorText;
        // Must be an ASSERT, since the next line reads results[0].
        ASSERT_EQ(answer.results.size(), 1u);
        EXPECT_EQ(answer.results[0], c.value);
    }
}

TEST_F(Bus, AVariantArgumentIsGivenAsItsContent) {
    ServeEchoes();
    struct Case {
        BusValue inside;
        std::string told;
    };
    // The int32, bool and path cases come back as "other" with their signature: 7 is told as
    // "other i". An empty list is still a list and gives "texts 0".
    const Case cases[] = {
        {std::string("x"), "text x"},
        {Texts{"a", "b"}, "texts 2"},
        {Texts{}, "texts 0"},
        {int32_t(7), "other i"},
        {true, "other b"},
        {BusPath{"/echo"}, "other o"},
    };
    for (const Case& c : cases) {
        const BusAnswer answer = Call("/echo", "Content", "v", {c.inside});
        EXPECT_EQ(answer.Text(), c.told);
    }
    // A variant result wraps its value.
    EXPECT_EQ(Call("/echo", "Wrapped").Text(), "inside");
}

TEST_F(Bus, CallsOfAnotherShapeGetTheBussStandardErrors) {
    ServeEchoes();
    struct Case {
        const char* what;
        std::string method, signature;
        std::vector<BusValue> args;
        std::string error;
    };
    // A wrong type, too many arguments and a missing argument share one error name; a wrong method
    // name has its own. Echo_s takes exactly one "s", so "ss" and the empty signature both miss
    // it.
    const Case cases[] = {
        {"another type", "Echo_s", "i", {int32_t(1)}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"too many", "Echo_s", "ss", {std::string("a"), std::string("b")}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"none", "Echo_s", "", {}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"no such method", "Echo_x", "s", {std::string("a")}, "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BusAnswer answer = Call("/echo", c.method, c.signature, c.args);
        EXPECT_TRUE(answer.error);
        EXPECT_EQ(answer.errorName, c.error);
    }
    // Another interface's method of that name is not this one.
    const BusAnswer other =
        peer.Call(kBusTestName, "/echo", "OrvaneLayerTest.Other", "Echo_s", "s", {std::string("a")});
    // The path and the method name are right here, so the interface alone decides the refusal.
    EXPECT_EQ(other.errorName, "org.freedesktop.DBus.Error.UnknownMethod");
    // A method's own error answer.
    Serve("/refusing",
          {{"No", "", "", [](const BusCall&) { return BusReply::Error("OrvaneLayerTest.Error.No", "not now"); }}});
    // The error name and the text given to BusReply::Error must both reach the caller unchanged.
    const BusAnswer refused = Call("/refusing", "No");
    EXPECT_EQ(refused.errorName, "OrvaneLayerTest.Error.No");
    EXPECT_EQ(refused.errorText, "not now");
}

TEST_F(Bus, APathIsServedOnceAndMayEndFromItsOwnMethod) {
    Serve("/once", {{"End", "", "s", [](const BusCall&) {
                         SessionBus::Unserve("/once");
                         return BusReply{{std::string("ended")}};
                     }}});
    std::string error;
    // The second Serve fails even with an empty method list, because the path itself is taken.
    EXPECT_FALSE(SessionBus::Serve("/once", kBusTestIface, {}, error));
    EXPECT_EQ(error, "/once is served already");
    // The method removes its own path while it runs, yet its reply must still arrive; the next
    // call then finds nothing there.
    EXPECT_EQ(Call("/once", "End").Text(), "ended");
    EXPECT_TRUE(Call("/once", "End").error);
    // The path is free again.
    Serve("/once", {{"Again", "", "", [](const BusCall&) { return BusReply{}; }}});
    EXPECT_FALSE(Call("/once", "Again").error);
}

// A call already on its way to a path when the path is given up (the object behind it gone) is
// answered as for an unknown object; its method never runs.
TEST_F(Bus, ACallQueuedForAPathGivenUpMeanwhileIsAnsweredAsUnknown) {
    // Shared between the handler and the test, so the count can still be read after the path and
    // its handler are gone.
    auto reached = std::make_shared<int>(0);
    Serve("/late", {{"Touch", "", "", [reached](const BusCall&) {
                         ++*reached;
                         return BusReply{};
                     }}});
    // The late call needs a connection of its own, because the fixture's peer is still waiting for
    // the answer to GiveUpLate when it is sent.
    BusPeer other{"layer-peer-late"};
    std::function<BusAnswer()> late;
    Serve("/first", {{"GiveUpLate", "", "", [&](const BusCall&) {
                          // The order makes the case: the call to "/late" is sent first, the pause
                          // lets it arrive and queue while this handler keeps it from being
                          // dispatched, and then the path is given up.
                          late = other.CallLater(kBusTestName, "/late", kBusTestIface, "Touch");
                          // The bus's own thread hands the call on to the node meanwhile.
                          usleep(300 * 1000);
                          SessionBus::Unserve("/late");
                          return BusReply{};
                      }}});
    EXPECT_FALSE(Call("/first", "GiveUpLate").error);
    // Calling an empty std::function would throw, so the test stops here if GiveUpLate never ran.
    ASSERT_TRUE(late);
    // The answer is collected after GiveUpLate has returned, when the queued call can be
    // dispatched and finds the path gone.
    const BusAnswer answer = late();
    EXPECT_TRUE(answer.error);
    EXPECT_EQ(answer.errorName, "org.freedesktop.DBus.Error.UnknownObject");
    EXPECT_EQ(*reached, 0);
}

TEST_F(Bus, ACallerOfAnotherUserIsRefusedAndLogged) {
    int runs = 0;
    Serve("/guarded", {{"Run", "", "", [&runs](const BusCall&) {
                            ++runs;
                            return BusReply{};
                        }}});
    // The peer runs as this process's user, so any other user id makes it a stranger; adding one
    // is enough.
    SessionBus::SetServedUser(int64_t(getuid()) + 1);
    const BusAnswer refused = Call("/guarded", "Run");
    EXPECT_EQ(refused.errorName, "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(runs, 0);
    // Exactly one line for one refused call; the size is asserted because log[0] is read next.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("refused Run on /guarded"), std::string::npos) << log[0];
    // With -1 the same peer's call passes again, so the refusal came from the user setting and not
    // from the path or the method.
    SessionBus::SetServedUser(-1);
    EXPECT_FALSE(Call("/guarded", "Run").error);
    EXPECT_EQ(runs, 1);
}

TEST_F(Bus, ACallersEndIsToldOnce) {
    ServeEchoes();
    int gone = 0, unwatched = 0;
    // Declared outside the block because the name is used again after its connection has ended.
    std::string caller;
    {
        BusPeer leaving("layer-leaving");
        caller = Call("/echo", "Caller", {}, {}, &leaving).Text();
        // The bus gives each connection a unique name starting with a colon, such as ":1.7"; rfind
        // at position 0 tests for that prefix.
        ASSERT_EQ(caller.rfind(":", 0), 0u) << caller;
        SessionBus::WatchCaller(caller, [&gone] { ++gone; });
        // A second watch on the same caller is cancelled by its id; the first one must stay in
        // force.
        const int id = SessionBus::WatchCaller(caller, [&unwatched] { ++unwatched; });
        SessionBus::Unwatch(id);
    }
    EXPECT_TRUE(BusPeer::ServeUntil([&gone] { return gone > 0; }));
    // The condition is never true, so this runs the loop for its full time and gives a second
    // notice the chance to arrive before gone is compared with 1.
    BusPeer::ServeUntil([] { return false; }, 200);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(unwatched, 0);
    // A caller already gone is told at once, after the current events.
    int late = 0;
    SessionBus::WatchCaller(caller, [&late] { ++late; });
    // The callback must not run inside WatchCaller itself; it comes when the loop runs in the next
    // line.
    EXPECT_EQ(late, 0);
    EXPECT_TRUE(BusPeer::ServeUntil([&late] { return late > 0; }));
}

TEST_F(Bus, ANameAnotherProgramOwnsIsNotTaken) {
    // The peer is a separate connection, so to SessionBus it counts as another program.
    ASSERT_TRUE(peer.OwnName("OrvaneLayerTest.Taken"));
    std::string error;
    EXPECT_FALSE(SessionBus::OwnName("OrvaneLayerTest.Taken", error));
    EXPECT_EQ(error, "another program owns the name OrvaneLayerTest.Taken");
    peer.ReleaseName("OrvaneLayerTest.Taken");
    EXPECT_TRUE(SessionBus::OwnName("OrvaneLayerTest.Taken", error)) << error;
    EXPECT_TRUE(peer.NameOwned("OrvaneLayerTest.Taken"));
    // TearDown releases only the fixture's own name, so this one is given back here.
    SessionBus::ReleaseName("OrvaneLayerTest.Taken");
    EXPECT_FALSE(peer.NameOwned("OrvaneLayerTest.Taken"));
}

}  // namespace
}  // namespace ovui::test
