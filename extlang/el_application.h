// The application interface: the root scriptable object, one per thread. This part holds what
// every interface relies on: the thread's registration and the deletion list of interfaces whose
// release was deferred because a peer refused, with the idle and final clean-up.
#pragma once
#include <vector>

#include "extlang/el_iface.h"

class COVELApplicationIface : public COVELIface {
public:
    ELIfaceType GetType() override { return ELIfaceApplication; }
    const char* GetTypeName() override { return "Application"; }
    COVELIface* GetNamingParent() override { return nullptr; }

    // The application interface registered for the calling thread, or null.
    static COVELApplicationIface* GetThreadApplicationIface();

    void AddDeletionItem(COVELIface* iface);
    // Removes the first occurrence of iface.
    void RemoveDeletionItem(COVELIface* iface);
    // Deletes the deferred interfaces that may now go, then lets every engine clean up.
    void IdleCleanup();
    // At the model's end: idle clean-up, forgets what is still deferred, clears every handle,
    // lets every engine finish and releases the engines.
    void FinalCleanup();

    const std::vector<COVELIface*>& GetDeletionList() const { return m_deletionList; }

protected:
    // Registers the object for the calling thread, replacing an earlier registration.
    COVELApplicationIface();
    // Removes the calling thread's registration when it is this object.
    ~COVELApplicationIface() override;

private:
    std::vector<COVELIface*> m_deletionList;
};
