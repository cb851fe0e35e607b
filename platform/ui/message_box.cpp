/*
 * Turns a type word into a modal QMessageBox and the clicked button back into an ID value.
 * messageBoxSpec decodes the word and buildBox makes the box from the result.
 * PlatformPrompt::messageBox and inspectMessageBox both go through these two, so inspection reads
 * a box built the same way as one that is run. Buttons carry their ID in the ovId property, which
 * links Qt's buttons to the values returned. messageBox leaves the running to runModal, while
 * inspectMessageBox never shows its box.
 */
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <memory>

#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace ovui {

// Each field has its own mask, so the fields decode independently. For example 0x124 splits into
// 4, 0x20 and 0x100: buttons Yes and No, the question icon, and index 1 as default, which is IDNO.
// There is no Cancel, so escapeAnswer stays 0.
MessageBoxSpec messageBoxSpec(uint32_t type) {
    MessageBoxSpec s;
    switch (type & 0xF) {
    case MB_OKCANCEL: s.buttons = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: s.buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: s.buttons = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: s.buttons = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: s.buttons = {IDRETRY, IDCANCEL}; break;
    default: s.buttons = {IDOK}; break;  // MB_OK and values no box knows
    }
    switch (type & 0xF0) {
    case MB_ICONHAND: s.icon = BoxIcon::Stop; break;
    case MB_ICONQUESTION: s.icon = BoxIcon::Question; break;
    case MB_ICONEXCLAMATION: s.icon = BoxIcon::Warning; break;
    case MB_ICONASTERISK: s.icon = BoxIcon::Information; break;
    default: break;
    }
    const size_t def = (type & 0xF00) == MB_DEFBUTTON2 ? 1 : (type & 0xF00) == MB_DEFBUTTON3 ? 2 : 0;
    // An index past the last button falls back to the first: MB_OKCANCEL with MB_DEFBUTTON3 gives
    // 2 against two buttons, so IDOK. Index 0 is valid because every case above fills in at least
    // one button.
    s.defaultButton = s.buttons[def < s.buttons.size() ? def : 0];
    for (int b : s.buttons)
        if (b == IDCANCEL) s.escapeAnswer = IDCANCEL;
    // A lone OK has no Cancel, yet Escape must still be able to end the box.
    if (s.buttons.size() == 1) s.escapeAnswer = IDOK;
    s.stayOnTop = type & MB_SYSTEMMODAL;
    return s;
}

namespace {

QMessageBox::StandardButton standardButton(int id) {
    switch (id) {
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon qtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A box without an Escape answer (Yes/No, Abort/Retry/Ignore) ignores Escape and the close box,
// where the platform's own box would pick No or Abort.
class NoEscape : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) return true;
        if (e->type() == QEvent::Close) {
            // A close event starts out accepted, so swallowing it alone would still let the window
            // close.
            e->ignore();
            return true;
        }
        return false;
    }
};

std::unique_ptr<QMessageBox> buildBox(QWidget* parent, const std::string& text, const std::string& caption,
                                      const MessageBoxSpec& spec) {
    auto box = std::make_unique<QMessageBox>(parent);
    // Texts come from data and scripts: never markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(text));
    box->setWindowTitle(QString::fromStdString(caption));
    box->setIcon(qtIcon(spec.icon));
    for (int id : spec.buttons) {
        QAbstractButton* b = box->addButton(standardButton(id));
        b->setProperty("ovId", id);
        if (id == spec.defaultButton)
            if (auto* pb = dynamic_cast<QPushButton*>(b)) box->setDefaultButton(pb);
        if (id == spec.escapeAnswer) box->setEscapeButton(b);
    }
    // Without an explicit escape button QMessageBox looks for one itself and would settle on No in
    // a Yes/No box, so the key has to be filtered out. The filter is a child of the box and is
    // deleted with it.
    if (!spec.escapeAnswer) {
        box->installEventFilter(new NoEscape(box.get()));
        box->setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    box->setWindowModality(Qt::ApplicationModal);
    if (spec.stayOnTop) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

class PlatformPrompt : public Prompt {
public:
    void beep(uint32_t) override { QApplication::beep(); }
    int messageBox(Window* owner, const std::string& text, const std::string& caption, uint32_t type) override {
        const MessageBoxSpec spec = messageBoxSpec(type);
        ModalRequest request;
        request.kind = ModalKind::MessageBox;
        request.key = text;
        Window* top = owner && owner->id() ? owner->topLevel() : nullptr;
        request.owner = top;  // its top-level window is disabled meanwhile
        request.caller = top ? owner : nullptr;
        const WindowId topId = top ? top->id() : 0;
        // The request carries an id, not a pointer: the window is looked up again when the box
        // runs, and if it is gone by then the box gets no parent.
        request.run = [topId, text, caption, spec]() -> intptr_t {
            Window* t = Window::fromId(topId);
            std::unique_ptr<QMessageBox> box = buildBox(t ? t->impl().widget : nullptr, text, caption, spec);
            box->exec();  // a box without an Escape answer ends only by a button
            QAbstractButton* clicked = box->clickedButton();
            const int id = clicked ? clicked->property("ovId").toInt() : 0;
            // Always one of the buttons shown.
            for (int b : spec.buttons)
                if (b == id) return id;
            // Reached when exec ended without a click on a known button. A Yes/No box then gives
            // its default, since its escapeAnswer is 0.
            return spec.escapeAnswer ? spec.escapeAnswer : spec.defaultButton;
        };
        return int(runModal(std::move(request)));
    }
};

}  // namespace

BuiltMessageBox inspectMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
    const MessageBoxSpec spec = messageBoxSpec(type);
    std::unique_ptr<QMessageBox> box = buildBox(nullptr, text, caption, spec);
    BuiltMessageBox out;
    out.text = box->text().toStdString();
    out.caption = box->windowTitle().toStdString();
    out.plainText = box->textFormat() == Qt::PlainText;
    for (QAbstractButton* b : box->buttons()) out.buttons.push_back(b->property("ovId").toInt());
    // Qt's list need not follow the order of the spec, so the IDs are sorted: Yes, No, Cancel come
    // out as 2, 6, 7.
    std::sort(out.buttons.begin(), out.buttons.end());
    if (QAbstractButton* d = box->defaultButton()) out.defaultButton = d->property("ovId").toInt();
    if (QAbstractButton* e = box->escapeButton()) out.escapeAnswer = e->property("ovId").toInt();
    switch (box->icon()) {
    case QMessageBox::Critical: out.icon = BoxIcon::Stop; break;
    case QMessageBox::Question: out.icon = BoxIcon::Question; break;
    case QMessageBox::Warning: out.icon = BoxIcon::Warning; break;
    case QMessageBox::Information: out.icon = BoxIcon::Information; break;
    default: break;
    }
    out.stayOnTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
    // What Escape does to the box: sent as the platform would, without showing it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box.get(), &escape);
    // With no escape button set, a button clicked by the key above would show up here. For Yes/No
    // the NoEscape filter swallows the key, so the answer stays 0.
    if (!out.escapeAnswer && box->clickedButton()) out.escapeAnswer = box->clickedButton()->property("ovId").toInt();
    out.applicationModal = box->windowModality() == Qt::ApplicationModal;
    return out;
}

Prompt& platformPrompt() {
    static PlatformPrompt platform;
    return platform;
}

}  // namespace ovui
