// Records of the applet level of the repository: the applet with its controls and list columns,
// chart, drilldowns, method menu and tree; pick lists and pick maps; and the application's
// finds. Plain records with public members, filled by the data manager's loaders and owned by the
// definitions store (pick maps by their field). A record owns the records it holds.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/udf_app.h"

// Item type codes of a control, list column or find field.
enum : int {
    OV_FIELD_ACTIVEX = 0,
    OV_FIELD_PUSHBUTTON = 2,
    OV_FIELD_CHECKBOX = 3,
    OV_FIELD_COMBOBOX = 4,
    OV_FIELD_LIST = 6,
    OV_FIELD_TEXTBOX = 10,
    OV_FIELD_GROUP = 11,
    OV_FIELD_IMAGE = 12,
    OV_FIELD_LABEL = 13,
    OV_FIELD_MULTILINE = 14,
    OV_FIELD_OTHER = 17,
    OV_FIELD_NOEDIT = 20,
    OV_FIELD_APPLET_TITLE = 24,
    OV_FIELD_TREE = 25,
};

// Window style bits of a control.
enum : uint32_t {
    OV_WS_CHILD = 0x40000000,
    OV_ES_MULTILINE = 0x4,
    OV_BS_OWNERDRAW = 0xB,
    OV_ES_AUTOVSCROLL = 0x40,
    OV_ES_AUTOHSCROLL = 0x80,
    OV_ES_WANTRETURN = 0x1000,
    OV_WS_TABSTOP = 0x10000,
    OV_WS_GROUP = 0x20000,
    OV_WS_VSCROLL = 0x200000,
};

using COVUserProps = std::map<std::string, std::string>;

// One control of an applet, one list column, or one find field.
class COVUdfField : public COVUdfRecord {
public:
    // m_type from the repository's type text, compared without regard to case.
    void SetFieldType(const std::string& text);
    // m_justification: "Left" 0, "Center" 1, "Right" 2, anything else 0.
    void SetJustification(const std::string& text);

    std::string m_activeXProperty;
    std::string m_activeXData;
    int m_bitmapColumn = 0;
    int m_hidden = 0;
    int m_sorted = 0;
    std::string m_bitmapName;
    int m_readOnly = 0;
    int m_popupEditor = 0;
    int m_totalColumn = 0;
    std::string m_detailApplet;
    std::string m_caption;
    std::string m_displayFormat;
    std::string m_mvgApplet;
    std::string m_pickApplet;
    std::string m_totalCurrency;
    std::string m_fieldName;
    int m_type = OV_FIELD_TEXTBOX;
    int m_height = 0;
    int m_left = 0;
    std::string m_methodInvoked;
    std::string m_name;
    std::string m_tooltip;
    int m_sequence = 0;
    uint32_t m_style = OV_WS_CHILD;
    std::string m_buttonTooltip;
    int m_top = 0;
    int m_value1 = 0;
    int m_justification = 0;
    COVUserProps m_userProps;
    int m_width = 0;
};

// One element of a chart (axis, title, legend, series style).
class COVUdfChartElement : public COVUdfRecord {
public:
    std::string m_axisId;
    std::string m_color;
    std::string m_coordinates;
    std::string m_divisions;
    std::string m_displayFormat;
    std::string m_type;  // "Title" gives the chart's title
    std::string m_fontEffect;
    std::string m_fontName;
    std::string m_fontSize;
    std::string m_fontStyle;
    std::string m_graphicType;
    std::string m_lineWidth;
    std::string m_elemText13;
    std::string m_lineStyle;
    std::string m_logBase;
    std::string m_showCategoryLegend;
    std::string m_sortSpec;
    std::string m_text;
    std::string m_vertical;
};

// The chart of a chart applet.
class COVUdfChart : public COVUdfRecord {
public:
    std::vector<std::unique_ptr<COVUdfChartElement>> m_elements;  // in load order
    int m_chartFlag6 = 0;
    int m_value1 = 0;
    int m_chartFlag8 = 0;
    std::string m_barColors;
    std::string m_categoryField;
    std::string m_chartText3;
    std::string m_dataPointField;
    std::string m_dataFunction;
    std::string m_invert;
    std::string m_period;
    std::string m_picklistFunctions;
    std::string m_picklistPeriods;
    std::string m_picklistTypes;
    std::string m_selectionBased;
    std::string m_seriesField;
    std::string m_type;
    std::string m_chartText17;
};

// A condition under which a drilldown is replaced by another one of the same applet.
class COVDynDrilldownDef : public COVUdfRecord {
public:
    std::string m_destDrilldown;
    std::string m_fieldName;
    std::string m_name;
    std::string m_value;
};

// One drilldown of an applet.
class COVDrilldownDef : public COVUdfRecord {
public:
    static constexpr const char* kSameView = "Drill Down To Same View";

    std::string m_busCompName;
    std::string m_destField;  // "Id" when empty and a source field is given
    std::vector<std::unique_ptr<COVDynDrilldownDef>> m_dynDestinations;  // in load order
    std::string m_hotField;
    std::string m_drillText4;
    std::string m_name;
    int m_sequence = 0;
    std::string m_viewName;
    std::string m_sourceField;
    int16_t m_visibility = OV_VIS_NOT_GIVEN;
};

// One node of an applet's tree.
class COVTreeNodeDef : public COVUdfRecord {
public:
    // Removes the empty child slots, recursively, keeping the order of the others.
    void Compact();
    // The child slot at position (0 when first != 0, else position + 1), which may be null before
    // compaction; 0 past the last slot, leaving child unchanged.
    int EnumChildren(int first, COVTreeNodeDef*& child, int& position) const;
    // The number of child slots, empty ones included.
    int GetChildCount() const { return static_cast<int>(m_children.size()); }

    std::string m_appletName;
    std::string m_nodeText2;
    std::string m_recordImageField;
    int m_recordImage = 0;
    int m_recursive = 0;
    std::string m_busCompName;
    std::vector<std::unique_ptr<COVTreeNodeDef>> m_children;  // in position order
    std::string m_displayName;
    std::string m_displayField;
    int m_workSetSize = 0;  // 30 when the repository gives 0 or nothing, at most 300
    std::string m_name;
    std::string m_destField;
    std::string m_sourceField = "Id";
    std::string m_position;  // "n", or a parent position, "." and n; n counts from 1
    std::string m_linkName;
    std::string m_rootSearchSpec;
    std::string m_recordSelectedImageField;
    int m_recordSelectedImage = 0;
    int m_image = 0;
    int m_selectedImage = 1;
};

// One applet.
class COVUdfFrame : public COVUdfRecord {
public:
    static constexpr const char* kTreeIconCategory = "EXPLORER_ICONS";

    COVUdfFrame() = default;
    ~COVUdfFrame() override;
    // Deletes every drilldown and empties the array.
    void ReleaseDrilldowns();

    CStringArray m_toggleFields;
    CStringArray m_toggleValues;
    std::string m_background;
    std::string m_backgroundStyle;
    int m_hasScript = 0;
    int m_noDelete = 0;
    int m_noInsert = 0;
    int m_noMerge = 0;
    int m_noUpdate = 0;
    int m_hasPopupSize = 0;
    int m_showTotals = 1;
    int m_totalsAllowed = 0;
    int m_multiLineRows = 0;
    std::vector<std::unique_ptr<COVUdfField>> m_listColumns;  // by m_sequence
    std::string m_alphaTabField;
    std::string m_assocApplet;
    std::string m_busCompName;
    std::string m_className;
    std::string m_newRecordApplet;
    std::string m_mailAddressField;
    std::string m_appletText11;
    std::string m_name;
    std::string m_title;
    std::vector<std::unique_ptr<COVDrilldownDef>> m_drilldowns;  // by m_sequence
    std::vector<std::unique_ptr<COVUdfField>> m_controls;        // by m_sequence
    int16_t m_insertPosition = 0;  // 0 before, 1 after, 2 last, 3 first
    // While loading: tree nodes read and not placed yet, and those with a position by it.
    std::vector<std::unique_ptr<COVTreeNodeDef>> m_pendingTreeNodes;
    std::map<std::string, COVTreeNodeDef*> m_treeNodesByPosition;
    std::unique_ptr<COVUdfChart> m_chart;
    std::string m_appletText18;
    std::unique_ptr<COVUdfMenu> m_methodMenu;
    COVTreeNodeDef m_treeRoot;
    std::string m_searchSpec;
    int m_width = 0;    // a sector column counts 512
    int m_height = 12;  // a sector row counts 156
    CStringArray m_toggleApplets;
    std::string m_treeIconCategory;
    int m_helpId = 0;
    COVUserProps m_userProps;

protected:
    // Deletes every control and list column and empties both arrays and the toggle applets.
    void CleanList(int unused);
};

// One pick list.
class COVPickListDef : public COVUdfRecord {
public:
    int m_bounded = 0;
    int m_findByQuery = 0;
    int m_noDelete = 1;
    int m_noInsert = 1;
    int m_noMerge = 1;
    int m_noUpdate = 1;
    std::string m_busCompName;
    std::string m_searchSpec;
    std::string m_sortSpec;
    std::string m_typeField;  // with m_typeValue: restricts the records
    std::string m_typeValue;
};

// One pair of fields copied when a pick list row is picked.
class COVPickMapDef : public COVUdfRecord {
public:
    COVPickMapDef() = default;
    // A copy of another pick map, with sequence 0.
    explicit COVPickMapDef(const COVPickMapDef* other);

    int m_constrain = 0;
    int m_pmFlag4 = 1;
    std::string m_field;
    std::string m_pickField;
    int m_sequence = 0;
    CStringArray m_updOnlyIfNull;
};

// The pick maps of one field, ordered by sequence.
using COVPickMapDefArray = std::vector<std::unique_ptr<COVPickMapDef>>;

// One find of the application.
class COVFindDef : public COVUdfRecord {
public:
    int m_isDefault = 0;
    std::vector<std::unique_ptr<COVUdfField>> m_fields;  // caption and field name filled
    std::string m_name;
    std::string m_findText4;
    std::string m_title;
    std::string m_appletName;
    std::string m_displayName;
    CStringArray m_viewNames;
};
