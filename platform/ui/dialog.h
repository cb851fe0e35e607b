// Dialogs made from a template of the resource chain: modal through the modal runner (the owner's
// top-level window is disabled until endDialog), or modeless, as a child window when the
// template has WS_CHILD. Keys to the dialog and its controls get the dialog navigation.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace ovui {

class DataExchange;
class Font;


class Dialog : public Window {
public:
    explicit Dialog(uint16_t templateId, Window* parent = nullptr);
    ~Dialog() override;

    uint16_t templateId() const { return m_templateId; }
    // The code endDialog gave, or -1 when the template is missing or the dialog fails.
    int doModal();
    // A modeless dialog over (or, with WS_CHILD in the template, inside) parent.
    bool createModeless(Window* parent);
    // Ends a modal run with code; a modeless dialog is hidden.
    void endDialog(int code);
    bool ended() const { return m_ended; }

    Window* getDlgItem(uint32_t id) const { return childFromControlId(id); }
    // Checks id and clears the other radio buttons from first to last.
    void checkRadioButton(uint32_t first, uint32_t last, uint32_t id);
    // The checked one from first to last, 0 for none.
    uint32_t getCheckedRadioButton(uint32_t first, uint32_t last) const;
    // Focus to control, selecting an edit's text.
    void gotoDlgCtrl(Window* control);
    // Centres the whole window over the owner's top-level window, else on the screen.
    void centerWindow();
    void setDefID(uint32_t id) { m_defId = id; }
    uint32_t getDefID() const { return m_defId; }

    bool updateData(bool saveAndValidate);
    bool preTranslateMessage(Message& msg) override;

protected:
    // Runs once the controls exist and the dialog shows; true puts the focus on the first tab stop.
    virtual bool onInitDialog();
    virtual void onOK();
    virtual void onCancel();
    virtual void doDataExchange(DataExchange&) {}
    bool onCommand(uint32_t id, uint32_t code, Window* control) override;
    void onClose() override;
    bool onEraseBkgnd(Painter& painter) override;  // dialog colouring

private:
    bool build(Window* parent, bool child);
    uint16_t m_templateId;
    Window* m_parent;
    std::unique_ptr<Font> m_font;
    uint32_t m_defId = 0;
    int m_result = 0;
    bool m_ended = false;
    bool m_modal = false;
    std::function<void()> m_quit;
};

}  // namespace ovui
