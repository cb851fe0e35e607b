/*
 * Turns a control definition plus the attributes of its bound field into one finished field item,
 * then serves that item's window, texts and click script. The constructor copies the definition,
 * lets LoadBCFieldAttrs settle the data type, value object and item type, and then lets
 * SetupFieldItem derive the window style from the settled type, so those two calls must stay in
 * that order. The item doesn't hold its window: the later methods ask the applet for it, and those
 * that need one do nothing, or answer 0, before it exists. ToDisplay and ToStored convert through
 * m_pDatum, which comes from the frame manager and isn't deleted here.
 */
#include "uiframe/applets/field_item.h"

#include "common/datum.h"
#include "common/number_value.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/buscomp/field.h"
#include "platform/ui/combo_box.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/controls/frame_button.h"
#include "uiframe/shell/documents.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/script_objects.h"

namespace {

constexpr uint32_t kVisibleBit = 0x10000000;
constexpr uint32_t kSortBit = 0x100;
constexpr uint32_t kMultiLineBit = 0x4;
constexpr uint32_t kAutoScrollBit = 0x80;
// Added to an upper-case letter to make the accelerator's command id: 'A' is 65, giving 11369, and
// 'Z' is 90, giving 11394. Both fall inside the accelerator range that COVFrame::handleCmdMsg
// accepts, so the two must change together.
constexpr unsigned kAccelBase = 11304;
constexpr uint16_t kCalculatorApplet = 22023;

}  // namespace

// A null def is allowed: the members then keep their declared defaults, and the two setup steps at
// the end still run.
COVFieldItem::COVFieldItem(COVFrame* frame, COVUdfField* def, FIELDITEMTYPE kind) : m_nKind(kind), m_pFrame(frame) {
    if (def) {
        m_strPropertyName = def->m_activeXProperty;
        m_strSavedState = def->m_activeXData;
        m_nDefValue = def->m_bitmapColumn;
        m_bHidden = def->m_hidden;
        m_strDefText = def->m_bitmapName;
        m_bTypeByField = def->m_popupEditor;
        m_bOption = def->m_totalColumn;
        m_strDetailApplet = def->m_detailApplet;
        m_strCaption = def->m_caption;
        m_strDisplayFormat = def->m_displayFormat;
        m_strFieldName = def->m_fieldName;
        m_strMvgApplet = def->m_mvgApplet;
        m_strPickApplet = def->m_pickApplet;
        m_strSecondApplet = def->m_totalCurrency;
        m_nItemType = def->m_type;
        m_strMethod = def->m_methodInvoked;
        m_strControlName = def->m_name;
        m_strStatusText = def->m_tooltip;
        m_strToolTip = def->m_buttonTooltip;
        m_nJustification = def->m_justification;
        // The definition stores a size, the rectangle stores edges: left 10 with width 50 gives
        // right 60.
        m_rect = {def->m_left, def->m_top, def->m_left + def->m_width, def->m_top + def->m_height};
        m_nWidth = def->m_width;
        m_nDefWidth = def->m_width;
        m_bEditable = def->m_readOnly ? 0 : 1;
    }
    // The id links the item to its window. GetFieldItemWnd finds the window by it, so it has to be
    // fixed before the applet creates the controls.
    m_nControlId = frame ? frame->GetNextControlId() : 0;
    // A form check box with no caption stays without one; other items, list columns included, fall
    // back to the field name.
    if (m_strCaption.empty() && !(m_nItemType == OV_FIELD_CHECKBOX && m_nKind == FIELDITEM_FORM))
        m_strCaption = m_strFieldName;
    // May replace m_nItemType and clear m_bEditable, which SetupFieldItem then reads. Swapped, the
    // style would be worked out for a type the item no longer has.
    LoadBCFieldAttrs();
    SetupFieldItem(def);
}

COVFieldItem::~COVFieldItem() {
    // The script object outlives the control while a script holds it; it answers 27051 from now.
    if (COVELControlImpl* impl = m_pELImpl) {
        // The member is emptied first, so nothing reached through the two calls finds the object
        // on this item again. The back pointer is cut before Release, while the item's reference
        // still keeps the object alive.
        m_pELImpl = nullptr;
        impl->ClearFieldItem();
        impl->Release();
    }
}

// The scale is set after Init, and only for a value that really is a COVNumber; the cast guards
// against a data type and an object that don't match.
void COVFieldItem::InitDatum(COVDatum& value) {
    value.Init(0);
    if (m_nDataType == DTYPE_NUMBER)
        if (auto* number = dynamic_cast<COVNumber*>(&value)) number->SetScale(m_nScale);
}

int COVFieldItem::IsUIField() const {
    switch (m_nItemType) {
    case OV_ITEM_CURRENCY: case OV_ITEM_DATE: case OV_ITEM_DATETIME: case OV_ITEM_DETAIL: case OV_FIELD_TEXTBOX:
    case OV_FIELD_MULTILINE: case OV_ITEM_MULTIVALUE: case OV_ITEM_NUMBER: case OV_ITEM_PICKLIST:
    case OV_FIELD_NOEDIT: case 22: case OV_ITEM_TIME:
        return 1;
    default:
        return 0;
    }
}

// Without a field name, a business component or a matching field, this returns before changing
// anything. The item then keeps data type 13, length 32 and no value object, and the conversions
// pass its text through unchanged.
void COVFieldItem::LoadBCFieldAttrs() {
    COVBusComp* bc = m_pFrame ? m_pFrame->GetBusComp() : nullptr;
    COVField* field = nullptr;
    if (m_strFieldName.empty() || !bc || !bc->GetFieldDef(m_strFieldName, field) || !field) return;
    m_nDataType = field->GetDataType();
    // The field can only take editing away; a control defined as read-only stays so even over a
    // writable field.
    if (m_bEditable && field->IsReadOnly()) m_bEditable = 0;
    m_nScale = field->GetScale();
    // Text length is capped at 16383: a field of 20000 gives 16383, one of 100 stays 100.
    m_nMaxLength = field->GetTextLength() >= 16383 ? 16383 : field->GetTextLength();
    COVFrameMgr* mgr = m_pFrame->GetFrameMgr();
    // Borrowed from the frame manager by data type alone, so it knows nothing of this field's
    // scale. That is why the conversions set the scale again before each use.
    m_pDatum = mgr ? mgr->GetDatum(m_nDataType) : nullptr;
    if (m_nDataType == DTYPE_CURRENCY) {
        m_strCurrencyCodeField = field->GetCurrCodeField();
        m_strExchangeDateField = field->GetExchDateField();
        if (m_bOption) m_pOwnCurrency = std::make_unique<COVCurrency>();
    }
    if (m_nDataType == DTYPE_BOOL && m_bOption) m_nMaxLength = 32;
    // Only a text box marked to take its type from the field is changed. A multi-value applet wins
    // over a pick list, and a pick list wins over the data type, so a date field with a pick list
    // becomes a pick list item, not a date item.
    if (m_nItemType == OV_FIELD_TEXTBOX && m_bTypeByField) {
        if (!m_strMvgApplet.empty()) {
            m_nItemType = OV_ITEM_MULTIVALUE;
        } else if (bc->HasPickList(m_strFieldName.c_str())) {
            m_nItemType = OV_ITEM_PICKLIST;
        } else {
            switch (m_nDataType) {
            case DTYPE_NOTE: m_nItemType = OV_FIELD_MULTILINE; break;
            case DTYPE_NUMBER: case DTYPE_INTEGER: m_nItemType = OV_ITEM_NUMBER; break;
            case DTYPE_CURRENCY: m_nItemType = OV_ITEM_CURRENCY; break;
            case DTYPE_DATE: m_nItemType = OV_ITEM_DATE; break;
            case DTYPE_TIME: m_nItemType = OV_ITEM_TIME; break;
            case DTYPE_DATETIME: m_nItemType = OV_ITEM_DATETIME; break;
            default: m_nItemType = OV_FIELD_TEXTBOX; break;
            }
        }
    }
    // Runs after the choice above so that it catches a currency type from the definition as well
    // as one just derived. Once the field is found, the type ends as a detail item when the
    // calculator is on, or as a number item when it is off.
    if (m_nItemType == OV_ITEM_CURRENCY) {
        if (mgr && mgr->m_bCurrencyCalculator) {
            m_nItemType = OV_ITEM_DETAIL;
            // An applet named in the definition is kept; the calculator's name only fills an empty
            // one.
            if (m_strDetailApplet.empty()) m_strDetailApplet = mgr->GetLocalString(kCalculatorApplet);
        } else {
            m_nItemType = OV_ITEM_NUMBER;
        }
    }
}

// Combines the definition's style with the justification, then adjusts it by item type. A null def
// counts as style 0 and unsorted.
void COVFieldItem::SetupFieldItem(COVUdfField* def) {
    m_nStyle = (def ? def->m_style : 0) | static_cast<uint32_t>(m_nJustification);
    if (m_nItemType == OV_FIELD_MULTILINE) m_nStyle |= kMultiLineBit;
    if (m_nItemType == OV_FIELD_TEXTBOX && !m_strDetailApplet.empty()) m_nItemType = OV_ITEM_DETAIL;
    if (!m_bHidden) m_nStyle |= kVisibleBit;
    switch (m_nItemType) {
    // The low four bits are replaced rather than added to, so whatever the definition or the
    // justification put there is dropped: 0x50010001 becomes 0x50010000 and then 0x50010003.
    case OV_FIELD_CHECKBOX: m_nStyle = (m_nStyle & ~0xFu) | 3; break;
    case OV_FIELD_COMBOBOX:
        m_nStyle = (m_nStyle & ~0xFu) | 3;
        if (def && def->m_sorted) m_nStyle |= kSortBit;
        break;
    case OV_FIELD_GROUP: m_nStyle = (m_nStyle & ~0xFu) | 7; break;
    // CreateItemWindow reads this flag and makes the editor's inner edit read-only.
    case OV_FIELD_NOEDIT: m_bEditable = 0; break;
    default: break;
    }
    // The definition's style was copied whole, so the bit may be present; it is taken off for
    // these three types, whose windows are buttons.
    if (m_nItemType == OV_FIELD_PUSHBUTTON || m_nItemType == OV_FIELD_CHECKBOX || m_nItemType == OV_FIELD_GROUP)
        m_nStyle &= ~kAutoScrollBit;
}

void COVFieldItem::Popup() {
    if (!m_pFrame) return;
    ovui::Window* window = m_pFrame->GetFieldItemWnd(this);
    // A combo box without a window also ends here in effect: the cast gives null, and the
    // IsUIField test below then returns.
    if (auto* combo = m_nItemType == OV_FIELD_COMBOBOX ? dynamic_cast<ovui::ComboBox*>(window) : nullptr) {
        combo->showDropDown(true);
        return;
    }
    if (!IsUIField()) return;
    // A list column's editor is the applet's floating editor.
    COVUIField* editor = m_pFrame->GetUIField(this);
    // An editor whose popup is already open is left alone, so a repeated call doesn't open a
    // second one.
    if (editor && !editor->GetPopup()) editor->Popup();
}

// Answers 0 unless the item is a push button whose window exists, so InitializeFrame calls it only
// after creating the window. Key 0 clears the item's own record of its key and still answers 1.
int COVFieldItem::SetAccelKey(unsigned key) {
    if (m_nItemType != OV_FIELD_PUSHBUTTON) return 0;
    if (!m_pFrame || !m_pFrame->GetFieldItemWnd(this)) return 0;
    if (key == 0) {
        m_nAccelKey = 0;
        m_nAccelCommand = 0;
        return 1;
    }
    // For 'S' the key is 83 and the command 11387, which comes back through handleCmdMsg to
    // OnAccelKey. Without a document the key is still recorded on the item.
    if (COVVelmorDoc* doc = m_pFrame->GetDocument()) doc->AddAltAccelerator(key, key + kAccelBase);
    m_nAccelKey = key;
    m_nAccelCommand = key + kAccelBase;
    return 1;
}

// Frame buttons and field editors have their own read-only state and are tried first. Any other
// window, such as a combo box, is simply disabled.
void COVFieldItem::SetReadOnly(int readOnly) {
    ovui::Window* window = m_pFrame ? m_pFrame->GetFieldItemWnd(this) : nullptr;
    if (!window) return;
    if (auto* button = dynamic_cast<COVFrameButton*>(window)) {
        button->SetReadOnly(readOnly);
        return;
    }
    if (auto* editor = dynamic_cast<COVUIField*>(window)) {
        editor->SetReadOnly(readOnly);
        return;
    }
    window->enable(!readOnly);
}

void COVFieldItem::SetWindowTextA(const char* text) {
    ovui::Window* window = m_pFrame ? m_pFrame->GetFieldItemWnd(this) : nullptr;
    if (!window) return;
    window->setText(text ? text : "");
    // A push button's new caption may bring another accelerator letter.
    unsigned key = 0;
    // FindAccelKey leaves key at 0 when the new caption has no letter after an ampersand, and
    // SetAccelKey(0) then clears the old key. It accepts a null caption, so text can be passed as
    // it came.
    if (m_nItemType == OV_FIELD_PUSHBUTTON) {
        COVFrame::FindAccelKey(text, key);
        SetAccelKey(key);
    }
}

// Answers 1 with the text untouched when there is nothing to convert: no value object, an empty
// text, or no format on either the item or the value object. A 0 means the stored text could not
// be read, and value is then left as it was.
int COVFieldItem::ToDisplay(std::string& value, int fromWorkSet) {
    if (!m_pDatum || value.empty() || (m_strDisplayFormat.empty() && !m_pDatum->HasFormat())) return 1;
    if (m_nDataType == DTYPE_NUMBER)
        if (auto* number = dynamic_cast<COVNumber*>(m_pDatum)) number->SetScale(m_nScale);
    // For a currency the applet gets the value object before the text is read into it; keep this
    // ahead of SetAsString.
    if (m_nDataType == DTYPE_CURRENCY && m_pFrame) m_pFrame->FieldValue(this, *m_pDatum, fromWorkSet);
    if (m_pDatum->SetAsString(value.c_str()) != 0) return 0;
    m_pDatum->GetAsFormattedString(value, m_strDisplayFormat.empty() ? nullptr : m_strDisplayFormat.c_str());
    return 1;
}

// The reverse of ToDisplay with the same early way out and the same preparation of the value
// object. On 0 the caller still has the text as typed, since value is written only after a
// successful read.
int COVFieldItem::ToStored(std::string& value, int fromWorkSet) {
    if (!m_pDatum || value.empty() || (m_strDisplayFormat.empty() && !m_pDatum->HasFormat())) return 1;
    if (m_nDataType == DTYPE_NUMBER)
        if (auto* number = dynamic_cast<COVNumber*>(m_pDatum)) number->SetScale(m_nScale);
    if (m_nDataType == DTYPE_CURRENCY && m_pFrame) m_pFrame->FieldValue(this, *m_pDatum, fromWorkSet);
    if (m_pDatum->SetAsFormattedString(value.c_str(), m_strDisplayFormat.empty() ? nullptr : m_strDisplayFormat.c_str()) != 0)
        return 0;
    m_pDatum->GetAsString(value);
    return 1;
}

// Takes no reference of its own, yet the destructor calls Release, so impl must arrive with a
// reference the item can give up. A new object also turns the click event back on.
void COVFieldItem::SetELImpl(COVELControlImpl* impl) {
    m_pELImpl = impl;
    m_nScriptEventMask = impl ? 1 : 0;
}

// The click goes ahead unless the script says otherwise, so proceed is set before the early
// return. A non-null applet object implies a non-null m_pFrame, which the error branch relies on.
int COVFieldItem::EventClick(int& proceed) {
    proceed = 1;
    COVELAppletImpl* applet = m_pFrame ? m_pFrame->GetELImpl() : nullptr;
    if (!applet || !(m_nScriptEventMask & 1)) return 1;
    switch (applet->OnControlClick(m_strControlName)) {
    case ELEventNoHandler:
        // Not asked again until the script mechanism changes.
        m_nScriptEventMask &= ~1;
        break;
    case ELEventCancel:
    case ELEventStop:
        proceed = 0;
        break;
    case ELEventError:
        proceed = 0;
        if (COVFrameMgr* mgr = m_pFrame->GetFrameMgr()) mgr->ProcessError(applet);
        break;
    default:
        break;
    }
    return 1;
}
