// The fixture of the proposal component's tests: a copy of the sample with tests/proposals.rdef
// and proposals.sql added, the model loaded and the sample's user logged on; the components are
// made by the object manager from the library their repository class names. Values are read back
// with SQLite.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objmgr/tests/bc_rows.h"
#include "objmgr/tests/sample_fixture.h"
#include "plugins/docmill/bc/bc_proposal.h"

namespace ppsltest {

class ProposalTest : public omtest::SampleTest {
protected:
    void TearDown() override {
        if (m_model) m_model->SetSqlTextCallback(nullptr);
        if (m_bo) m_bo->Release();
        m_bo = nullptr;
        COVBCProposal::SetFocusType("");
        omtest::SampleTest::TearDown();
    }
    std::string Fixture() const override { return "proposals"; }
    std::string FixtureFolder() const override { return "plugins/docmill/bc/fixtures"; }

    // A component of a business object, executed and on the record of that id (the first record
    // when empty). The business object is held until the test ends or the next Open.
    COVBusComp* Open(const char* busObj, const char* busComp, const std::string& id = "") {
        if (m_bo) m_bo->Release();
        m_bo = BusObj(busObj);
        if (!m_bo) return nullptr;
        COVBusComp* bc = BusComp(m_bo, busComp);
        if (!bc) return nullptr;
        EXPECT_EQ(bc->Execute(0, 0, 0), 0) << storetest::FirstMessage(*bc);
        bc->Home();
        if (!id.empty()) EXPECT_EQ(bc->PositionById(id, 0), 0) << id << ": " << storetest::FirstMessage(*bc);
        bc->ClearErrorMsg();
        return bc;
    }
    COVBCProposal* Proposal(const char* busObj, const char* busComp, const std::string& id = "") {
        COVBusComp* bc = Open(busObj, busComp, id);
        auto* proposal = dynamic_cast<COVBCProposal*>(bc);
        EXPECT_TRUE(proposal) << busComp << " is no proposal component";
        return proposal;
    }
    // A column of one row as the database holds it.
    std::string Column(const std::string& table, const std::string& column, const std::string& rowId) const {
        const auto rows = Sql("SELECT " + column + " FROM " + table + " WHERE ROW_ID = '" + rowId + "'");
        return rows.empty() ? "<no row>" : rows.front();
    }
    // Traces every statement from now on into TracedSql, cleared.
    void TraceSql() {
        omtest::TracedSql().clear();
        m_model->SetSqlTextCallback(&omtest::TraceSql);
    }
    // The traced statements that name the text.
    static std::vector<std::string> Traced(const std::string& text) {
        std::vector<std::string> lines;
        for (const std::string& line : omtest::TracedSql())
            if (line.find(text) != std::string::npos) lines.push_back(line);
        return lines;
    }

    COVBusObj* m_bo = nullptr;
};

// The tree as text: each node's name, its children in brackets, siblings joined by ", ".
inline std::string TreeText(const tagCOVSectionNode* node) {
    std::string text;
    for (; node; node = node->pNextSibling.get()) {
        if (!text.empty()) text += ", ";
        text += node->strName;
        if (node->pFirstChild) text += " [" + TreeText(node->pFirstChild.get()) + "]";
    }
    return text;
}

}  // namespace ppsltest
