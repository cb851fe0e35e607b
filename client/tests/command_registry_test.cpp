// The command registry on the client fixture: fixed ids by method name in any case, accelerator
// texts, the repository range in the repository's order, telephony commands without a phone and
// the lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/command_registry.h"
#include "client/tests/client_fixture.h"
#include "common/udf_app.h"
#include "platform/ui/accel.h"

namespace client::test {
namespace {

class Registry : public ClientTest {
protected:
    static const COVCommandEntry* ByName(const char* name) {
        COVCommandEntry* entry = nullptr;
        return FindCommandByName(name, entry) ? entry : nullptr;
    }
};

TEST_F(Registry, EachCommandGetsItsIdAndTheFixedOnesTheirAcceleratorsText) {
    ASSERT_EQ(StartLoggedOn(), 1);
    // A table of the test's own: Ctrl+Shift+F5 on 15319; a character entry with the code of F1 on
    // 57669; a key the names do not hold on 57635; Alt+Ctrl+Shift on Copy.
    const ovui::AccelTable table = ovui::AccelTable::create({
        {uint8_t(ovui::FVIRTKEY | ovui::FCONTROL | ovui::FSHIFT), 0x74, 15319},
        {0, 0x70, 57669},
        {ovui::FVIRTKEY, 0x41, 57635},
        {uint8_t(ovui::FVIRTKEY | ovui::FSHIFT | ovui::FCONTROL | ovui::FALT), 0x2E, 57634},
        {ovui::FVIRTKEY, 0x2E, 57634},  // only the first of a command's counts
    });
    Main()->setAccelTable(&table);
    ASSERT_EQ(BuildCommandRegistry(Main()), 1);
    struct Case {
        const char* name;
        uint32_t id;
        const char* accelerator;
        int dynamic;
        uint32_t helpId;
    };
    const Case cases[] = {
        {"Columns", 11356, "", 0, 11356 + 0x10000},  // "coLumnsDisplayed"
        {"Sort Up", 15319, "Ctrl+Shift+F5", 0, 15319 + 0x10000},
        {"Help Me", 57669, "F1", 0, 57669 + 0x10000},
        {"Cut It", 57635, "A", 0, 57635 + 0x10000},
        {"Copy", 57634, "Alt+Ctrl+Shift+Del", 0, 57634 + 0x10000},
        {"Greet One", 19000, "", 1, 0},  // in the repository's order
        {"Greet Three", 19001, "", 1, 0},
        {"Greet Two", 19002, "", 1, 0},
        // Telephony is off: the phone numbers no command, so each takes the next id of the
        // telephony range (cti_test has it on).
        {"Dial", 11150, "", 0, 0},
        {"hang up", 11151, "", 0, 0},  // names compare without case; the category "cti" too
        {"Pass On", 11152, "", 0, 0},
        {"New Record", 15310, "", 0, 15310 + 0x10000},
        {"Import", 15366, "", 0, 15366 + 0x10000},  // the sample's toolbar's own method names
        {"Export", 15406, "", 0, 15406 + 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const COVCommandEntry* entry = ByName(c.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_nCommandID, c.id);
        EXPECT_EQ(entry->m_strAccelerator, c.accelerator);
        EXPECT_EQ(entry->m_bDynamic, c.dynamic);
        EXPECT_EQ(entry->m_nHelpID, c.helpId);
        COVCommandEntry* byId = nullptr;
        EXPECT_EQ(FindCommandById(c.id, byId), c.id ? 1 : 0);
        EXPECT_EQ(byId, c.id ? entry : nullptr);
    }
    COVCommandEntry* none = nullptr;
    EXPECT_EQ(FindCommandByName("", none), 0);
    EXPECT_EQ(FindCommandByName(nullptr, none), 0);
    EXPECT_EQ(FindCommandById(0, none), 0);
    EXPECT_EQ(none, nullptr);
    // The enumeration gives every command once, in the repository's order.
    std::vector<std::string> names, repository;
    COVCommandEntry* entry = nullptr;
    for (int more = EnumCommandEntries(1, entry); more; more = EnumCommandEntries(0, entry))
        names.push_back(entry->m_pDef->m_name);
    COVCommandDef* def = nullptr;
    size_t position = 0;
    for (int more = Mgr()->m_pModel->EnumCommandDefs(1, def, position); more; more = Mgr()->m_pModel->EnumCommandDefs(0, def, position))
        repository.push_back(def->m_name);
    EXPECT_EQ(names, repository);
    EXPECT_EQ(names.size(), 26u);
    EXPECT_EQ(EnumCommandEntries(0, entry), 0);
    EXPECT_EQ(entry, nullptr);
    Main()->setAccelTable(nullptr);
}

TEST_F(Registry, TheMainWindowRoutesARepositoryCommandToTheModel) {
    ASSERT_EQ(StartLoggedOn(), 1);
    const COVCommandEntry* greet = ByName("Greet One");
    ASSERT_NE(greet, nullptr);
    // The model has no method of that name: its error is shown.
    Main()->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(greet->m_nCommandID, 0));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GreetOne"), std::string::npos) << errors[0];
    // An id of the range the registry did not hand out does nothing.
    errors.clear();
    Main()->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(19499, 0));
    EXPECT_TRUE(errors.empty());
}

TEST(AcceleratorText, AltComesFirstThenCtrlThenShift) {
    struct Case {
        uint8_t flags;
        uint16_t key;
        const char* text;
    };
    const Case cases[] = {
        {ovui::FALT | ovui::FSHIFT, 0x25, "Alt+Shift+Left"},
        {ovui::FCONTROL, 0x87, "Ctrl+F24"},
        {0, 0x0D, "Enter"},
        {ovui::FSHIFT, 0x141, "Shift+A"},  // the low byte
    };
    for (const Case& c : cases) EXPECT_EQ(OVAcceleratorText(c.flags, c.key), c.text);
}

}  // namespace
}  // namespace client::test
