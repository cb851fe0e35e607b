// Business objects and components on the test repository, served by the recording connector.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "datamgr/tests/engine_test_util.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/tests/recording_observer.h"
#include "objmgr/tests/session_fixture.h"

namespace {

using BusCompTest = omtest::SessionTest;

// Makes each component by name and kind, then checks its runtime class, view mode, kind and name.
// "Shop" appears with kind 0 and kind 1 and gets view modes 4 and 3, so the starting mode follows
// the kind and not the definition alone.
TEST_F(BusCompTest, ComponentsAreMadeByClassNameAndStartInTheirViewMode) {
    struct Case { const char* name; uint16_t kind; const char* cls; int16_t viewMode; };
    const Case cases[] = {
        {"Shop", 0, "COVBusComp", 4},                       // a business object's: the default
        {"Plugged", 0, "COVTestPluggedBusComp", 4},         // class from the test plug-in
        {"Shop", 1, "COVBusComp", 3},                       // popup flag clear: all
        {"Popup Owner", 2, "COVBusComp", 2},                // popup flag, no visibility link: owner
        {"Popup Visible", 3, "COVBusComp", 0},              // popup flag and visibility link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.kind));
        COVBusComp* bc = Make(c.name, c.kind);
        ASSERT_TRUE(bc) << storetest::FirstMessage(*m_scratch);
        EXPECT_STREQ(bc->GetRuntimeClass()->className, c.cls);
        EXPECT_EQ(bc->GetViewMode(), c.viewMode);
        EXPECT_EQ(bc->GetBusCompType(), c.kind);
        EXPECT_EQ(bc->GetName(), c.name);
        // Finding "Name" shows that the component has its field definitions as soon as it is made,
        // before any query runs. Every component in the table must therefore define a field of
        // that name.
        COVField* field = nullptr;
        EXPECT_TRUE(bc->GetFieldDef("Name", field));
        bc->Release();
    }
}

// Ownership is checked by comparing addresses. An SQL object the component made for itself must
// turn up again from CreateSqlObj once the component is gone, while one handed in by the caller
// must not.
TEST_F(BusCompTest, AGivenSqlObjectIsKeptAndAMadeOneGoesBackToThePool) {
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Order", def, 1, 0), 0);
    COVBusComp* bc = Make("Order", 0);
    ASSERT_TRUE(bc);
    COVSqlObj* held = nullptr;
    bc->GetSqlObj(held);
    // The component has to go before the next CreateSqlObj, because only an object that was given
    // back can be handed out again. From here on held serves only as an address to compare.
    bc->Release();
    COVSqlObj* pooled = nullptr;
    ASSERT_EQ(def->CreateSqlObj(m_model.get(), pooled), 0);
    EXPECT_EQ(pooled, held);  // the released one came back from the pool
    pooled->Release();
    COVSqlObj* given = nullptr;
    ASSERT_EQ(def->CreateSqlObj(m_model.get(), given), 0);
    // Passing given makes the component work on that object, which the GetSqlObj call below
    // confirms.
    bc = Make("Order", 0, given);
    ASSERT_TRUE(bc);
    bc->GetSqlObj(held);
    EXPECT_EQ(held, given);
    bc->Release();
    // Still ours: the component did not give it back, so the next one made is another object.
    COVSqlObj* next = nullptr;
    ASSERT_EQ(def->CreateSqlObj(m_model.get(), next), 0);
    // Had the component given the object back on its own release, CreateSqlObj could return the
    // same address here, as it did in the first half, and two users would share one object.
    EXPECT_NE(next, given);
    next->Release();
    given->Release();
}

// The lookup takes the field's name and yields the name of another field that controls it: for
// "Name" the answer is "Locked", with true as the result.
TEST_F(BusCompTest, FieldReadOnlyFieldPropertyMapsTheNameWithoutBlanks) {
    COVBusComp* bc = Make("Shop", 0);
    ASSERT_TRUE(bc);
    std::string flag;
    EXPECT_TRUE(bc->GetFieldReadOnlyField("Name", flag));
    EXPECT_EQ(flag, "Locked");
    bc->Release();
}

// The count starts at 1, AddRef makes it 2 and the first Release brings it back to 1, so no
// NotifyDestroy may have come yet. The second Release reaches zero; after it bc must not be used,
// but the observer lives on the stack and can still be asked.
TEST_F(BusCompTest, ReleaseCountsDownAndTheLastDeletesAfterTellingObservers) {
    COVBusComp* bc = Make("Shop", 0);
    ASSERT_TRUE(bc);
    COVRecordingObserver observer;
    bc->RegNotifyObj(&observer);
    bc->AddRef();
    bc->Release();
    EXPECT_EQ(bc->GetRefCount(), 1);
    EXPECT_TRUE(observer.Take("NotifyDestroy").empty());
    bc->Release();
    EXPECT_EQ(observer.Take("NotifyDestroy"), std::vector<std::string>{"NotifyDestroy"});
}

// Asks for the components out of hierarchy order: Order first, then its parent Shop, then Line
// below Order. Wiring must work both when the parent arrives after the child and when it is
// already there.
TEST_F(BusCompTest, GetBusCompGivesOneInstanceAndWiresChildrenAndParents) {
    COVBusObj* bo = BusObj("Shop");
    ASSERT_TRUE(bo);
    COVBusComp* order = nullptr;
    ASSERT_EQ(bo->GetBusComp("Order", order), 0) << storetest::FirstMessage(*bo);
    COVBusComp* again = nullptr;
    ASSERT_EQ(bo->GetBusComp("Order", again), 0);
    EXPECT_EQ(again, order);
    // Two GetBusComp calls for "Order" give the same pointer and a count of 2, so each call adds a
    // reference.
    EXPECT_EQ(order->GetRefCount(), 2);
    COVBusComp* parent = nullptr;
    order->GetParentBusComp(parent);
    EXPECT_EQ(parent, nullptr);
    COVBusComp* shop = nullptr;
    ASSERT_EQ(bo->GetBusComp("Shop", shop), 0) << storetest::FirstMessage(*bo);
    order->GetParentBusComp(parent);
    EXPECT_EQ(parent, shop);  // the child asked for first is wired when its parent comes
    COVBusComp* line = nullptr;
    ASSERT_EQ(bo->GetBusComp("Line", line), 0);
    line->GetParentBusComp(parent);
    EXPECT_EQ(parent, order);
    bo->Release();
}

// The first component of the "Loop" object loads normally. Asking for the second is what closes
// the circle, so the refusal comes there, and the same code 27169 is both returned and kept on the
// business object.
TEST_F(BusCompTest, LinksThatMakeACycleAreRefused) {
    COVBusObj* bo = BusObj("Loop");
    ASSERT_TRUE(bo);
    COVBusComp* shop = nullptr;
    ASSERT_EQ(bo->GetBusComp("Shop", shop), 0) << storetest::FirstMessage(*bo);
    COVBusComp* order = nullptr;
    EXPECT_EQ(bo->GetBusComp("Order", order), 27169);
    EXPECT_EQ(bo->GetErrorCode(), 27169);
    bo->Release();
}

// The sort is accepted with status 0 but reaches only GetUserSortSpec; the SQL object's own sort
// stays as it was. The earlier sort is read first and compared, so the check holds whatever sort
// the definition brings along.
TEST_F(BusCompTest, SortInViewModeAllOfATopLevelComponentIsOnlyRemembered) {
    COVBusComp* bc = Make("Shop", 1);  // view mode 3
    ASSERT_TRUE(bc);
    std::string before;
    COVSqlObj* obj = nullptr;
    bc->GetSqlObj(obj);
    obj->GetSortSpec(before);
    EXPECT_EQ(bc->SetSortSpec("Name", 0), 0);
    std::string after;
    obj->GetSortSpec(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(bc->GetUserSortSpec(), "Name");
    bc->Release();
}

// A specification set before BeginQuery raises no NotifyNewQuerySpec; the three set after it raise
// one each, in call order. Only the form that takes a field name passes that name on, so the
// middle entry alone ends in "Name".
TEST_F(BusCompTest, ANewSpecificationInQueryStateIsTold) {
    COVBusComp* bc = Make("Shop", 0);
    ASSERT_TRUE(bc);
    COVRecordingObserver observer;
    bc->RegNotifyObj(&observer);
    ASSERT_EQ(bc->SetSearchSpec("[Name] = 'x'"), 0);
    EXPECT_TRUE(observer.Take("NotifyNewQuerySpec").empty());
    ASSERT_EQ(bc->BeginQuery(), 0);
    ASSERT_EQ(bc->SetSearchSpec("[Name] = 'y'"), 0);
    ASSERT_EQ(bc->SetSearchSpec("Name", "z", 0, 0), 0);
    ASSERT_EQ(bc->SetSortSpec("Name", 1), 0);
    EXPECT_EQ(observer.Take("NotifyNewQuerySpec"),
              (std::vector<std::string>{"NotifyNewQuerySpec", "NotifyNewQuerySpec Name", "NotifyNewQuerySpec"}));
    bc->Release();
}

// Each specification is checked twice: as the SQL field stores it and as the component reads it
// back. The two differ only for the boolean field, where "Y" is stored as "EXISTS (Y)" and comes
// back as "Y".
TEST_F(BusCompTest, MultiValueFieldSpecificationsAreWrappedOnce) {
    struct Case { const char* field; const char* spec; const char* stored; const char* readBack; };
    const Case cases[] = {
        {"Tag Names", "'red'", "EXISTS ('red')", "EXISTS ('red')"},
        {"Tag Names", "EXISTS ('red')", "EXISTS ('red')", "EXISTS ('red')"},   // already at the root: kept
        {"Tag Names", "Existsoft", "EXISTS (Existsoft)", "EXISTS (Existsoft)"},  // the letters alone are not EXISTS
        {"Name", "'red'", "'red'", "'red'"},                                    // a single-valued field
        {"Tag Flags", "Y", "EXISTS (Y)", "Y"},                                  // a boolean reads back its value
        {"Tag Flags", "N", "EXISTS (N)", "N"},
    };
    COVBusComp* bc = Make("Shop", 0);
    ASSERT_TRUE(bc);
    COVSqlObj* obj = nullptr;
    bc->GetSqlObj(obj);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        ASSERT_EQ(bc->SetSearchSpec(c.field, c.spec, 0, 0), 0) << storetest::FirstMessage(*bc);
        COVSqlField* field = nullptr;
        ASSERT_EQ(obj->GetSqlField(c.field, field), 0);
        EXPECT_EQ(field->GetSearchSpec(0), c.stored);
        std::string readBack;
        ASSERT_EQ(bc->GetSearchSpec(c.field, readBack, 0), 0) << storetest::FirstMessage(*bc);
        EXPECT_EQ(readBack, c.readBack);
        // All rows share one component, so the specification is cleared to keep it out of the next
        // row.
        ASSERT_EQ(bc->SetSearchSpec(c.field, "", 0, 0), 0);
    }
    bc->Release();
}

// Answers zero to CanQuery, which sends the specification calls down their refusal path without
// needing a special definition in the repository.
class RefusingBusComp : public COVBusComp {
public:
    int CanQuery() override { return 0; }
};

// Gives the test a public way to start cached updates and passes the resulting status through.
class CachingBusComp : public COVBusComp {
public:
    uint16_t BeginCaching() { return SqlBeginCachedUpdates(); }
};

// The component owns the array its cached updates collect into (the leak check sees it go); an
// SQL object it was given outlives it and stops collecting into the array.
TEST_F(BusCompTest, AComponentDestroyedWhileCachingDeletesItsCachedUpdates) {
    struct Case { const char* what; bool given; };
    const Case cases[] = {
        {"SQL object made", false},
        {"SQL object given", true},
    };
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Shop", def, 1, 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stays null in the first row, so SqlCreate gets no object and the component has to obtain
        // its own. In the second row the test holds a reference that it must release itself.
        COVSqlObj* given = nullptr;
        if (c.given) {
            ASSERT_EQ(def->CreateSqlObj(m_model.get(), given), 0);
        }
        // Built with new and SqlCreate because Make returns a plain COVBusComp pointer, while
        // BeginCaching exists only on the subclass.
        auto* bc = new CachingBusComp;
        ASSERT_EQ(bc->SqlCreate(def, BusObj("Shop"), 0, given), 0);
        ASSERT_EQ(bc->BeginCaching(), 0) << storetest::FirstMessage(*bc);
        EXPECT_TRUE(bc->IsInCachedUpdMode());
        bc->Release();
        // Only a given object may be looked at after the component's release, since the test still
        // holds a reference to it. It must have dropped its pointer to the array, which has been
        // deleted with the component.
        if (given) {
            EXPECT_FALSE(given->IsCachingUpdates());
            EXPECT_EQ(given->GetCachedUpdArray(), nullptr);
            given->Release();
        }
    }
}

// The getter and the setters refuse differently. GetSearchSpec returns 0, leaves the caller's
// string alone and only records 27229 on the component, so the caller must look at GetErrorCode;
// the setters return their code directly, and sorting has its own, 27237.
TEST_F(BusCompTest, AComponentThatCannotBeQueriedRefusesItsSpecifications) {
    COVSqlBCDef* def = nullptr;
    ASSERT_EQ(m_model->GetSqlBCDef("Shop", def, 1, 0), 0);
    auto* bc = new RefusingBusComp;
    ASSERT_EQ(bc->SqlCreate(def, BusObj("Shop"), 0, nullptr), 0);
    std::string spec = "kept";
    EXPECT_EQ(bc->GetSearchSpec(spec), 0);
    EXPECT_EQ(spec, "kept");
    EXPECT_EQ(bc->GetErrorCode(), 27229);
    EXPECT_EQ(bc->SetSearchSpec("[Name] = 'x'"), 27229);
    EXPECT_EQ(bc->SetSortSpec("Name", 1), 27237);
    bc->Release();
}

// Shop is fetched but never executed, so it has no current record for Order to hang on. Execute on
// Order still succeeds and tells its observers, yet prepares no statement and leaves IsExecuted
// false.
TEST_F(BusCompTest, AChildNeverExecutedUnderAParentWithoutRecordIsNotQueried) {
    COVBusObj* bo = BusObj("Shop");
    COVBusComp* shop = nullptr;
    COVBusComp* order = nullptr;
    ASSERT_EQ(bo->GetBusComp("Shop", shop), 0);
    ASSERT_EQ(bo->GetBusComp("Order", order), 0);
    COVRecordingObserver observer;
    order->RegNotifyObj(&observer);
    // The result is dropped on purpose: statements prepared while the components were set up must
    // not count in the check after Execute.
    Prepared();
    ASSERT_EQ(order->Execute(0, 0, 0), 0) << storetest::FirstMessage(*order);
    EXPECT_TRUE(Prepared().empty());
    EXPECT_FALSE(order->IsExecuted());
    EXPECT_EQ(observer.Take("NotifyExecute"), std::vector<std::string>{"NotifyExecute"});
    bo->Release();
}

}  // namespace
