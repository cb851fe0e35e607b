// The about view and about record dialogs on a copy of the sample's data: the view's sectors
// with their applets (an applet over two sectors, the three-row grid of a small screen, a name
// too wide for its prefix), the record's author and changer by their logins (the raw id of an
// employee who has gone), the intersection record of a contact's account, and the widening.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "objmgr/buscomp/bus_comp.h"
#include "platform/ui/font.h"
#include "platform/ui/static_control.h"
#include "uiframe/applets/frame.h"
#include "uiframe/dialogs/about_view_dlg.h"
#include "uiframe/testing/desk_session.h"
#include "uiframe/tests/dialogs_fixture.h"

namespace uiframe::test {
namespace {

using Lines = std::vector<std::string>;

class AboutView : public DeskSession {
protected:
    // Each shown sector box: its text, then the run-time texts inside it (each only when its
    // picture shows dark text pixels), and its rectangle.
    struct Box {
        std::string text;
        Lines inside;
        ovui::Rect rect;
    };
    static std::vector<Box> Boxes(ovui::Dialog& d) {
        const ovui::test::Picture picture = ovui::test::Env::render(d);
        // The picture holds the whole window: the client area lies below the caption.
        const ovui::Point origin = d.clientToScreen(ovui::Point{0, 0});
        const int dx = origin.x - d.windowRect().left, dy = origin.y - d.windowRect().top;
        std::vector<Box> out;
        for (int i = 0; i < OV_AV_SECTORS; ++i) {
            ovui::Window* box = d.getDlgItem(OVIDC_AV_SECTOR + uint32_t(i));
            if (!box->isVisible()) continue;
            Box b{box->text(), {}, d.screenToClient(box->windowRect())};
            std::vector<std::pair<int, std::string>> tops;
            for (ovui::Window* child : d.children()) {
                const ovui::Rect at = d.screenToClient(child->windowRect());
                if (!dynamic_cast<ovui::Static*>(child) || child->controlId() != 0 || !b.rect.contains({at.left, at.top}))
                    continue;
                int dark = 0;
                for (int y = at.top; y < at.bottom; ++y)
                    for (int x = at.left; x < at.right; ++x) dark += picture.pixel(x + dx, y + dy).red() < 64;
                tops.push_back({at.top, dark > 0 ? child->text() : "(not drawn) " + child->text()});
            }
            std::sort(tops.begin(), tops.end());
            for (const auto& [top, text] : tops) b.inside.push_back(text);
            out.push_back(b);
        }
        return out;
    }
    // The box's rectangle as the template places it (column col, row row of four).
    static ovui::Rect TemplateBox(int col, int row) {
        const int left = 8 + col * 204, top = 108 + row * 68;
        return {left, top, left + 200, top + 64};
    }
    int Run(ovui::Dialog& dlg, const char* key, const std::function<void(ovui::Dialog&)>& drive) {
        env.modal.answer(ovui::ModalKind::Dialog, key, [&](ovui::ModalRequest& r) -> intptr_t {
            drive(*dynamic_cast<ovui::Dialog*>(r.window));
            return ovui::IDOK;
        });
        return dlg.doModal();
    }
    static std::string Text(ovui::Dialog& d, uint32_t id) { return d.getDlgItem(id)->text(); }
};

TEST_F(AboutView, PlacesEachAppletOverItsSectors) {
    ASSERT_NE(Build("Contact Desk View", "Contact Desk Applet"), nullptr);
    COVAboutViewDlg dlg(&main, mgr.get());
    int height = 0;
    Run(dlg, "11440", [&](ovui::Dialog& d) {
        EXPECT_EQ(Text(d, OVIDC_AV_TITLE), "Contact Desk");
        EXPECT_EQ(Text(d, OVIDC_AV_NAME), "Contact Desk View");
        EXPECT_EQ(Text(d, OVIDC_AV_BUSOBJ), "Contact");
        const std::vector<Box> boxes = Boxes(d);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "Sector 0");
        EXPECT_EQ(boxes[0].inside, (Lines{"Applet: Contact Desk Applet", "BusComp: Contact"}));
        // Too wide with its prefix: the name alone.
        const ovui::Font& font = *d.getDlgItem(OVIDC_AV_SECTOR)->font();
        ASSERT_GT(font.textExtent("Applet: Contact Related Accounts Applet").cx, boxes[1].rect.width() - 4);
        EXPECT_EQ(boxes[1].text, "Sector 1");
        EXPECT_EQ(boxes[1].inside, (Lines{"Contact Related Accounts Applet", "BusComp: Account"}));
        EXPECT_EQ(boxes[1].rect, TemplateBox(0, 1));
        height = d.windowRect().height();
    });
    // An applet over two sectors: one box over both, the second sector's number appended.
    ASSERT_NE(Build("Account Desk View", "Account Desk Applet"), nullptr);
    COVAboutViewDlg accounts(&main, mgr.get());
    Run(accounts, "11440", [&](ovui::Dialog& d) {
        const std::vector<Box> boxes = Boxes(d);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "Sector 0, 1");
        EXPECT_EQ(boxes[0].rect, (ovui::Rect{8, 108, 208, 108 + 68 + 64}));
        EXPECT_EQ(boxes[0].inside, (Lines{"Applet: Account Desk Applet", "BusComp: Account"}));
        EXPECT_EQ(boxes[1].text, "Sector 4");
        EXPECT_EQ(boxes[1].rect, TemplateBox(1, 0));
        EXPECT_EQ(d.windowRect().height(), height);
        SaveAndReadBack(ovui::test::Env::render(d), "about-view");
    });
}

// A screen below 1024 x 768: the grid has three rows.
class AboutViewOnASmallScreen : public AboutView {
protected:
    ovui::Size ScreenSize() const override { return {800, 600}; }
};

TEST_F(AboutViewOnASmallScreen, SixSectorsAndAShorterDialog) {
    ASSERT_EQ(mgr->m_nSectors, 6);
    ASSERT_NE(Build("Account Desk View", "Account Desk Applet"), nullptr);
    COVAboutViewDlg dlg(&main, mgr.get());
    Run(dlg, "11440", [&](ovui::Dialog& d) {
        const std::vector<Box> boxes = Boxes(d);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "Sector 0, 1");
        // The right column's first sector is the fourth of three rows: box 3 in its place.
        EXPECT_EQ(boxes[1].text, "Sector 3");
        EXPECT_EQ(boxes[1].rect, TemplateBox(1, 0));
        EXPECT_EQ(d.getDlgItem(OVIDC_AV_SECTOR + 3)->isVisible(), true);
        for (int i : {6, 7}) EXPECT_FALSE(d.getDlgItem(OVIDC_AV_SECTOR + uint32_t(i))->isVisible());
        // Shorter by the last box and 10 pixels.
        EXPECT_EQ(d.clientRect().height(), 390 - 64 - 10);
        SaveAndReadBack(ovui::test::Env::render(d), "about-view-six");
    });
}

class AboutRecord : public AboutView {
protected:
    struct Seen {
        std::string title, created, creator, updater, rowId, modId, conflictId, inter;
    };
    static Seen Read(ovui::Dialog& d) {
        return {d.text(),
                Text(d, OVIDC_AR_CREATED).empty() ? "" : "a time",
                Text(d, OVIDC_AR_CREATOR),
                Text(d, OVIDC_AR_UPDATER),
                Text(d, OVIDC_AR_ROW_ID),
                Text(d, OVIDC_AR_MOD_ID),
                Text(d, OVIDC_AR_FIELD),
                d.getDlgItem(OVIDC_AR_INTER)->isVisible() ? "shown" : "hidden"};
    }
    static std::string Line(const Seen& s) {
        return s.title + " | " + s.created + " | " + s.creator + " | " + s.updater + " | " + s.rowId + " | " + s.modId +
               " | " + s.conflictId + " | " + s.inter;
    }
};

TEST_F(AboutRecord, ShowsWhoMadeAndChangedTheRecordByTheirLogins) {
    COVFrame* accounts = Build("Account Desk View", "Account Desk Applet");
    ASSERT_NE(accounts, nullptr);
    mgr->FrameHasFocus(accounts);
    COVBusComp* bc = accounts->GetBusComp();
    // A record made now by the sample's user.
    ASSERT_EQ(bc->NewRecord(0), 0);
    ASSERT_EQ(bc->SetFieldValue("Name", "Tidewater Rope", 0, 0), 0);
    ASSERT_EQ(bc->WriteRecord(), 0);
    std::string made;
    ASSERT_EQ(bc->GetIdValue(made), 0);
    struct Case {
        const char* what;
        std::string id;
        std::string seen;
    };
    const Case cases[] = {
        {"made by the sample's user", made, "Orvane Sales | a time | ORVDEMO | ORVDEMO | " + made + " | 0 | 0 | hidden"},
        {"changed by an employee who has gone", "0-ACC2",
         "Orvane Sales | a time | ORVDEMO | 1-EMPGONE | 0-ACC2 | 3 | 0 | hidden"},
        {"made before any user", "0-ACC3", "Orvane Sales | a time |  |  | 0-ACC3 | 0 | 0 | hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(bc->PositionById(c.id, 0), 0);
        COVAboutRecordDlg dlg(&main, mgr.get(), 0);
        std::string seen;
        Run(dlg, "11439", [&](ovui::Dialog& d) { seen = Line(Read(d)); });
        EXPECT_EQ(seen, c.seen);
        EXPECT_TRUE(TakeShown().empty());
    }
    // The employees were found by their ids as values.
    EXPECT_FALSE(TakeStatements("SELECT", "FROM ORVSALES.OV_EMPLOYEE").empty());
}

TEST_F(AboutRecord, TheIntersectionRecordOfAContactsAccountOpensBesideIt) {
    ASSERT_NE(Build("Contact Desk View", "Contact Desk Applet"), nullptr);
    COVFrame* contacts = mgr->GetFrame("Contact Desk Applet");
    COVFrame* related = mgr->GetFrame("Contact Related Accounts Applet");
    ASSERT_NE(related, nullptr);
    ASSERT_EQ(contacts->GetBusComp()->PositionById("0-CON1", 0), 0);
    related->Populate();
    ASSERT_EQ(related->GetBusComp()->PositionById("0-ACC2", 0), 0);
    // The contact itself has no intersection record.
    mgr->FrameHasFocus(contacts);
    COVAboutRecordDlg contact(&main, mgr.get(), 0);
    std::string seen;
    Run(contact, "11439", [&](ovui::Dialog& d) { seen = Line(Read(d)); });
    EXPECT_EQ(seen, "Orvane Sales | a time |  |  | 0-CON1 | 0 | 0 | hidden");

    mgr->FrameHasFocus(related);
    COVAboutRecordDlg account(&main, mgr.get(), 0);
    std::string inner;
    ovui::Rect outerAt, innerAt;
    env.modal.answer(ovui::ModalKind::Dialog, "11439", [&](ovui::ModalRequest& r) -> intptr_t {
        auto& d = *dynamic_cast<ovui::Dialog*>(r.window);
        if (&d == &account) {
            seen = Line(Read(d));
            outerAt = d.windowRect();
            env.click(*d.getDlgItem(OVIDC_AR_INTER), {4, 4});
        } else {
            inner = Line(Read(d));
            innerAt = d.windowRect();
            EXPECT_EQ(Text(d, OVIDC_AR_EXPAND), "&Advanced >>");
            SaveAndReadBack(ovui::test::Env::render(d), "about-intersection-record");
        }
        return ovui::IDOK;
    });
    account.doModal();
    EXPECT_EQ(seen, "Orvane Sales | a time | ORVDEMO | 1-EMPGONE | 0-ACC2 | 3 | 0 | shown");
    // The intersection row, made by the sample's user; its dialog 20 pixels off the first.
    EXPECT_EQ(inner, "About the Intersection Record | a time | ORVDEMO | ORVDEMO | 0-CXA2 | 0 | 0 | hidden");
    EXPECT_EQ(innerAt.left - outerAt.left, 20);
    EXPECT_EQ(innerAt.top - outerAt.top, 20);
    EXPECT_TRUE(TakeShown().empty());
}

TEST_F(AboutRecord, AdvancedWidensByTheGroupAndBasicNarrowsAgain) {
    COVFrame* accounts = Build("Account Desk View", "Account Desk Applet");
    ASSERT_NE(accounts, nullptr);
    mgr->FrameHasFocus(accounts);
    COVAboutRecordDlg dlg(&main, mgr.get(), 0);
    Run(dlg, "11439", [&](ovui::Dialog& d) {
        const ovui::Rect narrow = d.windowRect();
        const int group = d.getDlgItem(OVIDC_AR_GROUP)->windowRect().width();
        ovui::Window& expand = *d.getDlgItem(OVIDC_AR_EXPAND);
        EXPECT_EQ(expand.text(), "&Advanced >>");
        env.click(expand, {4, 4});
        const ovui::Rect wide = d.windowRect();
        EXPECT_EQ(wide.width(), narrow.width() + group + 11);
        EXPECT_EQ(wide.height(), narrow.height());
        EXPECT_EQ(wide.left, narrow.left);
        EXPECT_EQ(wide.top, narrow.top);
        EXPECT_EQ(expand.text(), "<< &Basic");
        SaveAndReadBack(ovui::test::Env::render(d), "about-record-wide");
        env.click(expand, {4, 4});
        EXPECT_EQ(d.windowRect(), narrow);
        EXPECT_EQ(expand.text(), "&Advanced >>");
    });
    // Without an active applet nothing is read.
    mgr->m_pActiveFrame = nullptr;
    COVAboutRecordDlg none(&main, mgr.get(), 0);
    std::string seen;
    Run(none, "11439", [&](ovui::Dialog& d) { seen = Line(Read(d)); });
    EXPECT_EQ(seen, "Orvane Sales |  |  |  |  |  |  | hidden");
}

}  // namespace
}  // namespace uiframe::test
