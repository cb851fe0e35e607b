// COVPopup, the base of the popup editor windows an applet or a field editor holds open: long
// text, calculator, date and time pickers, and the hosts of popup applets. A popup is an MDI
// child of the main window placed under its field; it closes when the user finishes, cancels or
// moves to another applet, and the value editors write their value back into the field editor
// when their owner destroys them. The concrete popups make their window in their constructor
// and report through their created flag whether it could be made; a popup that could not be
// made is given to Discard.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/workspace.h"

class COVFrame;
class COVFrameMgr;
class COVUIField;
class COVUdfFrame;
namespace ov {
class Object;
struct RuntimeClass;
}  // namespace ov

class COVPopup : public ovui::ChildFrame {
public:
    // Registers itself as the owner's popup; makes no window yet.
    COVPopup(COVUIField* source, COVFrame* owner, const ovui::Rect& fieldRect);
    ~COVPopup() override;

    // --- In slot order ------------------------------------------------------------------------
    // Ends the popup on behalf of its owner, only while it is closable; the value editors write
    // their value back first.
    virtual void DestroyPopup();
    // The applet the popup hosts, none for the value editors.
    virtual COVFrame* GetHostedFrame() const { return nullptr; }

    // A popup whose constructor reported failure: its window goes (and the object with it), or,
    // without a window, the object.
    static void Discard(COVPopup* popup);
    // The keyboard messages a key target takes: key-downs of virtual keys below Num Lock other
    // than Shift, and characters.
    static bool IsKeyTargetMessage(const ovui::Message& msg);
    static bool IsKeyTargetKey(uintptr_t vk) { return vk < ovui::VK_NUMLOCK && vk != ovui::VK_SHIFT; }
    // What the popups' contents share: the standard beep, and whether Shift is held during the
    // key being handled.
    static void Beep();
    static bool ShiftHeld();

    // Finishing: closable again, and the owner re-activated later (which destroys the popup), or,
    // without an owner, a close posted to the popup.
    void Finish();
    // What an applet hosted in a popup does on leaving for other: the owner lets go too unless
    // other is the owner (0 when it refuses), then a close is posted to the popup.
    static int LeaveHost(COVPopup* host, COVFrame* other);
    // Its Cancel: its popup and floating editor removed, the record's changes undone (an error
    // shown), and the popup finished when the applet is still there.
    static void CancelHosted(COVFrame* applet, COVPopup* host);

    COVFrame* GetOwner() const;
    // The source field editor; null once forgotten or gone.
    COVUIField* GetSource() const;
    void ForgetSource() { m_nSourceId = 0; }
    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr; }
    const ovui::Rect& GetFieldRect() const { return m_rectField; }
    const std::string& GetFieldName() const { return m_strFieldName; }
    int IsClosable() const { return m_bClosable; }
    void SetClosable(int closable) { m_bClosable = closable; }
    int GetCommit() const { return m_bCommit; }
    void SetCommit(int commit) { m_bCommit = commit; }
    int GetNoUndo() const { return m_bNoUndo; }
    void SetNoUndo(int noUndo) { m_bNoUndo = noUndo; }
    ovui::Window* GetKeyTarget() const;
    void SetKeyTarget(ovui::Window* target);

    // A hosted applet's definition (def) looked up by name and, when it names a class, that class
    // loaded and made; it must derive from base (baseName in the refusal). 1 with object null for
    // a definition without a class name (the caller makes its own class), 1 with the object made,
    // 0 after fail was told the message and its parameters (21510, 21759, 21555).
    using FailFn = std::function<void(uint16_t, const std::vector<std::string>&)>;
    int MakeHostedApplet(const std::string& name, const ov::RuntimeClass* base, const char* baseName,
                         COVUdfFrame*& def, ov::Object*& object, const FailFn& fail) const;

    // The message ids of the popups' failures, shown through the frame manager.
    static constexpr uint16_t kMsgPickerFrame = 21467, kMsgAppletFrame = 21468, kMsgEditFrame = 21471,
                              kMsgCalculatorFrame = 21476;
    // The program icon and the caption without a prefix of the configuration's.
    static constexpr uint16_t kProgramIcon = 128, kDefaultCaption = 25287;
    // How far inside the MDI client's left and bottom edges a popup stays.
    static constexpr int kEdgeRoom = 20;

    // Placement: the window rectangle, in screen coordinates, of a window whose frame adds frame
    // to the content size, under (or, near the bottom, above) the field inside the MDI client
    // area; the top is kept inside the client area.
    static ovui::Rect Place(const ovui::Rect& field, ovui::Size window, const ovui::Rect& mdiClient);

protected:
    // Creates and shows the window with the kind's style; the kind's onCreate builds the content
    // and places the window. 0 when the window cannot be made.
    int CreateOurWindow(uint32_t style);
    // Sizes and places the window for the content's client size.
    void SizeOurWindow(const ovui::Size& clientSize);
    // Shows the message through the frame manager at once.
    void ShowError(uint16_t message);
    // The MDI activation that each kind's constructor asks for once the window exists.
    void ActivateOurWindow();
    // What each kind's constructor does: the window made (failure shows the kind's message
    // unless the content showed its own) and activated; the created result.
    int Open(uint32_t style, uint16_t failure);

    bool preTranslateMessage(ovui::Message& msg) override;
    void onClose() override;
    void onDestroy() override;
    bool onEraseBkgnd(ovui::Painter& painter) override;

    // Set by a kind's content when it has shown its own failure.
    bool m_bFailureShown = false;
    // Set once DestroyPopup has begun, so that what it sets off does not end the popup twice.
    bool m_bEnding = false;

private:
    void Unlink();
    ovui::Workspace* MdiClient() const;

    ovui::WindowId m_nOwnerId = 0;
    ovui::WindowId m_nSourceId = 0;
    COVFrameMgr* m_pFrameMgr = nullptr;
    ovui::Rect m_rectField;
    std::string m_strFieldName;
    int m_bCommit = 0;
    int m_bClosable = 1;
    int m_bNoUndo = 0;
    ovui::WindowId m_nKeyTargetId = 0;
};
