// COVDrillDownField, one drill-down of an applet: the jump from the current record to another
// view, either positioned on the same record or searched for the value of a source field. The
// applet makes one per kept definition at declaration and owns it.
#pragma once
#include <string>

#include "platform/core/object.h"

class COVDrilldownDef;
class COVFieldItem;

class COVDrillDownField : public ov::Object {
public:
    explicit COVDrillDownField(COVDrilldownDef* def);

    // Members in their order.
    int m_bKeepsRecord = 1;
    std::string m_strHotField;
    std::string m_strMenuText;
    int m_nSequence = -1;
    COVDrilldownDef* m_pDef = nullptr;
    COVFieldItem* m_pHotItem = nullptr;
    std::string m_strSourceField;
    std::string m_strTargetView;
    // Set once HookupDrillDowns has bound it.
    int m_bBound = 0;
};
