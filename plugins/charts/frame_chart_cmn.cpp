/*
 * Carries the shared behaviour of a chart applet: it reads the chart definition, finds the buttons
 * and pick lists, decides when to compute, lays out the plot, maximises and prints. DeclareFrame
 * takes the charted fields from the definition and activates them; InitializeFrame fills the
 * control map that GetControl reads, so an unregistered control is simply null. A data
 * notification is dropped, handed to the applet base, noted in m_bRecomputeNeeded, or leads
 * through DoCompute to the subclass's Compute. The computing flag, the pixels per inch and the
 * screen scale are shared by all charts of the process.
 */
#include "plugins/charts/frame_chart_cmn.h"

#include <algorithm>
#include <cstdio>

#include "common/datum.h"
#include "common/number_value.h"
#include "common/udf_applet.h"
#include "common/udf_font.h"
#include "datamgr/model/model_phys_def.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/busobj/bus_obj.h"
#include "platform/core/text.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/font.h"
#include "platform/ui/painter.h"
#include "platform/ui/printer.h"
#include "platform/ui/workspace.h"
#include "platform/ui/system.h"
#include "plugins/charts/chart_def.h"
#include "plugins/charts/chart_lov.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/prf_velmor.h"
#include "uiframe/shell/udf_loader.h"

OV_IMPLEMENT_DYNAMIC(COVFrameChartCmn, COVFrame)

int COVFrameChartCmn::m_bComputing = 0;
// 1 means not measured yet; AdjustFontSize replaces it with the main window's vertical resolution.
int COVFrameChartCmn::m_iYPixPerInch = 1;

namespace {

// NotifyNewData presets its row to this value, so a successful GetActiveRow that leaves the row
// untouched also counts as having no active row.
constexpr uint16_t kNoActiveRow = 0xFFFF;
// Sizes are in pixels, except kHeaderPoints, which is in points, and kHeaderLines, which is a
// count.
constexpr int kButtonSide = 21, kRowHeight = 21, kPlotGap = 5, kRestoreGap = 33, kTypeMinWidth = 50,
              kTypeWidth = 100, kCompactHeight = 120, kHeaderPoints = 8, kHeaderLines = 4;
// Whether the screen's scale was measured (PreAdjustFontSize keeps it for the process).
double g_screenScale = 0;

// The controls every chart applet registers: name, window class.
struct ChartControl {
    uint16_t name, cls;
};
// InitializeFrame registers these pairs. kCtlPickRow is not among them, which is why onSize looks
// that window up by its name instead of through GetControl.
constexpr ChartControl kChartControls[] = {
    {COVFrameChartCmn::kCtlRestore, COVFrameChartCmn::kClassButton},
    {COVFrameChartCmn::kCtlMaximize, COVFrameChartCmn::kClassButton},
    {COVFrameChartCmn::kCtlXPick, COVFrameChartCmn::kClassCombo},
    {COVFrameChartCmn::kCtlXLabel, COVFrameChartCmn::kClassStatic},
    {COVFrameChartCmn::kCtlTypePick, COVFrameChartCmn::kClassCombo},
    {COVFrameChartCmn::kCtlTypeLabel, COVFrameChartCmn::kClassStatic},
    {COVFrameChartCmn::kCtlFunctionPick, COVFrameChartCmn::kClassCombo},
    {COVFrameChartCmn::kCtlFunctionLabel, COVFrameChartCmn::kClassStatic},
    {COVFrameChartCmn::kCtlSeriesPick, COVFrameChartCmn::kClassCombo},
    {COVFrameChartCmn::kCtlSeriesLabel, COVFrameChartCmn::kClassStatic},
};

// Only the first name of a comma-separated list is charted: "Region, Country" gives "Region". A
// list without items gives an empty name, which the callers treat as no field.
std::string FirstItem(const std::string& list) {
    std::vector<std::string> items;
    COVChartText::SubdivideString(list, items, ',');
    return items.empty() ? std::string() : std::string(ov::Trim(items[0]));
}

}  // namespace

COVFrameChartCmn::COVFrameChartCmn() = default;

// The subclass part is already gone here, so a virtual call from this body reaches this class's
// version at most. The cache is emptied while the component is still attached.
COVFrameChartCmn::~COVFrameChartCmn() {
    ClearCache();
    if (m_pBusComp) RemoveBusComp(0);
}

// --- Definition -------------------------------------------------------------------------------------

int COVFrameChartCmn::DeclareFrame(COVUdfFrame* def) {
    // Kept before anything else because GetUdfChart falls back to it when the model has no
    // definition under this applet's name.
    m_pDef = def;
    const int declared = COVFrame::DeclareFrame(def);
    if (m_pFrameMgr && m_pFrameMgr->HasPrefs())
        if (COVPrfVelmor* prefs = m_pFrameMgr->GetPrefs()) m_bkColor = ovui::Color{prefs->GetFrameOtherBkColor(0)};
    if (COVUdfChart* chart = GetUdfChart()) {
        m_bCurrentRecordOnly = IsTrueValue(ovchart::ChartCurrentRecordOnly(*chart).c_str());
        // Has to run before the loop below, since it fills m_fieldsToActivate.
        // NotifyNewData(field) later uses the same list to tell charted fields from others.
        InitCmnTranslations(*chart);
        if (m_pBusComp)
            for (const std::string& field : m_fieldsToActivate) m_pBusComp->ActivateField(field, "", "");
    }
    // The base's result is returned as it is; a definition without a chart is not a failure here.
    return declared;
}

// The model's definition, found by applet name, wins over the one given to DeclareFrame. The
// default elements are added to the definition itself on each call, not to a copy. The definition
// keeps ownership of the returned chart, and callers must expect null.
COVUdfChart* COVFrameChartCmn::GetUdfChart() {
    COVUdfFrame* def = nullptr;
    if (m_pFrameMgr && m_pFrameMgr->m_pModel && !m_strName.empty()) m_pFrameMgr->m_pModel->GetFrameDef(m_strName, def);
    if (!def) def = m_pDef;
    if (!def || !def->m_chart) return nullptr;
    ovchart::AddDefaultElements(*def->m_chart);
    return def->m_chart.get();
}

// The three field names are replaced on each call, but m_fieldsToActivate only grows. A field used
// twice, say as category and as series, enters that list once, so it is activated once.
void COVFrameChartCmn::InitCmnTranslations(const COVUdfChart& chart) {
    m_strXField = FirstItem(chart.m_categoryField);
    m_strSeriesField = FirstItem(chart.m_seriesField);
    m_strYField = FirstItem(chart.m_dataPointField);
    SubdivideString(chart.m_picklistFunctions, m_functionPicks, ',');
    for (const std::string* field : {&m_strXField, &m_strSeriesField, &m_strYField})
        if (!field->empty() && std::find(m_fieldsToActivate.begin(), m_fieldsToActivate.end(), *field) ==
                                   m_fieldsToActivate.end())
            m_fieldsToActivate.push_back(*field);
}

// Returns 0 for an axis outside 0 to 3, without a message, and for a bad list of values or range,
// after showing the offending text. Other outcomes of ReadAxisSettings count as read. MakeLov is
// passed in as a callback because loading a list needs this applet's frame manager.
int COVFrameChartCmn::GetCmnAxisInfo(const COVUdfChartElement& element, int axis, int singleAllowed) {
    if (axis < 0 || axis > 3) return 0;
    const uint16_t message = ovchart::ReadAxisSettings(element, m_axes[axis], singleAllowed,
                                                       [this](const std::string& spec) { return MakeLov(spec); });
    if (message == ovchart::kMsgBadLov) {
        SetSimpleError(nullptr, message, ovchart::ElementLovSpec(element).c_str(), nullptr);
        return 0;
    }
    if (message == ovchart::kMsgBadRange) {
        SetSimpleError(nullptr, message, ovchart::ElementRange(element).c_str(), ovchart::kRangeExample);
        return 0;
    }
    return 1;
}

int COVFrameChartCmn::MakeLov(const std::string& spec) {
    if (!m_pFrameMgr) return 0;
    const std::string language = m_pFrameMgr->m_pModel ? m_pFrameMgr->m_pModel->GetLovLanguage() : std::string();
    if (Lov::MakeLov(spec, m_pFrameMgr->m_pBusObj, language, *m_pFrameMgr)) return 1;
    m_pFrameMgr->ProcessError();
    return 0;
}

// --- Controls -------------------------------------------------------------------------------------

int COVFrameChartCmn::InitializeFrame() {
    // A chart changes no records.
    m_bNoDelete = m_bNoInsert = m_bNoMerge = m_bNoUpdate = 1;
    // Without a window or a parent this still reports success, but neither the base initialisation
    // nor the registration below runs, so the control map stays empty and GetControl returns null.
    if (!ovui::Window::isWindow(id()) || !parent()) return 1;
    if (!COVFrame::InitializeFrame()) return 0;
    for (const ChartControl& c : kChartControls) RegisterControl(c.name, c.cls);
    return 1;
}

// The result 0 says only that both ids have texts; it does not promise that a control was found.
// An item with the right name but another window class is passed over and the search goes on. The
// map only borrows the item from m_fieldItems.
int COVFrameChartCmn::RegisterControl(uint16_t nameId, uint16_t classId) {
    if (!nameId || !classId) return -1;
    const std::string& name = GetLocalString(nameId);
    const std::string& cls = GetLocalString(classId);
    if (name.empty() || cls.empty()) return -1;
    for (COVFieldItem* item : m_fieldItems) {
        if (item->m_strControlName != name) continue;
        ovui::Window* window = GetFieldItemWnd(item);
        if (window && SameClassName(window->className(), cls)) {
            m_mapControls[name] = item;
            break;
        }
    }
    return 0;
}

COVFieldItem* COVFrameChartCmn::GetControlFieldItem(uint16_t nameId) const {
    auto it = m_mapControls.find(GetLocalString(nameId));
    return it == m_mapControls.end() ? nullptr : it->second;
}

ovui::Window* COVFrameChartCmn::GetControl(uint16_t nameId) const {
    COVFieldItem* item = GetControlFieldItem(nameId);
    return item ? GetFieldItemWnd(item) : nullptr;
}

// The pairs alternate stored value and display text. Trailing pairs with an empty text are cut
// off, while empty texts before the last filled one stay as rows: with texts "Sum", "", "Average",
// "" the last index is 5 and three rows are added. If no text is filled, the combo box and its
// label are left exactly as they were.
void COVFrameChartCmn::PopulateComboBox(uint16_t comboId, uint16_t labelId, const std::vector<std::string>& pairs,
                                        const char* selectedValue, int selectedPosition) {
    int last = -1;
    for (size_t i = 1; i < pairs.size(); i += 2)
        if (!pairs[i].empty()) last = static_cast<int>(i);
    if (last < 0) return;
    auto* combo = dynamic_cast<ovui::ComboBox*>(GetControl(comboId));
    if (!combo) return;
    combo->resetContent();
    combo->show(ovui::SW_SHOW);
    if (ovui::Window* label = GetControl(labelId)) label->show(ovui::SW_SHOW);
    int selected = -1;
    for (int i = 1; i <= last; i += 2) {
        // The selection uses the index that addString returns, not the pair number, because a
        // sorting list may insert the text elsewhere.
        const int at = combo->addString(pairs[static_cast<size_t>(i)]);
        const int pair = i / 2;
        // A non-empty selectedValue takes precedence and its first match wins. If it matches
        // nothing, selectedPosition is not tried and the selection stays at -1, which leaves no
        // row selected. Positions count pairs, so index 5 is position 2.
        if (selectedValue && *selectedValue) {
            if (selected < 0 && pairs[static_cast<size_t>(i - 1)] == selectedValue) selected = at;
        } else if (pair == selectedPosition) {
            selected = at;
        }
    }
    combo->setCurSel(selected);
}

// A value that is not listed is displayed as itself, so the caller always has a text. A stored
// value without a partner at the end of the list is skipped.
void COVFrameChartCmn::GetStrXlation(const std::vector<std::string>& pairs, const std::string& value,
                                     std::string& display) {
    display = value;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i] == value) {
            display = pairs[i + 1];
            return;
        }
}

// The reverse of GetStrXlation, but strict: an unlisted text clears value and returns -1 instead
// of passing through. With duplicate display texts the first pair decides.
int COVFrameChartCmn::GetStrUnxlated(const std::vector<std::string>& pairs, const std::string& display,
                                     std::string& value) {
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i + 1] == display) {
            value = pairs[i];
            return 0;
        }
    value.clear();
    return -1;
}

// --- Messages -------------------------------------------------------------------------------------

void COVFrameChartCmn::SetInvalidPropError(uint16_t message, const char* propertyText, const char* allowed,
                                           int isProperty, COVObjectBase* source) {
    if (!m_pFrameMgr) return;
    // The order of the parameters is fixed by position, so a null property text is sent as an
    // empty string instead of being left out. Only the allowed list is optional, and its presence
    // chooses the message that has room for it.
    CStringArray parameters{GetLocalString(isProperty ? kWordProperty : kWordSetting), GetLocalString(message),
                            propertyText ? propertyText : ""};
    if (allowed) parameters.push_back(allowed);
    m_pFrameMgr->SetErrorMsg(allowed ? kMsgInvalidWithList : kMsgInvalid, parameters, source);
    m_pFrameMgr->ProcessError();
}

void COVFrameChartCmn::SetSimpleError(uint16_t message) { SetSimpleError(nullptr, message, nullptr, nullptr); }

// Returns -1 in every case, so a caller can return the call itself as its failure. Null parameters
// are dropped, not sent empty: a second without a first would become the message's first
// parameter.
int COVFrameChartCmn::SetSimpleError(COVObjectBase* source, uint16_t message, const char* first, const char* second) {
    if (!m_pFrameMgr) return -1;
    CStringArray parameters;
    if (first) parameters.push_back(first);
    if (second) parameters.push_back(second);
    m_pFrameMgr->SetErrorMsg(message, parameters, source);
    m_pFrameMgr->ProcessError();
    return -1;
}

// --- Values ---------------------------------------------------------------------------------------

COVDatum* COVFrameChartCmn::GetDatum(const std::string& field) {
    if (!m_pBusComp || !m_pFrameMgr || field.empty()) return nullptr;
    COVField* def = nullptr;
    if (!m_pBusComp->GetFieldDef(field, def) || !def) return nullptr;
    const int type = def->GetDataType();
    // The datum is chosen by the field's data type. Only for a currency field is it loaded with
    // the component's value here; for other types the caller gets it without that step.
    COVDatum* datum = m_pFrameMgr->GetDatum(type);
    if (datum && type == DTYPE_CURRENCY) m_pBusComp->FieldValue(field, *datum);
    return datum;
}

void COVFrameChartCmn::FormatStr(COVDatum* value, const std::string& text, const char* format, std::string& out,
                                 int whole) const {
    // A count has no fraction, so the count function forces whole numbers whatever the caller
    // passes.
    COVChartText::FormatStr(value, text, format, out, whole || m_nYFunction == ovchart::kFnCount);
}

void COVFrameChartCmn::Dbl2Str(double value, std::string& out) {
    COVNumber number;
    number = value;
    number.GetAsString(out);
}

// The buffer is shared by all calls, so the text must be used or copied before the next one. The
// longest value, -2147483648, needs 12 of the 16 bytes with its terminator.
const char* COVFrameChartCmn::Int2Str(int value) {
    static char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

int COVFrameChartCmn::AdjustFontSize(int points) {
    if (points <= 0) return points;
    // Measured once per process. Without a main window, or when it reports no resolution, the
    // value stays 1 and the next call measures again.
    if (m_iYPixPerInch == 1) {
        ovui::Window* main = m_pFrameMgr ? m_pFrameMgr->GetMainWnd() : nullptr;
        const int measured = main ? main->logicalDpiY() : 0;
        m_iYPixPerInch = measured > 0 ? measured : 1;
    }
    return PointsToPixels(points, m_iYPixPerInch);
}

int COVFrameChartCmn::PreAdjustFontSize(int points, int grow) const {
    // Sizes of 6 points and below are left alone. For larger ones the first chart to get here
    // fixes the screen scale for all later ones; 0 marks it as not measured.
    if (points <= 6) return points;
    if (g_screenScale == 0) g_screenScale = ScreenScale(m_pFrameMgr ? m_pFrameMgr->m_nScreenHeight : 0);
    return ScaleFontSize(points, grow, g_screenScale, m_bCompact, m_bMaximized);
}

// --- Computing ------------------------------------------------------------------------------------

int COVFrameChartCmn::DoCompute() {
    // The flag is static, so while one chart computes, the data notifications that test it are
    // ignored in every chart applet, including those that the computation itself sets off. It must
    // be reset on each way out.
    m_bComputing = 1;
    const int result = Compute();
    // Only a successful Compute ends the first full compute, whereas the stale mark below is
    // cleared whatever the result.
    if (result) m_bFirstFullCompute = 0;
    m_bComputing = 0;
    m_bRecomputeNeeded = 0;
    return result;
}

// With clearCache 0 the chart is computed again over the data already cached, which suits a change
// that needs no new records. The wait cursor lasts until the function returns, so it covers the
// repaint too.
void COVFrameChartCmn::DoneWithUserChange(int clearCache) {
    ovui::WaitCursor wait;
    if (clearCache) ClearCache();
    DoCompute();
    UpdateWindow();
}

int COVFrameChartCmn::IgnoreNotifyExecute() const {
    // While the first compute is pending, an executed query is ignored, since NotifyNewData()
    // starts that one. The cast is needed because IsEverythingOK is a non-const virtual, so an
    // override may change the object.
    return !const_cast<COVFrameChartCmn*>(this)->IsEverythingOK() || m_bComputing || m_bFirstCompute;
}

// Returns 1 once in the applet's life. Without a chart the flag is kept, so a later call can still
// be the first.
int COVFrameChartCmn::FirstCompute(COVUdfChart* chart) {
    if (!m_bFirstCompute || !chart) return 0;
    m_bFirstCompute = 0;
    // Maximize is offered only if Restore exists too, as there would be no button back otherwise,
    // and only if the applet does not already fill the view.
    if (GetControl(kCtlMaximize) && GetControl(kCtlRestore)) {
        ovui::Rect own, full;
        GetSectorRects(own, full);
        if (!(own.left == full.left && own.top == full.top && own.right == full.right && own.bottom == full.bottom))
            GetControl(kCtlMaximize)->show(ovui::SW_SHOW);
    }
    return 1;
}

void COVFrameChartCmn::Populate() {
    if (m_bPopulated) return;
    // Set before the base call, so a nested call during the population returns at once.
    m_bPopulated = 1;
    COVFrame::Populate();
}

void COVFrameChartCmn::NotifyNewData() {
    if (!m_bVisible || m_bComputing || !m_pBusComp) return;
    uint16_t row = kNoActiveRow;
    // Without an active row there is no record to follow, so the event is handled like an executed
    // query, with all the conditions of IgnoreNotifyExecute.
    if (m_pBusComp->GetActiveRow(m_nRegistration, row) != 0 || row == kNoActiveRow) {
        NotifyExecute();
        return;
    }
    // The first arrival of data populates the applet and computes without clearing the cache.
    // After that, a new active row matters only if the first compute is still pending or the chart
    // shows just the current record; a chart over all records is left as it is.
    if (!m_bPopulated) {
        Populate();
        if (IsEverythingOK()) DoCompute();
    } else if ((m_bFirstCompute && IsEverythingOK()) || m_bCurrentRecordOnly) {
        ClearAndCompute();
    }
}

void COVFrameChartCmn::NotifyNewData(const char* field) {
    if (m_bComputing || !field) return;
    if (std::find(m_fieldsToActivate.begin(), m_fieldsToActivate.end(), field) == m_fieldsToActivate.end()) return;
    // A chart over many records is only marked stale, so editing several charted fields does not
    // compute it after each one. A current-record chart is computed at once, unless its first
    // compute is still to come.
    if (!m_bCurrentRecordOnly || m_bFirstCompute) {
        m_bRecomputeNeeded = 1;
        return;
    }
    ClearAndCompute();
}

void COVFrameChartCmn::NotifyExecute() {
    if (IgnoreNotifyExecute()) return;
    ClearAndCompute();
}

void COVFrameChartCmn::NotifyNewRecord(int position) {
    COVFrame::NotifyNewRecord(position);
    // The mark is set even when the applet is not visible; unlike most of the other notifications,
    // this one has no such test.
    if (!m_bCurrentRecordOnly) m_bRecomputeNeeded = 1;
}

void COVFrameChartCmn::NotifyDeleteRecord(int first, int other) {
    if (!m_bVisible) return;
    // A chart over all records only notes that it is stale and does not pass the deletion on to
    // the applet base.
    if (m_bCurrentRecordOnly) COVFrame::NotifyDeleteRecord(first, other);
    else m_bRecomputeNeeded = 1;
}

void COVFrameChartCmn::NotifyNewActiveRow() {
    if (m_bVisible) COVFrame::NotifyNewActiveRow();
}

void COVFrameChartCmn::NotifyScrollData(int rows) {
    if (m_bVisible) COVFrame::NotifyScrollData(rows);
}

uint16_t COVFrameChartCmn::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    // OnMaxMinChange is a toggle, so the test of m_bMaximized is what keeps a repeated Maximize or
    // Restore from reversing itself. Both names count as handled even when nothing changes.
    if (name && GetLocalString(kMethodMaximize) == name) {
        if (!m_bMaximized) OnMaxMinChange();
        return 0;
    }
    if (name && GetLocalString(kMethodRestore) == name) {
        if (m_bMaximized) OnMaxMinChange();
        return 0;
    }
    // With any number of arguments other than one, the call falls through to the applet base.
    if (name && GetLocalString(kMethodPickFunction) == name && args.size() == 1) {
        const std::string value = args[0];
        OnPickFunctionChange(&value, 1);
        return 0;
    }
    return COVFrame::DoInvokeMethod(name, args, result);
}

// --- Maximising and layout ------------------------------------------------------------------------

void COVFrameChartCmn::GetSectorRects(ovui::Rect& own, ovui::Rect& full) {
    own = full = {};
    if (!m_pFrameMgr) return;
    m_pFrameMgr->GetFramePosition(this, own);
    // The whole area: this applet's position over every sector of the view.
    const OVRect sector = m_rectSector;
    // GetFramePosition works from the applet's own sector and width share, so both are swapped for
    // the whole grid during the second call and then put back; no return may be added in between.
    // A view of 2 columns and 3 rows gives the sector {0, 0, 1, 2}, and the max calls keep an
    // empty grid at 0 instead of -1.
    const int share = m_nWidthShare;
    m_rectSector = {0, 0, std::max(0, m_pFrameMgr->m_nColumns - 1), std::max(0, m_pFrameMgr->m_nRows - 1)};
    m_nWidthShare = 0;
    m_pFrameMgr->GetFramePosition(this, full);
    m_rectSector = sector;
    m_nWidthShare = share;
}

void COVFrameChartCmn::OnMaxMinChange() {
    ovui::Window* maximize = GetControl(kCtlMaximize);
    ovui::Window* restore = GetControl(kCtlRestore);
    // Both buttons are required before anything moves, so the applet cannot end up maximised
    // without a way back.
    if (!maximize || !restore || !parent() || !m_pFrameMgr || !m_pFrameMgr->GetMainWnd()) return;
    ovui::Rect own, full;
    GetSectorRects(own, full);
    ovui::Size title{};
    if (m_bMaximized) {
        // The normal place is worked out afresh from the sectors, not remembered from before
        // maximising.
        MoveWindow(own, 1);
        SizeFrameTitle(title);
        maximize->show(ovui::SW_SHOW);
        restore->show(ovui::SW_HIDE);
        m_bMaximized = 0;
        return;
    }
    // An applet that already fills the view stays in the normal state, with its buttons unchanged.
    if (own.left == full.left && own.top == full.top && own.right == full.right && own.bottom == full.bottom) return;
    MoveWindow(full, 1);
    SizeFrameTitle(title);
    ovui::Window* top = GetChildFrame() ? static_cast<ovui::Window*>(GetChildFrame()) : this;
    // Changes the stacking order only, so that the enlarged applet lies above its neighbours. If a
    // child frame exists, that is the window to raise.
    top->setWindowPos(ovui::InsertAfter(ovui::InsertAfter::Top), {}, ovui::SWP_NOMOVE | ovui::SWP_NOSIZE);
    maximize->show(ovui::SW_HIDE);
    restore->show(ovui::SW_SHOW);
    m_bMaximized = 1;
}

COVFrameChartCmn::Layout COVFrameChartCmn::ComputeLayout(const ovui::Rect& client, const ovui::Rect* typePick,
                                                         int typeDroppedHeight, const ovui::Rect* pickRow,
                                                         bool hasRestore, bool rightToLeft) {
    // The top row is taken from the type list, else the pick row, else a 21 pixel square at the
    // origin. Example, left to right: client {0, 0, 400, 300} and type list {250, 4, 350, 25} give
    // the plot {5, 30, 394, 295} and the button {379, 4, 400, 25}.
    Layout out;
    ovui::Rect row = typePick ? *typePick : pickRow ? *pickRow : ovui::Rect{0, 0, kButtonSide, kButtonSide};
    if (row.height() == 0) row.bottom = row.top + kRowHeight;
    out.plot = {client.left + kPlotGap, row.bottom + kPlotGap, client.right - kPlotGap - 1, client.bottom - kPlotGap};
    const int top = row.top;
    if (rightToLeft) {
        out.maximize = {client.left, top, client.left + kButtonSide, top + kButtonSide};
    } else {
        out.maximize = {client.right - kButtonSide, top, client.right, top + kButtonSide};
    }
    // Both buttons share one place because only one of them is shown at a time.
    out.restore = out.maximize;
    if (typePick) {
        int width = typePick->width();
        // A width below 50 is replaced by 100, while 50 itself is kept. In the example above the
        // list ends at 379, or at 346 when a Restore button exists, because of the gap of 33.
        if (width < kTypeMinWidth) width = kTypeWidth;
        const int gap = hasRestore ? kRestoreGap : 0;
        const int height = typeDroppedHeight > 0 ? typeDroppedHeight : typePick->height();
        if (rightToLeft) {
            const int left = out.maximize.right + gap;
            out.typePick = {left, typePick->top, left + width, typePick->top + height};
        } else {
            const int right = out.maximize.left - gap;
            out.typePick = {right - width, typePick->top, right, typePick->top + height};
        }
    }
    // A plot 119 pixels high is compact and one of 120 is not. PreAdjustFontSize passes the result
    // on to the font scaling.
    out.compact = out.plot.height() < kCompactHeight ? 1 : 0;
    return out;
}

void COVFrameChartCmn::onSize(int cx, int cy) {
    COVFrame::onSize(cx, cy);
    ovui::Window* type = GetControl(kCtlTypePick);
    ovui::Window* row = type ? nullptr : GetFieldItemWnd(GetLocalString(kCtlPickRow).c_str());
    ovui::Rect typeRect, rowRect;
    if (type) typeRect = screenToClient(type->windowRect());
    if (row) rowRect = screenToClient(row->windowRect());
    int dropped = 0;
    if (auto* combo = dynamic_cast<ovui::ComboBox*>(type)) {
        const COVFieldItem* item = GetControlFieldItem(kCtlTypePick);
        // The height with the list dropped down comes from the control's defined rectangle, not
        // from its window. If that is smaller than the window itself, 0 makes ComputeLayout use
        // the window's height.
        dropped = item ? item->m_rect.bottom - item->m_rect.top : 0;
        if (dropped < typeRect.height()) dropped = 0;
        (void)combo;
    }
    ovui::Window* restore = GetControl(kCtlRestore);
    const Layout layout = ComputeLayout(clientRect(), type ? &typeRect : nullptr, dropped, row ? &rowRect : nullptr,
                                        restore != nullptr, m_pFrameMgr && m_pFrameMgr->m_bRightToLeft);
    m_rectPlot = layout.plot;
    m_bCompact = layout.compact;
    if (ovui::Window* maximize = GetControl(kCtlMaximize)) maximize->moveWindow(layout.maximize, true);
    if (restore) restore->moveWindow(layout.restore, true);
    if (type) {
        // Its label keeps its place beside it.
        if (ovui::Window* label = GetControl(kCtlTypeLabel)) {
            const ovui::Rect at = screenToClient(label->windowRect());
            // The label is shifted by as much as the list is about to move, measured against the
            // position read before any move: from 250 to 246 is -4.
            const int dx = layout.typePick.left - typeRect.left;
            label->moveWindow(at.offset(dx, 0), true);
        }
        type->moveWindow(layout.typePick, true);
    }
}

void COVFrameChartCmn::onPaint(ovui::Painter& painter) {
    COVFrame::onPaint(painter);
}

// --- Printing -------------------------------------------------------------------------------------

void COVFrameChartCmn::PageLayout(const ovui::Rect& chart, const ovui::Size& page, int pixelsPerInch,
                                  ovui::Rect& onPage, ovui::Rect& header) {
    // Example with a chart of 400 by 300 on a page of 600 by 800 at 72 pixels per inch: a line is
    // 8, the header 32 and the margins 24 and 32. The free area is 552 by 736, so the width
    // limits: the chart becomes 552 by 414 at {24, 177, 576, 591} and the header {24, 607, 576,
    // 768}.
    const int line = PointsToPixels(kHeaderPoints, pixelsPerInch);
    const int headerHeight = kHeaderLines * line;
    const int mx = page.cx / 25, my = page.cy / 25;
    const int width = page.cx - 2 * mx, height = page.cy - 2 * my;
    // At least 1, because both are divisors below and an empty chart would otherwise divide by
    // zero.
    const double cw = std::max(1, chart.width()), ch = std::max(1, chart.height());
    if (static_cast<double>(width) * (ch + headerHeight) > static_cast<double>(height) * cw) {
        // The page is wider than the chart with its header: full height, centred across.
        const int h = height - headerHeight;
        const int w = static_cast<int>(cw * h / ch + 0.5);
        const int left = mx + (width - w) / 2;
        onPage = {left, my, left + w, my + h};
    } else {
        const int w = width;
        const int h = static_cast<int>(ch * w / cw + 0.5);
        const int top = my + (height - h - headerHeight) / 2;
        onPage = {mx, top, mx + w, top + h};
    }
    // Two blank lines separate the chart from the text. When the chart takes the full height, this
    // leaves two of the four reserved lines for the text itself.
    header = {onPage.left, onPage.bottom + 2 * line, onPage.right, page.cy - my};
}

// On success the document and its page stay open with the context header already drawn; the caller
// draws the chart into onPage and must finish with EndPrint. On 0 the job is null, whether the
// setup gave none or the document or page failed to start.
int COVFrameChartCmn::BeginPrint(const ovui::Rect& chart, std::unique_ptr<ovui::PrintJob>& job, ovui::Rect& onPage) {
    job = ovui::Printers::instance().printSetup(m_pFrameMgr ? m_pFrameMgr->GetMainWnd() : nullptr, "");
    if (!job) return 0;
    ovui::Painter* page = nullptr;
    if (!job->beginDocument("") || !(page = job->beginPage())) {
        job.reset();
        return 0;
    }
    ovui::Rect header;
    PageLayout(chart, job->pageSize(), job->resolution(), onPage, header);
    PrintContextInfo(*page, header, job->resolution());
    return 1;
}

std::string COVFrameChartCmn::ComposeContext(const std::string& login, const std::string& position,
                                             const std::string& mode, const std::string& queryWord,
                                             const std::string& query, std::string search) {
    // Example: "USER1", "Agent", "All", ", Query: ", "Open" and "[A]  =  1" give "USER1 (Agent),
    // All, Query: Open ([A] = 1)". The query word must bring its own separators, as none are added
    // around it.
    std::string text = login;
    if (!position.empty()) text += " (" + position + ")";
    text += ", " + mode;
    // With neither a query nor a search the query word is left out too. The blanks are reduced in
    // a loop because one pass over four blanks still leaves two.
    if (query.empty() && search.empty()) return text;
    while (search.find("  ") != std::string::npos) search = ov::ReplaceAll(search, "  ", " ");
    text += queryWord;
    if (!query.empty()) text += query;
    if (!query.empty() && !search.empty()) text += " ";
    if (!search.empty()) text += "(" + search + ")";
    return text;
}

std::string COVFrameChartCmn::ContextText() const {
    if (!m_pBusComp) return {};
    const char* mode = GetViewModeStr(m_pBusComp->GetViewMode());
    std::string query, search;
    if (COVBusObj* bo = m_pBusComp->GetBusObj()) bo->GetNamedQuery(query);
    m_pBusComp->GetSearchSpec(search);
    return ComposeContext(m_pBusComp->GetLoginName(), m_pBusComp->GetPositionName(),
                          mode ? std::string(mode) : GetLocalString(kWordNoViewMode), GetLocalString(kWordQuery), query,
                          search);
}

int COVFrameChartCmn::PrintContextInfo(ovui::Painter& painter, const ovui::Rect& rect, int pixelsPerInch) {
    if (!m_pBusComp) return -1;
    std::string face = ovui::kDefaultFace;
    if (m_pFrameMgr) face = m_pFrameMgr->GetMainFontSpec().m_faceName;
    ovui::FontSpec spec;
    spec.face = face;
    spec.height = -PointsToPixels(kHeaderPoints, pixelsPerInch);
    spec.weight = ovui::FW_NORMAL;
    const ovui::Font font(spec);
    const ovui::Font old = painter.selectFont(font);
    ovui::Rect area = rect;
    // DT_NOPREFIX prints an ampersand in a query or search as it is, instead of underlining the
    // next character.
    painter.drawText(ContextText(), area, ovui::DT_LEFT | ovui::DT_WORDBREAK | ovui::DT_NOPREFIX);
    // The previous font goes back before the local one is destroyed, since the painter belongs to
    // the page that the chart is drawn on next.
    painter.selectFont(old);
    return 0;
}

void COVFrameChartCmn::EndPrint(std::unique_ptr<ovui::PrintJob>& job) {
    // A null job is accepted, so this may follow a failed BeginPrint or be called twice; the reset
    // below leaves the caller's pointer null.
    if (!job) return;
    job->endPage();
    job->endDocument();
    job.reset();
}
