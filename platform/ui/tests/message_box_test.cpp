/*
 * Decodes Win32-style message box type words and checks the result. One table drives two
 * comparisons per row: the specification that messageBoxSpec computes and the box that
 * inspectMessageBox builds from the same word, so the two cannot drift apart unnoticed. Separate
 * tests cover literal text and stacking of the built box, and the scripted prompt that answers
 * while an Env is alive.
 */
#include <gtest/gtest.h>

#include "platform/ui/message_box.h"
#include "platform/ui/testing/env.h"

namespace ovui::test {
namespace {

struct BoxCase {
    uint32_t type;
    std::vector<int> buttons;
    int defaultButton;
    // Zero stands for no Escape answer, as in the Yes/No and Abort/Retry/Ignore rows; a lone OK
    // answers Escape itself.
    int escape;
    BoxIcon icon;
};

const BoxCase kBoxes[] = {
    {MB_OK, {IDOK}, IDOK, IDOK, BoxIcon::None},
    {MB_OKCANCEL | MB_ICONASTERISK, {IDOK, IDCANCEL}, IDOK, IDCANCEL, BoxIcon::Information},
    {MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0, BoxIcon::Stop},
    {MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDNO, IDCANCEL, BoxIcon::None},
    {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, 0, BoxIcon::Question},
    {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0, BoxIcon::Warning},
    {MB_RETRYCANCEL | MB_TASKMODAL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL, BoxIcon::None},
    // From a script: an unknown button value shows OK alone; unknown bits and defaults are ignored.
    {0x9 | 0x80000 | MB_DEFBUTTON3, {IDOK}, IDOK, IDOK, BoxIcon::None},
    {MB_YESNO | 0x70 | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, 0, BoxIcon::None},
};

TEST(MessageBoxes, ATypeGivesItsButtonsIconDefaultAndEscapeAnswer) {
    for (const BoxCase& c : kBoxes) {
        SCOPED_TRACE(c.type);
        const MessageBoxSpec s = messageBoxSpec(c.type);
        EXPECT_EQ(s.buttons, c.buttons);
        EXPECT_EQ(s.defaultButton, c.defaultButton);
        EXPECT_EQ(s.escapeAnswer, c.escape);
        EXPECT_EQ(s.icon, c.icon);
        Env env;
        const BuiltMessageBox built = inspectMessageBox("text", "Orvane", c.type);
        // The built box is compared in ascending id order, the specification in table order. With
        // the standard ids, Yes, No, Cancel (6, 7, 2) is expected here as 2, 6, 7.
        std::vector<int> sorted = c.buttons;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(built.buttons, sorted);
        EXPECT_EQ(built.defaultButton, c.defaultButton);
        EXPECT_EQ(built.escapeAnswer, c.escape);
        EXPECT_EQ(built.icon, c.icon);
    }
}

TEST(MessageBoxes, TheBuiltBoxShowsTaggedTextLiterallyAndSystemModalStaysOnTop) {
    Env env;
    // Read as rich text, the tags would vanish and the entity would shrink to one character;
    // equality below shows that each character is kept.
    const std::string tagged = "<b>Delete</b> <img src=\"file:///etc/passwd\"> &amp;";
    const BuiltMessageBox b = inspectMessageBox(tagged, "<i>Orvane</i>", MB_YESNO | MB_SYSTEMMODAL);
    EXPECT_TRUE(b.plainText);
    EXPECT_EQ(b.text, tagged);
    EXPECT_EQ(b.caption, "<i>Orvane</i>");
    EXPECT_TRUE(b.stayOnTop);
    EXPECT_TRUE(b.applicationModal);
    EXPECT_FALSE(inspectMessageBox("x", "", MB_OK).stayOnTop);
}

TEST(MessageBoxes, TheFakeAnswersAConfirmationWithNo) {
    Env env;
    Window owner;
    CreateParams p;
    p.rect = {0, 0, 100, 100};
    p.style = WS_VISIBLE;
    ASSERT_TRUE(owner.create(p));
    // The answer must be queued before the call, because the fake returns it without waiting for a
    // button.
    env.prompt.script(IDNO);
    EXPECT_EQ(Prompt::instance().messageBox(&owner, "Delete the record?", "Orvane", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(env.prompt.boxes.size(), 1u);
    EXPECT_EQ(env.prompt.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(owner.isEnabled());  // enabled again after the box
}

}  // namespace
}  // namespace ovui::test
