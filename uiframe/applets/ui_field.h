// The field editors: COVUIField is the window through which the user types one control's value,
// an edit control (the sub-edit, COVSubEdit) and, for most kinds, a glyph button beside it that
// opens the kind's popup editor. To its applet it looks like one edit control: it forwards the
// sub-edit's focus and change notifications under its own id and answers the window-text
// messages with the sub-edit's text. Nine typed subclasses fix the kind. Every editor is bound to
// one field item and, through it, to its applet, the business component and the frame manager.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/edit.h"
#include "platform/ui/window.h"

class COVBitmap;
class COVFieldItem;
class COVFrame;
class COVFrameButton;
class COVFrameMgr;
class COVPopup;
class COVUIField;

// The first operation of a calculator popup.
enum OPERATORTYPE : int { OPERATOR_NONE = 0, OPERATOR_DIVIDE = 1, OPERATOR_MULTIPLY = 2, OPERATOR_SUBTRACT = 3, OPERATOR_ADD = 4 };

class COVSubEdit : public ovui::Edit {
public:
    explicit COVSubEdit(COVUIField* field) : m_pField(field) {}
    bool Create(uint32_t style, const ovui::Rect& rect, ovui::Window* parent, uint32_t id);
    COVUIField* GetField() const { return m_pField; }
    // The applet's wish; the edit's own read-only style is on only while it has the focus.
    void SetReadOnly(int readOnly);
    int IsReadOnly() const { return m_bReadOnly; }
    // A list applet stamps the tick count of the click that made the editor.
    void SetClickTime(uint32_t ticks) { m_nClickTime = ticks; }
    uint32_t GetClickTime() const { return m_nClickTime; }
    // The edit menu's commands, as the framework numbers them.
    static constexpr uint32_t kCmdClear = 57632, kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637,
                              kCmdSelectAll = 57642;

protected:
    // The right-to-left extended styles when the frame manager is right to left.
    virtual bool PreCreateWindow(uint32_t& style, uint32_t& exStyle);
    void onChar(uint32_t ch, uint32_t repeat, uint32_t flags) override;
    // Only the first line of the clipboard's text goes into a field without the multi-line style.
    void onPaste() override;
    void onContextMenu(ovui::Window* window, ovui::Point screenPoint) override;
    void onSetFocus(ovui::Window* old) override;
    void onKillFocus(ovui::Window* next) override;
    void onLButtonDown(uint32_t flags, ovui::Point point) override;
    void onLButtonDblClk(uint32_t flags, ovui::Point point) override;

private:
    void RepaintBoth();
    COVUIField* m_pField;
    int m_bReadOnly = 0;
    uint32_t m_nClickTime = 0;
};

class COVUIField : public ovui::Window {
public:
    static constexpr uint32_t kSubEditId = 5254, kGlyphId = 5255;
    static constexpr uint16_t kMsgNotCreated = 21470;
    // The sub-edit and glyph rectangles in a client area: inset by 2 on a form control, the
    // glyph's 19 pixels taken on the right (the left right to left); the sub-edit at least
    // minHeight high on a form control, keeping its top.
    static void Layout(const ovui::Rect& client, bool listCell, bool glyph, bool rtl, int minHeight, ovui::Rect& edit,
                       ovui::Rect& glyphRect);

    explicit COVUIField(COVFieldItem* item);
    ~COVUIField() override;

    // --- In slot order ------------------------------------------------------------------------
    // 0 on failure, with message 21470 on the frame manager; the caller then deletes the object.
    virtual int Create(uint32_t style, const ovui::Rect& rect, ovui::Window* parent, uint32_t id);
    virtual void SetReadOnly(int readOnly);
    // The kind's popup editor, opened on the value prepared for it (none for the plain kind).
    virtual void CreatePopup() {}
    // Every character the sub-edit receives; non-zero consumes it.
    virtual int ProcessSubEditChar(uint32_t ch, uint32_t repeat, uint32_t flags);

    void Popup();
    // The typed text in stored form; 0 when it does not read.
    int GetWindowValue(std::string& out);
    // Shows a stored value and, outside query mode, writes it to the business component.
    void SetWindowValue(const char* stored);
    // The whole text selected, the caret and the view at its start.
    void SelectField();
    int GetModify() const;
    void SetModify(int modified);
    int IsFocused() const;
    COVSubEdit* GetSubEdit() const { return m_pSubEdit.get(); }
    COVFrameButton* GetGlyph() const;
    void SetUseEdit(int use) { m_bUseEdit = use; }
    int HasGlyph() const { return m_bGlyph; }
    int IsNumeric() const { return m_bNumeric; }
    COVFieldItem* GetFieldItem() const { return m_pItem; }
    COVFrame* GetFrame() const;
    COVPopup* GetPopup() const { return m_pPopup; }
    // The popup links itself, and clears the link when it goes.
    void SetPopup(COVPopup* popup) { m_pPopup = popup; }

    std::string text() const override;
    void setText(const std::string& text) override;

protected:
    // A typed kind: with a sub-edit, and a glyph button showing the picture when glyph is set.
    COVUIField(COVFieldItem* item, unsigned glyphPicture, int glyph);
    // Opens the calculator with a first operation; nothing while a popup is open.
    void CreatePopupCalculator(OPERATORTYPE op);
    // The calculator popup itself, starting from the item's value; null when it could not be made.
    virtual COVPopup* NewCalculatorPopup(OPERATORTYPE op);
    void DeletePopup();
    // The picture of the glyph button.
    int LoadGlyph(unsigned picture);
    // The date-like kinds' preparation: the typed text in stored form as the display value;
    // 0 (message 21550 shown) when it does not read.
    int PrepareStoredValue();

    bool onCreate() override;
    void onSize(int cx, int cy) override;
    bool onEraseBkgnd(ovui::Painter& painter) override;
    void onPaint(ovui::Painter& painter) override;
    ovui::ColorSpec onCtlColor(ovui::Window* child, int ctlType) override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void onSetFocus(ovui::Window* old) override;
    intptr_t windowProc(ovui::Message& msg) override;

    COVFieldItem* m_pItem;
    COVFrameMgr* m_pFrameMgr = nullptr;
    COVPopup* m_pPopup = nullptr;
    int m_bNumeric = 0;
    int m_bVScroll = 0;
    int m_bUseEdit = 0;
    int m_bGlyph = 0;
    std::unique_ptr<COVSubEdit> m_pSubEdit;
    COVFrameButton* m_pGlyph = nullptr;
    unsigned m_nGlyphPicture = 0;

private:
    void LayoutChildren(int cx, int cy);
    bool IsListCell() const;
    bool RightToLeft() const;
    ovui::Color EditBackColor() const;
    uint32_t m_nCreateStyle = 0;
};

// The typed editors: each fixes its glyph and prepares its value before its popup opens.
class COVDateField : public COVUIField {
public:
    explicit COVDateField(COVFieldItem* item);
    void CreatePopup() override;
};

class COVDateTimeField : public COVDateField {
public:
    using COVDateField::COVDateField;
    void CreatePopup() override;
};

class COVTimeField : public COVDateField {
public:
    using COVDateField::COVDateField;
    void CreatePopup() override;
};

class COVNumberField : public COVUIField {
public:
    explicit COVNumberField(COVFieldItem* item);
    void CreatePopup() override;
    void CreatePopup(OPERATORTYPE op) { CreatePopupCalculator(op); }
};

class COVEditField : public COVUIField {
public:
    explicit COVEditField(COVFieldItem* item);
    void CreatePopup() override;
};

class COVDetailField : public COVUIField {
public:
    explicit COVDetailField(COVFieldItem* item);
    void CreatePopup() override;
};

class COVMvgField : public COVUIField {
public:
    explicit COVMvgField(COVFieldItem* item);
    void CreatePopup() override;
};

class COVPickField : public COVUIField {
public:
    explicit COVPickField(COVFieldItem* item);
    void CreatePopup() override;
};

// An image field has neither sub-edit nor glyph: it shows the picture of the file its field
// names.
class COVImageField : public COVUIField {
public:
    explicit COVImageField(COVFieldItem* item);
    ~COVImageField() override;
    // Loads the named file (a regular file, decoded under the layer's size cap); an empty or
    // missing name, or a file that does not decode, leaves no picture.
    void UpdateImage(const std::string* fileName);
    int HasPicture() const { return m_pPicture ? 1 : 0; }

protected:
    void onPaint(ovui::Painter& painter) override;
    bool onEraseBkgnd(ovui::Painter& painter) override;

private:
    std::unique_ptr<COVBitmap> m_pPicture;
};

// The editor of an item type (7-10, 12, 14, 15, 18-20, 23), not yet created; null for others.
COVUIField* OVMakeUIField(COVFieldItem* item);
