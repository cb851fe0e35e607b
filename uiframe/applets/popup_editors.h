// The value editors among the popups: long text, the calculator and the date, date-time and time
// pickers. Each makes its window in its constructor (created answers whether it could) and,
// when its owner destroys it while it is closable, writes its value back into the source field
// editor, provided the field's applet lets the user update the field.
#pragma once
#include <memory>
#include <string>

#include "common/date_value.h"
#include "common/number_value.h"
#include "platform/ui/edit.h"
#include "uiframe/applets/popup.h"
#include "uiframe/applets/ui_field.h"

class COVCalculatorDlg;
class COVDatePickerDlg;
class COVDateTimePickerDlg;
class COVTimePickerDlg;

// What the value editors share: the write-back on DestroyPopup.
class COVPopupValue : public COVPopup {
public:
    using COVPopup::COVPopup;
    void DestroyPopup() override;

protected:
    // The value into the field editor (only while the field may be updated).
    virtual void WriteBack(COVUIField& field) = 0;

private:
    bool m_bWriting = false;
};

class COVPopupEdit : public COVPopupValue {
public:
    static constexpr uint32_t kEditId = 11745;
    static constexpr int kMinWidth = 300, kHeight = 72;
    COVPopupEdit(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created);
    ~COVPopupEdit() override;
    ovui::Edit* GetEdit() const { return m_pEdit.get(); }

protected:
    void WriteBack(COVUIField& field) override;
    bool onCreate() override;
    void onSize(int cx, int cy) override;
    // Tab types a tab into the text.
    bool preTranslateMessage(ovui::Message& msg) override;

private:
    std::unique_ptr<ovui::Edit> m_pEdit;
};

class COVPopupCalc : public COVPopupValue {
public:
    COVPopupCalc(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created, COVNumber& start,
                 OPERATORTYPE op);
    ~COVPopupCalc() override;
    COVCalculatorDlg* GetCalculator() const { return m_pCalc.get(); }

protected:
    void WriteBack(COVUIField& field) override;
    bool onCreate() override;

private:
    COVNumber m_start;
    OPERATORTYPE m_nOperation;
    std::unique_ptr<COVCalculatorDlg> m_pCalc;
};

// The pickers' popups: the field's value read into a value object, the picker made on it and
// given the keys; placed for the picker's window.
template <class Picker, class Value>
class COVPopupPicker : public COVPopupValue {
public:
    COVPopupPicker(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, int& created);
    ~COVPopupPicker() override;
    Picker* GetPicker() const { return m_pPicker.get(); }

protected:
    bool onCreate() override;
    // The picker's value in stored form.
    std::string StoredValue() const;
    void WriteBack(COVUIField& field) override;

    Value m_value;
    std::unique_ptr<Picker> m_pPicker;
};

class COVPopupDate : public COVPopupPicker<COVDatePickerDlg, COVDate> {
public:
    using COVPopupPicker::COVPopupPicker;
};

class COVPopupDateTime : public COVPopupPicker<COVDateTimePickerDlg, COVDateTime> {
public:
    using COVPopupPicker::COVPopupPicker;

protected:
    // Only the key-downs typed on the frame go to the picker; characters reach its boxes.
    bool preTranslateMessage(ovui::Message& msg) override;
};

class COVPopupTime : public COVPopupPicker<COVTimePickerDlg, COVTime> {
public:
    using COVPopupPicker::COVPopupPicker;

protected:
    bool preTranslateMessage(ovui::Message& msg) override;
};

extern template class COVPopupPicker<COVDatePickerDlg, COVDate>;
extern template class COVPopupPicker<COVDateTimePickerDlg, COVDateTime>;
extern template class COVPopupPicker<COVTimePickerDlg, COVTime>;

// Makes a popup of type P with its created flag; a popup that could not be made is discarded and
// null answered.
template <class P, class... Args>
P* OVOpenPopup(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect, Args&&... args) {
    int created = 0;
    auto* popup = new P(source, owner, fieldRect, created, std::forward<Args>(args)...);
    if (created) return popup;
    COVPopup::Discard(popup);
    return nullptr;
}
