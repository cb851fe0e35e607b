/*
 * Exercises the edit control through typed keys, messages and direct calls: limits, selection,
 * undo, clipboard, line breaks, drawing, password handling and data exchange. Most tests use
 * EditFixture, which puts a focused edit on a form; the form records the notification codes and
 * colour requests it gets, and Env supplies the keyboard, log, prompts and rendering. Since
 * setText notifies too, tests clear the recorded codes before the step they measure.
 */
#include <gtest/gtest.h>

#include "platform/ui/clipboard.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/edit.h"
#include "platform/ui/font.h"
#include "platform/ui/message_box.h"
#include "platform/ui/testing/env.h"
#include "platform/ui/tests/notify_form.h"

namespace ovui::test {
namespace {

using Form = NotifyForm;

// Keeps digits only, as a calculator field does.
class DigitsEdit : public Edit {
protected:
    void onChar(uint32_t ch, uint32_t r, uint32_t f) override {
        // Only printable characters are filtered. Those below 0x20, such as backspace at 0x08,
        // still reach Edit and keep their editing function.
        if (ch >= 0x20 && (ch < '0' || ch > '9')) return;
        Edit::onChar(ch, r, f);
    }
};

// Takes "+" itself and moves the focus elsewhere while it does, as a number field that opens
// its calculator.
class HandingOnEdit : public Edit {
public:
    // Not owned. When null, "+" is still swallowed but the focus stays.
    Window* next = nullptr;

protected:
    void onChar(uint32_t ch, uint32_t r, uint32_t f) override {
        if (ch != '+') return Edit::onChar(ch, r, f);
        if (next) next->setFocus();
    }
};

// The members' order matters: the edit is destroyed before its form, and both before the Env they
// live in. The edit has the focus from the start, so typed keys reach it, and its control id is
// 100, which the data exchange test relies on.
struct EditFixture {
    Env env;
    Form form;
    Edit edit;
    explicit EditFixture(uint32_t style = 0) {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(form.make());
        EXPECT_TRUE(edit.create(WS_VISIBLE | WS_BORDER | style, {10, 10, 200, 60}, &form, 100));
        edit.setFocus();
    }
};

TEST(Edit, LimitModifyAndSelection) {
    EditFixture f;
    // Of the seven typed characters, "f" and "g" are refused with a beep.
    f.edit.setLimitText(5);
    f.env.type("abcdefg");
    EXPECT_EQ(f.edit.text(), "abcde");
    EXPECT_GT(f.env.prompt.beeps.size(), 0u);
    EXPECT_TRUE(f.edit.getModify());
    // setText is not limited, clears the modify flag.
    f.edit.setText("longer than five");
    EXPECT_EQ(f.edit.text(), "longer than five");
    EXPECT_FALSE(f.edit.getModify());
    EXPECT_FALSE(f.edit.canUndo());

    // The caret follows the second argument, not the larger one: 5,2 selects 2 to 5 with the caret
    // at 2.
    struct Case {
        int start, end;
        int selStart, selEnd, caret;
    };
    // The length of "longer than five". An end of -1 means the end of the text, and 100 is cut
    // down to 16.
    const int n = 16;
    const Case cases[] = {
        {0, -1, 0, n, n}, {n, 0, 0, n, 0}, {2, 5, 2, 5, 5}, {5, 2, 2, 5, 2}, {3, 100, 3, n, n},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
        f.edit.setSel(c.start, c.end);
        int s = -1, e = -1;
        f.edit.getSel(s, e);
        EXPECT_EQ(s, c.selStart);
        EXPECT_EQ(e, c.selEnd);
        EXPECT_EQ(f.edit.caret(), c.caret);
    }
    // -1 removes the selection, the caret stays.
    f.edit.setSel(-1, 0);
    int s = -1, e = -1;
    f.edit.getSel(s, e);
    EXPECT_EQ(s, e);
}

TEST(Edit, UndoRedoesOnTheSecondCallAndNotificationsComeInOrder) {
    EditFixture f;
    f.edit.setText("base");
    // Forgets the notifications that setText has just sent, so that only the typing is counted.
    f.form.codes.clear();
    f.edit.setSel(4, 4);
    f.env.type("xyz");
    EXPECT_EQ(f.edit.text(), "basexyz");
    // UPDATE before CHANGE, once per change.
    ASSERT_EQ(f.form.codes.size(), 6u);
    // Three typed characters give three pairs, six codes in all.
    for (size_t i = 0; i < f.form.codes.size(); i += 2) {
        EXPECT_EQ(f.form.codes[i], EN_UPDATE);
        EXPECT_EQ(f.form.codes[i + 1], EN_CHANGE);
    }
    // The three characters typed in a row are undone as one step, and undoing again restores them.
    EXPECT_TRUE(f.edit.undo());
    EXPECT_EQ(f.edit.text(), "base");
    EXPECT_TRUE(f.edit.undo());
    EXPECT_EQ(f.edit.text(), "basexyz");
    // Through the message too.
    EXPECT_EQ(f.edit.sendMessage(WM_UNDO), 1);
    EXPECT_EQ(f.edit.text(), "base");
    // setText notifies as well.
    f.form.codes.clear();
    f.edit.setText("new");
    EXPECT_EQ(f.form.codes, (std::vector<uint32_t>{EN_UPDATE, EN_CHANGE}));
}

TEST(Edit, TwoLinePasteAndLimitedPaste) {
    struct Case {
        uint32_t style;
        int limit;
        std::string expect;
    };
    // A single-line edit takes a paste only up to the first line break, then applies its limit:
    // "first" cut at 3 is "fir". A limit of 0 does not cut the text short.
    const Case cases[] = {
        {0, 0, "first"},
        {ES_MULTILINE, 0, "first\nsecond"},
        {0, 3, "fir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EditFixture f(c.style);
        f.edit.setLimitText(c.limit);
        Clipboard::setText("first\nsecond");
        f.env.key('V', kCtrl);
        EXPECT_EQ(f.edit.text(), c.expect);
        EXPECT_TRUE(f.edit.getModify());
        // Undoable.
        EXPECT_TRUE(f.edit.undo());
        EXPECT_EQ(f.edit.text(), "");
    }
    // Copy and cut through the messages.
    EditFixture f;
    f.edit.setText("copy me");
    // Selects "copy" without the space, so the cut leaves " me".
    f.edit.setSel(0, 4);
    f.edit.sendMessage(WM_CUT);
    EXPECT_EQ(Clipboard::getText(), "copy");
    EXPECT_EQ(f.edit.text(), " me");
}

TEST(Edit, OnCharRunsBeforeInsertionAndEnterNeedsWantReturn) {
    Env env;
    Form form;
    ASSERT_TRUE(form.make());
    DigitsEdit digits;
    ASSERT_TRUE(digits.create(WS_VISIBLE, {10, 10, 100, 30}, &form, 1));
    digits.setFocus();
    env.type("1a2b3");
    EXPECT_EQ(digits.text(), "123");
    // A character taken while the focus moves on reaches neither edit: the messages that the move
    // sends are no part of the key.
    HandingOnEdit handing;
    ASSERT_TRUE(handing.create(WS_VISIBLE, {10, 110, 100, 130}, &form, 3));
    handing.next = &digits;
    handing.setFocus();
    env.type("4+");
    EXPECT_EQ(handing.text(), "4");
    EXPECT_EQ(digits.text(), "123");
    EXPECT_EQ(Window::focus(), &digits);

    struct Case {
        uint32_t style;
        int lines;
    };
    // Without ES_WANTRETURN the Enter key adds nothing and "a" and "b" share one line; with it
    // they stand on two.
    const Case cases[] = {{ES_MULTILINE, 1}, {ES_MULTILINE | ES_WANTRETURN, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Edit e;
        ASSERT_TRUE(e.create(WS_VISIBLE | c.style, {10, 40, 200, 100}, &form, 2));
        e.setFocus();
        env.type("a");
        env.key(VK_RETURN);
        env.type("b");
        EXPECT_EQ(e.lineCount(), c.lines);
    }
}

TEST(Edit, ReadOnlyAsksStaticAndTheMultiLineBitRecreatesWithItsState) {
    EditFixture f;
    // Drawing makes the edit ask its form for colours, so the last recorded request tells which
    // kind it asked as.
    Env::render(f.form);
    EXPECT_EQ(f.form.colorAsks.back(), CTLCOLOR_EDIT);
    f.edit.setReadOnly(true);
    Env::render(f.form);
    EXPECT_EQ(f.form.colorAsks.back(), CTLCOLOR_STATIC);
    f.edit.setReadOnly(false);
    f.edit.setText("keep");
    f.edit.setSel(1, 3);
    // Changing this bit rebuilds the platform widget, so the text and the selection have to be
    // carried over.
    f.edit.modifyStyle(0, ES_MULTILINE);
    EXPECT_EQ(f.edit.text(), "keep");
    int s = 0, e = 0;
    f.edit.getSel(s, e);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 3);
    f.edit.setReadOnly(true);
    f.env.type("x");
    EXPECT_EQ(f.edit.text(), "keep");
}

// The font a control is given reaches its text.
TEST(Edit, DrawsWithTheFontItIsGiven) {
    EditFixture f;
    f.edit.moveWindow({10, 10, 290, 90});
    f.edit.setText("MMMM");
    // Measures the distance between the highest and the lowest black pixel. The margins skipped at
    // the edges keep the border out of the measurement.
    auto inkHeight = [&] {
        const Picture p = Env::render(f.edit);
        int top = 1000, bottom = -1;
        for (int y = 2; y < p.size().cy - 2; ++y)
            for (int x = 8; x < p.size().cx - 2; ++x)
                if (p.pixel(x, y).value == 0) top = std::min(top, y), bottom = std::max(bottom, y);
        return bottom - top;
    };
    const int small = inkHeight();
    // Sizes are in tenths of a point, so this is 24 points.
    const Font big(FontSpec::fromPointTenths(kDefaultFace, 240));
    f.edit.setFont(&big, true);
    EXPECT_GT(inkHeight(), small + 8);
}

TEST(Edit, AMultiLineEditBreaksLinesAtLfCrLfAndTheSoftBreak) {
    EditFixture f(ES_MULTILINE);
    struct Case {
        const char* text;
        int lines;
    };
    // The soft break, two CRs and an LF, counts as a single break: the last text gives the lines
    // a, b, c and d.
    const Case cases[] = {{"one", 1}, {"a\nb", 2}, {"a\r\nb", 2}, {"a\r\r\nb", 2}, {"a\r\r\nb\r\nc\nd", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.edit.setText(c.text);
        EXPECT_EQ(f.edit.lineCount(), c.lines);
    }
}

// A password edit shows masks only, gives nothing to the clipboard and nothing of its keys to the
// message log or the tree dump; a plain edit, for contrast, does.
TEST(Edit, APasswordIsMaskedAndGivesNothingToCopyCutTheLogOrTheDump) {
    struct Case {
        const char* what;
        uint32_t style;
        bool secret;
    };
    const Case cases[] = {{"plain", 0, false}, {"password", ES_PASSWORD, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditFixture f(c.style);
        // Empties the log so that only the keys typed below are counted.
        f.env.log().clear();
        // The outer spaces would reveal any trimming.
        f.env.type(" pw ");
        EXPECT_EQ(f.edit.text(), " pw ");  // the program reads it exactly as typed
        int chars = 0, codes = 0;
        for (const Log::Entry& e : f.env.log().entries()) {
            if (e.hwnd != f.edit.id() || (e.message != WM_CHAR && e.message != WM_KEYDOWN && e.message != WM_KEYUP))
                continue;
            chars += e.message == WM_CHAR;
            // Counts entries that carry a key code or key data. For a password the messages are
            // still logged, but with both values zero.
            codes += e.wParam != 0 || e.lParam != 0;
        }
        EXPECT_EQ(chars, 4);  // every key went through
        EXPECT_EQ(codes > 0, !c.secret);
        EXPECT_EQ(Env::dumpTree(f.form).find("pw") == std::string::npos, c.secret);
        EXPECT_EQ(f.edit.canUndo(), !c.secret);

        // A marker: if it is still there after the copy, nothing was put on the clipboard. It is
        // set again before the cut for the same reason.
        Clipboard::setText("before");
        f.edit.setSel(0, -1);
        f.env.key('C', kCtrl);
        f.edit.sendMessage(WM_COPY);
        EXPECT_EQ(Clipboard::getText() == "before", c.secret);
        Clipboard::setText("before");
        f.env.key('X', kCtrl);
        f.edit.sendMessage(WM_CUT);
        EXPECT_EQ(Clipboard::getText() == "before", c.secret);
        EXPECT_EQ(f.edit.text() == " pw ", c.secret);

        // The pixels depend on the length only: the same for another text of four characters,
        // not for an empty box.
        f.edit.setText(" pw ");
        const Picture typed = Env::render(f.edit);
        f.edit.setText(" ab ");
        const Picture other = Env::render(f.edit);
        f.edit.setText("");
        const Picture empty = Env::render(f.edit);
        // Walks over the size of the first picture only, which is enough because both come from
        // the same edit.
        auto same = [](const Picture& a, const Picture& b) {
            for (int y = 0; y < a.size().cy; ++y)
                for (int x = 0; x < a.size().cx; ++x)
                    if (a.pixel(x, y) != b.pixel(x, y)) return false;
            return true;
        };
        EXPECT_EQ(same(typed, other), c.secret);
        EXPECT_FALSE(same(typed, empty));
    }
}

// What the platform widget held is overwritten when a password is replaced or its window goes;
// a plain edit only lets go of it.
TEST(Edit, APasswordsCharactersAreOverwrittenWhenReplacedOrWhenTheWindowGoes) {
    struct Case {
        const char* what;
        uint32_t style;
        bool destroy;
        std::string after;
    };
    // The expected zeros match the length of "secret". They are built by count, since a literal
    // would end at its first NUL.
    const Case cases[] = {
        {"plain, replaced", 0, false, "secret"},
        {"password, replaced", ES_PASSWORD, false, std::string(6, '\0')},
        {"password, window gone", ES_PASSWORD, true, std::string(6, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditFixture f(c.style);
        f.env.type("secret");
        // Taken before the text is replaced, so it can still read what the widget's old storage
        // holds afterwards.
        const HeldText held = Env::holdText(f.edit);
        ASSERT_EQ(held.read(), "secret");
        f.form.codes.clear();
        if (c.destroy) {
            f.edit.destroy();
        } else {
            f.edit.setText("");
            EXPECT_EQ(f.edit.text(), "");
            // Overwriting the old characters must not send notifications beyond the usual pair.
            EXPECT_EQ(f.form.codes, (std::vector<uint32_t>{EN_UPDATE, EN_CHANGE}));
        }
        EXPECT_EQ(held.read(), c.after);
    }
}

TEST(Edit, TheMaximumLengthRuleLimitsTheBoxAndRefusesALongerText) {
    EditFixture f;
    std::string value = "abc";
    // One function serves both directions: with false it fills the edit from value and sets its
    // limit, with true it reads the edit back and checks the length. The length rule follows the
    // ddxText of the field it applies to.
    auto exchange = [&](DataExchange& dx) {
        ddxText(dx, 100, value);
        ddvMaxChars(dx, value, 5);
    };
    ASSERT_TRUE(runDataExchange(f.form, false, exchange));
    EXPECT_EQ(f.edit.limitText(), 5);
    // Two more characters fit after "abc", so "f" and "g" are refused.
    f.env.type("defg");
    EXPECT_EQ(f.edit.text(), "abcde");
    struct Case {
        const char* text;
        bool ok;
    };
    // The second text is five characters in ten UTF-8 bytes, so the rule has to count characters.
    const Case cases[] = {{"abcde", true}, {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4", true}, {"abcdef", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.env.prompt.boxes.clear();
        // Only the refused text brings up a box, so only that case needs a scripted answer.
        if (!c.ok) f.env.prompt.script(IDOK);
        f.edit.setText(c.text);  // a program's text is not limited
        EXPECT_EQ(runDataExchange(f.form, true, exchange), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.text);
            EXPECT_TRUE(f.env.prompt.boxes.empty());
        } else {
            ASSERT_EQ(f.env.prompt.boxes.size(), 1u);
            EXPECT_EQ(f.env.prompt.boxes[0].text, "Please enter no more than 5 characters.");
            EXPECT_EQ(Window::focus(), &f.edit);
        }
    }
}

}  // namespace
}  // namespace ovui::test
