/*
 * Times an application's list against a bare Qt table showing the same database rows, and has both
 * sides describe what they drew so the two can be compared. One session, started on first use
 * through UiState(), holds the copied database, the frame manager, the main window, and the sizes
 * and SQL taken from a first build of the view. The Qt sides depend on it: they open its file,
 * prepare its statement and copy its geometry, so it must have started without error before they
 * are set up. Closing a view or refilling the first page stays outside the stopwatch.
 * SetAccounts() has to come before the session's first use, since the rows are generated only
 * then.
 */
#include "bench/ui/ui_pairs.h"

#include <sqlite3.h>

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "bench/engine_fixture.h"
#include "bench/sample_root.h"
#include "datamgr/model/product_config.h"
#include "datamgr/tests/sample_copy_util.h"
#include "datamgr/tests/sample_quick_logon.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/tests/client_root.h"
#include "platform/core/file.h"
#include "platform/core/tests/test_paths.h"
#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/env.h"
#include "uiframe/applets/frame_list.h"
#include "uiframe/shell/frame_mgr.h"
#include "uiframe/shell/udf_loader.h"
#include "uiframe/testing/main_window.h"
#include "uiframe/testing/sample_session.h"
#include "uiframe/uiframe.h"

namespace bench {
namespace {

// Read when the session starts, to generate the rows, and again when a pair's description is
// written.
int g_accounts = kDefaultAccounts;
int g_steps = kDefaultSteps;

constexpr const char* kView = "Account List View";
constexpr const char* kApplet = "Account List Applet";
// The list's columns as the statement names them.
constexpr const char* kColumnNames[] = {"NAME", "LOCATION", "MAIN_PHONE", "LAST_NAME"};
// Must equal the number of entries in kColumnNames: the Qt models are made this wide, and
// Statement::Step() appends one item for each name.
constexpr int kColumns = 4;
constexpr const char* kLocations[] = {"Lisbon", "Leeds", "Utrecht", "Porto", "Bergen", "Tallinn", "Ghent"};

// The SQL pieces recorded since the last clear. Start() empties the list just before it builds the
// view and searches it just after.
std::vector<std::string>& TracedSql() {
    static std::vector<std::string> traced;
    return traced;
}
void TraceSql(const char* text) { TracedSql().push_back(text ? text : ""); }

// The generated accounts' ids and names, in their sort order (before the sample's own).
std::string AccountId(int n) { return "9-GEN" + std::to_string(n); }

// Runs SQL that gives no rows needed here and returns the error text, empty on success. SQLite
// allocates the message, so it is copied before sqlite3_free.
std::string Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string error = message ? message : "sqlite3_exec failed";
    sqlite3_free(message);
    return error;
}

// Adds the accounts to the copied database through one prepared INSERT and returns the first
// error, empty on success. Names are padded to six digits so that their text order is their number
// order: "Account 000002" sorts before "Account 000010".
std::string Generate(const std::string& file, int accounts) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, so it has to be closed
        // here too.
        sqlite3_close(db);
        return file + ": cannot be opened";
    }
    // One transaction for all the rows; without it SQLite would commit each INSERT on its own,
    // which is far slower for 100000 accounts.
    std::string error = Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    if (error.empty() &&
        sqlite3_prepare_v2(db, "INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION, MAIN_PHONE, ACCOUNT_TYPE) VALUES (?1, ?2, ?3, ?4, 'Customer')",
                           -1, &insert, nullptr) != SQLITE_OK)
        error = sqlite3_errmsg(db);
    for (int n = 0; error.empty() && n < accounts; ++n) {
        const std::string id = AccountId(n), name = ov::Format("Account %06d", n);
        // The number is split into two groups of digits: n = 12345 gives 12345 / 10000 % 1000 = 1
        // and 12345 % 10000 = 2345, so "+351 21 001 2345".
        const std::string phone = ov::Format("+351 21 %03d %04d", n / 10000 % 1000, n % 10000);
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        // The 7 is the number of entries in kLocations. These texts are literals that outlive the
        // statement, so SQLITE_STATIC will do, while the strings local to the loop are bound with
        // SQLITE_TRANSIENT and copied.
        sqlite3_bind_text(insert, 3, kLocations[n % 7], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, phone.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) error = sqlite3_errmsg(db);
        // A stepped statement must be reset before new values can be bound to it for the next
        // account.
        sqlite3_reset(insert);
    }
    // Finalized before the close, which SQLite refuses while a statement is open. If the prepare
    // failed, insert is null and this does nothing.
    sqlite3_finalize(insert);
    // Committed only when every row went in. After an error the transaction is still open, and
    // closing the connection rolls it back.
    if (error.empty()) error = Exec(db, "COMMIT");
    sqlite3_close(db);
    return error;
}

// The copy of the sample, the session on it and the view built once.
struct UiSession {
    // Empty when the session is ready. Otherwise it holds the reason Start() stopped, and the
    // members filled by later steps keep their initial values.
    std::string error;
    std::string folder, file;
    std::unique_ptr<ovui::test::Env> env;
    std::unique_ptr<ovui::Application> app;
    std::unique_ptr<COVProductConfig> config;
    std::unique_ptr<COVFrameMgr> mgr;
    std::unique_ptr<uiframe::test::TestMainWindow> main;
    bool entered = false;
    std::string sql;        // the Account component's statement, as SQLite takes it
    int pageRows = 0;       // the rows the list shows
    ovui::Rect gridRect;    // the grid in the main window
    int rowHeight = 0, titleHeight = 0;
    std::vector<int> widths;  // of the columns
    // The size of the main window as drawn. The Qt window is made this large, since the picture's
    // size is part of what the two sides compare.
    int pictureWidth = 0, pictureHeight = 0;
    // Counts the location changes of both pairs, so that no text is used twice in a session.
    int changes = 0;

    void Start();
    ~UiSession();
};

// Made by UiState() and deleted by EndUiSession(), so the windows and libraries end at a chosen
// point and not during the program's static destruction.
UiSession* g_session = nullptr;

// Each step needs the ones before it, and the first failure sets error and returns. What was
// already made is left for the destructor, which copes with a session that is only partly started.
void UiSession::Start() {
    env = std::make_unique<ovui::test::Env>();
    app = std::make_unique<ovui::Application>();
    folder = NewTempFolder("ov-bench-ui-", error);
    if (folder.empty()) return;
    std::string password;
    file = CopySampleRoot(folder, password, error);
    if (file.empty()) return;
    if (std::string e = Generate(file, g_accounts); !e.empty()) {
        error = "the accounts: " + e;
        return;
    }
    // Points into the temporary folder, so whatever is put there goes when the folder is removed.
    // It is set before the user interface's library starts.
    setenv("ORVANE_LOCK_DIR", ov::JoinPath(folder, "locks").c_str(), 1);
    if (QRXUIMgrDLLInit("ENU") != 0) {
        error = "the user interface's library did not start";
        return;
    }
    // Set only after the library has started; the destructor passes it on to EndSampleSession().
    entered = true;
    config = std::make_unique<COVProductConfig>();
    if (!config->ReadFile(ov::JoinPath(folder, "ORVANE.CFG").c_str())) {
        error = "the configuration: " + FirstMessage(*config);
        return;
    }
    mgr = std::make_unique<COVFrameMgr>(config.get(), "ENU", "ENU", 3);
    auto* model = new COVUdfLoader(mgr.get());
    mgr->m_pModel = model;
    // These calls return nonzero on failure, and || stops at the first one that fails, so a later
    // step does not run on a model that is not ready. TraceSql goes in with the logon and records
    // the statements from then on.
    if (model->Load(config.get()) || model->SetupDataSource() || model->Login(storetest::SampleLogon(password), TraceSql) ||
        model->RestrictViews()) {
        error = "the session: " + FirstMessage(*model);
        return;
    }
    main = std::make_unique<uiframe::test::TestMainWindow>();
    if (!main->make(*mgr, {0, 0, 1280, 1024})) {
        error = "the main window";
        return;
    }
    mgr->Init();
    if (!mgr->LoadPreferences()) {
        error = "the preferences";
        return;
    }
    // Drops the SQL of the logon and the preferences, so the search below looks only at what
    // building the view ran.
    TracedSql().clear();
    if (mgr->BuildView(kView, BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr) != 1) {
        error = "the view: " + (mgr->GetShownErrors().empty() ? std::string("not built") : mgr->GetShownErrors().back());
        return;
    }
    env->pump();
    auto* list = dynamic_cast<COVFrameList*>(mgr->GetFrame(kApplet));
    ovui::CDataTbl* grid = list ? list->GetGrid() : nullptr;
    if (!grid) {
        error = "the list";
        return;
    }
    // Measurements for the Qt side: it steps this many rows for its first page and repeats the
    // grid's place, row height, title height and column widths.
    pageRows = grid->rowCount();
    // From screen coordinates to the main window's own, because the table view is placed as a
    // child of a window of the same size.
    gridRect = main->screenToClient(grid->windowRect());
    rowHeight = grid->metrics().rowHeight;
    titleHeight = grid->metrics().titleHeight;
    for (int i = 0; i < grid->columnCount(); ++i) widths.push_back(grid->columnWidth(i));
    const ovui::test::Picture picture = ovui::test::Env::render(*main);
    pictureWidth = picture.size().cx;
    pictureHeight = picture.size().cy;
    // The component's statement: the one on the accounts, from the trace.
    std::string all;
    // The pieces are joined first, so the search does not depend on where the trace was split. It
    // finds the accounts table, goes back to the nearest SELECT before it and forward to the blank
    // line after it. A search that finds nothing gives npos, which carries through to end.
    for (const std::string& piece : TracedSql()) all += piece;
    const size_t from = all.find("ORVSALES.OV_ACCOUNT T1");
    const size_t start = from == std::string::npos ? from : all.rfind("SELECT", from);
    const size_t end = start == std::string::npos ? start : all.find("\n\n", from);
    // At least two rows must show because the ListView pair changes the second account; with one
    // row the change would not be visible.
    if (end == std::string::npos || pageRows < 2) {
        error = "the account query is not in the trace";
        return;
    }
    // The conversion reports through error as well, so the session can still fail on this last
    // step.
    sql = SqliteText(all.substr(start, end - start), error);
}

// The order matters: the session ends first, then the window goes, and the folder last, since it
// holds the database the session works on. A failure to remove the folder is ignored.
UiSession::~UiSession() {
    uiframe::test::EndSampleSession(mgr, config, entered);
    if (main && main->id()) main->destroy();
    main.reset();
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

// The pointer is set before Start() runs, and a failed session is kept: later calls return the
// same error and do not try again until EndUiSession() has deleted it.
UiSession& UiState() {
    if (!g_session) {
        g_session = new UiSession;
        g_session->Start();
    }
    return *g_session;
}

// Looked up anew on each call, because building or closing the view may replace the frame. Null
// when there is no frame manager, no such frame, or a frame of another type.
COVFrameList* TheList() {
    UiSession& s = UiState();
    return s.mgr ? dynamic_cast<COVFrameList*>(s.mgr->GetFrame(kApplet)) : nullptr;
}

// The texts of the grid's rows shown, of the columns shown, each row "a|b|c|d".
std::string ShownRows(ovui::CDataTbl& grid) {
    std::string out;
    for (int row = 0; row < grid.rowCount(); ++row) {
        ovui::Rect cell;
        // Leaves out a row cut off by the grid's lower edge, as the table view's version does;
        // otherwise the two texts could differ by one row that is only partly seen.
        if (grid.cellRect(0, row, cell) != 0 || cell.bottom > grid.clientRect().bottom) continue;
        for (int column = 0; column < grid.columnCount(); ++column) {
            // A hidden column adds nothing, so a list that draws three of four columns gives
            // "a|b|c" against the baseline's "a|b|c|d" and the texts differ.
            if (grid.columnState(column)->hidden) continue;
            // cellText() reads the cell the pointer is on, so the pointer has to be moved first.
            grid.setPointer(column, row);
            std::string text;
            grid.cellText(text);
            out += (column ? "|" : "") + text;
        }
        out += "\n";
    }
    return out;
}

// The view's rows wholly visible, each row "a|b|c|d".
std::string ShownRows(QTableView& view, QStandardItemModel& model) {
    std::string out;
    const QRect viewport = view.viewport()->rect();
    for (int row = 0; row < model.rowCount(); ++row) {
        // Only rows that lie completely inside the viewport count, to match the grid's rule.
        if (!viewport.contains(view.visualRect(model.index(row, 0)))) continue;
        for (int column = 0; column < model.columnCount(); ++column) {
            if (view.isColumnHidden(column)) continue;
            out += (column ? "|" : "") + model.item(row, column)->text().toStdString();
        }
        out += "\n";
    }
    return out;
}

// A plain connection to the database and the component's statement prepared on it once, with
// the statement's column of each list column.
class Statement {
public:
    // To be called once for each object, since it opens a connection and appends to m_columns.
    // Returns the error text, empty on success.
    std::string Open() {
        UiSession& s = UiState();
        if (!s.error.empty()) return s.error;
        // The main database is an empty one in memory. The session's file is attached under the
        // name ORVSALES because the traced statement names its tables that way, and this must
        // happen before that statement is prepared.
        if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return "sqlite3_open_v2 failed";
        sqlite3_stmt* attach = nullptr;
        if (sqlite3_prepare_v2(m_db, "ATTACH DATABASE ?1 AS ORVSALES", -1, &attach, nullptr) != SQLITE_OK) return sqlite3_errmsg(m_db);
        sqlite3_bind_text(attach, 1, s.file.c_str(), -1, SQLITE_TRANSIENT);
        const int attached = sqlite3_step(attach);
        sqlite3_finalize(attach);
        if (attached != SQLITE_DONE) return sqlite3_errmsg(m_db);
        if (sqlite3_prepare_v2(m_db, s.sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK) return sqlite3_errmsg(m_db);
        // Maps each list column to its place in the result. If the statement returned ROW_ID,
        // NAME, LOCATION, then NAME would map to 1 and LOCATION to 2. The comparison is exact, and
        // the first match wins.
        for (const char* name : kColumnNames) {
            int found = -1;
            for (int i = 0; i < sqlite3_column_count(m_stmt) && found < 0; ++i)
                if (std::string(sqlite3_column_name(m_stmt, i)) == name) found = i;
            if (found < 0) return std::string("the statement has no column ") + name;
            m_columns.push_back(found);
        }
        return {};
    }
    // The statement goes before the connection, which SQLite would otherwise refuse to close. Both
    // calls accept null, so an Open() that failed halfway is covered.
    ~Statement() {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    // Sends the statement back to its first row. The next Step() runs the query again and so reads
    // the location changed since the last run.
    void Reset() { sqlite3_reset(m_stmt); }
    // The next row into the model; false at the end.
    bool Step(QStandardItemModel& model) {
        if (sqlite3_step(m_stmt) != SQLITE_ROW) return false;
        QList<QStandardItem*> items;
        for (int column : m_columns) {
            // A NULL in the database comes back as a null pointer and is shown as empty text.
            const unsigned char* text = sqlite3_column_text(m_stmt, column);
            items.append(new QStandardItem(QString::fromUtf8(text ? reinterpret_cast<const char*>(text) : "")));
        }
        // The model takes ownership of the items.
        model.appendRow(items);
        return true;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<int> m_columns;
};

// A top-level window as large as the main window's picture, a table view where the grid is,
// its rows and title as high as the grid's, its columns as wide.
struct TableWindow {
    std::unique_ptr<QWidget> window;
    QTableView* view = nullptr;
    // Kept apart from Place() because the window is made once in Setup(), while the ListView
    // baseline places a new table in it on every iteration.
    void Make() {
        UiSession& s = UiState();
        window = std::make_unique<QWidget>();
        window->resize(s.pictureWidth, s.pictureHeight);
        window->show();
    }
    void Place(QStandardItemModel* model) {
        UiSession& s = UiState();
        // The window is the parent and would delete the view with itself; deleting the view
        // earlier, as ListViewQt does, takes it out of the window.
        view = new QTableView(window.get());
        view->setFrameShape(QFrame::NoFrame);
        // Lowers the smallest size the header allows, so the grid's row height fits whatever it
        // is.
        view->verticalHeader()->setMinimumSectionSize(1);
        view->verticalHeader()->setDefaultSectionSize(s.rowHeight);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->horizontalHeader()->setFixedHeight(s.titleHeight);
        view->setGeometry(s.gridRect.left, s.gridRect.top, s.gridRect.width(), s.gridRect.height());
        // The model comes before the widths: until it is set the header has no columns to size.
        view->setModel(model);
        for (int i = 0; i < kColumns && i < static_cast<int>(s.widths.size()); ++i) view->setColumnWidth(i, s.widths[i]);
        view->show();
    }
};

std::string PictureSize(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// The list view's baseline.
class ListViewQt : public Side {
public:
    std::string Setup() override {
        if (std::string e = m_statement.Open(); !e.empty()) return e;
        m_window.Make();
        return {};
    }
    std::string Run(int iterations, Stopwatch& watch) override {
        const int rows = UiState().pageRows;
        for (int i = 0; i < iterations; ++i) {
            // The old table goes before its model, and both before the clock starts, so taking
            // down the last drawing is not timed. The drawing of the last iteration stays for
            // Check().
            delete m_window.view;
            m_window.view = nullptr;
            m_model.reset();
            watch.Start();
            m_model = std::make_unique<QStandardItemModel>(0, kColumns);
            m_statement.Reset();
            // Stops after one page or at the end of the rows, whichever comes first. The loop has
            // no body because Step() does the work.
            for (int r = 0; r < rows && m_statement.Step(*m_model); ++r) {
            }
            m_window.Place(m_model.get());
            // Drawing into a picture is part of what is timed, as it is on the engine's side.
            const QImage picture = m_window.window->grab().toImage();
            watch.Stop();
            m_width = picture.width();
            m_height = picture.height();
        }
        return {};
    }
    std::string Check(std::string& digest) override {
        if (!m_window.view || !m_model) return "nothing drawn";
        digest = PictureSize(m_width, m_height) + "\n" + ShownRows(*m_window.view, *m_model);
        return {};
    }
    // Members are destroyed in reverse order, so the model would go before the window and its
    // view. Deleting the view here keeps it from outliving the model it shows.
    ~ListViewQt() override {
        delete m_window.view;
        m_window.view = nullptr;
    }

private:
    Statement m_statement;
    TableWindow m_window;
    std::unique_ptr<QStandardItemModel> m_model;
    int m_width = 0, m_height = 0;
};

// The scroll's baseline: the current row moved down, rows stepped from the statement as the view
// needs them.
class ScrollQt : public Side {
public:
    std::string Setup() override {
        if (std::string e = m_statement.Open(); !e.empty()) return e;
        m_window.Make();
        m_window.Place(&m_model);
        return {};
    }
    // Puts the same table back to its first page with the first row current; the view itself is
    // kept.
    std::string Prepare() override {
        m_model.removeRows(0, m_model.rowCount());
        m_model.setColumnCount(kColumns);
        m_statement.Reset();
        for (int r = 0; r < UiState().pageRows && m_statement.Step(m_model); ++r) {
        }
        m_window.view->setCurrentIndex(m_model.index(0, 0));
        m_window.view->scrollToTop();
        m_steps = 0;
        return {};
    }
    std::string Run(int iterations, Stopwatch& watch) override {
        for (int i = 0; i < iterations; ++i) {
            // The first iteration relies on a Prepare() made before Run(); the later ones do it
            // here, before the clock starts.
            if (i) Prepare();
            m_steps = 0;
            watch.Start();
            for (int s = 0; s < Steps(); ++s) {
                const int next = m_window.view->currentIndex().row() + 1;
                // A row is fetched only when the move needs it. With 30 rows loaded and row 29
                // current, next is 30, so one more row is stepped into the model. At the end of
                // the data the loop stops early, and the lower step count shows in the digest.
                if (next >= m_model.rowCount() && !m_statement.Step(m_model)) break;
                const QModelIndex index = m_model.index(next, 0);
                m_window.view->setCurrentIndex(index);
                m_window.view->scrollTo(index);
                // Draws the table alone, not the window, because the engine's side draws only its
                // grid in this pair.
                const QImage picture = m_window.view->grab().toImage();
                m_width = picture.width();
                m_height = picture.height();
                ++m_steps;
            }
            watch.Stop();
        }
        return {};
    }
    std::string Check(std::string& digest) override {
        digest = std::to_string(m_steps) + " steps, " + PictureSize(m_width, m_height) + "\n" + ShownRows(*m_window.view, m_model);
        return {};
    }

private:
    Statement m_statement;
    TableWindow m_window;
    QStandardItemModel m_model{0, kColumns};
    int m_steps = 0, m_width = 0, m_height = 0;
};

// Before each run: the location of one account the pair shows, a text no run has seen.
std::function<std::string()> LocationChange(std::function<int()> row) {
    // The row is a function, so Steps() is read when the change is made and not when the pair is
    // built. The row must be below Accounts() for the UPDATE to find an account: 1000 of 100000 by
    // default, 120 of 300 in the test.
    return [row] {
        UiSession& s = UiState();
        if (!s.error.empty()) return s.error;
        sqlite3* db = nullptr;
        std::string error;
        if (sqlite3_open_v2(s.file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) error = "cannot be opened";
        // The first change in the ListView pair sets LOCATION to 'Moved 1' where ROW_ID is
        // '9-GEN1', the next one 'Moved 2'. The counter goes up even if the UPDATE then fails.
        if (error.empty())
            error = Exec(db, "UPDATE OV_ACCOUNT SET LOCATION = 'Moved " + std::to_string(++s.changes) + "' WHERE ROW_ID = '" +
                                 AccountId(row()) + "'");
        sqlite3_close(db);
        return error;
    };
}

}  // namespace

void SetAccounts(int accounts) { g_accounts = accounts; }
int Accounts() { return g_accounts; }
// Read each time a scroll runs or its change is made. A pair's description keeps the number it was
// built with, so this should be set before ScrollPair().
void SetSteps(int steps) { g_steps = steps; }
int Steps() { return g_steps; }

// The first call starts the whole session, so it can take long and should stay outside anything
// timed.
std::string UiSessionError() { return UiState().error; }

// Does nothing when there is no session. A later use would start a new one, with a new folder and
// newly generated accounts.
void EndUiSession() {
    delete g_session;
    g_session = nullptr;
}

// --- The list's sides -------------------------------------------------------------------------------

std::string ListViewEngine::Setup() { return UiSessionError(); }

std::string ListViewEngine::Prepare() {
    // The view closed: the run builds it anew.
    UiState().mgr->BuildView("", BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr);
    return {};
}

// Times the build, Shape() and the drawing together. The view has to be closed at the start of
// each iteration: Prepare() sees to that, called before Run() for the first one and here, untimed,
// for the others.
std::string ListViewEngine::Run(int iterations, Stopwatch& watch) {
    UiSession& s = UiState();
    for (int i = 0; i < iterations; ++i) {
        if (i) Prepare();
        watch.Start();
        if (s.mgr->BuildView(kView, BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr) != 1) return "the view was not built";
        COVFrameList* list = TheList();
        if (!list) return "no list";
        Shape(*list);
        // Draws the whole main window, to match the baseline's grab of a window of the same size.
        const ovui::test::Picture picture = ovui::test::Env::render(*s.main);
        watch.Stop();
        m_width = picture.size().cx;
        m_height = picture.size().cy;
    }
    return {};
}

std::string ListViewEngine::Check(std::string& digest) {
    COVFrameList* list = TheList();
    if (!list || !list->GetGrid()) return "no list";
    // An error message shown to the user fails the check, even when the list itself was drawn.
    if (!UiState().mgr->GetShownErrors().empty()) return UiState().mgr->GetShownErrors().back();
    digest = PictureSize(m_width, m_height) + "\n" + ShownRows(*list->GetGrid());
    return {};
}

std::string ScrollEngine::Setup() {
    if (std::string e = UiSessionError(); !e.empty()) return e;
    UiSession& s = UiState();
    // A view of its own, whatever an earlier pair left.
    if (s.mgr->BuildView(kView, BUILDSCREEN_NAVIGATE, nullptr, 1, nullptr, nullptr) != 1) return "the view was not built";
    return TheList() ? std::string() : "no list";
}

// Unlike the ListView engine this keeps the view and only runs its query again, so the steps start
// from fresh rows. Shape() is called here, outside the timed part.
std::string ScrollEngine::Prepare() {
    // The query again (the changed row comes from the database), on the first account.
    COVFrameList* list = TheList();
    if (!list) return "no list";
    COVBusComp* bc = list->GetBusComp();
    // Both calls return 0 on success, and Home() runs only if the query did.
    if (bc->Execute(0, 0, 0) != 0 || bc->Home() != 0) return "the query: " + FirstMessage(*bc);
    Shape(*list);
    m_steps = 0;
    return {};
}

std::string ScrollEngine::Run(int iterations, Stopwatch& watch) {
    COVFrameList* list = TheList();
    if (!list) return "no list";
    for (int i = 0; i < iterations; ++i) {
        if (i) Prepare();
        m_steps = 0;
        watch.Start();
        for (int s = 0; s < Steps(); ++s) {
            // A nonzero result ends the scroll early. The digest then reports fewer steps, so
            // stopping before the baseline does makes the check fail.
            if (list->OnActionsNextrecord() != 0) break;
            const ovui::test::Picture picture = ovui::test::Env::render(*list->GetGrid());
            m_width = picture.size().cx;
            m_height = picture.size().cy;
            ++m_steps;
        }
        watch.Stop();
    }
    return {};
}

std::string ScrollEngine::Check(std::string& digest) {
    COVFrameList* list = TheList();
    if (!list) return "no list";
    if (!UiState().mgr->GetShownErrors().empty()) return UiState().mgr->GetShownErrors().back();
    // The step count leads the text, so a side that ends on the right rows after a different
    // number of steps still differs.
    digest = std::to_string(m_steps) + " steps, " + PictureSize(m_width, m_height) + "\n" + ShownRows(*list->GetGrid());
    return {};
}

// --- The pairs --------------------------------------------------------------------------------------

Pair ListViewPair(std::unique_ptr<Side> engine) {
    Pair p;
    p.name = "ListView";
    p.what = "list view built and drawn, " + std::to_string(Accounts()) + " accounts";
    p.goal = {"<= 1.5x", 1.5, false};
    p.repetitions = 9;
    p.seconds = 0.3;
    // A test passes its own engine to show that the check catches it; without one the real engine
    // is used. The baseline is the same in both cases.
    p.engine = engine ? std::move(engine) : std::make_unique<ListViewEngine>();
    p.baseline = std::make_unique<ListViewQt>();
    // The second account shown.
    p.change = LocationChange([] { return 1; });
    return p;
}

// The scroll starts on account 0, so after 120 steps account 120 is current. Changing that account
// means a side has to reach the end of the scroll and read its row anew to show the right text.
Pair ScrollPair(std::unique_ptr<Side> engine) {
    Pair p;
    p.name = "Scroll";
    p.what = std::to_string(Steps()) + " rows scrolled one at a time, each drawn";
    p.goal = {"<= 1.5x", 1.5, false};
    p.repetitions = 7;
    p.seconds = 0;
    p.engine = engine ? std::move(engine) : std::make_unique<ScrollEngine>();
    p.baseline = std::make_unique<ScrollQt>();
    // The last account shown after the steps.
    p.change = LocationChange([] { return Steps(); });
    return p;
}

// The ListView engine closes the view between its runs; the pair after it does not depend on what
// is left, because ScrollEngine::Setup() builds the view again.
std::vector<Pair> UiPairs() {
    std::vector<Pair> pairs;
    pairs.push_back(ListViewPair());
    pairs.push_back(ScrollPair());
    return pairs;
}

}  // namespace bench
