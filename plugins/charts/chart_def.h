// Reading chart definitions: which definition member plays which chart attribute, the default
// elements every chart starts from, and an element's axis settings.
#pragma once
#include <functional>
#include <string>

#include "common/udf_applet.h"

class COVChAxisInfo;

namespace ovchart {

// The chart attributes read from the repository's element and chart records.
struct ElementAttr {
    const char* role;
    std::string COVUdfChartElement::*member;
};
inline constexpr ElementAttr kElementAttrs[] = {
    {"name", &COVUdfChartElement::m_axisId},       {"kind", &COVUdfChartElement::m_type},
    {"range", &COVUdfChartElement::m_coordinates}, {"lov", &COVUdfChartElement::m_elemText13},
    {"step", &COVUdfChartElement::m_logBase},      {"label", &COVUdfChartElement::m_vertical},
    {"title", &COVUdfChartElement::m_text}};
inline const std::string& ElementName(const COVUdfChartElement& e) { return e.m_axisId; }
inline const std::string& ElementKind(const COVUdfChartElement& e) { return e.m_type; }
inline const std::string& ElementRange(const COVUdfChartElement& e) { return e.m_coordinates; }
inline const std::string& ElementLovSpec(const COVUdfChartElement& e) { return e.m_elemText13; }
inline const std::string& ElementStep(const COVUdfChartElement& e) { return e.m_logBase; }
inline const std::string& ElementLabel(const COVUdfChartElement& e) { return e.m_vertical; }
inline const std::string& ElementTitle(const COVUdfChartElement& e) { return e.m_text; }
inline const std::string& ChartCurrentRecordOnly(const COVUdfChart& c) { return c.m_selectionBased; }

// The font every default element names; the chart font of the preferences stands behind it.
inline constexpr const char* kDefaultChartFont = "DefaultChartFont";
// Messages of an element's axis settings.
inline constexpr uint16_t kMsgBadRange = 22782, kMsgBadLov = 22802;
inline constexpr const char* kRangeExample = "0 100, 0 100000, ...";

// A new element of the localized kind and name (nameId 0: none) with the colour and, when given,
// the default chart font at that size, inserted at the front of the chart's elements.
COVUdfChartElement& AddNewElement(COVUdfChart& chart, uint16_t kindId, uint16_t nameId, const char* colour,
                                  const char* fontSize);
// The default elements put in front of the repository's, once per chart definition: 1 when
// added now, 0 when the chart has them already.
int AddDefaultElements(COVUdfChart& chart);
// The element's axis settings into axis: 0, or the message (kMsgBadLov when the list of values
// cannot be made by makeLov, kMsgBadRange for a range that does not read).
uint16_t ReadAxisSettings(const COVUdfChartElement& element, COVChAxisInfo& axis, int singleAllowed,
                          const std::function<int(const std::string&)>& makeLov);

}  // namespace ovchart
