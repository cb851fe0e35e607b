/*
 * Runs the Qt colour dialog as a modal request, copying the colours in before it opens and back
 * out after OK. While the request runs, the chooser is reachable through running(), so a
 * substitute runner can set the answer on it.
 */
#include "platform/ui/color_chooser.h"

#include <QColorDialog>

#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"

namespace ovui {
namespace {
ColorChooser* g_running = nullptr;
}

void ColorChooser::setCustomColor(int index, Color color) {
    if (index >= 0 && index < int(m_custom.size())) m_custom[size_t(index)] = color;
}

ColorChooser* ColorChooser::running() { return g_running; }

bool ColorChooser::run(Window* owner) {
    const Color before = m_color;
    const CustomColors customBefore = m_custom;
    WindowId topId = 0;
    ModalRequest request = chooserRequest(kModalKey, owner, topId);
    request.run = [this, topId]() -> intptr_t {
        Window* t = Window::fromId(topId);
        // The platform's own dialog, so that its custom colours are the ones handed over.
        QColorDialog dialog(t ? t->impl().widget : nullptr);
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        // Qt keeps custom colours for the whole application rather than per dialog, so they are
        // loaded before each run and read back afterwards.
        for (int i = 0; i < int(m_custom.size()); ++i) QColorDialog::setCustomColor(i, toQColor(m_custom[size_t(i)]));
        dialog.setCurrentColor(toQColor(m_color));
        if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
        m_color = fromQRgb(dialog.selectedColor().rgb());
        for (int i = 0; i < int(m_custom.size()); ++i) m_custom[size_t(i)] = fromQRgb(QColorDialog::customColor(i).rgb());
        return IDOK;
    };
    // Kept so that a chooser run inside another gives the outer one back to running().
    ColorChooser* outer = g_running;
    g_running = this;
    const intptr_t answer = runModal(std::move(request));
    g_running = outer;
    if (answer == IDOK) return true;
    // A runner may have called the setters before cancelling, so both are put back.
    m_color = before;
    m_custom = customBefore;
    return false;
}

}  // namespace ovui
