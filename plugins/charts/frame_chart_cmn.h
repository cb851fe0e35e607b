// COVFrameChartCmn: the base of every chart applet. It adds to the applet base the chart
// definition with its default elements, the pick lists above the chart, the axes and the data
// cache (COVChartData), when the chart is computed again after its component changed,
// maximising over the view, the messages about bad chart settings, font sizes, value formats
// and printing with a context header. Only its subclasses are made.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/charts/chart_cache.h"
#include "plugins/charts/chart_text.h"
#include "plugins/charts/chart_vocab.h"
#include "platform/ui/geometry.h"
#include "uiframe/applets/frame.h"

class COVUdfChart;
class COVUdfChartElement;

namespace ovui {
class ComboBox;
class Painter;
class PrintJob;
}  // namespace ovui

class COVFrameChartCmn : public COVFrame, public COVChartData, public COVChartKind, public COVChartText {
    OV_DECLARE_DYNAMIC(COVFrameChartCmn)

public:
    ~COVFrameChartCmn() override;

    // Control names (text ids) of the chart applets' controls and their window classes.
    static constexpr uint16_t kCtlPickRow = 20614, kCtlMaximize = 20615, kCtlRestore = 20616, kCtlXPick = 20617,
                              kCtlSeriesPick = 20618, kCtlXLabel = 20619, kCtlSeriesLabel = 20620,
                              kCtlFunctionPick = 20621, kCtlFunctionLabel = 20622, kCtlTypePick = 20623,
                              kCtlTypeLabel = 20624;
    static constexpr uint16_t kClassButton = 23371, kClassCombo = 23372, kClassStatic = 23382;
    static constexpr uint16_t kMethodMaximize = 22162, kMethodRestore = 22163, kMethodPickFunction = 22166;
    static constexpr uint16_t kMsgInvalidWithList = 21350, kMsgInvalid = 21349, kWordProperty = 22799,
                              kWordSetting = 22778, kWordQuery = 22839, kWordNoViewMode = 22939;

    // --- From the applet base ---------------------------------------------------------------
    void NotifyDeleteRecord(int first, int other) override;
    void NotifyExecute() override;
    void NotifyNewData(const char* field) override;
    void NotifyNewData() override;
    using COVFrame::NotifyNewData;
    void NotifyNewActiveRow() override;
    void NotifyNewRecord(int position) override;
    void NotifyNewRecordData() override { COVFrame::NotifyNewRecordData(); }
    void NotifyScrollData(int rows) override;
    int DeclareFrame(COVUdfFrame* def) override;
    int InitializeFrame() override;
    int IsChart() const override { return 1; }
    void Populate() override;
    int SetFrameActive(int active, COVFrame* other) override { return COVFrame::SetFrameActive(active, other); }

    // --- New, in their order -----------------------------------------------------------------
    virtual int Compute() { return 0; }
    virtual void DoneWithUserChange(int clearCache);
    virtual int IsEverythingOK() { return 1; }
    virtual void OnMaxMinChange();
    virtual void OnPickFunctionChange(const std::string* value, int recompute) {
        (void)value;
        (void)recompute;
    }
    virtual int AdjustFontSize(int points);
    virtual COVUdfChart* GetUdfChart();
    virtual int PreAdjustFontSize(int points, int grow) const;

    // --- Plain operations ----------------------------------------------------------------------
    int DoCompute();
    int IgnoreNotifyExecute() const;
    int FirstCompute(COVUdfChart* chart);
    ovui::Window* GetControl(uint16_t nameId) const;
    COVFieldItem* GetControlFieldItem(uint16_t nameId) const;
    // The control whose name and window class are the two localized texts, registered: 0, or -1.
    int RegisterControl(uint16_t nameId, uint16_t classId);
    // Fills the pick list from a list of stored value and display text pairs (see the .cpp).
    void PopulateComboBox(uint16_t comboId, uint16_t labelId, const std::vector<std::string>& pairs,
                          const char* selectedValue, int selectedPosition);
    static void GetStrXlation(const std::vector<std::string>& pairs, const std::string& value, std::string& display);
    static int GetStrUnxlated(const std::vector<std::string>& pairs, const std::string& display, std::string& value);
    void SetInvalidPropError(uint16_t message, const char* propertyText, const char* allowed, int isProperty,
                             COVObjectBase* source);
    void SetSimpleError(uint16_t message);
    int SetSimpleError(COVObjectBase* source, uint16_t message, const char* first, const char* second);
    COVDatum* GetDatum(const std::string& field);
    void FormatStr(COVDatum* value, const std::string& text, const char* format, std::string& out, int whole) const;
    static void Dbl2Str(double value, std::string& out);
    static const char* Int2Str(int value);
    // The element's axis settings, with the messages shown (22802, 22782): 1 when they read.
    int GetCmnAxisInfo(const COVUdfChartElement& element, int axis, int singleAllowed);
    // Lists of values through the view's business object; failures shown.
    int MakeLov(const std::string& spec);
    void GetSectorRects(ovui::Rect& own, ovui::Rect& full);
    void InitCmnTranslations(const COVUdfChart& chart);

    // Printing: the print setup, a document and a page; the chart's rectangle on the page.
    int BeginPrint(const ovui::Rect& chart, std::unique_ptr<ovui::PrintJob>& job, ovui::Rect& onPage);
    int PrintContextInfo(ovui::Painter& painter, const ovui::Rect& rect, int pixelsPerInch);
    void EndPrint(std::unique_ptr<ovui::PrintJob>& job);
    // The context header's text: login, " (" position ")", ", " view mode, then the query word,
    // the named query and " (" the search specification, every doubled blank reduced ")".
    std::string ContextText() const;
    static std::string ComposeContext(const std::string& login, const std::string& position, const std::string& mode,
                                      const std::string& queryWord, const std::string& query, std::string search);

    // The layout of the top row, the buttons and the plot (OnSize), for a client area.
    struct Layout {
        ovui::Rect plot, maximize, restore, typePick;
        int compact = 0;
    };
    static Layout ComputeLayout(const ovui::Rect& client, const ovui::Rect* typePick, int typeDroppedHeight,
                                const ovui::Rect* pickRow, bool hasRestore, bool rightToLeft);
    // The page layout of a print: margins 1/25 of the page, four header lines of 8 points below.
    static void PageLayout(const ovui::Rect& chart, const ovui::Size& page, int pixelsPerInch, ovui::Rect& onPage,
                           ovui::Rect& header);

    const ovui::Rect& GetPlotRect() const { return m_rectPlot; }
    int IsMaximized() const { return m_bMaximized; }
    int IsRecomputeNeeded() const { return m_bRecomputeNeeded; }
    int IsFirstComputePending() const { return m_bFirstCompute; }
    int IsCurrentRecordOnly() const { return m_bCurrentRecordOnly; }
    int IsCompact() const { return m_bCompact; }
    const std::vector<std::string>& GetFunctionPicks() const { return m_functionPicks; }
    const std::string& GetXField() const { return m_strXField; }
    const std::string& GetSeriesField() const { return m_strSeriesField; }
    const std::string& GetYField() const { return m_strYField; }

    static int m_bComputing;
    static int m_iYPixPerInch;

protected:
    COVFrameChartCmn();
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    void onSize(int cx, int cy) override;
    void onPaint(ovui::Painter& painter) override;
    void ClearAndCompute() {
        ClearCache();
        DoCompute();
    }

    std::map<std::string, COVFieldItem*> m_mapControls;
    std::vector<std::string> m_fieldsToActivate;
    int m_bPopulated = 0;
    int m_bCurrentRecordOnly = 0;
    int m_bCompact = 0;
    std::string m_strXField, m_strSeriesField, m_strYField;
    std::vector<std::string> m_functionPicks;
    int m_bFirstCompute = 1, m_bFirstFullCompute = 1, m_bMaximized = 0, m_bRecomputeNeeded = 0;
    ovui::Rect m_rectPlot;
    COVUdfFrame* m_pDef = nullptr;
};
