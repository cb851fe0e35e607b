// The client's drag start and drop: the drop source turns a press in an applet into a drag of its
// drag object (or, for file-attachment applets, of the attached files themselves); the drop target
// on the main window takes bookmark files and drag objects dropped outside any applet and
// navigates to them through the navigation handler, the shell-open handler the frame manager
// registers.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/file_object.h"
#include "platform/ui/data_transfer.h"
#include "platform/ui/drag_start.h"

class COVDDMDataSource;
class COVFrameMgr;

using CStringArray = std::vector<std::string>;

class COVOleDropSource {
public:
    explicit COVOleDropSource(COVFrameMgr* frameMgr);
    virtual ~COVOleDropSource();

    // Clears the data source, the file-applet flag and the method arguments.
    void ResetState();
    // From a press at a client point of window, the detector decides; a drag that starts is filled
    // (OnBeginDrag) and run with the copy effect only. done gets the drag's effect, or -1 when no
    // drag ran.
    void NeedToBeginDrag(ovui::Window& window, ovui::Point press, std::function<void(int effect)> done);
    int IsDetecting() const { return m_detector.detecting(); }
    // 1 when the data source was filled: without the file-applet flag the drag object with a file
    // drop, else the applet's attached files.
    virtual int OnBeginDrag();

    COVFrameMgr* m_pFrameMgr = nullptr;
    COVDDMDataSource* m_pDataSource = nullptr;
    int m_bFileAppletDrag = 0;
    CStringArray m_methodArgs;
    CStringArray m_filePaths;

protected:
    int DoDefaultDrag(int offerFileDrop);
    int DoFileAppletDrag();

private:
    ovui::DragStartDetector m_detector;
};

class COVOleDropTarget : public ovui::DropTarget {
public:
    explicit COVOleDropTarget(COVFrameMgr* frameMgr) : m_pFrameMgr(frameMgr) {}
    uint32_t onDragEnter(ovui::DataObject& data, uint32_t keyState, ovui::Point point) override;
    uint32_t onDragOver(uint32_t keyState, ovui::Point point) override;
    void onDragLeave() override {}
    // 1 when the dropped object navigated or its view bookmark opened.
    uint32_t onDrop(ovui::DataObject& data, uint32_t keyState, ovui::Point point) override;

    COVFrameMgr* m_pFrameMgr = nullptr;
    int m_bAccept = 0;
    int m_nIndex = 0;
};

// The navigation handler: a drag object of type "OrvaneNavigationData" read from the file opens
// its view (when the user may open it) with its first record; 1 when it navigated.
int OVNavigationHandler(const char* path, const char* type, ov::FileObject* file, long frameMgr);
