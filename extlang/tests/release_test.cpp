// Deferred release through the thread's deletion list, the idle and final clean-up, weak handles
// and the per-thread application interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "extlang/tests/el_test_util.h"

namespace {

using eltest::Engine;
using eltest::TestIface;

// Builds the script by which a peer answers whether its object may be deleted.
std::string Script(bool canDelete) { return canDelete ? "candelete yes" : "candelete no"; }

// Replaces the script of a peer that is already attached, so that a test can change its answer
// between a refused release and a clean-up. The copy is needed because the call takes a pointer to
// non-const bytes.
void Load(COVELMechInst* inst, const std::string& script) {
    std::string bytes = script;
    inst->SetCompiledData(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Compares addresses only and does not touch the object.
bool Listed(const COVELApplicationIface& app, const COVELIface* iface) {
    const auto& list = app.GetDeletionList();
    return std::find(list.begin(), list.end(), iface) != list.end();
}

class ReleaseTest : public eltest::ScriptingTest {};

TEST_F(ReleaseTest, AnObjectGoesAtOnceWhenEveryPeerAllows) {
    struct Case { const char* what; std::vector<bool> peers; };
    const Case cases[] = {
        {"no peers", {}},
        {"two peers that allow it", {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag lives outside the object, so it can still be read once the object has been
        // deleted.
        bool destroyed = false;
        auto* iface = new TestIface(ELIfaceCTIData, "", &destroyed);
        for (bool allow : c.peers) Engine::Peer(iface, Script(allow));
        iface->Release();
        EXPECT_TRUE(destroyed);
        EXPECT_TRUE(m_app->GetDeletionList().empty());
    }
}

// Follows a refused object from its release to its end. One refusing peer out of two is enough to
// keep it, and it stays on the deletion list until the last peer has gone, whichever way that peer
// answers.
TEST_F(ReleaseTest, ARefusedReleaseWaitsUntilTheLastPeerLeaves) {
    bool destroyed = false;
    auto* iface = new TestIface(ELIfaceCTIData, "", &destroyed);
    COVELMechInst* allows = Engine::Peer(iface, Script(true));
    COVELMechInst* refuses = Engine::Peer(iface, Script(false));
    EXPECT_FALSE(iface->CanDelete());
    // The handle is dropped at once. The line shows that a live object gives one, in contrast to
    // the same call after the release.
    ASSERT_NE(iface->MakeHandle(), nullptr);

    iface->m_valid = 0;  // the owner let its object go
    iface->Release();
    ASSERT_FALSE(destroyed);
    EXPECT_FALSE(iface->IsLive());
    EXPECT_TRUE(Listed(*m_app, iface));
    EXPECT_EQ(iface->MakeHandle(), nullptr);  // no new handles to a released object

    delete allows;  // one peer is still there
    EXPECT_FALSE(destroyed);
    delete refuses;  // the last one leaves: the object goes and leaves the list
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(m_app->GetDeletionList().empty());
}

// The second Release does not heed the peer's refusal. The peer is still told of the end before it
// is deleted, as the journal shows.
TEST_F(ReleaseTest, ASecondReleaseDeletesAtOnce) {
    bool destroyed = false;
    auto* iface = new TestIface(ELIfaceCTIData, "", &destroyed);
    Engine::Peer(iface, Script(false));
    iface->Release();
    ASSERT_FALSE(destroyed);
    iface->Release();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(m_app->GetDeletionList().empty());
    EXPECT_EQ(Engine::Journal(), "p1 IfaceDeleted\np1 deleted\n");
}

TEST_F(ReleaseTest, PeersLeavingAsTheObjectIsAboutToGoLeaveItToTheOwnersRelease) {
    // A script-created object whose last peer leaves while it hears of the end: the owner's
    // Release that follows is the one that deletes it.
    struct Case { const char* what; std::vector<std::string> peers; const char* journal; };
    // Peer numbers run on through the cases: the first uses p1, the second p2 and p3, the third p4
    // and p5. A case added or moved changes the numbers in the later journals and in "delete=p5".
    const Case cases[] = {
        {"its only peer leaves", {"on IfaceReleasing none delete=self"}, "p1 IfaceReleasing\np1 deleted\n"},
        {"both peers leave in turn",
         {"on IfaceReleasing none delete=self", "on IfaceReleasing none delete=self"},
         "p2 IfaceReleasing\np2 deleted\np3 IfaceReleasing\np3 deleted\n"},
        {"the first takes the second with it", {"on IfaceReleasing none delete=p5", ""},
         "p4 IfaceReleasing\np5 deleted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::ClearJournal();
        bool destroyed = false;
        auto* iface = new TestIface(ELIfaceBusComp, "", &destroyed);
        iface->m_elCreated = 1;
        for (const std::string& script : c.peers) Engine::Peer(iface, script);
        // Peers are removed while the object is going through them to tell them, so that walk has
        // to survive the loss of the current peer as well as of the next one.
        iface->AboutToRelease();
        EXPECT_FALSE(destroyed);
        // Checked before the Release, so in the third case the end of p4, which is still attached,
        // is not in the journal yet.
        EXPECT_EQ(Engine::Journal(), c.journal);
        iface->m_valid = 0;
        iface->Release();
        EXPECT_TRUE(destroyed);
        EXPECT_TRUE(m_app->GetDeletionList().empty());
    }
}

// The first peer deletes p2 while it is being told, and is then deleted itself. The walk must go
// on to p3 without using p2, which is why the journal has no "p2 IfaceDeleted".
TEST_F(ReleaseTest, APeerThatTakesAnotherWithItAsTheObjectGoes) {
    // The peers hear of the end in turn; the one taken away by the first hears nothing more.
    bool destroyed = false;
    auto* iface = new TestIface(ELIfaceCTIData, "", &destroyed);
    Engine::Peer(iface, "on IfaceDeleted none delete=p2");
    Engine::Peer(iface);
    Engine::Peer(iface);
    iface->Release();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Engine::Journal(), "p1 IfaceDeleted\np2 deleted\np1 deleted\np3 IfaceDeleted\np3 deleted\n");
}

TEST_F(ReleaseTest, WithoutApplicationARefusedObjectSimplyStays) {
    // Without an application there is no deletion list to put the object on. Its last peer leaving
    // is then what deletes it.
    m_app.reset();
    bool destroyed = false;
    auto* iface = new TestIface(ELIfaceCTIData, "", &destroyed);
    COVELMechInst* peer = Engine::Peer(iface, Script(false));
    iface->m_valid = 0;
    iface->Release();
    EXPECT_FALSE(destroyed);
    delete peer;
    EXPECT_TRUE(destroyed);
}

TEST_F(ReleaseTest, IdleCleanupDeletesWhatMayNowGo) {
    bool firstGone = false, secondGone = false;
    auto* first = new TestIface(ELIfaceCTIData, "", &firstGone);
    auto* second = new TestIface(ELIfaceCTIData, "", &secondGone);
    Engine::Peer(first, Script(false));
    COVELMechInst* secondPeer = Engine::Peer(second, Script(false));
    first->Release();
    second->Release();
    // The list keeps the order in which the objects were released.
    ASSERT_EQ(m_app->GetDeletionList(), (std::vector<COVELIface*>{first, second}));

    Load(secondPeer, Script(true));  // only the second may go now
    Engine::ClearJournal();
    // The objects are dealt with before the engines: p2 is told and deleted first, and the
    // engine's own IdleCleanup comes last in the journal.
    m_app->IdleCleanup();
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(m_app->GetDeletionList(), std::vector<COVELIface*>{first});
    EXPECT_EQ(Engine::Journal(), "p2 IfaceDeleted\np2 deleted\nengine IdleCleanup\n");

    // A second Release ends the object that is still refused, so the test leaves nothing behind.
    first->Release();
    EXPECT_TRUE(firstGone);
}

TEST_F(ReleaseTest, FinalCleanupClearsTheListHandlesAndEngines) {
    bool keptGone = false, looseGone = false;
    auto* kept = new TestIface(ELIfaceCTIData, "", &keptGone);
    auto* loose = new TestIface(ELIfaceCTIData, "", &looseGone);
    COVELMechInst* keptPeer = Engine::Peer(kept, Script(false));
    // The handle has to be made before the release, since a released object gives no new ones.
    std::unique_ptr<COVELIfaceHandle> handle = kept->MakeHandle();
    Engine::Peer(loose, Script(false));
    // Needed for the end of the test: with its client object gone, kept is deleted when its last
    // peer leaves, even though the list has forgotten it by then.
    kept->m_valid = 0;
    kept->Release();
    loose->Release();
    // An entry left over after the object was deleted would be a dangling pointer for the rest of
    // the clean-up.
    m_app->AddDeletionItem(loose);  // listed twice: every occurrence goes with it
    Load(loose->GetMechInst(ELMechBasic), Script(true));
    ASSERT_NE(Engine::Start(), nullptr);  // a second reference to the engine
    Engine::ClearJournal();

    m_app->FinalCleanup();
    EXPECT_TRUE(looseGone);
    EXPECT_FALSE(keptGone);  // still refused: forgotten, not deleted
    EXPECT_TRUE(m_app->GetDeletionList().empty());
    // The handle is cleared although kept itself still exists at this point.
    EXPECT_EQ(handle->GetPointer(), nullptr);
    EXPECT_EQ(COVELIfaceHandle::GetTableSize(), 0);
    EXPECT_EQ(Engine::Journal(), "p2 IfaceDeleted\np2 deleted\nengine IdleCleanup\nengine FinalCleanup\n");
    // ReleaseAll took one reference: the engine stays registered.
    COVELMechanism* mech = COVELMechanism::GetMechanism(ELMechBasic);
    ASSERT_NE(mech, nullptr);
    EXPECT_EQ(mech->GetExtraRefs(), 0);

    handle.reset();  // after the table is gone, a handle unlinks nothing
    delete keptPeer;
    EXPECT_TRUE(keptGone);
}

TEST_F(ReleaseTest, HandlesAreClearedWithTheirObjectOnly) {
    // More objects than buckets: some share a bucket, and clearing one leaves its neighbours.
    constexpr int kObjects = 104;
    std::vector<TestIface*> objects;
    std::vector<std::unique_ptr<COVELIfaceHandle>> handles;
    for (int i = 0; i < kObjects; ++i) {
        objects.push_back(new TestIface);
        handles.push_back(objects.back()->MakeHandle());
    }
    EXPECT_EQ(COVELIfaceHandle::GetTableSize(), 103);
    // Must match the table's own way of choosing a bucket. Address 4096 gives 1024, and 1024 % 103
    // is 97; address 4508, which is 412 bytes or 103 steps of 4 further on, gives 1127 and again
    // 97.
    auto bucket = [](const COVELIface* p) { return (reinterpret_cast<uintptr_t>(p) >> 2) % 103; };
    int a = -1, b = -1;
    // The break leaves only the inner loop. The outer one ends because a is no longer negative.
    for (int i = 0; i < kObjects && a < 0; ++i)
        for (int j = i + 1; j < kObjects; ++j)
            if (bucket(objects[i]) == bucket(objects[j])) {
                a = i;
                b = j;
                break;
            }
    ASSERT_GE(a, 0) << "104 objects in 103 buckets share one";
    auto extra = objects[b]->MakeHandle();  // a second handle of the same object

    // The objects have no peers, so Release deletes at once. The neighbour b in the same bucket
    // must keep its pointer.
    objects[a]->Release();
    for (int i = 0; i < kObjects; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(handles[i]->GetPointer(), i == a ? nullptr : objects[i]);
    }
    // One release has to clear both handles of b, not just the first one found in the bucket.
    objects[b]->Release();
    EXPECT_EQ(handles[b]->GetPointer(), nullptr);
    EXPECT_EQ(extra->GetPointer(), nullptr);

    // Handles go in any order, cleared or not.
    handles[b].reset();
    handles[a].reset();
    extra.reset();
    for (int i = kObjects - 1; i >= 0; --i) {
        // These two are already deleted and their handles reset, so going on would use a null
        // handle and release a deleted object.
        if (i == a || i == b) continue;
        EXPECT_EQ(handles[i]->GetPointer(), objects[i]);
        objects[i]->Release();
        EXPECT_EQ(handles[i]->GetPointer(), nullptr);
        handles[i].reset();
    }
    COVELIfaceHandle::InvalidateAll();
}

TEST_F(ReleaseTest, EachThreadHasItsOwnApplication) {
    COVELApplicationIface* seen[2] = {};
    COVELApplicationIface* made[2] = {};
    // Each thread writes only its own array element, and the joins come before the reads, so no
    // lock is needed. The addresses in made are only compared, as the applications end with their
    // threads.
    auto run = [&](int i) {
        eltest::TestApplication app;
        made[i] = &app;
        seen[i] = COVELApplicationIface::GetThreadApplicationIface();
    };
    std::thread one(run, 0), two(run, 1);
    one.join();
    two.join();
    EXPECT_EQ(seen[0], made[0]);
    EXPECT_EQ(seen[1], made[1]);
    EXPECT_EQ(COVELApplicationIface::GetThreadApplicationIface(), m_app.get());

    // A later application replaces the thread's; destroying the earlier one leaves the later.
    auto later = std::make_unique<eltest::TestApplication>();
    EXPECT_EQ(COVELApplicationIface::GetThreadApplicationIface(), later.get());
    // The earlier application's destructor must leave the thread's pointer alone, because it now
    // names the later one.
    m_app.reset();
    EXPECT_EQ(COVELApplicationIface::GetThreadApplicationIface(), later.get());
    later.reset();
    EXPECT_EQ(COVELApplicationIface::GetThreadApplicationIface(), nullptr);
}

}  // namespace
