/*
 * Runs both ends of a drag: the active applet's records or files going out, and a drop on the main
 * window turned into a navigation. NeedToBeginDrag waits for the detector, OnBeginDrag fills the
 * data source, and only then does the system drag run. On the way in, onDragEnter picks the file
 * index that onDrop later reads, and onDrop tries OVNavigationHandler before the view bookmark.
 * ResetState forgets the data source, so a new one must be set after it and before the press is
 * resolved.
 */
#include "uiframe/shell/drop_source.h"

#include <cstring>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/system.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/ddm.h"
#include "uiframe/shell/drag_data.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

namespace {

constexpr uint16_t kMsgAppletNotInView = 21509, kMsgNavigationFailed = 21712;
constexpr uint16_t kAllRecordsMode = 3;
// Compared with strcmp, so the case must match exactly; an object of any other type never opens a
// view in the handler.
constexpr const char* kNavigationType = "OrvaneNavigationData";

}  // namespace

// --- The drop source ----------------------------------------------------------------------------

COVOleDropSource::COVOleDropSource(COVFrameMgr* frameMgr) : m_pFrameMgr(frameMgr) { ResetState(); }

COVOleDropSource::~COVOleDropSource() = default;

// The data source is only forgotten here, not deleted. m_filePaths is left as it is, since
// DoFileAppletDrag empties it before filling it again.
void COVOleDropSource::ResetState() {
    m_pDataSource = nullptr;
    m_bFileAppletDrag = 0;
    m_methodArgs.clear();
}

void COVOleDropSource::NeedToBeginDrag(ovui::Window& window, ovui::Point press, std::function<void(int)> done) {
    // The callback captures this, so the drop source must still exist when the detector decides.
    m_detector.begin(window, press, [this, done = std::move(done)](ovui::DragStart outcome) {
        // Stays -1 when the press became no drag, no data source is set or filling it failed, so
        // done can tell these from a drag that ran.
        int effect = -1;
        if (outcome == ovui::DragStart::Started && m_pDataSource && OnBeginDrag())
            effect = static_cast<int>(ovui::doDragDrop(*m_pDataSource, ovui::DROPEFFECT_COPY));
        if (done) done(effect);
    });
}

int COVOleDropSource::OnBeginDrag() {
    if (!m_pFrameMgr || !m_pFrameMgr->GetActiveFrame()) return 0;
    if (!m_bFileAppletDrag) return DoDefaultDrag(1);
    // The drag object goes in first, without a file drop, because the attached files take that
    // place. Its result is ignored: the file drag alone decides whether the drag starts.
    DoDefaultDrag(0);
    return DoFileAppletDrag();
}

int COVOleDropSource::DoDefaultDrag(int offerFileDrop) {
    COVFrame* frame = m_pFrameMgr->GetActiveFrame();
    COVDDM* ddm = m_pFrameMgr->GetDDM();
    COVInternalDragData* data = m_pFrameMgr->GetDragData();
    // The next two calls report in opposite ways: non-zero from CollectDragData stops the drag,
    // while for StoreDragData it is zero.
    if (!frame || !ddm || !data || !m_pDataSource) return 0;
    // 1.
    if (frame->CollectDragData(data)) return 0;
    // 2.
    std::unique_ptr<COVBytesFile> file;
    // For a raw drag file no bytes are stored and FillDataSource gets a null file. Otherwise the
    // file lives only until this method returns.
    if (!frame->IsRawDragFile()) {
        std::string bytes;
        if (!frame->StoreDragData(bytes)) return 0;
        file = std::make_unique<COVBytesFile>(std::move(bytes));
    }
    // 3.
    std::string type = frame->GetMainDragObjName();
    // A main name "A" with a sub name "B" gives the type "A.B"; without a sub name it is just "A".
    if (!frame->GetSubDragObjName().empty()) type += "." + frame->GetSubDragObjName();
    // 4.
    return ddm->FillDataSource(m_pDataSource, type.c_str(), file.get(), frame->GetDragName().c_str(),
                               frame->GetDragText().c_str(), frame->GetAttachBookmark(), offerFileDrop);
}

// Asks the applet for the file of each selected record by moving the component from row to row,
// then puts the row back. One failing record gives up the whole drag, and no file names are
// offered.
int COVOleDropSource::DoFileAppletDrag() {
    COVFrame* frame = m_pFrameMgr->GetActiveFrame();
    COVBusComp* bc = frame ? frame->GetBusComp() : nullptr;
    if (!bc) return 0;
    // 1.
    CStringArray args;
    if (!m_methodArgs.empty()) args.push_back(m_methodArgs.front());
    std::string current;
    // Remembered before any row is visited, because PositionById moves the component and the row
    // is restored from this id.
    bc->GetIdValue(current);
    m_filePaths.clear();
    // 2.
    std::vector<std::string> ids;
    std::string id;
    // The ids are gathered before the component is moved, so the walk over the selection is
    // finished by then. The first call passes 1 to start, the later ones 0 to go on.
    for (int first = 1; bc->EnumAllSelections(first, id); first = 0) ids.push_back(id);
    // A single selected record is used without repositioning, and so needs no restoring. With no
    // selection the loop below does not run and the method still answers 1.
    const bool single = ids.size() == 1;
    // 3.
    bc->DisableNotify();
    uint16_t failed = 0;
    bool ok = true;
    int counted = 0;
    for (const std::string& row : ids) {
        if (!single && (failed = bc->PositionById(row, 0)) != 0) {
            ok = false;
            break;
        }
        std::string result;
        if ((failed = frame->InvokeMethod("DoesOrvaneFileExist", args, result)) != 0) {
            ok = false;
            break;
        }
        // A record without a file is passed over and does not fail the drag.
        if (result != "Exists") continue;
        ++counted;
        if ((failed = frame->InvokeMethod("GetFile", args, result)) != 0) {
            ok = false;
            break;
        }
        // Split at the first comma only: "Ok,a,b.txt" gives the status "Ok" and the path
        // "a,b.txt", while "a.txt" has no status and is all path. "Error" before the comma, or an
        // empty path, ends the drag.
        const size_t comma = result.find(',');
        const std::string status = comma == std::string::npos ? std::string() : result.substr(0, comma);
        const std::string path = comma == std::string::npos ? result : result.substr(comma + 1);
        if (status == "Error" || path.empty()) {
            failed = 0;
            ok = false;
            break;
        }
        m_filePaths.push_back(path);
    }
    // 4.
    if (!single && !current.empty()) bc->PositionById(current, 0);
    // 5.
    if (ok) {
        // With no file found, the data source keeps just what DoDefaultDrag put there.
        if (counted) m_pFrameMgr->GetDDM()->FillDataSourceWithFileNames(m_pDataSource, m_filePaths);
        bc->EnableNotify();
        return 1;
    }
    // 6.
    bc->EnableNotify();
    m_pFrameMgr->SetErrorMsg(failed);
    m_pFrameMgr->ProcessError();
    return 0;
}

// --- The main window's drop target ----------------------------------------------------------------

uint32_t COVOleDropTarget::onDragEnter(ovui::DataObject& data, uint32_t keyState, ovui::Point point) {
    // Cleared first, so the answer to an earlier drag does not carry over. A drag that this
    // program started itself is not accepted.
    m_bAccept = 0;
    COVDDM* ddm = m_pFrameMgr ? m_pFrameMgr->GetDDM() : nullptr;
    if (ddm && !m_pFrameMgr->InternalDragInProgress()) {
        const int count = ddm->GetFileCount(&data);
        for (int i = 0; i < count; ++i)
            if (ddm->HasBookmarkData(&data, i)) {
                // The first file with bookmark data wins, and its index is kept for onDrop.
                m_bAccept = 1;
                m_nIndex = i;
                break;
            }
    }
    return onDragOver(keyState, point);
}

// Repeats the decision of onDragEnter, so the files are not examined again at each mouse move.
uint32_t COVOleDropTarget::onDragOver(uint32_t, ovui::Point) {
    return m_bAccept ? ovui::DROPEFFECT_COPY : ovui::DROPEFFECT_NONE;
}

uint32_t COVOleDropTarget::onDrop(ovui::DataObject& data, uint32_t, ovui::Point) {
    COVDDM* ddm = m_pFrameMgr ? m_pFrameMgr->GetDDM() : nullptr;
    if (!ddm || m_pFrameMgr->InternalDragInProgress()) return 0;
    ovui::WaitCursor wait;
    std::string type;
    int done = 0;
    if (ddm->GetFileObjectType(&data, m_nIndex, type)) {
        if (auto file = ddm->GetFileData(&data, m_nIndex, 0)) {
            done = OVNavigationHandler(nullptr, type.c_str(), file.get(), reinterpret_cast<intptr_t>(m_pFrameMgr));
            ddm->ReleaseFile(std::move(file));
        }
        // Also reached when the handler read the object but could not navigate; the same file is
        // then tried as a view bookmark.
        if (!done) done = ddm->GotoBookmark(&data, m_nIndex);
    }
    return done ? 1 : 0;
}

// --- The navigation handler ---------------------------------------------------------------------

int OVNavigationHandler(const char*, const char* type, ov::FileObject* file, long user) {
    auto* mgr = reinterpret_cast<COVFrameMgr*>(user);
    // 1.
    if (!mgr || !file || !type) return 0;
    // 2. An object that cannot be read is used for nothing.
    COVInternalDragData object;
    if (!object.FromFile(*file)) return 0;
    // 3.
    const bool navigation = std::strcmp(type, kNavigationType) == 0;
    if (object.m_strAppletName.empty() || object.m_rowIds.empty() || object.m_strViewName.empty()) return 0;
    // Types other than navigation need these two names as well. They never navigate, but the
    // active applet still has to post its changes before 0 is returned.
    if (!navigation && (object.m_strBusObjName.empty() || object.m_strBusCompName.empty())) return 0;
    // 4.
    if (COVFrame* active = mgr->GetActiveFrame())
        if (!active->PostChangesToBC(1)) return 0;
    // 5.
    if (!navigation) return 0;
    // Each failure from here on goes through this and is shown; the returns above it add no
    // message. The component's own errors are added when it has them.
    auto fail = [&](COVObjectBase* messages) {
        mgr->SetErrorMsg(kMsgNavigationFailed);
        if (messages && messages->HasErrorMsg()) mgr->CopyErrorMsg(messages);
        mgr->ProcessError();
        return 0;
    };
    // 6. Only a view the user may open.
    COVUdfLoader* model = mgr->m_pModel;
    if (!model || !model->IsViewAccessible(object.m_strViewName)) return fail(nullptr);
    // Once this succeeds the new view stays open, even if the applet or the record is not found
    // afterwards.
    if (!mgr->BuildView(object.m_strViewName.c_str(), BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr))
        return fail(nullptr);
    // 7.
    COVFrame* frame = mgr->GetFrame(object.m_strAppletName.c_str());
    if (!frame) {
        mgr->SetErrorMsg(kMsgAppletNotInView, object.m_strAppletName.c_str());
        return fail(nullptr);
    }
    mgr->FrameHasFocus(frame);
    COVBusComp* bc = frame->GetBusComp();
    if (!bc) return fail(nullptr);
    // 8. All records only where the component may show them on that view's screen; the id is
    // searched as field data.
    const uint16_t mode = static_cast<uint16_t>(bc->GetViewMode());
    // The mode is raised for this one query and put back after it, whether or not it succeeded. A
    // zero status means success, so each step runs only if those before it worked.
    const bool allRecords = model->CanUseAllRecords(object.m_strViewName, bc->GetName()) != 0;
    uint16_t status = allRecords ? bc->SetViewMode(kAllRecordsMode, 0) : 0;
    if (!status) status = bc->SetSearchSpec("Id", object.m_rowIds.front(), 1, 0);
    if (!status) status = bc->Execute(0, 0, 0);
    if (!status) status = bc->Home();
    if (allRecords) bc->SetViewMode(mode, 0);
    if (!status) status = bc->CheckActiveRow();
    if (status) return fail(bc);
    return 1;
}
