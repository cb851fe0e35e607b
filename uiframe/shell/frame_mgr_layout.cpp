// The frame manager's sector layout, toggle groups, focus and fonts.
#include <algorithm>

#include "datamgr/model/product_config.h"
#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/main_frame.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "platform/ui/workspace.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

namespace {

// Reported by LoadPreferences with the name of the file that the model gives back.
constexpr uint16_t kMsgPrefsNotLoaded = 21487;

ovui::Workspace* WorkspaceOf(ovui::Window* main) {
    // A main window that is null or no MainFrame gives null, and CalculateSectors then falls back
    // to the screen's size.
    auto* frame = dynamic_cast<ovui::MainFrame*>(main);
    return frame ? frame->clientArea() : nullptr;
}

// The child frame to the top of the z-order without activation, move or resize.
void RaiseChild(ovui::ChildFrame* child) {
    if (child) child->setWindowPos(ovui::InsertAfter::Top, {}, ovui::SWP_NOACTIVATE | ovui::SWP_NOMOVE | ovui::SWP_NOSIZE);
}

void MdiActivate(ovui::ChildFrame* child) {
    if (!child) return;
    // A child frame without a workspace is left alone, so callers may pass any child frame, null
    // included.
    if (ovui::Workspace* workspace = child->workspace()) workspace->mdiActivate(child);
}

ovui::FontSpec SpecAt(const COVFontSpec& spec, int points, int minWeight) {
    // The font is specified in tenths of a point, so 10 points become 100. The weight is only ever
    // raised: with FW_BOLD, which is 700, a face of 400 becomes 700 and one of 900 stays 900. A
    // minimum of 0 leaves an ordinary weight as it is.
    return ovui::FontSpec::fromPointTenths(spec.m_faceName, points * 10, std::max(spec.m_weight, minWeight),
                                           spec.m_italic != 0, spec.m_underline != 0);
}

}  // namespace

// --- Sectors ---------------------------------------------------------------------------------

void COVFrameMgr::CalculateSectors() {
    ovui::Workspace* workspace = WorkspaceOf(GetMainWnd());
    const ovui::Rect area = workspace ? workspace->clientRect() : ovui::Rect{0, 0, m_nScreenWidth, m_nScreenHeight};
    m_rectSectors.left = area.left;
    m_rectSectors.top = area.top;
    // The size is rounded down to a multiple of the rows so that all sectors are equally high: a
    // height of 605 with 10 rows gives 600. The next line does the same for the columns. Neither
    // count may be 0.
    m_rectSectors.bottom = m_nRows * ((area.bottom - area.top) / m_nRows);
    m_rectSectors.right = m_nColumns * ((area.right - area.left) / m_nColumns);
}

void COVFrameMgr::GetFramePosition(COVFrame* frame, ovui::Rect& rect) {
    rect = {};
    if (!frame) return;
    COVPrfVelmor* prefs = GetPrefs();
    // The gutter is taken off twice, once around the whole area and once around each frame. With
    // 800 wide, two columns and a gutter of 4, a sector is (800 - 8) / 2 = 396 wide. The frames
    // then run from 8 to 396 and from 404 to 792, with 8 free at both edges and between them.
    const int g = prefs ? prefs->GetAppletGutter() : 0;
    const unsigned width = static_cast<unsigned>(m_rectSectors.right - m_rectSectors.left - 2 * g);
    const unsigned height = static_cast<unsigned>(m_rectSectors.bottom - m_rectSectors.top - 2 * g);
    const int w = static_cast<int>(width / static_cast<unsigned>(m_nColumns));
    const int h = static_cast<int>(height / static_cast<unsigned>(m_nRows));
    const OVRect& s = frame->m_rectSector;
    rect.left = g + w * s.left;
    rect.top = g + h * s.top;
    // The sector's right and bottom are inclusive, hence the + 1: a frame with left 0 and right 1
    // covers two columns.
    rect.right = g + w * (s.right + 1);
    rect.bottom = g + h * (s.bottom + 1);
    const int share = frame->m_nWidthShare;
    // The share counts sixths of the frame's column and applies only to a frame lying wholly in
    // column 0 or column 1. With share 3, a right edge of 400 moves in to 200, and in the other
    // column a left edge of 400 moves to 600. A share of 6 changes nothing.
    if (share > 0 && s.left == 0 && s.right == 0) rect.right -= ((6 - share) * rect.right) / 6;
    if (share > 0 && s.left == 1 && s.right == 1) rect.left += ((6 - share) * rect.left) / 6;
    rect.left += g;
    rect.top += g;
    rect.right -= g;
    rect.bottom -= g;
    if (m_bRightToLeft) {
        const int areaWidth = m_rectSectors.right - m_rectSectors.left;
        // Mirrors the finished rectangle within the area, gutters included: 8 to 396 in a width of
        // 800 becomes 404 to 792. The new left edge is held in a variable because the new right
        // edge still needs the old left one.
        const int left = areaWidth - rect.right;
        rect.right = areaWidth - rect.left;
        rect.left = left;
    }
}

// Places a frame and the partners of its toggle group in the same rectangle, the frame shown and
// the partners hidden. ToggleFrame does not move the frame it brings up, so a partner must already
// have its place from here.
void COVFrameMgr::PositionFrame(COVFrame* frame, int resizing) {
    if (!frame) return;
    ovui::Rect rect;
    GetFramePosition(frame, rect);
    auto place = [&](COVFrame* applet, int cmd) {
        ovui::Size size{rect.right - rect.left, rect.bottom - rect.top};
        applet->SizeToFit(size, resizing, 1);
        applet->MoveWindow(rect, 0);
        applet->ShowWindow(cmd);
        applet->UpdateWindow();
        applet->CalculateAndSetWorkSetSize();
    };
    place(frame, ovui::SW_SHOW);
    RaiseChild(frame->GetChildFrame());
    // m_toggleGroups runs parallel to m_frames: the group at an index belongs to the frame at the
    // same index. A frame that is not live, or has no group, has no partners to place.
    const int index = LiveIndex(frame);
    if (index < 0 || static_cast<size_t>(index) >= m_toggleGroups.size() || !m_toggleGroups[index]) return;
    for (COVFrame* partner : *m_toggleGroups[index])
        if (partner != frame) place(partner, ovui::SW_HIDE);
}

void COVFrameMgr::Resize() {
    if (!m_bViewReady) return;
    // The sectors come first, because PositionFrame computes every rectangle from them.
    CalculateSectors();
    for (COVFrame* frame : m_frames) {
        if (!frame) continue;
        PositionFrame(frame, 1);
        frame->NotifyNewData();
    }
    if (ovui::Window* main = GetMainWnd()) {
        main->invalidate();
        main->updateWindow();
    }
}

// --- Toggle groups -----------------------------------------------------------------------------

int COVFrameMgr::LiveIndex(const COVFrame* frame) const {
    if (!frame) return -1;
    // m_frames holds the live frame of each place. A partner that is toggled away is not found and
    // gives -1, like null.
    auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    return it == m_frames.end() ? -1 : static_cast<int>(it - m_frames.begin());
}

int COVFrameMgr::CanToggleFrame(COVFrame* frame, int) const {
    const bool anyGroup = std::any_of(m_toggleGroups.begin(), m_toggleGroups.end(), [](const auto& g) { return g != nullptr; });
    const int index = LiveIndex(frame);
    return anyGroup && index >= 0 && static_cast<size_t>(index) < m_toggleGroups.size() && m_toggleGroups[index] ? 1 : 0;
}

int COVFrameMgr::ToggleFrame(COVFrame* frame, int type, const char* appletName, int activate) {
    // 1.
    if (!CanToggleFrame(frame, type)) return 0;
    // The index stays valid through the whole toggle: the target takes the frame's slot below, so
    // the same group is found again for the new live frame.
    const int index = LiveIndex(frame);
    const std::vector<COVFrame*>& group = *m_toggleGroups[index];
    // 2.
    auto self = std::find(group.begin(), group.end(), frame);
    COVFrame* target = nullptr;
    // Types 0 and 2 go forward, 3 goes by name and any other type goes back. In a group A, B, C
    // with C live, type 0 beeps and stays, type 2 wraps round to A, and going back gives B. Only
    // type 2 wraps.
    if (type == 0 || type == 2) {
        auto next = self == group.end() ? group.end() : self + 1;
        if (next == group.end()) {
            if (type == 0) {
                ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
                return 0;
            }
            next = group.begin();
        }
        target = *next;
    } else if (type == 3) {
        const std::string name = appletName ? appletName : "";
        auto named = std::find_if(group.begin(), group.end(), [&](COVFrame* f) { return f->GetName() == name; });
        if (named == group.end()) return 0;
        target = *named;
    } else {
        if (self == group.end() || self == group.begin()) {
            ovui::Prompt::instance().beep(ovui::MB_ICONEXCLAMATION);
            return 0;
        }
        target = *(self - 1);
    }
    // 3.
    if (activate && m_pActiveFrame && m_pActiveFrame->GetBusComp() != target->GetBusComp()) {
        if (!m_pActiveFrame->SetFrameActive(0, nullptr)) return 0;
        m_pActiveFrame = nullptr;
    }
    // 4.
    frame->ShowWindow(ovui::SW_HIDE);
    frame->SetVisible(0);
    // The swap is made before the target is activated, so calls that come back during activation
    // find the target among the live frames.
    m_frames[index] = target;
    target->SetVisible(1);
    // 5.
    if (activate)
        MdiActivate(target->GetChildFrame());
    else
        RaiseChild(target->GetChildFrame());
    // 6.
    COVBusComp* bc = target->GetBusComp();
    // While the component is taking a query, the target shows the query being entered instead of
    // being filled with records. It is shown only after that.
    if (bc && bc->IsInQueryState())
        target->NotifyNewQuerySpec();
    else
        target->Populate();
    target->ShowWindow(ovui::SW_SHOW);
    return 1;
}

int COVFrameMgr::ToggleFrameDynamic(COVFrame* frame) {
    // 1.
    if (!m_bDynamicToggles || !frame || !frame->GetBaseFrame() || !m_pModel) return 0;
    COVFrame* base = frame->GetBaseFrame();
    // The new frame is activated only if the old one was active, so a toggle caused by data
    // elsewhere does not take the user's place.
    const int activate = frame == m_pActiveFrame ? 1 : 0;
    // 2.
    COVUdfFrame* def = nullptr;
    if (m_pModel->GetFrameDef(base->GetName(), def) || !def) return 0;
    const CStringArray applets = def->m_toggleApplets, fields = def->m_toggleFields, values = def->m_toggleValues;
    // The three lists form rows: applet, field and value at one index belong together. Lists of
    // different length cannot be matched up, so nothing is toggled.
    if (applets.size() != fields.size() || fields.size() != values.size()) return 0;
    // 3.
    COVBusComp* bc = frame->GetBusComp();
    for (size_t i = 0; i < applets.size(); ++i) {
        std::string value;
        // The first row whose field holds the row's value wins. With values "A" and "B" on the
        // same field and applets X and Y, a record holding "B" brings up Y. A field that cannot be
        // read counts as no match.
        if (!bc || bc->FieldValue(fields[i], value) != 0 || value != values[i]) continue;
        // If the right applet is already live, stopping here avoids hiding and filling it again.
        if (applets[i] == frame->GetName()) return 0;
        return ToggleFrame(frame, 3, applets[i].c_str(), activate);
    }
    // 4.
    if (frame != base) return ToggleFrame(frame, 3, base->GetName().c_str(), activate);
    return 0;
}

// --- Focus -----------------------------------------------------------------------------------

void COVFrameMgr::FrameHasFocus(COVFrame* frame) {
    // 1.
    if (!frame || !m_bViewReady || frame == m_pActiveFrame || m_bInFrameHasFocus) return;
    m_bInFrameHasFocus = 1;
    // 2.
    if (!m_pActiveFrame || m_pActiveFrame->SetFrameActive(0, frame)) {
        m_pActiveFrame = frame;
        MdiActivate(frame->GetChildFrame());
        frame->SetFrameActive(1, frame);
    } else if (!m_pAsyncErrorFrame) {
        // 3.
        ActivateFrameAsync(m_pActiveFrame);
    }
    m_bInFrameHasFocus = 0;
}

void COVFrameMgr::FocusOnFirstFrame() {
    if (m_frames.empty() || !m_frames.front()) return;
    // The main window is activated first, then the first applet's child frame within it.
    if (ovui::Window* main = GetMainWnd()) main->activate();
    COVFrame* first = m_frames.front();
    MdiActivate(first->GetChildFrame());
    // The activation may have given the focus to one of the applet's own windows (a list's grid),
    // which keeps it.
    const ovui::Window* focus = ovui::Window::focus();
    if (!focus || (focus != first && !focus->isChild(first))) first->setFocus();
    // A child frame that was already the active one (a view of one applet, shown while it was
    // built) reports no activation: the applet is made the active one here.
    if (m_pActiveFrame != first) FrameHasFocus(first);
}

// --- Fonts -----------------------------------------------------------------------------------

void COVFrameMgr::CreateFonts(int uniform) {
    // 1.
    const bool small = m_bSmallScreen != 0;
    // Reads a font from its configuration text. For the main and data fonts, a specification
    // marked as default gets 8 points on a small screen and 10 otherwise. Title and chart fonts
    // keep the size they were read with.
    auto read = [&](COVFontSpec& spec, const std::string& text, bool sized) {
        spec = text.c_str();
        if (sized && spec.m_isDefault) spec.m_pointSize = small ? 8 : 10;
    };
    const std::string none;
    COVProductConfig* c = m_pProductConfig;
    read(m_mainFontSpec, c ? (small ? c->m_smallFont : c->m_largeFont) : none, true);
    read(m_dataFontSpec, c ? (small ? c->m_smallDataFont : c->m_largeDataFont) : none, true);
    read(m_titleFontSpec, c ? c->m_appletTitleFont : none, false);
    read(m_chartFontSpec, c ? c->m_defaultChartFont : none, false);
    // 2.
    m_fonts.clear();
    // The old fonts are destroyed here, so pointers from GetFont, GetDataFont and GetTitleFont are
    // no longer valid after a rebuild and must be fetched again.
    for (auto& font : m_dataFonts) font.reset();
    m_titleFont.reset();
    // 3, 4.
    const int p = m_mainFontSpec.m_pointSize;
    for (int i = 0; i < 3; ++i) {
        // With a main font of 10 points the three sizes are 8, 10 and 12, or 8 for all three when
        // uniform. The data fonts take their points from the main font's size too.
        const int points = uniform ? p - 2 : p - 2 + 2 * i;
        m_fonts[i * 2] = std::make_unique<ovui::Font>(SpecAt(m_mainFontSpec, points, 0));
        // For each size the plain font is at the even index and the bold one at the odd index
        // after it, which is how GetFont computes its index.
        m_fonts[i * 2 + 1] = std::make_unique<ovui::Font>(SpecAt(m_mainFontSpec, points, ovui::FW_BOLD));
        m_dataFonts[i] = std::make_unique<ovui::Font>(SpecAt(m_dataFontSpec, points, 0));
    }
    // 5.
    m_titleFont = std::make_unique<ovui::Font>(SpecAt(m_titleFontSpec, m_titleFontSpec.m_pointSize, 0));
    // The choice is remembered because the getters pass it on when they build the fonts on first
    // use.
    m_bUniformFont = uniform ? 1 : 0;
}

void COVFrameMgr::SetUniformFont(int on) { CreateFonts(on); }

const ovui::Font* COVFrameMgr::GetFont(int sizeIndex, int bold) {
    if (m_fonts.empty()) CreateFonts(m_bUniformFont);
    // An index outside 0 to 2 is moved to the nearest end, so asking for size 7 gives the largest
    // font.
    sizeIndex = std::clamp(sizeIndex, 0, 2);
    return m_fonts[sizeIndex * 2 + (bold ? 1 : 0)].get();
}

const ovui::Font* COVFrameMgr::GetDataFont(int sizeIndex) {
    if (m_fonts.empty()) CreateFonts(m_bUniformFont);
    return m_dataFonts[std::clamp(sizeIndex, 0, 2)].get();
}

const ovui::Font* COVFrameMgr::GetTitleFont() {
    if (m_fonts.empty()) CreateFonts(m_bUniformFont);
    return m_titleFont.get();
}

COVPrfVelmor* COVFrameMgr::GetPrefs() {
    // Made on first use, and only once there is a model: until then callers get null and must test
    // for it. The manager keeps ownership.
    if (!m_pPrefs && m_pModel) m_pPrefs = std::make_unique<COVPrfVelmor>(this);
    return m_pPrefs.get();
}

// --- Preferences -------------------------------------------------------------------------------

int COVFrameMgr::LoadPreferences() {
    if (!m_pModel || !GetPrefs()) return 0;
    std::string file;
    // Here a result other than 0 means success, unlike the model's definition lookups, where it
    // means failure.
    if (m_pModel->LoadPreferences(&file)) return 1;
    SetErrorMsg(kMsgPrefsNotLoaded, file.c_str());
    ProcessError();
    return 0;
}

int COVFrameMgr::SavePreferences() {
    // Having nothing to save counts as success, so a 0 from here means that the model's save
    // failed.
    if (!m_pModel || !m_pModel->IsPrefsDirty()) return 1;
    if (COVPrfVelmor* prefs = GetPrefs()) prefs->SetSearchPropsArchived(1);
    return m_pModel->SavePreferences();
}

void COVFrameMgr::SaveFramePreferences() {
    if (m_strViewName.empty()) return;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        COVFrame* live = m_frames[i];
        if (i < m_toggleGroups.size() && m_toggleGroups[i])
            for (COVFrame* partner : *m_toggleGroups[i])
                if (partner != live) partner->SaveFramePreference();
        if (live) live->SaveFramePreference();
    }
}
