// COVFrameXTab, the cross-tab applet: a list over the aggregate component of its base component,
// the rows grouped by the fields of the visible columns. Changing the columns changes the grouping
// and runs the query again. Over a base that cannot aggregate it is a plain list.
#pragma once
#include <vector>

#include "uiframe/applets/frame_list.h"

class COVFrameXTab : public COVFrameList {
    OV_DECLARE_DYNCREATE(COVFrameXTab)

public:
    COVFrameXTab();
    ~COVFrameXTab() override;

    void KillFrame() override;
    void NotifyBeginQuery() override;
    void NotifyEndQuery() override;
    void NotifyExecute() override;
    int DeclareFrame(COVUdfFrame* def) override;
    int InitializeFrame() override;
    void Populate() override;
    void RearrangeColumns(CStringArray& captions) override;
    int CanUseHiddenCols() override { return 0; }

    // The base component when it aggregates (the applet's component is then its aggregate).
    COVBusComp* GetBaseBusComp() const { return m_pBaseBusComp; }
    int HasAggregate() const { return m_pAggregate != nullptr; }

private:
    // The visible columns' field names joined by ",".
    std::string VisibleFieldSpec() const;

    COVBusComp* m_pBaseBusComp = nullptr;
    COVBusComp* m_pAggregate = nullptr;
    std::vector<int> m_savedHidden;
    int m_bRefreshColumns = 0;
};
