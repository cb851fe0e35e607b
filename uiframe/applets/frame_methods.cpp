// The method interface of an applet: the check, the invocation and the base table of methods,
// the applet menu's command lookup, the context menu, and the drill-downs to other views.
#include <algorithm>
#include <string>
#include <utility>

#include "common/method_args.h"
#include "common/udf_app.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/model.h"
#include "platform/core/text.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "uiframe/applets/drill_down.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"

namespace {

constexpr uint16_t kCopyRecord = 22170, kDeleteRecord = 22171, kNewRecord = 22173, kRefresh = 22175,
                   kToggleWrap = 22177, kToggleNext = 22178, kTogglePrevious = 22179, kUndoRecord = 22180;
constexpr uint16_t kTextNew = 21945, kTextDelete = 21939, kTextCopy = 21931, kTextUndo = 21962, kTextGoTo = 21940;
constexpr uint16_t kMsgScriptPopupNotCreated = 21468, kMsgNoView = 21756;
constexpr unsigned kCmdNew = 11351, kCmdCopy = 11352, kCmdDelete = 11353, kCmdUndo = 11354;

bool Is(const char* name, const char* method) { return ov::EqualsNoCase(name, method); }

// Clipboard commands go to whichever window has the focus, usually an editor, and not to the
// applet itself. Without a focus window nothing is sent.
void SendToFocus(uint32_t message) {
    if (ovui::Window* focus = ovui::Window::focus()) focus->sendMessage(message);
}

}  // namespace

// The texts are copied from the definition, and the hot item is still unknown. HookupDrillDowns
// finds it later and supplies a menu text if the definition has none. A null definition leaves the
// fields at their defaults.
COVDrillDownField::COVDrillDownField(COVDrilldownDef* def) : m_pDef(def) {
    if (!def) return;
    m_strHotField = def->m_hotField;
    m_strMenuText = def->m_drillText4;
    m_strTargetView = def->m_viewName;
}

// --- The method check and the table --------------------------------------------------------------

int COVFrame::CanInvokeMethod(const char* name) {
    // The names the applet handles itself are answered here, and the first match decides. A name
    // that matches none goes to the business component, and without a component the answer is 0.
    if (!name || !*name) return 0;
    if (Is(name, "Clear")) return CanClear();
    if (Is(name, "CopyRecord")) return CanNewAndBOL(0, 0);
    if (Is(name, "Copy")) return CanCopy();
    if (Is(name, "CreateRecord")) return CanNewAndBOL(1, 0);
    if (Is(name, "Cut")) return CanCut();
    if (Is(name, "DeleteRecord")) return CanDeleteRecord();
    if (Is(name, "ExecuteQuery")) return CanExecuteQuery();
    if (Is(name, "ExportQuery")) return 0;
    if (Is(name, "GotoFirst") || Is(name, "GotoLast") || Is(name, "GotoNext") || Is(name, "GotoPrevious"))
        return CanGotoFirstRecord();
    if (Is(name, "NewQuery") || Is(name, "RefineQuery")) return CanNewQuery();
    if (Is(name, "NewRecord")) return CanNewAndBOL(1, 1);
    if (Is(name, "Paste")) return CanPaste();
    if (Is(name, "RunCallScript")) return 1;
    if (Is(name, "SelectAll")) return CanSelectAll();
    if (Is(name, "SortAscending") || Is(name, "SortDescending")) return CanSort();
    // The numbers 2, 0 and 1 passed for the three toggles are the same ones DoInvokeMethod hands
    // to ToggleFrame, so a change here has to be made there too.
    if (IsLocalString(name, kToggleWrap)) return m_pFrameMgr ? m_pFrameMgr->CanToggleFrame(this, 2) : 0;
    if (IsLocalString(name, kToggleNext)) return m_pFrameMgr ? m_pFrameMgr->CanToggleFrame(this, 0) : 0;
    if (IsLocalString(name, kTogglePrevious)) return m_pFrameMgr ? m_pFrameMgr->CanToggleFrame(this, 1) : 0;
    if (Is(name, "UndoRecord")) {
        // CanCancelRecordEdits also reports a text number, which has no use in this check.
        unsigned text = 0;
        return CanCancelRecordEdits(&text);
    }
    return m_pBusComp ? m_pBusComp->CanInvokeMethod(name) : 0;
}

uint16_t COVFrame::InvokeMethod(const char* name) {
    CStringArray args;
    std::string result;
    return InvokeMethod(name, args, result);
}

uint16_t COVFrame::InvokeMethod(const char* name, CStringArray& args, std::string& result) {
    result.clear();
    // A null name becomes an empty string for the script events, while DoInvokeMethod still gets
    // the null and returns 0 without doing anything.
    const std::string method = name ? name : "";
    // A script that stops the method leaves no error: nothing runs.
    if (!EventPreInvoke(method, args)) return 0;
    // The method runs between two script events: the one before can stop it, and the one after
    // comes only when the method returned 0.
    const uint16_t status = DoInvokeMethod(name, args, result);
    if (status != 0) {
        // A message that is already set, such as one copied from the business component, says more
        // than the bare status and isn't overwritten.
        if (m_pFrameMgr && !m_pFrameMgr->HasErrorMsg()) m_pFrameMgr->SetErrorMsg(status, "");
        return status;
    }
    EventInvoke(method, args);
    return 0;
}

// Runs the applet's own methods and hands any other name to the business component. The applet's
// own branches end in status 0 and report their failures themselves, so a nonzero status comes
// only from the component.
uint16_t COVFrame::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    if (!name) return 0;
    if (Is(name, "Clear")) {
        SendToFocus(ovui::WM_CLEAR);
    } else if (Is(name, "Copy")) {
        SendToFocus(ovui::WM_COPY);
    } else if (IsLocalString(name, kCopyRecord)) {
        OnActionsBasedOnLast();
    } else if (IsLocalString(name, kNewRecord)) {
        NewRecord(1);
    } else if (Is(name, "CreateRecord")) {
        OnActionsNewrecord();
    } else if (Is(name, "Cut")) {
        SendToFocus(ovui::WM_CUT);
    } else if (IsLocalString(name, kDeleteRecord)) {
        OnActionsDeleteitem();
    } else if (Is(name, "Drilldown")) {
        // The first argument names the drill-down, without regard to case; an unknown name or no
        // argument does nothing. The view is built asynchronously because building at once may
        // close this applet, and InvokeMethod still has to raise its closing event on it.
        if (!args.empty())
            for (COVDrillDownField* drillDown : m_drillDowns)
                if (drillDown->m_pDef && ov::EqualsNoCase(drillDown->m_pDef->m_name, args[0])) {
                    Navigate(drillDown, 1);
                    break;
                }
    } else if (Is(name, "ExecuteQuery")) {
        ExecuteQuery();
    } else if (Is(name, "GotoFirst")) {
        OnActionsFirstrecord();
    } else if (Is(name, "GotoLast")) {
        OnActionsLastrecord();
    } else if (Is(name, "GotoNext")) {
        OnActionsNextrecord();
    } else if (Is(name, "GotoPrevious")) {
        OnActionsPreviousrecord();
    } else if (Is(name, "NewQuery")) {
        NewQuery();
    } else if (Is(name, "Paste")) {
        SendToFocus(ovui::WM_PASTE);
    } else if (IsLocalString(name, kRefresh)) {
        OnActionsRefresh();
    } else if (Is(name, "RefineQuery")) {
        RefineQuery();
    } else if (Is(name, "RunCallScript")) {
        // Arguments that weren't passed arrive as null, so a script call with fewer than four is
        // accepted.
        auto arg = [&](size_t i) { return i < args.size() ? args[i].c_str() : nullptr; };
        RunCallScript(arg(0), arg(1), arg(2), arg(3));
    } else if (Is(name, "SelectAll")) {
        if (m_pBusComp) m_pBusComp->SelectAll();
    } else if (Is(name, "SortAscending")) {
        OnActionsSortOne(1);
    } else if (Is(name, "SortDescending")) {
        OnActionsSortOne(0);
    } else if (IsLocalString(name, kToggleWrap)) {
        if (m_pFrameMgr) m_pFrameMgr->ToggleFrame(this, 2, nullptr, 1);
    } else if (IsLocalString(name, kToggleNext)) {
        if (m_pFrameMgr) m_pFrameMgr->ToggleFrame(this, 0, nullptr, 1);
    } else if (IsLocalString(name, kTogglePrevious)) {
        if (m_pFrameMgr) m_pFrameMgr->ToggleFrame(this, 1, nullptr, 1);
    } else if (IsLocalString(name, kUndoRecord)) {
        OnActionsCancelRecord();
    } else if (m_pBusComp) {
        const uint16_t status = m_pBusComp->InvokeMethod(name, args, result);
        // The message is moved to the frame manager here, where InvokeMethod looks before it falls
        // back to the bare status.
        if (status != 0 && m_pFrameMgr) m_pFrameMgr->CopyErrorMsg(m_pBusComp);
        return status;
    }
    return 0;
}

int COVFrame::LookupMenuMethod(unsigned commandId, std::string& method) {
    method.clear();
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    COVUdfFrame* def = nullptr;
    // GetFrameDef returns nonzero on failure. In each of these cases the method name stays empty
    // and the result is 0.
    if (!model || model->GetFrameDef(m_strName, def) || !def || !def->m_methodMenu) return 0;
    return def->m_methodMenu->GetInvokeMethod(commandId, method);
}

uint16_t COVFrame::InvokeMenuMethod(const std::string& method) {
    CStringArray args;
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    COVUdfFrame* def = nullptr;
    if (model && !model->GetFrameDef(m_strName, def) && def) {
        // Arguments for a menu command come from a user property named after the method: for
        // "Refresh" it would be "Refresh Menu Arguments". Without that property the method is
        // called with no arguments.
        auto prop = def->m_userProps.find(method + " Menu Arguments");
        if (prop != def->m_userProps.end())
            for (size_t start = 0; start <= prop->second.size();) {
                // When no comma is left, find gives npos, which is limited to the length so that
                // the last piece is taken and the loop ends. "a, b,,c" gives "a", "b", "" and "c";
                // "a," gives "a" and ""; an empty property gives one empty argument.
                const size_t comma = std::min(prop->second.find(',', start), prop->second.size());
                args.emplace_back(ov::Trim(std::string_view(prop->second).substr(start, comma - start)));
                start = comma + 1;
            }
    }
    std::string result;
    if (uint16_t status = InvokeMethod(method.c_str(), args, result)) return status;
    // A packed list (messages, findings) is shown one element a line; another result is a status
    // word for scripts, not for the user.
    CStringArray lines;
    if (result.empty() || !COVInvokeMethodUtility::StringToArray(result.c_str(), lines) || lines.empty()) return 0;
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    ovui::Prompt::instance().messageBox(this, text, method, ovui::MB_OK | ovui::MB_ICONINFORMATION);
    return 0;
}

void COVFrame::RunCallScript(const char*, const char*, const char*, const char*) {
    // The popup applet "Call Script Applet" is hosted by the popups, which do not exist yet: it
    // cannot be created.
    if (!m_pFrameMgr) return;
    m_pFrameMgr->SetErrorMsg(kMsgScriptPopupNotCreated);
    m_pFrameMgr->ProcessError();
}

// --- Menus -----------------------------------------------------------------------------------

void COVFrame::PrepareContextMenu(ovui::Menu& menu) {
    // A separator is needed only when the menu already has items above these.
    if (menu.getMenuItemCount() > 0) menu.appendMenu(ovui::MF_SEPARATOR, 0);
    struct Entry {
        uint16_t text;
        unsigned command;
        uint16_t method;
    };
    // Each entry ties a caption and a command number to the method that decides whether the item
    // is enabled. The item is added in either case, greyed when the method can't run.
    static constexpr Entry kEntries[] = {{kTextNew, kCmdNew, kNewRecord},
                                         {kTextDelete, kCmdDelete, kDeleteRecord},
                                         {kTextCopy, kCmdCopy, kCopyRecord},
                                         {kTextUndo, kCmdUndo, kUndoRecord}};
    for (const Entry& e : kEntries) {
        const uint32_t state = CanInvokeMethod(GetLocalString(e.method).c_str()) ? ovui::MF_ENABLED : ovui::MF_GRAYED;
        menu.appendMenu(ovui::MF_STRING | state, e.command, GetLocalString(e.text));
    }
    // The client's telephony object adds its items when there is one.
}

void COVFrame::PrepareDrillDownMenu(ovui::Menu& menu) {
    bool first = true;
    // The limit keeps the command numbers inside the range reserved for drill-downs, even if the
    // applet has more of them.
    for (size_t i = 0; i < m_drillDowns.size() && i <= kLastDrillDownId - kFirstDrillDownId; ++i) {
        COVDrillDownField* drillDown = m_drillDowns[i];
        if (drillDown->m_strMenuText.empty()) continue;
        // The separator is added just before the first drill-down that is really listed, so a menu
        // without any doesn't end in a line.
        if (first && menu.getMenuItemCount() > 0) menu.appendMenu(ovui::MF_SEPARATOR, 0);
        first = false;
        const uint32_t state = CanNavigate(drillDown) ? ovui::MF_ENABLED : ovui::MF_GRAYED;
        // The command number is built from the position in m_drillDowns, skipped entries included.
        // If entry 0 has no menu text, entry 1 still gets kFirstDrillDownId + 1, so the number
        // leads straight back to the entry.
        menu.appendMenu(ovui::MF_STRING | state, kFirstDrillDownId + static_cast<unsigned>(i), drillDown->m_strMenuText);
    }
}

void COVFrame::onContextMenu(ovui::Window*, ovui::Point screenPoint) {
    std::shared_ptr<ovui::Menu> menu = ovui::Menu::createPopupMenu();
    if (!menu) {
        ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
        return;
    }
    PrepareContextMenu(*menu);
    PrepareDrillDownMenu(*menu);
    // Done after both groups of items are in, so that it covers the complete menu.
    if (m_pFrameMgr && m_pFrameMgr->m_bRightToLeft) COVFrameMgr::MakeMenuRTL(*menu);
    if (menu->getMenuItemCount() == 0) return;
    menu->setName("AppletContextMenu");
    ovui::MenuService::track(menu, screenPoint, this, ovui::TPM_RIGHTBUTTON);
}

// --- Drill-downs -----------------------------------------------------------------------------

int COVFrame::EnumDrillDowns(int restart, COVDrillDownField*& field) {
    // The position is kept in the applet between calls: pass restart for the first one, then 0
    // until the result is 0 and field is null. As there is one position for all callers, two
    // enumerations can't be interleaved.
    if (restart) m_nDrillDownCursor = 0;
    field = m_nDrillDownCursor < m_drillDowns.size() ? m_drillDowns[m_nDrillDownCursor++] : nullptr;
    return field ? 1 : 0;
}

// Compares names exactly, unlike the "Drilldown" method, which ignores case. A null name finds
// nothing, and field is null whenever the result is 0.
int COVFrame::GetDrillDown(const char* name, COVDrillDownField*& field) {
    field = nullptr;
    for (COVDrillDownField* drillDown : m_drillDowns)
        if (name && drillDown->m_pDef && drillDown->m_pDef->m_name == name) {
            field = drillDown;
            return 1;
        }
    return 0;
}

int COVFrame::GetDrillDownBySequence(int n, COVDrillDownField*& field) {
    // A negative number or one past the end gives null and 0, so the default drill-down, number 0,
    // is simply absent in an applet that has none.
    field = n >= 0 && static_cast<size_t>(n) < m_drillDowns.size() ? m_drillDowns[static_cast<size_t>(n)] : nullptr;
    return field ? 1 : 0;
}

int COVFrame::GetDefaultDrillDown(COVDrillDownField*& field) { return GetDrillDownBySequence(0, field); }

void COVFrame::ClearDrillDowns() {
    // The list owns its drill-downs, so pointers handed out earlier by the lookup methods are
    // invalid after this. The enumeration position goes back to 0 along with it.
    for (COVDrillDownField* drillDown : m_drillDowns) delete drillDown;
    m_drillDowns.clear();
    m_nDrillDownCursor = 0;
}

int COVFrame::RebindDrillDowns(COVUdfFrame* def, const std::vector<COVFieldItem*>& items) {
    // Only drill-downs that found no hot item are opened for another try with the new items. Those
    // already tied to an item keep it, since HookupDrillDowns passes over bound entries.
    for (COVDrillDownField* drillDown : m_drillDowns)
        if (!drillDown->m_pHotItem) drillDown->m_bBound = 0;
    return HookupDrillDowns(def, items);
}

COVFieldItem* COVFrame::AddBarItem(int type, const char* name) {
    auto* item = new COVFieldItem(this, nullptr, FIELDITEM_FORM);
    item->m_nItemType = type;
    item->m_strControlName = name;
    m_fieldItems.push_back(item);
    return item;
}

int COVFrame::HookupDrillDowns(COVUdfFrame*, const std::vector<COVFieldItem*>& items) {
    for (COVDrillDownField* drillDown : m_drillDowns) {
        if (drillDown->m_bBound) continue;
        // Set before the search, so an entry whose hot field isn't found counts as bound too and
        // is left alone until RebindDrillDowns clears the flag.
        drillDown->m_bBound = 1;
        drillDown->m_strSourceField = drillDown->m_pDef ? drillDown->m_pDef->m_sourceField : "";
        // Without a source field the drill-down stays on the same record; Navigate picks the build
        // mode from this flag.
        drillDown->m_bKeepsRecord = drillDown->m_strSourceField.empty() ? 1 : 0;
        if (drillDown->m_strHotField.empty()) continue;
        for (COVFieldItem* item : items) {
            // The first item showing the hot field becomes the hot item, and later items with the
            // same field aren't marked.
            if (item->m_strFieldName != drillDown->m_strHotField) continue;
            drillDown->m_pHotItem = item;
            item->m_bDrillDown = 1;
            break;
        }
        // A drill-down with a hot item but no text of its own gets one made from the item's
        // caption. Without it, PrepareDrillDownMenu would leave the entry out.
        if (drillDown->m_pHotItem && drillDown->m_strMenuText.empty())
            drillDown->m_strMenuText = ov::ReplaceAll(GetLocalString(kTextGoTo), "%1", drillDown->m_pHotItem->m_strCaption);
    }
    return 1;
}

int COVFrame::CanNavigate(COVDrillDownField* drillDown) {
    if (!drillDown || !m_pBusComp) return 0;
    // Starts at the value that means no row, so the check below also holds if the call leaves it
    // untouched.
    uint16_t row = 0xFFFF;
    m_pBusComp->GetActiveRow(row);
    if (row == 0xFFFF) return 0;
    // Without a hot item an active record is enough. With one, its field must also hold a value,
    // because an empty field leads nowhere.
    if (!drillDown->m_pHotItem) return 1;
    std::string value;
    FieldValue(drillDown->m_pHotItem, value, 0);
    return value.empty() ? 0 : 1;
}

int COVFrame::Navigate(COVDrillDownField* drillDown, int async) {
    if (!drillDown) return 0;
    // The drill-downs a redirection went through; one met again ends the chain there.
    const bool again = std::find(m_drillDownWay.begin(), m_drillDownWay.end(), drillDown) != m_drillDownWay.end();
    // The way is kept in the applet across the recursive calls below, and each exit that doesn't
    // redirect further clears it. If A redirects to B and B back to A, the second visit finds A on
    // the list, skips the redirection and opens A's own view.
    m_drillDownWay.push_back(drillDown);
    COVDrilldownDef* def = drillDown->m_pDef;
    // A copy, because the name is handed to the build, which may close the applet and take the
    // drill-down with it.
    const std::string view = drillDown->m_strTargetView;
    COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr;
    COVUdfView* viewDef = nullptr;
    // The drill-down's own view is checked before any redirection, so an unknown view ends the
    // navigation even if a dynamic destination would have led elsewhere. The same-view marker
    // isn't a view name and is not looked up.
    if (view != COVDrilldownDef::kSameView && (!model || model->GetViewDef(view, viewDef, 1) || !viewDef)) {
        m_drillDownWay.clear();
        if (model) model->ClearErrorMsg();
        if (m_pFrameMgr) {
            m_pFrameMgr->SetErrorMsg(kMsgNoView, view.c_str());
            m_pFrameMgr->ProcessError();
        }
        return 0;
    }
    if (def && !again) {
        // The first destination whose field holds the expected value, and whose drill-down exists
        // in this applet, takes over. One that points back to this same drill-down is passed over,
        // and one that names an unknown drill-down lets the search go on.
        for (const auto& dynamic : def->m_dynDestinations) {
            if (!dynamic || dynamic->m_destDrilldown == def->m_name) continue;
            std::string value;
            // A field that can't be read doesn't stop the navigation: its message is cleared and
            // the comparison still takes place.
            if (m_pBusComp && m_pBusComp->FieldValue(dynamic->m_fieldName, value) != 0) m_pBusComp->ClearErrorMsg();
            if (value != dynamic->m_value) continue;
            COVDrillDownField* other = nullptr;
            for (COVDrillDownField* candidate : m_drillDowns)
                if (candidate->m_pDef && candidate->m_pDef->m_name == dynamic->m_destDrilldown) {
                    other = candidate;
                    break;
                }
            if (other) return Navigate(other, async);
        }
    }
    // Cleared before the build rather than after it, since the applet may be gone by then.
    m_drillDownWay.clear();
    if (!m_pFrameMgr) return 0;
    const BUILDSCREEN mode = drillDown->m_bKeepsRecord ? BUILDSCREEN_DRILLDOWN_KEEP : BUILDSCREEN_DRILLDOWN_VALUE;
    // A build at once may close this applet: nothing of it is touched afterwards.
    if (async)
        m_pFrameMgr->BuildViewAsync(view.c_str(), mode, nullptr, def);
    else
        m_pFrameMgr->BuildView(view.c_str(), mode, nullptr, 1, nullptr, def);
    // Says that a build was requested, not that the view opened; the result of the build isn't
    // looked at.
    return 1;
}
