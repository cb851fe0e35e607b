// COVFieldItem, one control of an applet (or a list applet's column): the control definition
// completed with what the business component says of the bound field, the item type that picks
// the control window, and the value object that converts between stored and display texts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/udf_applet.h"
#include "platform/core/object.h"

class COVCurrency;
class COVDatum;
class COVELControlImpl;
class COVFrame;

// What a field item is.
enum FIELDITEMTYPE : int { FIELDITEM_FORM = 0, FIELDITEM_LIST = 1 };

// Item types beyond the repository's control kinds.
enum : int {
    OV_ITEM_CURRENCY = 5,
    OV_ITEM_DATE = 7,
    OV_ITEM_DATETIME = 8,
    OV_ITEM_DETAIL = 9,
    OV_ITEM_MULTIVALUE = 15,
    OV_ITEM_NUMBER = 18,
    OV_ITEM_PICKLIST = 19,
    OV_ITEM_RADIO = 21,
    OV_ITEM_TIME = 23,
};

class COVFieldItem : public ov::Object {
public:
    COVFieldItem(COVFrame* frame, COVUdfField* def, FIELDITEMTYPE kind);
    ~COVFieldItem() override;
    COVFieldItem(const COVFieldItem&) = delete;
    COVFieldItem& operator=(const COVFieldItem&) = delete;

    void InitDatum(COVDatum& value);
    // 1 for the field-editor types.
    int IsUIField() const;
    void LoadBCFieldAttrs();
    void SetupFieldItem(COVUdfField* def);
    // The control's popup (a combo box drops its list; the field editors' part adds theirs).
    void Popup();
    // Push buttons: the key as an alternative accelerator of the applet's document.
    int SetAccelKey(unsigned key);
    void SetReadOnly(int readOnly);
    void SetWindowTextA(const char* text);
    // Stored text to display text and back; ToStored answers 0 for a text that does not read.
    int ToDisplay(std::string& value, int fromWorkSet);
    int ToStored(std::string& value, int fromWorkSet);
    COVELControlImpl* GetELImpl() const { return m_pELImpl; }
    void SetELImpl(COVELControlImpl* impl);
    void ELMechChanged() { m_nScriptEventMask = 1; }
    // The control's click to the applet's script: proceed 0 when the script stops it (a script
    // error shown); without the applet's script object the click proceeds. Always 1.
    int EventClick(int& proceed);

    // Members in their order.
    std::string m_strPropertyName;
    std::string m_strSavedState;
    int m_nDefValue = 0;
    int m_bDrillDown = 0;
    int m_bEditable = 1;
    int m_bHidden = 0;
    std::string m_strDefText;
    int m_bTypeByField = 0;
    int m_bOption = 0;
    std::string m_strDisplayValue;
    std::string m_strCaption;
    std::string m_strDisplayFormat;
    std::string m_strDetailApplet;
    std::string m_strFieldName;
    std::string m_strMvgApplet;
    std::string m_strPickApplet;
    std::string m_strSecondApplet;
    std::string m_strCurrencyCodeField;
    int m_nItemType = OV_FIELD_TEXTBOX;
    FIELDITEMTYPE m_nKind = FIELDITEM_FORM;
    int m_nColumn = -1;
    std::string m_strExchangeDateField;
    std::string m_strMethod;
    std::string m_strControlName;
    unsigned m_nAccelCommand = 0;
    int m_nMaxLength = 32;
    int m_nReserved1 = 0;
    std::unique_ptr<COVCurrency> m_pOwnCurrency;
    COVDatum* m_pDatum = nullptr;
    COVFrame* m_pFrame = nullptr;
    OVRect m_rect;
    int m_nScale = 0;
    uint32_t m_nStyle = 0;
    std::string m_strStatusText;
    unsigned m_nAccelKey = 0;
    int m_nWidth = 0;
    unsigned m_nControlId = 0;
    int m_nJustification = 0;
    int m_nDataType = 13;
    int m_nReserved2 = 0;
    int m_nDefWidth = 0;
    // The click is raised until the applet's script reports that it has no handler for it.
    int m_nScriptEventMask = 1;
    COVELControlImpl* m_pELImpl = nullptr;
    int m_nCheckState = 0;
    std::string m_strToolTip;
};
