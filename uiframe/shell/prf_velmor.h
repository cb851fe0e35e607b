// COVPrfVelmor: typed access to the user preferences in the application model's store. It keeps
// no values of its own: each accessor converts one key's text (section, key) to an integer, flag,
// colour or text. Toolbar layouts and display schemes live in their own sections.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "uiframe/controls/display_scheme.h"

// The class holds just a pointer to it, so a declaration is enough here; the source file includes
// the definition to reach m_pModel.
class COVFrameMgr;
// Appears only as the return type of a private method, which needs no definition.
class COVModel;

// The typed accessors, one line each: stem, section, key, kind, clamp of the setter.
// Kinds: Int (int), Index (unsigned), Flag, AnyFlag (any non-zero reads 1), Text, Color, LongOut
// and IntOut (the getter fills an out argument).
#define OV_PREFERENCE_LIST(X)                                                                  \
    X(MaxThreads, "General", "MaxThreads", Int, NotNegative)                                   \
    X(ThreadSaveFlag, "General", "SaveThread", Flag, Kept)                                     \
    X(ConfirmOnDeleteRecord, "General", "ConfirmOnDeleteRecord", Flag, Kept)                   \
    X(ColumnSaveFlag, "List", "SaveColumnWidth", Flag, Kept)                                   \
    X(ListFontSizeIndex, "List", "FontSizeIndex", Index, Kept)                                 \
    X(ListSpacingIndex, "List", "SpacingIndex", Index, Kept)                                   \
    X(TextLinesPerRow, "List", "TextLinesPerRow", Int, Kept)                                   \
    X(HorizontalListGrid, "List", "HorizontalGridLines", Flag, Kept)                           \
    X(VerticalListGrid, "List", "VerticalGridLines", Flag, Kept)                               \
    X(ListHyperLinks, "List", "HyperLinks", Flag, Kept)                                        \
    X(ListAlternatingBks, "List", "AlternateBkColors", Flag, Kept)                             \
    X(ActiveLists, "List", "Active", Flag, Kept)                                               \
    X(StartupView, "Screen", "StartUpView", Text, Kept)                                        \
    X(CalendarDefTimeSlot, "Calendar", "DefaultTimeSlotInterval", Int, Kept)                   \
    X(CalendarDefApptDuration, "Calendar", "DefaultAppointmentDuration", Int, Kept)            \
    X(CalendarDefAlarmReminder, "Calendar", "AlarmReminderTime", Int, Kept)                    \
    X(CalendarStartDayOnSec, "Calendar", "StartDayOnSecond", LongOut, DayStart)                \
    X(CalendarEndDayOnSec, "Calendar", "EndDayOnSecond", LongOut, DayEnd)                      \
    X(CalendarDefView, "Calendar", "DefaultView", Text, Kept)                                  \
    X(PriceList, "Quote", "PriceList", Text, Kept)                                             \
    X(ForecastDispStyle, "Forecast", "PeriodDisplayStyle", Text, Kept)                         \
    X(MasterForecast, "Forecast", "MasterForecast", Text, Kept)                                \
    X(DockRtrvPublishedDocs, "OrvaneRemote", "RetrievePublishedFiles", Flag, Kept)             \
    X(DockRtrvAutoUpdDocs, "OrvaneRemote", "RetrieveAutoUpdateFiles", Flag, Kept)              \
    X(DockConnSetup, "OrvaneRemote", "Connection", Text, Kept)                                 \
    X(DockAutoStart, "OrvaneRemote", "Autostart", Flag, Kept)                                  \
    X(CorrFulfillmentCenter, "Correspondence", "FulfillCenter", Text, Kept)                    \
    X(CorrDelivery, "Correspondence", "Delivery", Text, Kept)                                  \
    X(CorrTimeFrame, "Correspondence", "TimeFrame", Text, Kept)                                \
    X(CorrDefTemplate, "Correspondence", "DefaultTemplate", Text, Kept)                        \
    X(SearchPropsArchived, "OrvaneSearch", "PropsArchived", Flag, Kept)                        \
    X(SearchVendorFulcrum, "OrvaneSearch", "Fulcrum", Flag, Kept)                              \
    X(SearchVendorVerity, "OrvaneSearch", "Verity", Flag, Kept)                                \
    X(SearchConnectString, "OrvaneSearch", "ConnectString", Text, Kept)                        \
    X(SearchDefName, "OrvaneSearch", "SearchDef", Text, Kept)                                  \
    X(SearchUseNewWindow, "OrvaneSearch", "AlwaysUseNewWindow", Flag, Kept)                    \
    X(SearchMinOnDBNav, "OrvaneSearch", "MinOnDBNav", Flag, Kept)                              \
    X(SearchCheckStatus, "OrvaneSearch", "SearchCheckStatus", Flag, Kept)                      \
    X(SearchViewMode, "OrvaneSearch", "ViewMode", Text, Kept)                                  \
    X(SearchTermSeparator, "OrvaneSearch", "TermSeparator", Text, Kept)                        \
    X(SearchVerityDLL, "OrvaneSearch", "VerityDLL", Text, Kept)                                \
    X(SearchReadAhead, "OrvaneSearch", "CacheReadAhead", Flag, Kept)                           \
    X(SearchCharacterSet, "OrvaneSearch", "SearchCharacterSet", Text, Kept)                    \
    X(SearchInflectTerms, "OrvaneSearch", "SearchInflectTerms", Text, Kept)                    \
    X(SearchThesaurus, "OrvaneSearch", "SearchThesaurus", Text, Kept)                          \
    X(DblClickToLaunch, "OrvaneSearch", "DblClickToLaunch", Flag, Kept)                        \
    X(CfgQAChoice, "Configurator", "ShowQAChoices", IntOut, Kept)                              \
    X(CfgCascadeDelete, "Configurator", "AskCascadeDelete", IntOut, Kept)                      \
    X(ConflictResolution, "Configurator", "QAConflictResolutionScheme", Text, Kept)            \
    X(NavStyle, "View", "NavigationStyleIndex", Index, Kept)                                   \
    X(AppletGutter, "View", "AppletGutter", Int, Kept)                                         \
    X(RetractScreenBar, "View", "RetractScreenBar", Flag, Kept)                                \
    X(RetractViewBar, "View", "RetractViewBar", Flag, Kept)                                    \
    X(NavBarBitmaps, "View", "NavBarBitmaps", Flag, Kept)                                      \
    X(ScreenViewMenu, "View", "ScreenViewMenu", Flag, Kept)                                    \
    X(ShowStatusBar, "Toolbar", "ShowStatusBar", Flag, Kept)                                   \
    X(ShowToolTips, "Toolbar", "ShowToolTips", Flag, Kept)                                     \
    X(LargeButtons, "Toolbar", "LargeButtons", Flag, Kept)                                     \
    X(ShowKBAccelerators, "Toolbar", "ShowKeyBoardAccel", Flag, Kept)                          \
    X(FancyFrameTitles, "Appearance", "FancyFrameTitles", Flag, Kept)                          \
    X(List3DStyle, "Appearance", "List3DStyle", Flag, Kept)                                    \
    X(NavBar3DStyle, "Appearance", "NavBar3DStyle", Flag, Kept)                                \
    X(MsgBarVisible, "MessageBroadcasting", "MsgBarVisible", Flag, Kept)                       \
    X(MsgBarFontIndex, "MessageBroadcasting", "FontIndex", Index, Kept)                        \
    X(MsgBarScrollSpeed, "MessageBroadcasting", "ScrollSpeed", Int, Kept)                      \
    X(MsgBarPause, "MessageBroadcasting", "Pause", Int, Kept)                                  \
    X(MsgBarFastScrollSpeed, "MessageBroadcasting", "FastScrollSpeed", Int, Kept)              \
    X(MsgBarUpdateInterval, "MessageBroadcasting", "UpdateInterval", Int, Kept)                \
    X(MsgBarBkColor, "MessageBroadcasting", "BkColor", Color, Kept)                            \
    X(MsgBarNormalColor, "MessageBroadcasting", "NormalColor", Color, Kept)                    \
    X(MsgBarHighColor, "MessageBroadcasting", "HighColor", Color, Kept)                        \
    X(MsgBarUrgentColor, "MessageBroadcasting", "UrgentColor", Color, Kept)                    \
    X(MsgBarDotted, "MessageBroadcasting", "Dotted", Flag, Kept)                               \
    X(SchSyncSchedule, "Synchronization", "Schedule", Text, Kept)                              \
    X(SchSyncRunAtStartup, "Synchronization", "RunAtStartup", Flag, Kept)                      \
    X(SchSyncFullSync, "Synchronization", "FullSync", Flag, Kept)                              \
    X(SchSyncPartialSyncBits, "Synchronization", "PartialSyncBits", Index, Kept)               \
    X(SchSyncMonths, "Synchronization", "Months", Index, Kept)                                 \
    X(SchSyncCheckForDuplicates, "Synchronization", "CheckForDuplicates", Flag, Kept)          \
    X(SchSyncActivitiesQuery, "Synchronization", "ActivitiesQuery", Text, Kept)                \
    X(SchSyncContactsQuery, "Synchronization", "ContactsQuery", Text, Kept)                    \
    X(FaxAdrTemplate, "Communications", "FaxAdrTemplate", Text, Kept)                          \
    X(FaxAdrType, "Communications", "FaxAdrType", Text, Kept)                                  \
    X(MapiProfile, "Communications", "MapiProfile", Text, Kept)                                \
    X(MsgActType, "Communications", "ActivityType", Int, Kept)                                 \
    X(MsgActAttach, "Communications", "AttachActivity", Flag, Kept)                            \
    X(PagePort, "Communications", "PagePort", Text, Kept)                                      \
    X(UseSimpleMapi, "Communications", "UseSimpleMapi", Flag, Kept)                            \
    X(WebBrowser, "WebBrowser", "WebBrowserIndex", Int, Kept)                                  \
    X(SalesMethod, "Opportunities", "SalesMethod", Text, Kept)                                 \
    X(CTIPrefSetByUser, "CTI", "CTIPrefSetByUser", Flag, Kept)                                 \
    X(CTIAutoACDLogin, "CTI", "CTIAutoACDLogin", Flag, Kept)                                   \
    X(CTIScreenPop, "CTI", "CTIScreenPop", Flag, Kept)                                         \
    X(CTIEmbedToolbar, "CTI", "CTIEmbedToolbar", Flag, Kept)                                   \
    X(CTIActivateOrvane, "CTI", "CTIActivateOrvane", Flag, Kept)                               \
    X(CTIDNList, "CTI", "CTIDNList", Text, Kept)                                               \
    X(CTISelectedDN, "CTI", "CTISelectedDN", Text, Kept)                                       \
    X(CTIFloatBarStatus, "CTI", "CTIFloatBarStatus", Text, Kept)                               \
    X(CTIEnableSoundPlay, "CTI", "CTIEnableSoundPlay", Flag, Kept)                             \
    X(CTISoundFile, "CTI", "CTISoundFile", Text, Kept)                                         \
    X(CTIWorkMode, "CTI", "CTIWorkMode", Text, Kept)                                           \
    X(CTIUserSelectWorkMode, "CTI", "CTIUserSelectWorkMode", Flag, Kept)                       \
    X(CTIEnableContext, "CTI", "CTIEnableContext", Flag, Kept)                                 \
    X(QuorixLayoutType, "Quorix", "LayoutStyle", Int, Kept)                                    \
    X(QuorixAutoAdvance, "Quorix", "AutoAdvance", AnyFlag, Kept)                               \
    X(QuorixShowTree, "Quorix", "ShowTree", AnyFlag, Kept)                                     \
    X(QuorixShowDashboard, "Quorix", "ShowDashboard", AnyFlag, Kept)                           \
    X(ExpChargeNum, "Expense", "ChargeNum", Text, Kept)                                        \
    X(ExpMileageRate, "Expense", "MileageRate", Text, Kept)                                    \
    X(ExpPaymentType, "Expense", "PaymentType", Text, Kept)                                    \
    X(ExpCashAdvance, "Expense", "CashAdvance", Flag, Kept)                                    \
    X(ExpPerDiem, "Expense", "PerDiem", Flag, Kept)

// The colours of "CurrentScheme" in scheme order: stem, key, the system colour that stands in
// while the scheme follows the system colours (-1: none).
#define OV_SCHEME_COLOR_LIST(X)                                                  \
    X(ListTitleColor, "ListTitleColor", -1)                                      \
    X(ListTitleTextColor, "ListTitleTextColor", -1)                              \
    X(RowSelectionColor, "RowSelectionColor", -1)                                \
    X(MultiRowSelectionColor, "MultiRowSelectionColor", -1)                      \
    X(HyperLinkColor, "HyperLinkColor", -1)                                      \
    X(ListChevronColor, "ListChevronColor", -1)                                  \
    X(ListAltBackColor, "ListAltBackColor", -1)                                  \
    X(ListLockColsColor, "ListLockColsColor", -1)                                \
    X(ListBackColor, "ListBackColor", -1)                                        \
    X(ListTextColor, "ListTextColor", -1)                                        \
    X(FrameFormBkColor, "FrameFormBkColor", 15)                                  \
    X(FrameOtherBkColor, "FrameOtherBkColor", 5)                                 \
    X(FrameHighlightColor, "FrameHighlightColor", 2)                             \
    X(FrameUnhighlightColor, "FrameUnhighlightColor", 3)                         \
    X(FrameActiveTitleColor, "FrameActiveTitleColor", 2)                         \
    X(FrameActiveTitleTextColor, "FrameActiveTitleTextColor", 9)                 \
    X(FrameInactiveTitleColor, "FrameInactiveTitleColor", 3)                     \
    X(FrameInactiveTitleTextColor, "FrameInactiveTitleTextColor", 19)            \
    X(FrameButtonFaceColor, "FrameButtonFaceColor", 15)                          \
    X(FrameButtonFocusColor, "FrameButtonFocusColor", 18)                        \
    X(FrameButtonTextColor, "FrameButtonTextColor", 18)                          \
    X(FrameGuttersColor, "FrameGuttersColor", 15)                                \
    X(FrameEditBorderColor, "FrameEditBorderColor", 18)                          \
    X(FrameLabelTextColor, "FrameLabelTextColor", 18)                            \
    X(FrameEditBackColor, "FrameEditBackColor", 5)                               \
    X(FrameEditTextColor, "FrameEditTextColor", 18)                              \
    X(NavBarViewTitleColor, "NavBarViewTitleColor", 2)                           \
    X(NavBarViewTitleTextColor, "NavBarViewTitleTextColor", 9)                   \
    X(NavBarActiveTitleColor, "NavBarActiveTitleColor", 2)                       \
    X(NavBarActiveTitleTextColor, "NavBarActiveTitleTextColor", 9)               \
    X(NavBarInactiveTitleColor, "NavBarInactiveTitleColor", 3)                   \
    X(NavBarInactiveTitleTextColor, "NavBarInactiveTitleTextColor", 19)          \
    X(NavBarArrowColor, "NavBarArrowsColor", 18)                                 \
    X(NavBarHighlightColor, "NavBarHighlightColor", 2)

// One saved toolbar layout: its name, whether it is shown and its commands, left to right.
class COVPrfToolbar : public ov::Object {
public:
    // Also the key of the layout's subset in "Toolbars", so a second layout with the same name is
    // not stored by AddToolbar.
    std::string m_strName;
    // Any non-zero value is stored as "1". A stored layout without a "Show" entry is read with the
    // default 0, hidden.
    int m_bShown = 0;
    // Element i is stored under "Command" followed by i + 1, so the two commands A and B become
    // Command1 and Command2. The number in the key is the only record of their order.
    std::vector<std::string> m_commands;
};

// The pointer to the frame manager is its whole state, so two objects on the same frame manager
// read and write the same preferences. The frame manager is not owned and has to outlive this
// object. The model is looked up again at each use: one that appears after construction is picked
// up by the next call, but its built-in schemes are installed only by a call of ResetSchemes.
class COVPrfVelmor : public ov::Object {
public:
    // No method sets a frame manager later, so such an object stays without a store: numbers read
    // 0, texts come back empty and setters do nothing.
    COVPrfVelmor() = default;
    // Bound to the frame manager's model; the built-in schemes installed when the model exists.
    explicit COVPrfVelmor(COVFrameMgr* frameMgr);

    // 0 without a model, the same answer as for unchanged preferences, so 0 does not prove that a
    // store exists.
    int IsDirty() const;
    // Sets the changed and user-changed flags; the previous changed flag (0 without a model).
    int SetDirty(int dirty);
    // Asks the model at each call and keeps no copy, so a change made to the flag directly on the
    // model shows here at once.
    int IsUserDirty() const;
    // Does not return the earlier value as SetDirty does; a caller that wants to restore it later
    // reads IsUserDirty first. Ignored without a model.
    void SetUserDirty(int dirty);

// A key never stored reads 0, just like a stored "0". The clamp works in the setter alone:
// MaxThreads set to -3 is stored as 0, while a negative number already in the store is returned as
// it is.
#define OV_PRF_DECLARE_Int(stem) int Get##stem(); void Set##stem(int value);
// The setter takes a signed value but the getter returns an unsigned one: -1 is stored as "-1" and
// read as 4294967295. A check against the upper bound therefore catches negative values too.
#define OV_PRF_DECLARE_Index(stem) unsigned Get##stem(); void Set##stem(int value);
// Returns the stored integer without folding it to 0 or 1: a flag set to 2 reads 2. Test it for
// non-zero and do not compare it with 1.
#define OV_PRF_DECLARE_Flag(stem) int Get##stem(); void Set##stem(int value);
// The folding happens on reading, not on writing: 5 is stored as "5" and comes back as 1.
#define OV_PRF_DECLARE_AnyFlag(stem) int Get##stem(); void Set##stem(int value);
// The getter replaces the whole content of the argument and reports no result, so a missing key
// and a stored empty text look the same to the caller.
#define OV_PRF_DECLARE_Text(stem) void Get##stem(std::string& value); void Set##stem(std::string value);
// A missing key reads as 0, which as a COLORREF is black; the getter cannot tell the two apart.
#define OV_PRF_DECLARE_Color(stem) COLORREF Get##stem(); void Set##stem(COLORREF value);
// The two day limits use this kind, and their defaults take effect only on writing: an end of 0 is
// stored as 68400, but an end that was never stored reads 0.
#define OV_PRF_DECLARE_LongOut(stem) void Get##stem(long& value); void Set##stem(long value);
// The argument is written on each call, with 0 for a missing key, so a default placed in it
// beforehand does not survive.
#define OV_PRF_DECLARE_IntOut(stem) void Get##stem(int& value); void Set##stem(int value);
// Takes all five columns so that the same list can drive both this pass and the defining one,
// though only the stem and the kind matter here.
#define OV_PRF_DECLARE(stem, section, key, kind, clamp) OV_PRF_DECLARE_##kind(stem)
    // Expands to a getter and a setter for each line of the list. Adding a preference of an
    // existing kind therefore takes one new line there and no change to the class.
    OV_PREFERENCE_LIST(OV_PRF_DECLARE)
#define OV_PRF_DECLARE_SCHEME_COLOR(stem, key, system) COLORREF Get##stem(int raw); void Set##stem(COLORREF value);
    OV_SCHEME_COLOR_LIST(OV_PRF_DECLARE_SCHEME_COLOR)
    int GetSystemColors();
    // While non-zero, the scheme colours that have a system index are read from the system, for
    // example FrameFormBkColor from index 15; those marked -1 still come from the store. The
    // stored colours are not touched, so setting 0 brings them back.
    void SetSystemColors(int value);
    // Not a colour, but stored beside them and part of the scheme: ApplyScheme and CopyToScheme
    // carry it along.
    int Get3DControls();
    // A change from 0 to 1 clears the name of the scheme in force; setting 1 again keeps it.
    void Set3DControls(int value);

    // "NamedProps": free-form preferences by the caller's name.
    int GetNamedProperty(const char* name, std::string& value);
    // A null value is stored as an empty text and does not remove the key. A null or empty name is
    // ignored.
    void SetNamedProperty(const char* name, const char* value);
    // The result tells whether the property was found, and the argument holds its truth value: a
    // stored "off" gives result 1 and value 0, a missing property gives 0 for both.
    int GetNamedBooleanProp(const char* name, int& value);
    // Stores "Y" or "N". The getter recognizes "Y" as true and takes "N" as false because it is
    // not among the true words.
    void SetNamedBooleanProp(const char* name, int value);
    // Succeeds when the text starts with a digit or a minus: "12 items" gives 12, while "abc",
    // "+5" and an empty text give result 0 and value 0.
    int GetNamedIntegerProp(const char* name, int& value);
    // Each int survives the round trip, the smallest included, since the text has no plus sign,
    // blanks or separators.
    void SetNamedIntegerProp(const char* name, int value);
    // "QueryMap": the default named query of a view.
    void GetDefaultQuery(const std::string& view, std::string& query);
    // The view's name is the key, so after a view is renamed its query is still filed under the
    // old name.
    void SetDefaultQuery(const std::string& view, const std::string& query);

    // "Toolbars": one subset per toolbar with "Show" and "Command1", "Command2", ...
    int GetToolbarByName(const char* name, COVPrfToolbar*& toolbar);
    // A result of 1 means that a layout of this name is present, not that this one was written: an
    // existing one stays as it was. The layout is copied into text, so the caller keeps the
    // object. 0 for a null layout or without a model.
    int AddToolbar(const COVPrfToolbar* toolbar);
    // Acts on the whole section, not on a single toolbar, and raises the changed flag even if no
    // layout was stored.
    void ResetToolbars();

    // Display schemes: "CurrentScheme" and the saved ones in "Schemes".
    int ResetSchemes();
    // Files the scheme under its own name without putting it in force; SetCurrentScheme does that.
    // The result is 0 only for a null scheme or a missing model and does not report how the
    // storing went.
    int AddScheme(COVDisplayScheme* scheme);
    // Writes the whole look even when a scheme of the same name is already in force. A null scheme
    // is ignored.
    void ApplyScheme(COVDisplayScheme* scheme);
    // Forgets only which scheme the colours came from; the colours themselves stay in force.
    void ClearScheme();
    // The reverse of ApplyScheme. To save the present look under a new name, copy it, set
    // m_strName, then call AddScheme. The name id and the built-in mark are not filled in and keep
    // what the caller had there.
    int CopyToScheme(COVDisplayScheme* scheme);
    // Uses the object only for its name and does not delete it, so the caller still owns it
    // afterwards.
    void DestroyScheme(COVDisplayScheme* scheme);
    // A null name is treated as an empty one. A result of 1 means that the arguments and the model
    // were usable, not that a scheme of that name exists.
    int GetScheme(const char* name, COVDisplayScheme* scheme);
    // Compares names only: a scheme whose colours were edited under the same name takes effect
    // only with a non-zero force. A null scheme clears the current name and leaves the colours.
    void SetCurrentScheme(COVDisplayScheme* scheme, int force);
    // The compiler takes the parameter as a plain pointer, so the 16 is not checked: the caller
    // must supply room for sixteen entries. Entries never stored come back as 0.
    int GetCustomColors(COLORREF colors[16]);
    // Writes all sixteen entries, so a caller that changes one of them fills the array with
    // GetCustomColors first.
    void SetCustomColors(const COLORREF colors[16]);

    // The integer reading of a preference text: its leading decimal number, 0 when it does not
    // start with one or the number does not fit 32 bits.
    static int ReadInteger(const std::string& text);

private:
    // Null without a frame manager or while the frame manager has no model. Code that uses the
    // result has to test it first.
    COVModel* Model() const;
    // 1 when the model has the key. On 0 the value is empty, whatever the caller passed in.
    int GetPref(const char* section, const char* key, std::string& value) const;
    // Never clears the scheme name. That lets ApplyScheme and ClearScheme write the name itself
    // through it without setting off another clearing.
    void SetPref(const char* section, const char* key, const std::string& value);
    // Drops the found or missing answer of GetPref: a missing key, an empty text and "0" all give
    // 0.
    int GetIntPref(const char* section, const char* key) const;
    // Pass a non-zero schemeKey for the keys that make up a scheme, so that a changed value also
    // clears the scheme name. With 0 the value is just stored.
    void SetIntPref(const char* section, const char* key, int value, int schemeKey);

    // Borrowed, never deleted here, and set only by the constructor.
    COVFrameMgr* m_pFrameMgr = nullptr;
};
