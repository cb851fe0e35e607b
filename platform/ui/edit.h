// The edit control ("Edit"): one line over a platform line edit, or several with ES_MULTILINE,
// with the platform's selection, limit, modify flag, single-level undo and notifications. An
// ES_PASSWORD edit shows mask characters, gives nothing to copy, cut or drag, keeps no undo copy
// and overwrites its text when it is replaced or the window goes.
#pragma once
#include <memory>

#include "platform/ui/window.h"

namespace ovui {

inline constexpr uint32_t ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4,
                          ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800,
                          ES_WANTRETURN = 0x1000;
inline constexpr uint32_t EN_SETFOCUS = 0x100, EN_KILLFOCUS = 0x200, EN_CHANGE = 0x300, EN_UPDATE = 0x400;

class Edit : public Window {
public:
    Edit();
    ~Edit() override;
    bool create(uint32_t style, const Rect& rect, Window* parent, uint32_t controlId, uint32_t exStyle = 0);

    std::string text() const override;
    // Clears the modify flag and the undo; notifies UPDATE then CHANGE. A multi-line edit shows
    // CR LF and the soft break CR CR LF as one line break each.
    void setText(const std::string& text) override;
    bool isControl() const override { return true; }

    void setLimitText(int limit);  // 0: none; limits typing and paste, not setText
    void setLimitBytes(int bytes);  // the same limit counted in the text's UTF-8 bytes
    int limitText() const;
    void setReadOnly(bool on);
    bool getModify() const;
    void setModify(bool on);
    // (0, -1) all; start -1 removes the selection; the caret goes to end.
    void setSel(int start, int end);
    void getSel(int& start, int& end) const;
    int caret() const;
    void replaceSel(const std::string& text, bool canUndo);
    void scrollCaret();
    int lineCount() const;
    bool canUndo() const;
    bool undo();  // a second undo redoes
    void cut();
    void copy();
    void paste();
    void clear();

protected:
    void onChar(uint32_t ch, uint32_t repeat, uint32_t flags) override;
    void onKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    void onLButtonDown(uint32_t flags, Point point) override;
    void onSetFocus(Window* old) override;
    void onKillFocus(Window* next) override;
    void onDestroy() override;
    intptr_t onMessage(const Message& msg) override;
    // Characters, arrows and EM_SETSEL as the platform's edit; a multi-line ES_WANTRETURN edit
    // wants every key.
    intptr_t onGetDlgCode() override;
    void onStyleChanged(uint32_t oldStyle, uint32_t oldExStyle) override;
    // Default: the clipboard's text replaces the selection (a one-line edit takes its first
    // line), undoable, within the limit.
    virtual void onPaste();

private:
    struct Impl;
    std::unique_ptr<Impl> m_edit;
    friend struct Impl;
};

// A one-line edit with ES_PASSWORD: its text must not be shown, traced or logged.
bool isPasswordEdit(const Window* window);

}  // namespace ovui
