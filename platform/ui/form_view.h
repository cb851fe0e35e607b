// A view made from a dialog template: the template's controls, no scrolling, erased with dialog
// colouring; keys go to its parent frames first, then to the dialog navigation.
#pragma once
#include <memory>

#include "platform/ui/view.h"

namespace ovui {

class DataExchange;
class Font;
struct CreateContext;

// A frame's view's control id.
inline constexpr uint32_t kFirstPaneId = 0xE900;

class FormView : public View {
public:
    explicit FormView(uint16_t templateId);
    ~FormView() override;
    // Made in parentFrame; the context's document, when given, gets the view.
    bool create(uint32_t style, const Rect& rect, Window* parentFrame, uint32_t id = kFirstPaneId,
                const CreateContext* context = nullptr);
    uint16_t templateId() const { return m_templateId; }

    bool updateData(bool saveAndValidate);
    bool preTranslateMessage(Message& msg) override;
    bool paintsWholeArea() const override { return true; }
    // The default puts the members into the controls.
    void onInitialUpdate() override;

protected:
    virtual void doDataExchange(DataExchange&) {}
    bool onEraseBkgnd(Painter& painter) override;

private:
    uint16_t m_templateId;
    std::unique_ptr<Font> m_font;
};

}  // namespace ovui
