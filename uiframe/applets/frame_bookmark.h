// COVFrameBookmark: what one applet restores of itself when a view is rebuilt from a bookmark:
// the control that had the field focus and whether the applet was the active one. A view
// bookmark holds one per applet; applet kinds with more state derive their own.
#pragma once
#include <memory>
#include <string>

#include "platform/core/object.h"

class COVPropertySet;

class COVFrameBookmark : public ov::Object {
    OV_DECLARE_SERIAL(COVFrameBookmark)
public:
    COVFrameBookmark();
    ~COVFrameBookmark() override;
    COVFrameBookmark(const COVFrameBookmark&) = delete;

    // A new set named name, owned by the caller.
    virtual std::unique_ptr<COVPropertySet> GetAsPropertySet(const char* name) const;
    // The four properties read back; a missing one gives an empty name or 0.
    virtual void SetAsPropertySet(const COVPropertySet* set);
    void Serialize(ov::Archive& archive) override;

    // Virtual operations after the object class's, in this order.
    virtual std::unique_ptr<COVFrameBookmark> Clone() const;
    virtual COVFrameBookmark& operator=(const COVFrameBookmark& other);
    virtual int operator==(const COVFrameBookmark& other) const;

    std::string m_strActiveFieldItemName;
    int m_nActiveFieldItemType = 0;
    int m_bIsActive = 0;
    std::string m_strFrameName;
};
