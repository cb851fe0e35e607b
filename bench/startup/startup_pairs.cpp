/*
 * Times a start of the client up to the drawn account list against the same screen built from
 * plain Qt widgets and SQLite. Both sides share one session, a copy of the sample with its test
 * environment, made at the first call of Copy and removed by EndStartupSession. Each round first
 * tears down the one before it untimed, then times a start, and afterwards turns the window's
 * size, names and form values into a digest that Check hands out. The client's side also records
 * how long four phases took, which StartupPhases reports as medians.
 */
#include "bench/startup/startup_pairs.h"

#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QAction>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/engine_fixture.h"
#include "bench/sample_root.h"
#include "client/main_window.h"
#include "client/velmor_app.h"
#include "datamgr/model/product_config.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/env.h"
#include "uiframe/applets/frame.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/applets/ui_field.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"

namespace bench {
namespace {

// Looked up by this exact text in the model's view menu list; a round fails when it is not there.
constexpr const char* kView = "Account List View";
constexpr const char* kListApplet = "Account List Applet";
constexpr const char* kFormApplet = "Account Form Applet";
// The form's controls, in its order.
constexpr const char* kFormControls[] = {"Name", "Location", "Main Phone", "Primary Contact"};
// Must not exceed the entries of kFormControls or the columns of kAccountsSql: the plain side uses
// one index for both, so field 2 is "Main Phone" and A.MAIN_PHONE.
constexpr int kFormFields = 4;
// The accounts as the list shows them: by name, with the primary contact's last name.
constexpr const char* kAccountsSql =
    "SELECT A.NAME, A.LOCATION, A.MAIN_PHONE, C.LAST_NAME FROM OV_ACCOUNT A LEFT JOIN OV_CONTACT C "
    "ON C.ROW_ID = A.MAIN_CONTACT_ID ORDER BY A.NAME";
// The plain window's size. It is part of the digest, so a client drawn at another size gives a
// different digest.
constexpr int kWidth = 1280, kHeight = 1024;

// The copy of the sample and the window layer's test environment, made once.
struct StartupSession {
    // Empty when the copy is ready; otherwise the reason, which the Setup of both sides returns.
    std::string error;
    std::string folder, root, program, config, file, password;
    std::unique_ptr<ovui::test::Env> env;

    // Stops at the first step that reports an error and leaves the paths after it empty. The
    // environment is made first, so it exists even then.
    void Start() {
        env = std::make_unique<ovui::test::Env>();
        folder = NewTempFolder("ov-bench-startup-", error);
        if (folder.empty()) return;
        root = ov::JoinPath(folder, "root");
        file = CopySampleRoot(root, password, error);
        if (file.empty()) return;
        config = ov::JoinPath(root, "ORVANE.CFG");
        std::error_code failed;
        // The program folder: the legal terms agreed to.
        program = ov::JoinPath(folder, "program");
        std::filesystem::create_directories(program, failed);
        // Creates an empty file; nothing is written into it.
        std::ofstream(ov::JoinPath(program, "ORVANE.TRM")).close();
        // The lock folder lies inside the temporary folder and so disappears with it. The variable
        // holds for the whole process until EndStartupSession unsets it.
        setenv("ORVANE_LOCK_DIR", ov::JoinPath(folder, "locks").c_str(), 1);
    }
    ~StartupSession() {
        // Reset by hand because members are destroyed only after this body, when the folder would
        // already be gone.
        env.reset();
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

// Owned here and deleted by EndStartupSession; while it is null, the next call of Copy makes a
// session.
StartupSession* g_session = nullptr;

// A failed start is not tried again: the session stays with its error, and later calls return the
// same one. There is no lock, so call it from one thread.
StartupSession& Copy() {
    if (!g_session) {
        g_session = new StartupSession;
        g_session->Start();
    }
    return *g_session;
}

// Standard input taken from a text for the time of one start (the password of "/P -").
class InputFrom {
public:
    // Writes the whole text before anything reads it, so the text must fit the pipe's buffer, as a
    // password line does. Closing the write end gives the reader an end of file after the text.
    // Descriptor 0 is duplicated first so that the destructor can put it back; if the pipe cannot
    // be made, m_saved stays -1 and nothing is restored.
    explicit InputFrom(const std::string& text) {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_ok = write(fds[1], text.data(), text.size()) == ssize_t(text.size());
        close(fds[1]);
        m_saved = dup(0);
        dup2(fds[0], 0);
        close(fds[0]);
    }
    ~InputFrom() {
        if (m_saved < 0) return;
        dup2(m_saved, 0);
        close(m_saved);
    }
    // False when the pipe failed, the text was written only in part, or the old standard input
    // could not be saved.
    bool ok() const { return m_ok && m_saved >= 0; }

private:
    int m_saved = -1;
    bool m_ok = false;
};

// "width x height", then each name the list shows in its order, then the form's values.
std::string Digest(int width, int height, const std::vector<std::string>& names, const std::vector<std::string>& form) {
    // Both sides must pass names and values in the same order, as the result is one text. The
    // names Acme and Birch give the line "names: Acme; Birch;".
    std::string out = std::to_string(width) + " x " + std::to_string(height) + "\nnames:";
    for (const std::string& n : names) out += " " + n + ";";
    out += "\nform:";
    for (const std::string& v : form) out += " " + v + ";";
    return out;
}

// Read from the steady clock, so only differences between two readings mean anything, and a change
// of the system's time does not disturb them.
double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Where the engine's time goes: the medians of its phases over the timed rounds.
struct Phases {
    // Seconds, one entry in each vector for every round that got as far as the drawing, so the
    // four have the same length.
    std::vector<double> start, finish, view, draw;
};
Phases& EnginePhases() {
    static Phases phases;
    return phases;
}

}  // namespace

// The first call makes the copy. As both Setup methods come through here, that work stays out of
// the timed rounds.
std::string StartupSessionError() { return Copy().error; }

void EndStartupSession() {
    delete g_session;
    g_session = nullptr;
    unsetenv("ORVANE_LOCK_DIR");
}

std::string StartupPhases() {
    const Phases& p = EnginePhases();
    // Without a completed round there is no median to take; the empty text tells the caller to
    // print nothing.
    if (p.start.empty()) return {};
    auto ms = [](const std::vector<double>& v) { return ov::Format("%.1f ms", Median(v) * 1000); };
    return "the client's start-up by phase (medians of " + std::to_string(p.start.size()) +
           " rounds): InitInstance with the logon " + ms(p.start) + ", the finish-start " + ms(p.finish) +
           ", the view by its Screens command " + ms(p.view) + ", the main window drawn " + ms(p.draw);
}

// --- The client --------------------------------------------------------------------------------------

struct StartupEngine::State {
    // Declared before app, which is built with a plain pointer to it: members are destroyed in
    // reverse order, so the configuration outlives the application.
    std::unique_ptr<COVProductConfig> config;
    std::unique_ptr<COVVelmorApp> app;

    // Works on an empty state too, as before the first round. The application exits and goes
    // before its configuration; the pump comes last, so that events left by the teardown are not
    // handled in the next round's timed part.
    void End() {
        if (app) app->ExitInstance();
        app.reset();
        config.reset();
        if (Copy().env) Copy().env->pump();
    }
};

StartupEngine::StartupEngine() : m_state(std::make_unique<State>()) {}
// Run leaves its last client running, so it is ended here.
StartupEngine::~StartupEngine() { m_state->End(); }

std::string StartupEngine::Setup() { return StartupSessionError(); }

std::string StartupEngine::Run(int iterations, Stopwatch& watch) {
    StartupSession& s = Copy();
    const CStringArray tokens = {"/C", s.config, "/U", "ORVDEMO", "/P", "-"};
    for (int i = 0; i < iterations; ++i) {
        // Also removes a client left by a round that returned early with an error.
        m_state->End();
        // Made anew for each round, because a start uses up the text. It lives to the end of the
        // loop's body, so each way out of the round restores standard input.
        InputFrom input(s.password + "\n");
        if (!input.ok()) return "standard input";
        watch.Start();
        const double t0 = Seconds();
        m_state->config = std::make_unique<COVProductConfig>();
        m_state->app = std::make_unique<COVVelmorApp>(m_state->config.get(), tokens, s.program);
        if (!m_state->app->InitInstance()) {
            // The watch is stopped before each early return in the timed part, so that it is never
            // left running.
            watch.Stop();
            return "the start-up failed";
        }
        const double t1 = Seconds();
        s.env->pump();  // the finish-start
        const double t2 = Seconds();
        COVMainWindow* main = OVGetMainWindow();
        COVFrameMgr* mgr = OVGetFrameMgr();
        if (!main || !mgr || !mgr->m_pModel) {
            watch.Stop();
            return "no main window";
        }
        const CStringArray& views = mgr->m_pModel->m_viewMenuList;
        const auto at = std::find(views.begin(), views.end(), kView);
        if (at == views.end()) {
            watch.Stop();
            return "the Screens menu has no account list";
        }
        // Opens the view the way its menu entry would: the command's number is the first view
        // command plus the position in the list, so the view at position 3 is sent as
        // kFirstViewCommand + 3.
        main->sendMessage(ovui::WM_COMMAND, ovui::makeWParam(COVMainWindow::kFirstViewCommand + uint32_t(at - views.begin()), 0));
        s.env->pump();
        const double t3 = Seconds();
        // Drawing belongs to the timed part, as grab() does on the plain side. The picture is kept
        // because its size goes into the digest.
        const ovui::test::Picture picture = ovui::test::Env::render(*main);
        watch.Stop();
        const double t4 = Seconds();
        Phases& phases = EnginePhases();
        phases.start.push_back(t1 - t0);
        phases.finish.push_back(t2 - t1);
        phases.view.push_back(t3 - t2);
        phases.draw.push_back(t4 - t3);
        // What the window shows, outside the timed part.
        auto* list = dynamic_cast<COVFrameList*>(mgr->GetFrame(kListApplet));
        auto* form = dynamic_cast<COVFrame*>(mgr->GetFrame(kFormApplet));
        ovui::CDataTbl* grid = list ? list->GetGrid() : nullptr;
        if (!grid || !form) return "the view shows no list or no form";
        std::vector<std::string> names, values;
        for (int row = 0; row < grid->rowCount(); ++row) {
            grid->setPointer(0, row);
            // The text is read from the cell the pointer stands on, column 0 of the row. Rows with
            // no text there are left out of the names.
            std::string text;
            grid->cellText(text);
            if (!text.empty()) names.push_back(text);
        }
        for (const char* control : kFormControls) {
            auto* editor = dynamic_cast<COVUIField*>(form->GetFieldItemWnd(control));
            if (!editor) return std::string("the form has no ") + control;
            // A field with an edit control inside it is read through that control, any other
            // directly.
            values.push_back(editor->GetSubEdit() ? editor->GetSubEdit()->text() : editor->text());
        }
        // An error the client showed fails the round even when the list and the form could be
        // read; the latest one is reported.
        if (!mgr->GetShownErrors().empty()) return mgr->GetShownErrors().back();
        m_digest = Digest(picture.size().cx, picture.size().cy, names, values);
    }
    return {};
}

std::string StartupEngine::Check(std::string& digest) {
    // The digest is that of the last round completed; it is empty when none was.
    if (m_digest.empty()) return "nothing shown";
    digest = m_digest;
    return {};
}

// --- Plain Qt and SQLite ------------------------------------------------------------------------------

struct StartupQt::State {
    sqlite3* db = nullptr;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<QStandardItemModel> model;

    // The window goes before the model, because its table refers to the model without owning it.
    // Closing a null database does nothing, so this also works before the first round.
    void End() {
        window.reset();
        model.reset();
        sqlite3_close(db);
        db = nullptr;
    }
};

StartupQt::StartupQt() : m_state(std::make_unique<State>()) {}
StartupQt::~StartupQt() { m_state->End(); }

int StartupQt::FormFields() const { return kFormFields; }

std::string StartupQt::Setup() {
    if (std::string e = StartupSessionError(); !e.empty()) return e;
    // sodium_init answers 1 when the library was started already, so only a negative result is a
    // failure.
    return sodium_init() < 0 ? "libsodium did not start" : "";
}

std::string StartupQt::Run(int iterations, Stopwatch& watch) {
    StartupSession& s = Copy();
    for (int i = 0; i < iterations; ++i) {
        m_state->End();
        State& st = *m_state;
        watch.Start();
        // The logon: the user's hash read and the password checked against it.
        if (sqlite3_open_v2(s.file.c_str(), &st.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            watch.Stop();
            return "the database cannot be opened";
        }
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(st.db, "SELECT PASSWORD_HASH FROM OV_DB_LOGIN WHERE LOGIN_NAME = ?1", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, "ORVDEMO", -1, SQLITE_STATIC);
        const bool found = sqlite3_step(stmt) == SQLITE_ROW;
        // Copied into a string because SQLite's text is gone once the statement is finalized. A
        // missing user and a NULL hash both give an empty text, which is refused below.
        const std::string hash = found && sqlite3_column_text(stmt, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
        sqlite3_finalize(stmt);
        // The check answers 0 for a match. It repeats the hash's work at the cost stored in the
        // hash, which is why the session's copy uses the least one.
        if (hash.empty() || crypto_pwhash_str_verify(hash.c_str(), s.password.data(), s.password.size()) != 0) {
            watch.Stop();
            return "the password was refused";
        }
        // The accounts in the list's order.
        st.model = std::make_unique<QStandardItemModel>(0, 4);
        st.model->setHorizontalHeaderLabels({"Name", "Location", "Main Phone", "Primary Contact"});
        sqlite3_prepare_v2(st.db, kAccountsSql, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QList<QStandardItem*> items;
            for (int c = 0; c < 4; ++c) {
                // NULL for an account without a primary contact, since the join keeps such
                // accounts; it is shown as empty text.
                const unsigned char* text = sqlite3_column_text(stmt, c);
                items.append(new QStandardItem(QString::fromUtf8(text ? reinterpret_cast<const char*>(text) : "")));
            }
            // The model takes ownership of the items here.
            st.model->appendRow(items);
        }
        sqlite3_finalize(stmt);
        // The main window: menu bar, toolbar, status bar, the MDI area with the view.
        st.window = std::make_unique<QMainWindow>();
        // The menus and actions have texts but nothing connected to them; they cost only their
        // building and drawing.
        for (const char* title : {"&File", "&Edit", "&View", "&Screens", "&Go", "&Query", "&Reports", "Applet Methods", "&Help"}) {
            QMenu* menu = st.window->menuBar()->addMenu(title);
            for (const char* item : {"First", "Second", "Third"}) menu->addAction(item);
        }
        QToolBar* bar = st.window->addToolBar("Main");
        for (const char* item : {"New Record", "Delete Record", "New Query", "Execute Query", "Previous", "Next"}) bar->addAction(item);
        for (const char* pane : {"1 of 3", "", "CAP", "NUM", "SCRL"}) st.window->statusBar()->addPermanentWidget(new QLabel(pane));
        auto* area = new QMdiArea;
        st.window->setCentralWidget(area);
        // The widgets made with new from here on get a parent through the layouts and the MDI
        // area, so resetting the window deletes them all.
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        auto* table = new QTableView;
        table->setModel(st.model.get());
        layout->addWidget(table);
        auto* form = new QWidget;
        auto* fields = new QFormLayout(form);
        // The form shows the first account. Without any account item(0, column) would be null, so
        // no fields are added then.
        for (int f = 0; f < FormFields() && st.model->rowCount() > 0; ++f) {
            const int column = f;
            fields->addRow(kFormControls[f], new QLineEdit(st.model->item(0, column)->text()));
        }
        layout->addWidget(form);
        QMdiSubWindow* child = area->addSubWindow(view);
        child->setWindowTitle("Accounts");
        child->showMaximized();
        st.window->resize(kWidth, kHeight);
        st.window->show();
        // Draws the whole window into an image; the time ends only after this, as on the client's
        // side.
        const QImage picture = st.window->grab().toImage();
        watch.Stop();
        std::vector<std::string> names, values;
        for (int row = 0; row < st.model->rowCount(); ++row) names.push_back(st.model->item(row, 0)->text().toStdString());
        // The edits come in the order their rows were added, which is that of kFormControls, so
        // the values line up with the client's.
        for (QLineEdit* edit : form->findChildren<QLineEdit*>()) values.push_back(edit->text().toStdString());
        m_digest = Digest(picture.width(), picture.height(), names, values);
    }
    return {};
}

std::string StartupQt::Check(std::string& digest) {
    if (m_digest.empty()) return "nothing shown";
    digest = m_digest;
    return {};
}

// --- The pair ------------------------------------------------------------------------------------------

Pair StartupPair(std::unique_ptr<Side> baseline) {
    Pair p;
    p.name = "Startup";
    p.what = "start-up to the account list drawn";
    // The client may take at most twice the baseline's time; the text and the number must be
    // changed together.
    p.goal = {"<= 2.0x", 2.0, false};
    p.repetitions = 9;
    p.seconds = 0.5;
    p.engine = std::make_unique<StartupEngine>();
    // A baseline passed in takes the place of the plain Qt one; null selects the default.
    p.baseline = baseline ? std::move(baseline) : std::make_unique<StartupQt>();
    return p;
}

std::vector<Pair> StartupPairs() {
    std::vector<Pair> pairs;
    pairs.push_back(StartupPair());
    return pairs;
}

}  // namespace bench
