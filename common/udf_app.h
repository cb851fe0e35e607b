// Records of the application level of the repository: views with their applet places in the
// sector grid, screens with their view bars, the screen menu, page tabs, method menus, toolbars,
// commands, bitmaps and classes. Plain records with public members: the data manager's loaders
// fill them, its definitions store owns them for the life of the process, and everybody else
// reads them. A record owns the records it holds unless a member says otherwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/object_base.h"

class COVReportDef;  // data side; owned by the definitions store

// A rectangle in sector units (all edges inclusive).
struct OVRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A definition record: not copyable, deleted through its virtual destructor.
class COVUdfRecord : public ov::Object {
public:
    COVUdfRecord() = default;
    ~COVUdfRecord() override = default;
    COVUdfRecord(const COVUdfRecord&) = delete;
    COVUdfRecord& operator=(const COVUdfRecord&) = delete;
};

// Visibility modes of a view's (or a drilldown target's) data.
enum : int16_t {
    OV_VIS_SALES_REP = 0,
    OV_VIS_MANAGER = 1,
    OV_VIS_PERSONAL = 2,
    OV_VIS_ALL = 3,
    OV_VIS_NOT_GIVEN = 4,
};

// One view. A screen registers it partly (m_complete 0, its Screen View values); the view loader
// completes it from the View object.
class COVUdfView : public COVUdfRecord {
public:
    COVUdfView() = default;
    ~COVUdfView() override;

    // Gives the applet at position (0 when first != 0, else position + 1) with a copy of its
    // rectangle; 0 past the last applet, leaving name and rect unchanged.
    int EnumFrames(int first, std::string& name, OVRect& rect, int& position) const;

    int m_adminMode = 0;
    int m_complete = 0;
    std::string m_viewText2;
    int m_inViewMenu = 1;
    std::string m_subMenuText;
    std::string m_barText2;
    std::string m_busObjName;
    std::string m_screenViewText1;
    std::string m_menuText;
    std::string m_name;
    std::string m_statusText;
    std::string m_title;
    std::string m_smallScreenMerge;  // "0and4", "1and5", "2and6" or "3and7"
    CStringArray m_appletNames;      // each once, in the order of their first sector
    std::vector<std::unique_ptr<OVRect>> m_appletRects;  // same index as m_appletNames
    std::string m_screenName;
    std::vector<COVReportDef*> m_reports;  // not owned
    std::string m_threadField;
    std::string m_threadApplet;
    std::string m_threadTitle;
    int m_helpId = 0;
    int m_leftColumnWidth = 0;  // twelfths of the view's width; 0 keeps the columns equal
    std::string m_barText;
    std::string m_visibilityApplet;
    int16_t m_visibility = OV_VIS_NOT_GIVEN;

protected:
    // Deletes the rectangles (the array is emptied only by the destructor).
    void CleanList();
};

// One entry of a screen's view bar.
class COVViewbarItemDef : public COVUdfRecord {
public:
    std::string m_busObjName;
    std::string m_text2;
    std::string m_caption;
};

// One screen: the views of its view bar. Its views belong to the store's view map.
class COVUdfScreen : public COVUdfRecord {
public:
    std::string m_bitmapCategory;
    int m_showAllViews = 0;
    std::string m_defaultView;
    int m_helpId = 0;
    std::string m_menuText;
    std::string m_name;
    std::string m_tabText;
    CStringArray m_viewNames;  // in view-bar order
    std::string m_title;
    std::vector<std::unique_ptr<COVViewbarItemDef>> m_barItems;  // same index as m_viewNames
};

// One view item under a screen of the screen menu.
class COVViewMenuDef : public COVUdfRecord {
public:
    std::string m_subMenuText;
    std::string m_menuText;
    std::string m_viewName;
    std::string m_statusText;
};

// One screen of the application's screen menu.
class COVScreenMenuDef : public COVUdfRecord {
public:
    std::string m_menuText;
    std::string m_screenName;
    std::vector<std::unique_ptr<COVViewMenuDef>> m_viewItems;  // in the screen's view order
};

// One page tab of the application.
class COVPageTabDef : public COVUdfRecord {
public:
    std::string m_tabValue1;
    std::string m_tabText;   // the caption, and the key of lookups
    std::string m_tabText2;  // never filled by the loader
    std::string m_screenName;
};

// One item of a method menu.
class COVUdfMenuItem : public COVUdfRecord {
public:
    static constexpr int kMaxLevels = 5;

    std::string m_text;  // empty or only hyphens: a separator
    int m_position[kMaxLevels] = {};
    int m_levels = 0;
    std::string m_method;
    int m_commandId = 0;
};

// A menu built from a method menu, for the user interface to show: in order, commands with
// their ids, popups with their own entries, and separators.
class COVMenuTree;
struct COVMenuEntry {
    enum Kind { Command, Popup, Separator };
    Kind m_kind = Command;
    std::string m_text;
    unsigned m_commandId = 0;               // commands only
    std::unique_ptr<COVMenuTree> m_popup;   // popups only
};
class COVMenuTree {
public:
    std::vector<COVMenuEntry> m_entries;
};

// A method menu (the application's or an applet's). Its menu operations are the object
// manager's (objmgr/model/udf_menu.cpp).
class COVUdfMenu : public COVUdfRecord {
public:
    // Sorts the items by position and builds the menu, numbering the commands from firstId in
    // depth-first order; null without items.
    std::unique_ptr<COVMenuTree> BuildMenu(unsigned firstId);
    // 1 and the method of the item with that command id of the last built range; 0 and empty
    // otherwise.
    int GetInvokeMethod(unsigned commandId, std::string& method) const;

    std::string m_name;  // from the item at position "0"
    std::vector<std::unique_ptr<COVUdfMenuItem>> m_items;  // in load order
    int m_firstCommandId = 1;
    int m_lastCommandId = 0;

private:
    // The menu of the items directly below path (depth numbers).
    std::unique_ptr<COVMenuTree> BuildSubMenu(const int* path, int depth, unsigned& nextId);
};

// One toolbar.
class COVToolbarDef : public COVUdfRecord {
public:
    CStringArray m_items;  // command names; empty or only hyphens: a separator
    std::string m_displayName;
    std::string m_name;  // "Main" and "History" name the built-in bars
};

// One command (what a toolbar button or menu item does).
class COVCommandDef : public COVUdfRecord {
public:
    std::string m_name;    // the repository object's name (the record has no name of its own)
    std::string m_bitmap;  // in the bitmap category "Command Icons"
    std::string m_target;  // "CTI": a telephony command
    std::string m_cmdText3;
    std::string m_cmdText4;
    std::string m_method;
    std::string m_cmdText6;
    std::string m_cmdText7;
    std::string m_cmdText8;
    std::string m_tooltip;
};

// One bitmap of a bitmap category.
class COVBitmapDef : public COVUdfRecord {
public:
    std::string m_name;
    int m_value1 = 0;
    int m_value2 = 0;
    uint32_t m_transparentColor = 0;  // 0x00BBGGRR
    int m_hasTransparentColor = 0;
    std::string m_blobName;  // the repository's "Bitmap" object holding the image
    std::unique_ptr<uint8_t[]> m_data;  // read on first use
    int m_dataLength = 0;
};

// A named set of bitmaps.
class COVBitmapCategoryDef : public COVUdfRecord {
public:
    // The bitmap of that name; null and 0 for an empty name or none.
    int GetBitmapDef(const std::string& name, COVBitmapDef*& def) const;
    // The bitmaps in map order: first != 0 starts at the beginning; 0 at the end.
    int EnumBitmapDefs(int first, COVBitmapDef*& def, size_t& position) const;

    std::string m_name;
    int m_categoryFlag = 0;
    std::map<std::string, std::unique_ptr<COVBitmapDef>> m_bitmaps;
};

// One class: which library holds its code.
class COVClassDef : public COVUdfRecord {
public:
    int m_available = 0;  // thin clients exclude views with applets of classes that lack it
    std::string m_name;
    std::string m_dllName;  // empty for classes built into the client's own libraries
};
