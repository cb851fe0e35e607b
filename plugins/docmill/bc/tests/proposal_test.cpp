// The proposal component through the object manager on the fixture: the class made from its
// repository record, the field-revert map, section types translated in the list of the
// application context, a new record's defaults, the equality clauses with the SQL they become,
// and section trees read from section records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datamgr/sql/query.h"
#include "plugins/docmill/bc/ppsl_names.h"
#include "plugins/docmill/bc/ppsl_search.h"
#include "plugins/docmill/bc/tests/proposal_fixture.h"

namespace {

using omtest::Value;
using ppsltest::TreeText;

class ProposalComponentTest : public ppsltest::ProposalTest {};

TEST_F(ProposalComponentTest, ProposalsAndTemplatesAreFileComponentsWithTheirOwnGroups) {
    COVBCProposal* proposal = Proposal("Proposal", "Proposal");
    ASSERT_TRUE(proposal);
    EXPECT_STREQ(proposal->GetRuntimeClass()->className, "COVBCProposal");
    EXPECT_TRUE(proposal->IsKindOf(QRXGetRuntimeClass("COVBCFile")));
    EXPECT_EQ(proposal->GetDefaultFileField(), "PPSLFileName");
    COVBCProposal* templates = Proposal("Proposal Admin", "Proposal Template");
    ASSERT_TRUE(templates);
    EXPECT_EQ(templates->GetDefaultFileField(), "PPSLTMPFileName");
    EXPECT_EQ(templates->GetAppContextType(), "");
    EXPECT_EQ(templates->GetOwnerBuscomp(), nullptr);
    EXPECT_EQ(templates->IsTemplateDraftMode(), 0);
}

// The value before the latest change comes back, also by the method's name, and is what the
// database holds after the write; nothing is kept in template draft mode.
TEST_F(ProposalComponentTest, FieldRevertPutsBackTheValueBeforeTheLatestChange) {
    struct Case {
        const char* what;
        int draftMode;
        std::vector<const char*> sets;  // values of "Name" set in turn
        bool byMethod;
        const char* shown;   // after the revert
        const char* stored;  // after the write
    };
    const Case cases[] = {
        {"never set", 0, {}, false, "Harbour Supplies Offer", "Harbour Supplies Offer"},
        {"one change", 0, {"First Offer"}, false, "Harbour Supplies Offer", "Harbour Supplies Offer"},
        {"two changes", 0, {"First Offer", "Second Offer"}, false, "First Offer", "First Offer"},
        {"two changes, by name", 0, {"First Offer", "Second Offer"}, true, "First Offer", "First Offer"},
        {"template draft mode", 1, {"First Offer", "Second Offer"}, false, "Second Offer", "Second Offer"},
        {"template draft mode, by name", 1, {"First Offer"}, true, "First Offer", "First Offer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COVBCProposal* proposal = Proposal("Proposal", "Proposal", "0-PPS1");
        ASSERT_TRUE(proposal);
        proposal->SetTemplateDraftMode(c.draftMode);
        for (const char* value : c.sets)
            ASSERT_EQ(proposal->SetFieldValue("Name", value, 0, 0), 0) << storetest::FirstMessage(*proposal);
        if (c.byMethod) {
            std::vector<std::string> args{"Name"};
            std::string result;
            EXPECT_EQ(proposal->InvokeMethod(kPpslMethodFieldRevert, args, result), 0) << storetest::FirstMessage(*proposal);
        } else {
            EXPECT_EQ(proposal->FieldRevert("Name"), 0) << storetest::FirstMessage(*proposal);
        }
        EXPECT_EQ(Value(proposal, "Name"), c.shown);
        // The entry stays: a second revert changes nothing more.
        EXPECT_EQ(proposal->FieldRevert("Name"), 0);
        EXPECT_EQ(Value(proposal, "Name"), c.shown);
        ASSERT_EQ(proposal->WriteRecord(), 0) << storetest::FirstMessage(*proposal);
        EXPECT_EQ(Column("OV_PROPOSAL", "NAME", "0-PPS1"), c.stored);
        // Back to the seed's name for the next case.
        ASSERT_EQ(proposal->SetFieldValue("Name", "Harbour Supplies Offer", 0, 0), 0);
        ASSERT_EQ(proposal->WriteRecord(), 0) << storetest::FirstMessage(*proposal);
    }
}

// A value the file component refuses (a defer flag other than B, P and R, stored before the
// check) is refused with its message, and the field keeps the value it had.
TEST_F(ProposalComponentTest, ARefusedRevertIsReturnedAndChangesNothing) {
    COVBCProposal* proposal = Proposal("Proposal Cases", "Proposal", "1-PPS4");
    ASSERT_TRUE(proposal);
    ASSERT_EQ(proposal->SetFieldValue("PPSLFileDeferFlg", "R", 0, 0), 0) << storetest::FirstMessage(*proposal);
    const uint16_t status = proposal->FieldRevert("PPSLFileDeferFlg");
    EXPECT_NE(status, 0);
    EXPECT_EQ(proposal->GetErrorCode(), status);
    EXPECT_EQ(Value(proposal, "PPSLFileDeferFlg"), "R");
    // By its name the failure is not the method's.
    std::vector<std::string> args{"PPSLFileDeferFlg"};
    std::string result;
    EXPECT_EQ(proposal->InvokeMethod(kPpslMethodFieldRevert, args, result), 0);
    std::vector<std::string> none;
    EXPECT_NE(proposal->InvokeMethod(kPpslMethodFieldRevert, none, result), 0) << "no field named";
    ASSERT_EQ(proposal->WriteRecord(), 0) << storetest::FirstMessage(*proposal);
    EXPECT_EQ(Column("OV_PROPOSAL", "PPSL_FILE_DEFER_FLG", "1-PPS4"), "R");
}

// The list of the application context: "MSPpt" in any letter case the presentations', anything
// else the documents'; display values to codes and back; an empty value is no look-up at all.
TEST_F(ProposalComponentTest, LookupTranslatesSectionTypesInTheListOfTheApplicationContext) {
    COVBCProposal* templates = Proposal("Proposal Admin", "Proposal Template");
    ASSERT_TRUE(templates);
    TraceSql();
    for (const char* context : {"MSPpt", "msppt", "MSWord", ""}) {
        templates->SetAppContextType(context);
        EXPECT_EQ(templates->Lookup("", 1), "");
        EXPECT_EQ(templates->Lookup("", 0), "");
    }
    EXPECT_TRUE(Traced("O_LST_OF_VAL").empty()) << "an empty value was looked up";
    struct Case {
        const char* context;
        const char* value;
        int toCode;
        const char* result;
    };
    const Case cases[] = {
        {"MSPpt", "Table Slide", 1, "Table"},
        {"msPPT", "Table", 0, "Table Slide"},
        {"MSPPT", "Two Columns", 1, "Two-Column Slide"},
        {"MSPpt", "Bullet Slide", 0, "Bullet Points"},
        {"MSWord", "Fill Table", 1, "Table"},
        {"MSWord", "Table", 0, "Fill Table"},
        {"", "Find Locator", 1, "Locator"},
        {"MS Ppt", "Organization Chart", 0, "Draw Organization Chart"},
        {"MSWord", "Table Slide", 1, ""},  // the presentations' name is none of the documents'
        {"MSPpt", "Report", 0, ""},        // no report slides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.context) + ": " + c.value);
        templates->SetAppContextType(c.context);
        const std::string& result = templates->Lookup(c.value, c.toCode);
        EXPECT_EQ(result, c.result);
        // The result stays in the component.
        EXPECT_EQ(&templates->Lookup(c.value, c.toCode), &result);
    }
    EXPECT_FALSE(Traced("O_LST_OF_VAL").empty());
}

// A new template takes the application context in force as its application type.
TEST_F(ProposalComponentTest, ANewRecordTakesTheApplicationContext) {
    COVBCProposal* templates = Proposal("Proposal Admin", "Proposal Template");
    ASSERT_TRUE(templates);
    templates->SetAppContextType("MSPpt");
    ASSERT_EQ(templates->NewRecord(0), 0) << storetest::FirstMessage(*templates);
    ASSERT_EQ(templates->SetFieldValue("Name", "Slide Deck", 0, 0), 0) << storetest::FirstMessage(*templates);
    EXPECT_EQ(Value(templates, "Application Type"), "MSPpt");
    EXPECT_EQ(Value(templates, "Type"), "");
    ASSERT_EQ(templates->WriteRecord(), 0) << storetest::FirstMessage(*templates);
    EXPECT_EQ(Sql("SELECT APP_TYPE || '|' || ifnull(TMPL_TYPE, '') FROM OV_PROPOSAL_TMPL WHERE NAME = 'Slide Deck'"),
              std::vector<std::string>{"MSPpt|"});
}

// The clauses' text: field references, literals with their quotes doubled, the conjunction.
TEST_F(ProposalComponentTest, EqualityClausesAreFieldReferencesAndQuotedLiterals) {
    COVBusComp* proposals = Open("Proposal Cases", "Proposal");
    ASSERT_TRUE(proposals);
    std::string spec = "unchanged";
    ASSERT_EQ(OVPpslEqualitySpec(*proposals, {{"Name", "O'Neil \"x\""}, {"Proposal]Id", "a*b"}}, spec), 0);
    EXPECT_EQ(spec, R"([Name] = "O'Neil ""x""" AND [Proposal]]Id] = "a\*b")");
    ASSERT_EQ(OVPpslEqualitySpec(*proposals, {}, spec), 0);
    EXPECT_EQ(spec, "");
    for (const char* value : {"a\tb", "a\nb", "a\x7f", "tab\t"}) {
        SCOPED_TRACE(value);
        spec = "unchanged";
        EXPECT_EQ(OVPpslEqualitySpec(*proposals, {{"Name", "ok"}, {"Name", value}}, spec), OVMSG_QUERY_UNSEARCHABLE_VALUE);
        EXPECT_EQ(spec, "unchanged");
    }
    spec = "unchanged";
    EXPECT_EQ(OVPpslEqualitySpec(*proposals, {{"Name", std::string("a\0b", 3)}}, spec), OVMSG_QUERY_UNSEARCHABLE_VALUE);
    EXPECT_EQ(spec, "unchanged");
}

// A name with quotes finds its own record and not those whose names are part of it: the value
// reaches the statement as a bound value, never as text of its own.
TEST_F(ProposalComponentTest, AQuotedValueFindsExactlyItsRowThroughABoundValue) {
    COVBusComp* proposals = Open("Proposal Cases", "Proposal");
    ASSERT_TRUE(proposals);
    const std::string name = "O'Neil \"x\"";
    TraceSql();
    ASSERT_EQ(OVPpslSetEqualitySearch(*proposals, {{"Name", name}}), 0) << storetest::FirstMessage(*proposals);
    ASSERT_EQ(proposals->Execute(0, 0, 0), 0) << storetest::FirstMessage(*proposals);
    EXPECT_EQ(omtest::Rows(proposals, "Id"), std::vector<std::string>{"1-PPS1"});
    const std::vector<std::string> selects = Traced("FROM");
    ASSERT_EQ(selects.size(), 1u) << ::testing::PrintToString(omtest::TracedSql());
    EXPECT_NE(selects[0].find("(T1.NAME = ?)"), std::string::npos) << selects[0];
    EXPECT_EQ(selects[0].find("Neil"), std::string::npos) << selects[0];
    // The trace gives each bound value behind its label, as the statement receives it.
    const std::vector<std::string>& lines = omtest::TracedSql();
    const auto label = std::find(lines.begin(), lines.end(), "Bind variable 1: ");
    ASSERT_NE(label, lines.end()) << ::testing::PrintToString(lines);
    ASSERT_NE(label + 1, lines.end());
    EXPECT_EQ(*(label + 1), name);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bind variable 2: "), 0);
    EXPECT_EQ(Sql("SELECT count(*) FROM OV_PROPOSAL WHERE NAME LIKE 'O''Neil%' OR NAME LIKE '%\"x\"%'"),
              std::vector<std::string>{"3"});
}

// A value the search language cannot carry: 27976 on the component's stack and no query.
TEST_F(ProposalComponentTest, AnUnsearchableValueFailsWithoutAQuery) {
    COVBCProposal* templates = Proposal("Proposal Admin", "Proposal Template", "0-PTM1");
    ASSERT_TRUE(templates);
    COVBusComp* sections = BusComp(m_bo, "Proposal Template Section");
    ASSERT_TRUE(sections);
    TraceSql();
    for (const char* id : {"0-PTM1\t", "0-PTM1\n", "0-PTM1\" OR [Name] <> \"\x7f"}) {
        SCOPED_TRACE(id);
        std::unique_ptr<tagCOVSectionNode> root = std::make_unique<tagCOVSectionNode>();
        EXPECT_EQ(templates->ReadSectionTree(*sections, id, root), OVMSG_QUERY_UNSEARCHABLE_VALUE);
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(templates->GetErrorCode(), OVMSG_QUERY_UNSEARCHABLE_VALUE);
        EXPECT_EQ(sections->GetErrorCode(), OVMSG_QUERY_UNSEARCHABLE_VALUE);
    }
    EXPECT_TRUE(Traced("OV_PROPOSAL_TMPL_SECT").empty()) << ::testing::PrintToString(omtest::TracedSql());
}

// The sample's template: three sections under the file section, made in the sequences 3, 1, 2,
// end 3, 2, 1; the table's sub-section under it; each type as its code.
TEST_F(ProposalComponentTest, TheSampleTemplateReadsIntoItsTree) {
    COVBCProposal* templates = Proposal("Proposal Admin", "Proposal Template", "0-PTM1");
    ASSERT_TRUE(templates);
    COVBusComp* sections = BusComp(m_bo, "Proposal Template Section");
    ASSERT_TRUE(sections);
    std::unique_ptr<tagCOVSectionNode> root;
    std::vector<std::string> filled;
    ASSERT_EQ(templates->ReadSectionTree(*sections, "0-PTM1", root,
                                         [&filled](COVBusComp& bc, tagCOVSectionNode& node) -> uint16_t {
                                             filled.push_back(node.strId);
                                             return bc.FieldValue("Locator", node.strLocator);
                                         }),
              0)
        << storetest::FirstMessage(*templates);
    EXPECT_EQ(TreeText(root.get()), "Cover Letter [Price Table [Discount Terms], Delivery Address, Order Volume]");
    EXPECT_EQ(filled, (std::vector<std::string>{"0-PTS1", "0-PTS2", "0-PTS3", "0-PTS4", "0-PTS5"}));
    ASSERT_TRUE(root && root->pFirstChild);
    const tagCOVSectionNode* table = root->pFirstChild.get();
    const tagCOVSectionNode* locator = table->pNextSibling.get();
    ASSERT_TRUE(locator && locator->pNextSibling);
    const tagCOVSectionNode* chart = locator->pNextSibling.get();
    EXPECT_EQ(root->strType + "|" + table->strType + "|" + locator->strType + "|" + chart->strType + "|" +
                  table->pFirstChild->strType,
              "File|Table|Locator|Chart|File");
    EXPECT_EQ(table->strId + "|" + table->strParentId + "|" + table->strSequence + "|" + table->strTitle, "0-PTS2|0-PTS1|3|Our Prices");
    EXPECT_EQ(locator->strLocator, "Account Address");
    EXPECT_EQ(root->pPrev, nullptr);
    EXPECT_EQ(root->pNextSibling, nullptr);
    COVBCProposal::CleanTree(std::move(root));
}

// Top-level sections keep query order whatever their sequences; a section whose parent is absent
// is left out with its own sub-sections; the presentations' types become their codes, an empty
// type "File"; a failed fill fails the read with the filler's status and frees the tree.
TEST_F(ProposalComponentTest, OrphansAreLeftOutAndTheTopLevelKeepsQueryOrder) {
    COVBCProposal* templates = Proposal("Proposal Admin", "Proposal Template", "1-PTM1");
    ASSERT_TRUE(templates);
    templates->SetAppContextType("MSPpt");
    COVBusComp* sections = BusComp(m_bo, "Proposal Template Section");
    ASSERT_TRUE(sections);
    std::unique_ptr<tagCOVSectionNode> root;
    ASSERT_EQ(templates->ReadSectionTree(*sections, "1-PTM1", root), 0) << storetest::FirstMessage(*templates);
    EXPECT_EQ(TreeText(root.get()), "Alpha [Alpha Empty, Alpha Minus Four, Alpha Seven], Beta [Beta X]");
    ASSERT_TRUE(root && root->pFirstChild && root->pNextSibling);
    std::string types;
    for (const tagCOVSectionNode* n = root->pFirstChild.get(); n; n = n->pNextSibling.get()) types += n->strType + "|";
    EXPECT_EQ(root->strType + "|" + types + root->pNextSibling->strType, "Bullet Slide|Two-Column Slide|Chart|Table|File");
    // No sections: no tree.
    ASSERT_EQ(templates->ReadSectionTree(*sections, "1-NONE", root), 0) << storetest::FirstMessage(*templates);
    EXPECT_EQ(root, nullptr);
    // A filler's refusal.
    EXPECT_EQ(templates->ReadSectionTree(*sections, "1-PTM1", root,
                                         [](COVBusComp& bc, tagCOVSectionNode& node) -> uint16_t {
                                             return node.strName == "Beta" ? bc.Fail(27976) : 0;
                                         }),
              27976);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(templates->GetErrorCode(), 27976);
}

}  // namespace
