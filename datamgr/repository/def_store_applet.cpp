// The loaders of the applet level: applets with their lists and columns, controls, charts,
// drilldowns, toggles, method menus and trees; the application's finds; pick lists and the pick
// maps of a business component's fields.
#include "datamgr/repository/def_store.h"

#include <climits>
#include <cstdlib>

#include "datamgr/repository/bc_def.h"
#include "datamgr/repository/bo_def.h"
#include "datamgr/repository/def_reading.h"
#include "datamgr/repository/repo_layout.h"
#include "platform/core/text.h"

namespace {

using defread::kBadChild;
using defread::kNoMessage;
using defread::OwnName;

// Two nodes of one applet claim the same position.
constexpr uint16_t kTreeSlotTaken = 27241;
// Also used when the last part of a position is not a valid slot number, not just when the parent
// is missing.
constexpr uint16_t kTreeParentUnknown = 27242;

// More children at one tree level than this is no tree anybody draws.
constexpr long kMaxTreeSlot = 9999;

// The comparison ignores case. LoadApplet does not call this for an empty text, so an applet
// without the property keeps its initial value instead of getting 0.
int16_t InsertPosition(const std::string& text) {
    if (ov::EqualsNoCase(text, "After")) return 1;
    if (ov::EqualsNoCase(text, "Last")) return 2;
    if (ov::EqualsNoCase(text, "First")) return 3;
    return 0;  // "Before", and anything else
}

// The leading decimal number of text from pos, clamped to int; 0 when there is none.
int LeadingNumber(const std::string& text, size_t pos = 0) {
    // Text behind the number is ignored, so "560x220" gives 560. A pos at or past the end gives 0
    // without touching the text.
    long v = pos < text.size() ? std::strtol(text.c_str() + pos, nullptr, 10) : 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Inserts item before the first with a greater sequence (after those with an equal one).
template <class T>
void InsertBySequence(std::vector<std::unique_ptr<T>>& items, std::unique_ptr<T> item) {
    // Items with equal sequences keep the order in which they were read: 20 added to 10, 20, 30
    // lands between the old 20 and 30. The list has to be in order already, which holds as long as
    // items are added through here alone.
    auto at = items.begin();
    while (at != items.end() && (*at)->m_sequence <= item->m_sequence) ++at;
    items.insert(at, std::move(item));
}

}  // namespace

// --- Drilldown hot fields ----------------------------------------------------------------------

namespace {

constexpr uint16_t kStrDefaultHotField = 25023;

// A drilldown whose hot field is the default word gets a real one from the applet's business
// component, set up: the list column of the field that the drilldown's source field reaches
// through a join, or, without a source field (or with "Id"), the first field of the component's
// user key. A component that cannot be set up leaves the drilldowns as they are.
void CompleteDrilldowns(COVDefStore& store, COVUdfFrame& applet) {
    COVSqlBCDef* bc = nullptr;
    bool tried = false;
    for (const auto& drilldown : applet.m_drilldowns) {
        // A hot field that names a real field is left as it is.
        if (!store.IsLocalString(drilldown->m_hotField.c_str(), kStrDefaultHotField)) continue;
        // The component is fetched at most once, and only if some drilldown needs it, so an applet
        // whose hot fields are all given does not cause it to be set up.
        if (!tried) {
            tried = true;
            if (store.GetSqlBCDef(applet.m_busCompName, bc, 1, 1)) bc = nullptr;
            // The applet loads whether or not the component could be set up, so its message is
            // dropped.
            store.ClearErrorMsg();
        }
        if (!bc) return;
        const std::string& source = drilldown->m_sourceField;
        if (!source.empty() && !ov::EqualsNoCase(source, "Id")) {
            COVJoinDef* join = nullptr;
            int index = 0;
            // Just the first source field of a join is compared; a join with several fields is
            // matched by that one. When no join matches, the test below counts on the enumeration
            // having left join null.
            for (int more = bc->EnumJoinDefs(1, join, index); more; more = bc->EnumJoinDefs(0, join, index))
                if (!join->m_sourceFields.empty() && join->m_sourceFields[0] == source) break;
            if (!join) continue;
            // The columns are already sorted by sequence, so the first one whose field comes from
            // the joined table wins. If none does, the drilldown keeps the default word.
            for (const auto& column : applet.m_listColumns) {
                COVSqlFieldDef* field = nullptr;
                if (bc->GetSqlFieldDef(column->m_fieldName, field) && field->m_tableName == join->m_alias) {
                    drilldown->m_hotField = column->m_fieldName;
                    break;
                }
            }
        } else {
            // The component's key may have no fields; front() on an empty list would be undefined,
            // so the default word then stays.
            CStringArray keys;
            bc->GetPrimeKeyFieldNames(nullptr, keys);
            if (!keys.empty()) drilldown->m_hotField = keys.front();
        }
    }
}

}  // namespace

// --- Applets -----------------------------------------------------------------------------------

uint16_t COVDefStore::LoadApplet(const std::string& name, COVUdfFrame*& def) {
    return defread::LoadNamedDef(*this, m_frameDefs, name, "Applet", def, OwnName::Noted,
                                 [&](const repo::Record& rec, COVUdfFrame& applet) -> uint16_t {
        applet.m_assocApplet = rec.Text("Assoc Applet");
        applet.m_background = rec.Text("Background");
        applet.m_backgroundStyle = rec.Text("Background Style");
        applet.m_busCompName = rec.Text("Business Component");
        applet.m_className = rec.Text("Class");
        // Everything the record gives is stored before the children are read, because the child
        // loaders use it: m_name for messages, and m_noInsert and m_noUpdate to decide whether
        // fields are read only.
        applet.m_height = LeadingNumber(rec.Text("Height"));
        // Small values count units of 156 and larger ones are taken as they stand: 2 becomes 312,
        // 4 becomes 624, and 5 stays 5. An empty height is 0 and stays 0.
        if (applet.m_height <= 4) applet.m_height *= 156;
        applet.m_helpId = rec.Number("Help Id", 0);
        applet.m_newRecordApplet = rec.Text("New Record Applet");
        if (!rec.Text("Insert Position").empty()) applet.m_insertPosition = InsertPosition(rec.Text("Insert Position"));
        applet.m_mailAddressField = rec.Text("Mail Address Field");
        applet.m_appletText11 = rec.Text("Applet Text 11");
        applet.m_name = rec.Text("Name");
        applet.m_noDelete = rec.Flag("No Delete", applet.m_noDelete);
        applet.m_noInsert = rec.Flag("No Insert", applet.m_noInsert);
        applet.m_noMerge = rec.Flag("No Merge", applet.m_noMerge);
        applet.m_noUpdate = rec.Flag("No Update", applet.m_noUpdate);
        applet.m_appletText18 = rec.Text("Applet Text 18");
        applet.m_searchSpec = rec.Text("Search Specification");
        applet.m_title = rec.Text("Title");
        // Kept for the last step, where it decides whether the applet keeps its business
        // component.
        const std::string appletType = rec.Text("Type");
        applet.m_width = LeadingNumber(rec.Text("Width"));
        // The same idea for the width, with units of 512: 1 becomes 512 and 2 becomes 1024, while
        // 3 stays 3.
        if (applet.m_width <= 2) applet.m_width *= 512;

        // A popup size replaces the width and height worked out above. "800x600" gives 800 by 600,
        // and so does "800 x 600".
        const std::string& popup = rec.Text("Popup Dimensions");
        if (!popup.empty()) {
            applet.m_hasPopupSize = 1;
            size_t digits = 0;
            while (digits < popup.size() && ov::IsAsciiDigit(popup[digits])) ++digits;
            // A text that does not start with a digit, or that is digits and nothing else, falls
            // back to 560 by 220 as a whole; "640" is not taken as a width.
            if (digits == 0 || digits == popup.size()) {
                applet.m_width = 560;
                applet.m_height = 220;
            } else {
                applet.m_width = LeadingNumber(popup);
                size_t at = digits + 1;  // the separator after the width, whatever it is
                while (at < popup.size() && !ov::IsAsciiDigit(popup[at])) ++at;
                // With a separator but no second number the width still counts: "640x" gives 640
                // by 220.
                applet.m_height = at >= popup.size() ? 220 : LeadingNumber(popup, at);
            }
            // Widths from 501 to 559 are raised to 560; 500 and less stay. This applies to popup
            // sizes alone.
            if (applet.m_width > 500 && applet.m_width < 560) applet.m_width = 560;
        }

        std::string child;
        // Children may come in any order and mix. Each branch consumes its child completely,
        // including what is nested in it, so NextChild finds the next one at this level. The first
        // failure ends the applet.
        for (;;) {
            if (uint16_t status = NextChild(child)) return status;
            if (child == "NULL") break;
            uint16_t status = 0;
            if (child == "Drilldown Object") {
                status = LoadDrilldown(applet);
            } else if (child == "List") {
                status = LoadList(applet);
            } else if (child == "Control") {
                status = LoadControl(applet);
            } else if (child == "Chart") {
                status = LoadChart(applet);
            } else if (child == "Applet Script" || child == "Applet User Prop") {
                // The value of a script is not kept, just the fact that there is one. For user
                // properties with the same name the later value wins.
                status = defread::ReadLeafRecord(*this, child, {"Applet", name}, [&](const repo::Record& value) {
                    if (child == "Applet Script")
                        applet.m_hasScript = 1;
                    else
                        applet.m_userProps[value.Text("Name")] = value.Text("Value");
                });
            } else if (child == "Applet Toggle") {
                status = LoadAppletToggle(applet);
            } else if (child == "Applet Method Menu Item") {
                status = LoadAppletMethodMenuItem(applet);
            } else if (child == "Tree") {
                status = LoadTree(applet);
            } else {
                status = Fail(kBadChild, {"Applet", name});
            }
            if (status) return status;
        }

        // Has to wait until all children are read, since a tree node may name a parent that comes
        // after it.
        if (uint16_t status = PlaceTreeNodes(applet)) return status;
        // Needs the complete list columns and the applet's business component, so it stands after
        // the child loop and before the line that may clear m_busCompName.
        CompleteDrilldowns(*this, applet);
        // An applet of a type other than "Standard" ends up without a business component; an empty
        // type counts as standard.
        if (!appletType.empty() && appletType != "Standard") applet.m_busCompName.clear();
        return 0;
    });
}

// A list has no record of its own: its settings go straight onto the applet, and its columns into
// m_listColumns.
uint16_t COVDefStore::LoadList(COVUdfFrame& applet) {
    repo::Record rec(LayoutOf("List"));
    if (uint16_t status = ReadRecord(rec)) return status;
    applet.m_alphaTabField = rec.Text("Alpha Tab Field");
    applet.m_showTotals = rec.Flag("Show Totals", applet.m_showTotals);
    applet.m_totalsAllowed = rec.Flag("Totals Allowed", applet.m_totalsAllowed);
    applet.m_multiLineRows = rec.Flag("Multi Line Rows", applet.m_multiLineRows);
    return defread::ReadChildren(*this, "List Column", {"List", applet.m_name}, [&] { return LoadListColumn(applet); });
}

namespace {

// Reads the user-property children of a control or list column; 0 at the closing "NULL".
uint16_t ReadItemChildren(COVDefStore& store, COVUdfField& item, const char* propType, const char* ownerType) {
    // Names the owner in the message for a bad child, so item.m_name must be set before this is
    // called.
    const CStringArray bad{ownerType, item.m_name};
    return defread::ReadLeafChildren(store, propType, bad, bad, [&](const repo::Record& prop) {
        item.m_userProps[prop.Text("Name")] = prop.Text("Value");
    });
}

}  // namespace

// Builds one column and files it by sequence once its user properties are read. A failure on the
// way drops the column and leaves the applet's list as it was.
uint16_t COVDefStore::LoadListColumn(COVUdfFrame& applet) {
    repo::Record rec(LayoutOf("List Column"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto column = std::make_unique<COVUdfField>();
    column->m_bitmapColumn = rec.Flag("Bitmap Column", column->m_bitmapColumn);
    column->m_bitmapName = rec.Text("Bitmap Name");
    column->m_detailApplet = rec.Text("Detail Applet");
    column->m_displayFormat = rec.Text("Display Format");
    column->m_caption = rec.Text("Caption");
    column->m_fieldName = rec.Text("Field");
    column->m_mvgApplet = rec.Text("MVG Applet");
    column->m_name = rec.Text("Name");
    column->m_pickApplet = rec.Text("Pick Applet");
    // Held back until the field type is known, because it changes text boxes only.
    const int editSwitch = rec.Flag("Multi Line Edit", 0);
    column->m_tooltip = rec.Text("Tooltip");
    column->m_readOnly = rec.Flag("Read Only", column->m_readOnly);
    column->m_popupEditor = rec.Flag("Popup Editor", column->m_popupEditor);
    column->m_sequence = rec.Number("Sequence", column->m_sequence);
    column->SetJustification(rec.Text("Justification"));
    column->m_totalCurrency = rec.Text("Total Currency");
    column->m_totalColumn = rec.Flag("Total Column", column->m_totalColumn);
    column->SetFieldType(rec.Text("Field Type"));
    // The property says visible and the member says hidden, so the sense is turned. A column that
    // does not give the property counts as hidden.
    column->m_hidden = rec.Flag("Visible", 0) ? 0 : 1;
    column->m_width = rec.Number("Width", column->m_width);
    // Where the applet allows neither inserting nor updating, the column is read only whatever its
    // own flag says. If one of the two is allowed, its own flag stands.
    if (applet.m_noInsert && applet.m_noUpdate) column->m_readOnly = 1;
    if (editSwitch && column->m_type == OV_FIELD_TEXTBOX) column->m_type = OV_FIELD_MULTILINE;
    if (uint16_t status = ReadItemChildren(*this, *column, "List Column User Prop", "List Column")) return status;
    InsertBySequence(applet.m_listColumns, std::move(column));
    return 0;
}

// Follows the same path as a list column, with window styles, a position and a size added. The
// steps that change the type come after SetFieldType, because they test the type it sets.
uint16_t COVDefStore::LoadControl(COVUdfFrame& applet) {
    repo::Record rec(LayoutOf("Control"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto control = std::make_unique<COVUdfField>();
    static constexpr struct {
        const char* prop;
        uint32_t bit;
    } kStyles[] = {
        {"Auto Horizontal Scroll", OV_ES_AUTOHSCROLL}, {"Auto Vertical Scroll", OV_ES_AUTOVSCROLL},
        {"Group", OV_WS_GROUP},                        {"Multi Line", OV_ES_MULTILINE},
        {"Tab Stop", OV_WS_TABSTOP},                   {"Vertical Scroll", OV_WS_VSCROLL},
        {"Want Return", OV_ES_WANTRETURN},
    };
    // Bits are added to the style the control starts with, and an unset flag does not take a bit
    // away.
    for (const auto& style : kStyles)
        if (rec.Flag(style.prop, 0)) control->m_style |= style.bit;
    control->m_activeXProperty = rec.Text("ActiveX Property");
    control->m_activeXData = rec.Text("ActiveX Data");
    control->m_caption = rec.Text("Caption");
    control->m_detailApplet = rec.Text("Detail Applet");
    control->m_displayFormat = rec.Text("Display Format");
    control->m_fieldName = rec.Text("Field");
    control->m_height = rec.Number("Height", control->m_height);
    control->m_left = rec.Number("Left", control->m_left);
    control->m_mvgApplet = rec.Text("MVG Applet");
    control->m_methodInvoked = rec.Text("Method Invoked");
    control->m_name = rec.Text("Name");
    // Read here but used further down, as it only matters for push buttons.
    const int ownerDrawn = rec.Flag("Owner Drawn", 0);
    control->m_pickApplet = rec.Text("Pick Applet");
    const int editA = rec.Flag("Multi Line Edit", 0);
    const int editB = rec.Flag("No Edit", 0);
    control->m_tooltip = rec.Text("Tooltip");
    control->m_readOnly = rec.Flag("Read Only", control->m_readOnly);
    control->m_popupEditor = rec.Flag("Popup Editor", control->m_popupEditor);
    control->m_sequence = rec.Number("Sequence", control->m_sequence);
    control->m_sorted = rec.Flag("Sorted", control->m_sorted);
    control->SetJustification(rec.Text("Justification"));
    control->m_buttonTooltip = rec.Text("Button Tooltip");
    control->m_top = rec.Number("Top", control->m_top);
    control->SetFieldType(rec.Text("Field Type"));
    control->m_hidden = rec.Flag("Visible", 0) ? 0 : 1;
    control->m_width = rec.Number("Width", control->m_width);
    if (applet.m_noInsert && applet.m_noUpdate) control->m_readOnly = 1;
    if (uint16_t status = ReadItemChildren(*this, *control, "Control User Prop", "Control")) return status;

    // The order settles the case of both flags: Multi Line Edit turns the text box into
    // OV_FIELD_MULTILINE, and the No Edit test then no longer sees a text box. No Edit thus takes
    // effect only when Multi Line Edit is off.
    if (editA && control->m_type == OV_FIELD_TEXTBOX) control->m_type = OV_FIELD_MULTILINE;
    if (editB && control->m_type == OV_FIELD_TEXTBOX) control->m_type = OV_FIELD_NOEDIT;
    // The title is recognised by its name, in any case, and only if it is a label. It is drawn by
    // its owner whether or not the Owner Drawn flag is set.
    if (control->m_type == OV_FIELD_LABEL && ov::EqualsNoCase(control->m_name, "AppletTitle")) {
        control->m_type = OV_FIELD_APPLET_TITLE;
        control->m_style |= OV_BS_OWNERDRAW;
    }
    if (control->m_type == OV_FIELD_PUSHBUTTON && ownerDrawn) control->m_style |= OV_BS_OWNERDRAW;
    // Sorted by sequence as the list columns are, so m_controls does not follow the order of the
    // records.
    InsertBySequence(applet.m_controls, std::move(control));
    return 0;
}

uint16_t COVDefStore::LoadChart(COVUdfFrame& applet) {
    repo::Record rec(LayoutOf("Chart"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto chart = std::make_unique<COVUdfChart>();
    chart->m_barColors = rec.Text("Bar Colors");
    chart->m_categoryField = rec.Text("Category Field");
    chart->m_chartText3 = rec.Text("Chart Text 3");
    chart->m_dataFunction = rec.Text("Data Function");
    chart->m_dataPointField = rec.Text("Data Point Field");
    chart->m_chartFlag6 = rec.Flag("Chart Flag 6", chart->m_chartFlag6);
    chart->m_invert = rec.Text("Invert");
    chart->m_chartFlag8 = rec.Flag("Chart Flag 8", chart->m_chartFlag8);
    // Needed only for the message about a bad child; it is not stored in the chart.
    const std::string chartName = rec.Text("Name");
    chart->m_period = rec.Text("Period");
    chart->m_picklistFunctions = rec.Text("Picklist Functions");
    chart->m_picklistPeriods = rec.Text("Picklist Periods");
    chart->m_picklistTypes = rec.Text("Picklist Types");
    chart->m_selectionBased = rec.Text("Selection Based");
    chart->m_seriesField = rec.Text("Series Field");
    chart->m_type = rec.Text("Type");
    chart->m_chartText17 = rec.Text("Chart Text 17");
    if (uint16_t status = defread::ReadChildren(*this, "Chart Element", {"Chart", chartName},
                                                [&] { return LoadChartElement(*chart); }))
        return status;
    // Assigned after the elements have been read, so a chart that fails half way does not reach
    // the applet. A second Chart child would replace the first, as an applet holds one.
    applet.m_chart = std::move(chart);
    return 0;
}

// An element has no children, so its end marker is read right after the record; rec keeps the
// values, which are copied afterwards. They stay as text, numbers such as the font size included,
// so a bad number is not noticed here.
uint16_t COVDefStore::LoadChartElement(COVUdfChart& chart) {
    repo::Record rec(LayoutOf("Chart Element"));
    if (uint16_t status = ReadRecord(rec)) return status;
    if (!ReadEndMarker()) return kNoMessage;
    auto element = std::make_unique<COVUdfChartElement>();
    element->m_axisId = rec.Text("Axis Id");
    element->m_color = rec.Text("Color");
    element->m_coordinates = rec.Text("Coordinates");
    element->m_displayFormat = rec.Text("Display Format");
    element->m_divisions = rec.Text("Divisions");
    element->m_fontEffect = rec.Text("Font Effect");
    element->m_fontName = rec.Text("Font Name");
    element->m_fontSize = rec.Text("Font Size");
    element->m_fontStyle = rec.Text("Font Style");
    element->m_graphicType = rec.Text("Graphic Type");
    element->m_lineStyle = rec.Text("Line Style");
    element->m_lineWidth = rec.Text("Line Width");
    element->m_elemText13 = rec.Text("Element Text 13");
    element->m_logBase = rec.Text("Log Base");
    element->m_showCategoryLegend = rec.Text("Show Category Legend");
    element->m_sortSpec = rec.Text("Sort Specification");
    element->m_text = rec.Text("Text");
    element->m_type = rec.Text("Type");
    element->m_vertical = rec.Text("Vertical");
    chart.m_elements.push_back(std::move(element));
    return 0;
}

uint16_t COVDefStore::LoadDrilldown(COVUdfFrame& applet) {
    repo::Record rec(LayoutOf("Drilldown Object"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto drilldown = std::make_unique<COVDrilldownDef>();
    drilldown->m_busCompName = rec.Text("Business Component");
    drilldown->m_destField = rec.Text("Destination Field");
    drilldown->m_hotField = rec.Text("Hot Field");
    drilldown->m_drillText4 = rec.Text("Drill Text 4");
    drilldown->m_name = rec.Text("Name");
    drilldown->m_sequence = rec.Number("Sequence", drilldown->m_sequence);
    drilldown->m_sourceField = rec.Text("Source Field");
    drilldown->m_viewName = rec.Text("View");
    drilldown->m_visibility = defread::VisibilityCode(rec.Text("Visibility"));
    // The dynamic destinations are nested in the drilldown and must be read before it is filed, or
    // the applet's loop would meet them as its own children.
    if (uint16_t status = defread::ReadChildren(*this, "Dynamic Drilldown Destination",
                                                {"Dynamic Drilldown Destination", drilldown->m_name},
                                                [&] { return LoadDynDrilldown(*drilldown); }))
        return status;
    // A source field without a destination leads to the target's "Id".
    if (drilldown->m_destField.empty() && !drilldown->m_sourceField.empty()) drilldown->m_destField = "Id";
    // A business component without a view means staying in the current view, which kSameView
    // marks. With neither given, the view name stays empty.
    if (drilldown->m_viewName.empty() && !drilldown->m_busCompName.empty())
        drilldown->m_viewName = COVDrilldownDef::kSameView;
    // The hot field may still hold the default word at this point; CompleteDrilldowns replaces it
    // once the whole applet is read.
    InsertBySequence(applet.m_drilldowns, std::move(drilldown));
    return 0;
}

uint16_t COVDefStore::LoadDynDrilldown(COVDrilldownDef& drilldown) {
    repo::Record rec(LayoutOf("Dynamic Drilldown Destination"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto dest = std::make_unique<COVDynDrilldownDef>();
    dest->m_destDrilldown = rec.Text("Destination Drilldown");
    dest->m_fieldName = rec.Text("Field");
    dest->m_name = rec.Text("Name");
    dest->m_value = rec.Text("Value");
    if (!ReadEndMarker()) return Fail(kBadChild, {"Dynamic Drilldown Destination", dest->m_name});
    // Destinations keep the order of their records; unlike the drilldowns they are not sorted.
    drilldown.m_dynDestinations.push_back(std::move(dest));
    return 0;
}

// Adds one entry to each of three parallel arrays, so index i gives the applet, field and value of
// one toggle. The end marker is checked before the first push, so a failure cannot leave the
// arrays with different lengths.
uint16_t COVDefStore::LoadAppletToggle(COVUdfFrame& applet) {
    repo::Record rec(LayoutOf("Applet Toggle"));
    if (uint16_t status = ReadRecord(rec)) return status;
    if (!ReadEndMarker()) return Fail(kBadChild, {"Applet Toggle", applet.m_name});
    applet.m_toggleApplets.push_back(rec.Text("Applet"));
    applet.m_toggleFields.push_back(rec.Text("Field"));
    applet.m_toggleValues.push_back(rec.Text("Value"));
    return 0;
}

// Uses the application's item loader, so the same rules for positions apply, including position
// "0" naming the menu.
uint16_t COVDefStore::LoadAppletMethodMenuItem(COVUdfFrame& applet) {
    if (!applet.m_methodMenu) applet.m_methodMenu = std::make_unique<COVUdfMenu>();
    return LoadMethodMenuItem(*applet.m_methodMenu);
}

// --- Trees ----------------------------------------------------------------------------------------

uint16_t COVDefStore::LoadTree(COVUdfFrame& applet) {
    // Set as soon as the applet turns out to have a tree, and only if no category was given
    // before.
    if (applet.m_treeIconCategory.empty()) applet.m_treeIconCategory = COVUdfFrame::kTreeIconCategory;
    repo::Record rec(LayoutOf("Tree"));
    if (uint16_t status = ReadRecord(rec)) return status;
    return defread::ReadChildren(*this, "Tree Node", {"Tree", applet.m_name}, [&] { return LoadTreeNode(applet); });
}

// Reads a node but does not place it: it goes to m_pendingTreeNodes, and PlaceTreeNodes hangs it
// into the tree when all positions are known.
uint16_t COVDefStore::LoadTreeNode(COVUdfFrame& applet) {
    repo::Record rec(LayoutOf("Tree Node"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto node = std::make_unique<COVTreeNodeDef>();
    node->m_appletName = rec.Text("Applet");
    node->m_nodeText2 = rec.Text("Node Text 2");
    node->m_recordImage = rec.Number("Record Image", 0);
    node->m_recordImageField = rec.Text("Record Image Field");
    node->m_busCompName = rec.Text("Business Component");
    node->m_displayName = rec.Text("Display Name");
    node->m_displayField = rec.Text("Display Field");
    node->m_workSetSize = rec.Number("Work Set Size", 0);
    node->m_name = rec.Text("Name");
    node->m_position = rec.Text("Position");
    node->m_recursive = rec.Flag("Recursive", node->m_recursive);
    node->m_linkName = rec.Text("Link");
    node->m_rootSearchSpec = rec.Text("Root Search Specification");
    node->m_recordSelectedImage = rec.Number("Record Selected Image", node->m_recordSelectedImage);
    node->m_recordSelectedImageField = rec.Text("Record Selected Image Field");
    // Zero, a negative number or no value at all gives 30, and more than 300 is cut to 300.
    if (node->m_workSetSize <= 0) node->m_workSetSize = 30;
    if (node->m_workSetSize > 300) node->m_workSetSize = 300;
    if (!ReadEndMarker()) return Fail(kBadChild, {"Tree Node", node->m_name});
    // The map holds a plain pointer while the pending list owns the node. Moving the unique_ptr
    // later does not move the node, so the pointer stays good. The end marker is checked first,
    // because a node that fails there is freed and must not be in the map.
    if (!node->m_position.empty()) applet.m_treeNodesByPosition[node->m_position] = node.get();
    applet.m_pendingTreeNodes.push_back(std::move(node));
    return 0;
}

// Builds the tree under m_treeRoot from the pending nodes. The last part of a position is the
// slot, counted from 1, and the part before it names the parent: "2.1.4" goes to slot 4, index 3,
// of the node at "2.1", and "3" goes to slot 3 of the root.
uint16_t COVDefStore::PlaceTreeNodes(COVUdfFrame& applet) {
    std::vector<std::unique_ptr<COVTreeNodeDef>> pending = std::move(applet.m_pendingTreeNodes);
    applet.m_pendingTreeNodes.clear();
    std::vector<std::unique_ptr<COVTreeNodeDef>> unplaced;
    // Failures break out of the loop instead of returning, so that the remaining nodes are still
    // handed over and the map is cleared before the status goes back.
    uint16_t status = 0;
    for (auto& node : pending) {
        if (status) break;
        // A node with a link takes its join fields from there; if the link cannot be fetched, the
        // applet fails.
        if (!node->m_linkName.empty()) {
            COVLinkDef* link = nullptr;
            if ((status = GetLinkDef(node->m_linkName, link)) != 0) break;
            node->m_destField = link->m_destField;
            node->m_sourceField = link->m_sourceField;
        }
        // Set aside until the end, because adding it to the root now could take a slot that a
        // later node names.
        if (node->m_position.empty()) {
            unplaced.push_back(std::move(node));
            continue;
        }
        COVTreeNodeDef* parent = &applet.m_treeRoot;
        size_t dot = node->m_position.find_last_of('.');
        std::string slotText = node->m_position;
        if (dot != std::string::npos) {
            std::string parentText = node->m_position.substr(0, dot);
            slotText = node->m_position.substr(dot + 1);
            // The map holds every node with a position, so a parent is found even if it comes
            // later in the list and has no place yet. The texts must match exactly: a parent
            // written "01" is not the node at "1".
            auto it = applet.m_treeNodesByPosition.find(parentText);
            if (it == applet.m_treeNodesByPosition.end()) {
                status = Fail(kTreeParentUnknown, {parentText, node->m_name, applet.m_name});
                break;
            }
            parent = it->second;
        }
        // A slot number that is not a positive number within reason names no slot.
        const long n = defread::SlotNumber(slotText, kMaxTreeSlot);
        if (n == 0) {
            status = Fail(kTreeParentUnknown, {node->m_position, node->m_name, applet.m_name});
            break;
        }
        const auto slot = static_cast<size_t>(n - 1);
        // Slots may be filled in any order, so the list grows to fit and leaves nulls in the gaps.
        // With slot 3 placed first it has three entries, the first two null. kMaxTreeSlot bounds
        // how far one position can make it grow.
        if (parent->m_children.size() <= slot) parent->m_children.resize(slot + 1);
        if (parent->m_children[slot]) {
            status = Fail(kTreeSlotTaken, {node->m_name, parent->m_children[slot]->m_name, applet.m_name});
            break;
        }
        // The move leaves a null in pending, by which the loop below tells placed nodes from those
        // still to be handed over.
        parent->m_children[slot] = std::move(node);
    }
    // Nodes not placed (after a failure, or without a position) go to the root, so that the
    // position map never points at a freed node.
    for (auto& node : pending)
        if (node) unplaced.push_back(std::move(node));
    for (auto& node : unplaced) applet.m_treeRoot.m_children.push_back(std::move(node));
    // Comes after the placing, since until then an index in m_children stands for a slot number.
    applet.m_treeRoot.Compact();
    // The map serves only to find parents, and its work ends here.
    applet.m_treeNodesByPosition.clear();
    return status;
}

// --- Finds ----------------------------------------------------------------------------------------

uint16_t COVDefStore::LoadFind(const std::string& name, COVFindDef*& def) {
    // Cleared first, so the caller gets null on any failure. The find is built apart and joins
    // m_appFindDefs only when it is complete.
    def = nullptr;
    COVMTLock fileLock(m_repositoryLock);
    if (uint16_t status = OpenObj(name, "Find")) return status;
    repo::Record rec(LayoutOf("Find"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto find = std::make_unique<COVFindDef>();
    find->m_appletName = rec.Text("Applet");
    find->m_isDefault = rec.Flag("Default", find->m_isDefault);
    find->m_findText4 = rec.Text("Find Text 4");
    find->m_name = rec.Text("Name");
    find->m_title = rec.Text("Title");
    std::string child;
    for (;;) {
        if (uint16_t status = NextChild(child)) return status;
        if (child == "NULL") break;
        if (child == "Find Field") {
            // A find's field reuses COVUdfField but fills in just the caption and the field name;
            // the other members keep their initial values.
            auto read = [&](const repo::Record& field) {
                auto item = std::make_unique<COVUdfField>();
                item->m_caption = field.Text("Caption");
                item->m_fieldName = field.Text("Field");
                find->m_fields.push_back(std::move(item));
            };
            if (uint16_t status = defread::ReadLeafRecord(*this, "Find Field", {"Find Field", find->m_name}, read)) return status;
        } else if (child == "Find View") {
            repo::Record view(LayoutOf("Find View"));
            if (uint16_t status = ReadRecord(view)) return status;
            // A Find View without a view name is skipped without an error.
            if (!view.Text("View").empty()) find->m_viewNames.push_back(view.Text("View"));
            if (!ReadEndMarker()) return kNoMessage;
        } else {
            return kNoMessage;
        }
    }
    std::string display;
    // The display name is looked up by the find's name; if there is no such string, the name
    // itself is shown.
    if (GetString("DisplayName", find->m_name.c_str(), find->m_name.c_str(), display))
        find->m_displayName = display;
    else
        find->m_displayName = find->m_name;
    // Taken before the move: the pointer stays valid because the list takes over the same object.
    def = find.get();
    m_appFindDefs.push_back(std::move(find));
    ClearErrorMsg();
    return 0;
}

// Works through the names that LoadApplication gathered, so it has to run after that. The first
// find that fails ends it, and the ones loaded before stay registered.
uint16_t COVDefStore::LoadAppFinds() {
    for (const std::string& name : m_appFindNames) {
        COVFindDef* find = nullptr;
        if (GetFindDef(name, find)) continue;  // from a Load that failed later
        if (uint16_t status = LoadFind(name, find)) return status;
    }
    return 0;
}

// --- Pick lists and pick maps ------------------------------------------------------------------------

uint16_t COVDefStore::LoadPickList(const std::string& name, COVPickListDef*& def) {
    return defread::LoadNamedDef(*this, m_pickListDefs, name, "Pick List", def, OwnName::Noted,
                                 [](const repo::Record& rec, COVPickListDef& pick) -> uint16_t {
        pick.m_bounded = rec.Flag("Bounded", pick.m_bounded);
        // The component is kept by name and not fetched here, so a wrong name does not show when
        // the pick list loads.
        pick.m_busCompName = rec.Text("Business Component");
        pick.m_findByQuery = rec.Flag("Find By Query", pick.m_findByQuery);
        pick.m_noDelete = rec.Flag("No Delete", pick.m_noDelete);
        pick.m_noInsert = rec.Flag("No Insert", pick.m_noInsert);
        pick.m_noMerge = rec.Flag("No Merge", pick.m_noMerge);
        pick.m_noUpdate = rec.Flag("No Update", pick.m_noUpdate);
        pick.m_searchSpec = rec.Text("Search Specification");
        pick.m_sortSpec = rec.Text("Sort Specification");
        pick.m_typeField = rec.Text("Type Field");
        pick.m_typeValue = rec.Text("Type Value");
        return 0;
    });
}

// Reads one pick map with its nested records and files it in the caller's array by sequence. The
// array is changed only at the end, so a failure leaves it as it was.
uint16_t COVDefStore::LoadPickMap(COVPickMapDefArray& pickMapDefs) {
    repo::Record rec(LayoutOf("Pick Map"));
    if (uint16_t status = ReadRecord(rec)) return status;
    auto map = std::make_unique<COVPickMapDef>();
    map->m_constrain = rec.Flag("Constrain", map->m_constrain);
    map->m_field = rec.Text("Field");
    map->m_pmFlag4 = rec.Flag("Pick Map Flag 4", map->m_pmFlag4);
    map->m_pickField = rec.Text("Pick Field");
    map->m_sequence = rec.Number("Sequence", map->m_sequence);
    if (uint16_t status = defread::ReadLeafChildren(*this, "Pick Map UpdOnlyIfNull", {"Pick Map", map->m_field},
                                                    {"Pick Map UpdOnlyIfNull", map->m_field}, [&](const repo::Record& upd) {
            // Records with an empty field name are passed over, so the list holds real names only.
            if (!upd.Text("Field").empty()) map->m_updOnlyIfNull.push_back(upd.Text("Field"));
        }))
        return status;
    InsertBySequence(pickMapDefs, std::move(map));
    return 0;
}
