/*
 * Picks the field class that edits a grid cell from the item's type and allocates it, setting the
 * failure message first so the caller has it ready when it makes the window.
 */
#include "uiframe/applets/cell_editor.h"

#include "uiframe/applets/field_item.h"
#include "uiframe/applets/ui_field.h"

namespace {
constexpr uint16_t kErrDateEditor = 21464, kErrDetailEditor = 21469, kErrTextEditor = 21472, kErrMvgEditor = 21475,
                   kErrNumberEditor = 21476, kErrPickEditor = 21479;
}  // namespace

COVUIField* OVMakeCellEditor(COVFieldItem* item, bool query, uint16_t& error) {
    switch (item->m_nItemType) {
    // The error argument stays untouched here, so test the result for null before using it.
    case OV_FIELD_CHECKBOX: return nullptr;
    case OV_ITEM_MULTIVALUE:
        if (!query) {
            error = kErrMvgEditor;
            return new COVMvgField(item);
        }
        // In query state a multi-value item leaves the switch and gets the plain editor below, the
        // one kind that is told to use its own edit box.
        break;
    case OV_ITEM_PICKLIST: error = kErrPickEditor; return new COVPickField(item);
    case OV_FIELD_MULTILINE: error = kErrTextEditor; return new COVEditField(item);
    case OV_ITEM_NUMBER: error = kErrNumberEditor; return new COVNumberField(item);
    case OV_ITEM_DATE: error = kErrDateEditor; return new COVDateField(item);
    case OV_ITEM_DATETIME: error = kErrDateEditor; return new COVDateTimeField(item);
    case OV_ITEM_TIME: error = kErrDateEditor; return new COVTimeField(item);
    case OV_ITEM_DETAIL: error = kErrDetailEditor; return new COVDetailField(item);
    default: break;
    }
    error = kErrCellEditor;
    auto* editor = new COVUIField(item);
    editor->SetUseEdit(1);
    return editor;
}
