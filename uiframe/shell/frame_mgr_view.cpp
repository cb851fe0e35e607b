// Building a view and its applets.
#include <memory>

#include "common/commonlib.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bookmark.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/core/object.h"
#include "platform/core/text.h"
#include "platform/ui/window.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_bookmark.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/shell/view_bookmark.h"

namespace {

// These numbers go to SetErrorMsg together with their arguments, so an entry of CStringArray must
// keep the place it has at the call.
constexpr uint16_t kMsgNoClass = 21759;
constexpr uint16_t kMsgNotCreated = 21338;
constexpr uint16_t kMsgEmptyDrillValue = 21450;
constexpr uint16_t kMsgWrongBase = 21555;
// Means that no visibility was chosen. Zero cannot serve for that, because 0 is a real mode here;
// test against this constant and not for zero.
constexpr uint16_t kVisibilityNotGiven = 4;

// "All" 3, "Manager" 1, "Personal" 2, "Sales Rep" 0; any other value keeps 4.
uint16_t VisibilityOf(const std::string& value) {
    struct Entry {
        const char* text;
        uint16_t mode;
    };
    // The whole text has to match, apart from case: "manager" gives 1, while an empty text or "All
    // " with a trailing blank falls through to 4.
    static constexpr Entry kModes[] = {{"All", 3}, {"Manager", 1}, {"Personal", 2}, {"Sales Rep", 0}};
    for (const Entry& e : kModes)
        if (ov::EqualsNoCase(value, e.text)) return e.mode;
    return kVisibilityNotGiven;
}

}  // namespace

// Goes from the applet name to its definition, its class DLL, its runtime class, an object and
// finally Create. A step that fails reports the error and yields null, except that a null model
// yields null silently. A null name is treated as an empty one.
COVFrame* COVFrameMgr::BuildFrame(const char* appletName) {
    const std::string name = appletName ? appletName : "";
    COVUdfFrame* def = nullptr;
    // GetFrameDef answers non-zero on failure. The separate test of def covers a lookup that
    // reports success but hands back no definition.
    if (!m_pModel || m_pModel->GetFrameDef(name, def) || !def) {
        if (m_pModel) ProcessError(m_pModel);
        return nullptr;
    }
    // Has to come before the class lookup below. Its result is not examined: whether the class can
    // then be found is what decides.
    m_pModel->LoadClassDll(def->m_className, 0);
    const ov::RuntimeClass* cls = QRXGetRuntimeClass(def->m_className.c_str());
    if (!cls) {
        SetErrorMsg(kMsgNoClass, CStringArray{def->m_className, name});
        ProcessError();
        return nullptr;
    }
    // Only an applet class is made: another class of that name is refused before it exists.
    if (!QRXClassIsKindOf(cls, OV_RUNTIME_CLASS(COVFrame))) {
        SetErrorMsg(kMsgWrongBase, CStringArray{def->m_className, name, "COVFrame"});
        ProcessError();
        return nullptr;
    }
    ov::Object* object = cls->CreateObject();
    // The cast gives null both for an object of another type and for a null from CreateObject.
    // Deleting the object is needed in the first case and harmless in the second.
    auto* frame = dynamic_cast<COVFrame*>(object);
    if (!frame) {
        delete object;
        SetErrorMsg(kMsgNotCreated, name.c_str());
        ProcessError();
        return nullptr;
    }
    // A failing Create has shown its error, or left it on this stack; the applet is gone.
    const size_t shownBefore = m_shownErrors.size();
    ClearErrorMsg();
    if (!frame->Create(name.c_str(), nullptr, this)) {
        // An unchanged count means Create showed nothing itself. With 2 errors before and 3 after,
        // nothing more is reported; with 2 and 2, the error left on the stack is shown, or the
        // general one if there is none.
        if (m_shownErrors.size() == shownBefore) {
            if (!HasErrorMsg()) SetErrorMsg(kMsgNotCreated, name.c_str());
            ProcessError();
        }
        return nullptr;
    }
    return frame;
}

// Common exit for the failures of BuildView. It closes the view setup with an empty view name,
// throws the outputs away and returns 0, so that callers can write "return FailBuild();". It is
// also used before BeginSetupView has run.
int COVFrameMgr::FailBuild() {
    if (m_pBusObj && m_pModel) {
        CStringArray queries;
        std::string selected;
        int showCombo = 0;
        m_pModel->EndSetupView(m_pBusObj, "", static_cast<COVBOBookmark*>(nullptr), nullptr, "", "", "",
                               kVisibilityNotGiven, 0, nullptr, queries, selected, showCombo);
    }
    return 0;
}

// Used for main applets and for their toggle partners alike, so that both get the same sector and
// width share.
COVFrame* COVFrameMgr::BuildSectorFrame(const std::string& name, const OVRect& rect, const COVUdfView& def) {
    COVFrame* frame = BuildFrame(name.c_str());
    if (!frame) return nullptr;
    frame->m_rectSector = rect;
    // The two columns share 12 units. With a left width of 8, an applet in column 0 gets 8 and one
    // in column 1 gets 4; an applet spanning both columns keeps the share it was created with. A
    // width of 0 or less changes nothing.
    if (def.m_leftColumnWidth > 0) {
        if (rect.left == 0 && rect.right == 0) frame->m_nWidthShare = def.m_leftColumnWidth;
        if (rect.left == 1 && rect.right == 1) frame->m_nWidthShare = 12 - def.m_leftColumnWidth;
    }
    // If several applets of the view are attached hosts, the last one built is kept.
    if (frame->IsAttachedHost()) m_pAttachedFrame = frame;
    return frame;
}

// Fills m_frames and m_toggleGroups side by side from the view definition. It stops at the first
// applet that cannot be built and returns 0, leaving those already made in the lists.
int COVFrameMgr::CreateViewFrames(const COVUdfView& def) {
    std::string name;
    OVRect rect;
    int position = 0;
    // The first argument of EnumFrames is 1 to start the enumeration and 0 to go on from position.
    for (int more = def.EnumFrames(1, name, rect, position); more; more = def.EnumFrames(0, name, rect, position)) {
        COVFrame* frame = BuildSectorFrame(name, rect, def);
        if (!frame) return 0;
        frame->SetVisible(1);
        m_frames.push_back(frame);
        // A slot is added for each main applet, and stays null for one without partners, so that
        // the same index fits both lists.
        m_toggleGroups.emplace_back();
        COVUdfFrame* appletDef = nullptr;
        // A missing definition is no error at this point: the applet itself is already built and
        // simply gets no toggle group.
        if (m_pModel->GetFrameDef(name, appletDef) || !appletDef || appletDef->m_toggleApplets.empty()) continue;
        auto& group = m_toggleGroups.back();
        group = std::make_unique<std::vector<COVFrame*>>();
        group->push_back(frame);
        // One non-empty toggle field is enough. The flag belongs to the view and not to the
        // applet, so it stays set for the applets enumerated later.
        for (const std::string& field : appletDef->m_toggleFields)
            if (!field.empty()) m_bDynamicToggles = 1;
        if (m_bDynamicToggles) {
            frame->SetBaseFrame(frame);
            RegisterForIdle(frame);
        }
        // The partners are copied first: making an applet may load definitions.
        const CStringArray partners = appletDef->m_toggleApplets;
        for (const std::string& partnerName : partners) {
            COVFrame* partner = BuildSectorFrame(partnerName, rect, def);
            if (!partner) return 0;
            // A partner shares the sector of the main applet and therefore starts hidden. It is
            // entered in the group only, not in m_frames.
            partner->SetVisible(0);
            group->push_back(partner);
            if (m_bDynamicToggles) {
                partner->SetBaseFrame(frame);
                RegisterForIdle(partner);
            }
        }
    }
    return 1;
}

// Replaces the current view in numbered steps and returns 1 once the new one stands. Steps 3, 5
// and 6 may rewrite mode, so later steps test the rewritten value and not the caller's. Failures
// up to step 14 end the build; one in EndSetupView is only reported. An empty view name clears the
// view, releases the business object and also ends with 0.
int COVFrameMgr::BuildView(const char* viewName, BUILDSCREEN mode, COVViewBookmark* bookmark, int populate,
                           COVBusObj* busObj, COVDrilldownDef* drilldown) {
    // 1.
    if (!m_pModel) return 0;
    // The frames are placed before they are filled: the view is painted once, when built.
    const ovui::Window::HeldPaint held(GetMainWnd());
    m_bDynamicToggles = 0;
    std::string view = viewName ? viewName : "";
    // Must be resolved here, while m_strViewName still holds the old view; step 10 overwrites it.
    if (view == COVDrilldownDef::kSameView) view = m_strViewName;
    // A view bookmark's admin flag never switches admin mode on.
    int adminMode = busObj ? busObj->GetAdminMode() : 0;
    // Step 7 dereferences drilldown without a further test in both modes, so a missing one is
    // refused before anything has changed.
    if ((mode == BUILDSCREEN_DRILLDOWN_KEEP || mode == BUILDSCREEN_DRILLDOWN_VALUE) && !drilldown) return 0;
    ClearErrorMsg();

    // 2.
    COVUdfView* oldDef = nullptr;
    COVUdfView* newDef = nullptr;
    // With no current view oldDef stays null, which is legal; that is why later steps test both
    // definitions before comparing them.
    if (!m_strViewName.empty() && (m_pModel->GetViewDef(m_strViewName, oldDef, 1) || !oldDef)) {
        ProcessError(m_pModel);
        return FailBuild();
    }
    if (!view.empty() && (m_pModel->GetViewDef(view, newDef, 1) || !newDef)) {
        ProcessError(m_pModel);
        return FailBuild();
    }

    // 3.
    if (mode == BUILDSCREEN_SAME_SCREEN && oldDef && newDef && oldDef->m_screenName == newDef->m_screenName &&
        oldDef->m_busObjName != newDef->m_busObjName) {
        COVUdfScreen* screen = nullptr;
        if (m_pModel->GetScreenDef(newDef->m_screenName, screen) || !screen) {
            ProcessError(m_pModel);
            return FailBuild();
        }
        // Turning the mode into a plain navigation means that step 7 no longer keeps the business
        // object and asks the history for a new thread.
        if (screen->m_showAllViews) mode = BUILDSCREEN_NAVIGATE;
    }

    // 4.
    COVFrame* oldFrame = nullptr;
    if (m_pActiveFrame) {
        if (mode == BUILDSCREEN_DRILLDOWN_KEEP || mode == BUILDSCREEN_DRILLDOWN_VALUE) {
            // Done while the applet is still active: if this fails, m_pActiveFrame is left as it
            // was.
            if (COVBusComp* bc = m_pActiveFrame->GetBusComp(); bc && bc->ResetRowStatus() != 0) {
                ProcessError(bc);
                return FailBuild();
            }
        }
        COVFrame* active = m_pActiveFrame;
        // An applet that refuses to be deactivated stops the build and remains the active one.
        // Otherwise oldFrame is set only if its window still exists, so steps 5 and 7 test it for
        // null.
        if (!active->SetFrameActive(0, nullptr)) return FailBuild();
        if (ovui::Window::isWindow(active->id())) oldFrame = active;
        m_pActiveFrame = nullptr;
    }
    // Stays 0 until step 22. A build that fails in between leaves it so, except for the empty
    // drilldown value, where the old view remains in use.
    m_bViewReady = 0;

    // 5.
    std::string targetBusComp;
    bool sameView = false;
    if ((mode == BUILDSCREEN_DRILLDOWN_KEEP || mode == BUILDSCREEN_DRILLDOWN_VALUE) && oldFrame) {
        COVUdfFrame* oldAppletDef = nullptr;
        if (m_pModel->GetFrameDef(oldFrame->GetName(), oldAppletDef) || !oldAppletDef) {
            ProcessError();
            return FailBuild();
        }
        targetBusComp = !drilldown->m_busCompName.empty() ? drilldown->m_busCompName : oldAppletDef->m_busCompName;
        // A drilldown that stays on the same screen, business object and business component is
        // just a change of view: it takes the same-screen branch of step 7, and no bookmark of the
        // row is made.
        if (mode == BUILDSCREEN_DRILLDOWN_KEEP && oldDef && newDef && oldDef->m_screenName == newDef->m_screenName &&
            oldDef->m_busObjName == newDef->m_busObjName && targetBusComp == oldAppletDef->m_busCompName)
            mode = BUILDSCREEN_SAME_SCREEN;
    }

    // 6.
    bool newThread = true;
    // Same as a navigation, except that UpdateHistory is told not to start a new thread.
    if (mode == BUILDSCREEN_CONTINUE_THREAD) {
        mode = BUILDSCREEN_NAVIGATE;
        newThread = false;
    }

    // 7.
    bool keepBusObj = false;
    std::unique_ptr<COVBCBookmark> bcBookmark;
    std::string sourceValue;
    uint16_t visibility = kVisibilityNotGiven;
    // Everything needed from the old applet is collected here, before Clear in step 9. The results
    // steer later steps: keepBusObj in step 11, the bookmark or the source value with its
    // visibility in step 17.
    switch (mode) {
    case BUILDSCREEN_NAVIGATE:
    case BUILDSCREEN_BOOKMARK:
        UpdateHistory(newThread ? 1 : 0, 1, oldFrame, newDef);
        adminMode = newDef ? newDef->m_adminMode : 0;
        break;
    case BUILDSCREEN_DRILLDOWN_KEEP:
    case BUILDSCREEN_DRILLDOWN_VALUE:
        keepBusObj = true;
        if (!busObj && m_pBusObj) adminMode = m_pBusObj->GetAdminMode();
        // Drilling into the view already shown keeps its applets: Clear, the reset of the business
        // object and CreateViewFrames are all skipped.
        if (oldDef && newDef && oldDef->m_name == newDef->m_name) sameView = true;
        if (!busObj && oldFrame && oldFrame->GetBusComp()) {
            COVBusComp* bc = oldFrame->GetBusComp();
            if (mode == BUILDSCREEN_DRILLDOWN_KEEP) {
                COVBCBookmark* taken = nullptr;
                bc->CreateBookmark(taken, 0);
                bcBookmark.reset(taken);
            } else {
                if (bc->FieldValue(drilldown->m_sourceField, sourceValue) != 0) {
                    ProcessError(bc);
                    return FailBuild();
                }
                visibility = static_cast<uint16_t>(drilldown->m_visibility);
                // The drilldown's own visibility wins. Otherwise a user property of the old applet
                // may supply it: "Drilldown Visibility: Orders" with the value "All" gives 3 to
                // the drilldown named Orders. Blanks after the colon are skipped, and the name
                // must match exactly, case included.
                if (visibility == kVisibilityNotGiven) {
                    std::string name, value;
                    size_t position = 0;
                    const std::string key = "Drilldown Visibility:";
                    for (int more = oldFrame->EnumUserProps(1, name, value, position); more;
                         more = oldFrame->EnumUserProps(0, name, value, position)) {
                        if (name.compare(0, key.size(), key) != 0) continue;
                        const size_t start = name.find_first_not_of(' ', key.size());
                        if (start != std::string::npos && name.substr(start) == drilldown->m_name) {
                            visibility = VisibilityOf(value);
                            break;
                        }
                    }
                }
                // Without a value there is nothing to drill on. Clear has not run yet, so the old
                // applet is made active again and the view is marked ready before the error is
                // shown.
                if (sourceValue.empty()) {
                    oldFrame->SetFrameActive(1, nullptr);
                    m_bViewReady = 1;
                    SetErrorMsg(kMsgEmptyDrillValue, view.c_str());
                    ProcessError();
                    return FailBuild();
                }
            }
        }
        // Repeats the choice of step 5 for the case where that step was skipped because no old
        // applet was left.
        if (!drilldown->m_busCompName.empty()) targetBusComp = drilldown->m_busCompName;
        if (m_pThreadArray && m_pThreadArray->IsThreadInProgress()) UpdateHistory(0, 1, oldFrame, newDef);
        break;
    case BUILDSCREEN_SAME_SCREEN:
        keepBusObj = true;
        if (m_pBusObj) adminMode = m_pBusObj->GetAdminMode();
        UpdateHistory(0, 0, oldFrame, newDef);
        break;
    // A replay from the history ends up here. It makes no UpdateHistory call, so going back or
    // forward does not record itself as a new step.
    default:
        break;
    }

    // 8.
    UpdateToolbars(newDef ? newDef->m_screenName.c_str() : nullptr, newDef ? view.c_str() : nullptr);
    // 9.
    if (!sameView) Clear();

    // 10.
    m_strViewLongTitle = newDef ? newDef->m_title : "";
    m_strViewTitle = newDef ? newDef->m_title : "";
    m_strVisibilityApplet = newDef ? newDef->m_visibilityApplet : "";
    m_nVisibilityMode = newDef ? static_cast<uint16_t>(newDef->m_visibility) : kVisibilityNotGiven;
    // The new name holds from now on, even if a later step fails.
    m_strViewName = view;

    // 11.
    if (m_pBusObj) {
        if (!view.empty()) {
            const std::string boName = newDef ? newDef->m_busObjName : "";
            std::string heldName;
            m_pBusObj->GetName(heldName);
            // The held object survives only if its name fits the new view and the mode keeps it;
            // otherwise the caller's object takes its place, which may be null. The test before
            // Release matters when the caller passed the very object already held.
            if (heldName != boName || !keepBusObj) {
                if (m_pBusObj != busObj) m_pBusObj->Release();
                m_pBusObj = busObj;
            } else if (!sameView) {
                m_pBusObj->Reset();
            }
        } else {
            m_pBusObj->Release();
            m_pBusObj = nullptr;
        }
    } else {
        if (view.empty()) return FailBuild();
        m_pBusObj = busObj;
    }

    // 12.
    if (!newDef) return FailBuild();

    // 13.
    if (m_pModel->BeginSetupView(view, m_pBusObj, m_pBusObj ? 0 : 1, adminMode) != 0) {
        ProcessError(m_pModel);
        return FailBuild();
    }

    // 14.
    if (!sameView && !CreateViewFrames(*newDef)) return FailBuild();

    // 15.
    if (ovui::Window* main = GetMainWnd()) main->invalidate();
    for (COVFrame* frame : m_frames) PositionFrame(frame, 0);

    // 16, 17.
    std::string defaultQuery;
    if (COVPrfVelmor* prefs = GetPrefs()) prefs->GetDefaultQuery(view, defaultQuery);
    CStringArray queries;
    std::string selectedQuery;
    int showCombo = 0;
    COVBOBookmark* boBookmark = bookmark ? bookmark->m_pBOBookmark.get() : nullptr;
    // A mode turned into a navigation by step 3 or 6 counts as well. A business object passed by
    // the caller rules the new query out.
    const int newQuery = mode == BUILDSCREEN_NAVIGATE && !busObj ? 1 : 0;
    if (m_pModel->EndSetupView(m_pBusObj, view, boBookmark, bcBookmark.get(), targetBusComp,
                               drilldown ? drilldown->m_destField : std::string(), sourceValue, visibility, newQuery,
                               defaultQuery.empty() ? nullptr : defaultQuery.c_str(), queries, selectedQuery,
                               showCombo) != 0)
        ProcessError(m_pModel);
    // 18.
    InitQueryList(queries, showCombo, selectedQuery);

    // 19.
    if (bcBookmark) {
        // Only applets whose business component has no parent are populated. Clearing populate
        // keeps step 21 from doing it a second time. The loop goes by index, which stays usable if
        // Populate changes the list.
        bcBookmark.reset();
        for (size_t i = 0; i < m_frames.size(); ++i) {
            COVFrame* frame = m_frames[i];
            COVBusComp* parent = nullptr;
            if (COVBusComp* bc = frame->GetBusComp()) bc->GetParentBusComp(parent);
            if (frame->GetBusComp() && !parent) frame->Populate();
        }
        populate = 0;
    }

    // 20.
    for (COVFrame* frame : m_frames) {
        frame->SetFrameActive(0, nullptr);
        if (frame->GetName() == newDef->m_threadApplet) SetThreadInfo(frame, newDef->m_threadField.c_str());
    }

    // 21, 22.
    if (populate) Populate();
    m_bViewReady = 1;
    ResetDynamicReportMenu(newDef);

    // 23. The applet a bookmark made active keeps the focus: the first applet does not take it.
    if (bookmark && !bookmark->m_frameBookmarks.empty()) {
        for (size_t i = 0; i < m_frames.size(); ++i) {
            COVFrame* frame = m_frames[i];
            for (const auto& frameBookmark : bookmark->m_frameBookmarks) {
                if (frameBookmark->m_strFrameName != frame->GetName()) continue;
                frame->GotoBookmark(frameBookmark.get());
                break;
            }
        }
    }

    // 24. The queued methods, first in first out; the first one of a live applet focuses it. A
    // method may build another view, so the applets are looked up again for each.
    bool focused = false;
    while (!m_queuedMethods.empty()) {
        // Taken out of the queue before it runs, so a method that builds another view does not
        // meet itself again in the nested call. An entry whose applet is not in the view is
        // dropped.
        QueuedMethod queued = std::move(m_queuedMethods.front());
        m_queuedMethods.erase(m_queuedMethods.begin());
        COVFrame* frame = nullptr;
        for (COVFrame* live : m_frames)
            if (live && live->GetName() == queued.applet) frame = live;
        if (!frame) continue;
        // The id is read before the method runs, because the method may destroy the applet;
        // afterwards the id is checked before frame is touched again.
        const ovui::WindowId id = frame->id();
        if (!queued.method.empty()) {
            std::string result;
            frame->InvokeMethod(queued.method.c_str(), queued.arguments, result);
        }
        if (focused || !ovui::Window::isWindow(id)) continue;
        focused = true;
        if (ovui::Window* main = GetMainWnd()) main->activate();
        if (ovui::ChildFrame* child = frame->GetChildFrame())
            if (ovui::Workspace* workspace = child->workspace()) workspace->mdiActivate(child);
        frame->setFocus();
        // An MDI child that was already the active one reports no activation.
        if (m_pActiveFrame != frame) FrameHasFocus(frame);
    }
    // 25. The first applet takes the focus unless a bookmark or a queued method gave it to one.
    if (!focused && !m_pActiveFrame) FocusOnFirstFrame();
    return 1;
}
