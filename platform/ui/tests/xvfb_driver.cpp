// The driver of the real-display test, run inside an X server (xvfb-run): it runs the probe once
// with FakeModalRunner (offscreen), then on the xcb platform with the production runner, and
// drives that one as a person would, with xdotool: clicks at the points the probe reports for its
// windows, keys, and waits on window names. It checks through the probe's log that each menu
// command arrives (a click on "File", Alt+F, F10), that the owned box answers OK, Return and
// Escape and the frame survives, that a post made during the modal dialog arrives while it is
// open, that the keyboard is on the view after the dialog and that a tracked popup's loop
// returns; that both runs logged the same messages; and that the screenshot the probe took with
// the File menu open is the screen's size with the menu's own pixels where it was.
//
//   ov_ui_xvfb_driver PROBE WORK_DIR PICTURE.png
//
// Every wait is bounded and a failure says what was awaited and shows the log so far. The log is
// read as it grows (inotify); nothing sleeps.
#include <QImage>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int milliseconds(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// A child process with a descriptor that becomes readable when it exits.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            bool replaced = false;
            for (const std::string& x : extraEnv) replaced |= v.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
            if (!replaced) env.push_back(v);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&m_pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0)
            throw Failure("cannot start " + argv[0]);
        m_name = argv[0];
        m_fd = int(syscall(SYS_pidfd_open, m_pid, 0));
        if (m_fd < 0) throw Failure("cannot watch " + m_name + " (pidfd_open)");
    }
    ~Child() {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0) close(m_fd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    int fd() const { return m_fd; }
    bool exited() {
        if (m_done) return true;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) reap();
        return m_done;
    }
    // The exit code, waiting at most seconds; -1 when killed by a signal.
    int wait(int seconds, const std::string& what) {
        pollfd p{m_fd, POLLIN, 0};
        if (!m_done && poll(&p, 1, seconds * 1000) <= 0)
            throw Failure("timed out after " + std::to_string(seconds) + " s waiting for " + what);
        reap();
        return m_code;
    }
    int code() const { return m_code; }

private:
    void reap() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_done = true;
        m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_done = false;
    int m_code = 0;
    std::string m_name;
};

// Runs a command to its end within seconds; it must exit with 0.
void run(const std::vector<std::string>& argv, int seconds, const std::string& what) {
    Child c(argv, {});
    const int code = c.wait(seconds, what + " (" + argv[0] + ")");
    if (code != 0) throw Failure(what + ": " + argv[0] + " exited with " + std::to_string(code));
}

// The probe's log, read as it grows.
class Log {
public:
    explicit Log(std::string path) : m_path(std::move(path)) {
        std::ofstream(m_path, std::ios::trunc).close();
        m_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_notify < 0 || inotify_add_watch(m_notify, m_path.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0)
            throw Failure("cannot watch " + m_path);
    }
    ~Log() { close(m_notify); }

    // The first line after the last one taken that starts with prefix; fails when the probe
    // exits or seconds pass first.
    std::string take(const std::string& prefix, const std::string& after, Child& probe, int seconds = 20) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            readNew();
            for (; m_next < m_lines.size(); ++m_next) {
                note(m_lines[m_next]);
                if (m_lines[m_next].rfind(prefix, 0) == 0) return m_lines[m_next++];
            }
            if (probe.exited())
                throw Failure("the probe exited (code " + std::to_string(probe.code()) + ") while waiting for \"" + prefix +
                              "\" after " + after + "\n" + dump());
            pollfd p[2] = {{m_notify, POLLIN, 0}, {probe.fd(), POLLIN, 0}};
            const int left = milliseconds(deadline);
            if (left == 0 || poll(p, 2, left) == 0)
                throw Failure("timed out after " + std::to_string(seconds) + " s waiting for \"" + prefix + "\" after " +
                              after + "\n" + dump());
            char buf[4096];
            while (read(m_notify, buf, sizeof buf) > 0) {
            }
        }
    }

    // Where the probe last reported a window part ("at item", "at title", "at button").
    std::pair<int, int> point(const std::string& kind, const std::string& text) const {
        auto it = m_points.find(kind + " " + text);
        if (it == m_points.end()) throw Failure("the probe reported no " + kind + " \"" + text + "\"\n" + dump());
        return it->second;
    }

    std::vector<std::string> lines() {
        readNew();
        return m_lines;
    }

    std::string dump() const {
        std::string out = "-- the probe's log (" + m_path + "):\n";
        for (const std::string& l : m_lines) out += "   " + l + "\n";
        return out;
    }

private:
    void readNew() {
        std::ifstream in(m_path, std::ios::binary);
        in.seekg(std::streamoff(m_read));
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        m_read += chunk.size();
        m_partial += chunk;
        size_t nl;
        while ((nl = m_partial.find('\n')) != std::string::npos) {
            m_lines.push_back(m_partial.substr(0, nl));
            m_partial.erase(0, nl + 1);
        }
    }
    // "at item &New 120 80": the last two words are the point, the words between the text.
    void note(const std::string& line) {
        for (const char* kind : {"at item ", "at title ", "at button "}) {
            if (line.rfind(kind, 0) != 0) continue;
            const size_t y = line.rfind(' '), x = line.rfind(' ', y - 1);
            const std::string text = line.substr(std::strlen(kind), x - std::strlen(kind));
            std::string plain;
            for (char c : text)
                if (c != '&') plain += c;
            m_points[std::string(kind).substr(3, std::strlen(kind) - 4) + " " + plain] = {
                std::stoi(line.substr(x + 1, y - x - 1)), std::stoi(line.substr(y + 1))};
        }
    }
    std::string m_path;
    int m_notify = -1;
    size_t m_read = 0, m_next = 0;
    std::string m_partial;
    std::vector<std::string> m_lines;
    std::map<std::string, std::pair<int, int>> m_points;
};

std::vector<std::string> steps(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind("step ", 0) == 0) out.push_back(l);
    return out;
}

void expectLine(const std::string& line, const std::string& want, const Log& log) {
    if (line != want) throw Failure("the probe logged \"" + line + "\" where \"" + want + "\" was due\n" + log.dump());
}

// The driver's actions: xdotool, each bounded.
void xdo(const std::vector<std::string>& args, const std::string& what) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    run(argv, 10, what);
}
void click(std::pair<int, int> p, const std::string& what) {
    xdo({"mousemove", std::to_string(p.first), std::to_string(p.second), "click", "1"}, "clicking " + what);
}
void key(const std::string& k) { xdo({"key", k}, "pressing " + k); }
// The window manager's part, which no server has here: the named window, once it shows, gets
// the keyboard.
void focusWindow(const std::string& name) {
    xdo({"search", "--sync", "--onlyvisible", "--name", "^" + name + "$", "windowfocus", "--sync"},
        "waiting for the window \"" + name + "\" and focusing it");
}

// The screenshot: the screen's size, and the popup's own pixels where the probe said it was.
void checkPicture(const std::string& atPicture, const std::string& atScreen) {
    std::istringstream in(atPicture);
    std::string at, word, screenPath, popupPath;
    int x = 0, y = 0, w = 0, h = 0;
    in >> at >> word >> screenPath >> popupPath >> x >> y >> w >> h;
    std::istringstream sin(atScreen);
    int sw = 0, sh = 0;
    sin >> at >> word >> sw >> sh;
    QImage screen(QString::fromStdString(screenPath), "PNG"), popup(QString::fromStdString(popupPath), "PNG");
    if (screen.isNull()) throw Failure("the screenshot " + screenPath + " is not a readable PNG");
    if (popup.isNull()) throw Failure("the popup's picture " + popupPath + " is not a readable PNG");
    if (screen.width() != sw || screen.height() != sh)
        throw Failure("the screenshot is " + std::to_string(screen.width()) + "x" + std::to_string(screen.height()) +
                      ", the screen " + std::to_string(sw) + "x" + std::to_string(sh));
    if (popup.width() != w || popup.height() != h || x < 0 || y < 0 || x + w > sw || y + h > sh)
        throw Failure("the popup's picture does not fit where the probe said the popup was");
    long same = 0, inked = 0;
    const QRgb background = popup.pixel(w / 2, h - 2);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const QRgb p = popup.pixel(i, j) & 0xFFFFFF;
            same += (screen.pixel(x + i, y + j) & 0xFFFFFF) == p;
            inked += p != (background & 0xFFFFFF);
        }
    if (same < long(w) * h * 99 / 100)
        throw Failure("the screenshot shows the popup's pixels at only " + std::to_string(same) + " of " +
                      std::to_string(long(w) * h) + " points of its rectangle");
    if (inked < long(w) * h / 100) throw Failure("the popup's picture is nearly blank: no items drawn");
    std::printf("ov_ui_xvfb: the screenshot %s (%dx%d) shows the File menu at %d,%d (%dx%d)\n", screenPath.c_str(), sw,
                sh, x, y, w, h);
}

// Keys that open a menu, and the wait until it is painted.
void keysToMenu(const std::string& keys, const std::string& title, Log& log, Child& probe) {
    key(keys);
    log.take("at popup " + title, keys, probe);
}

void scenario(const std::string& probePath, const std::string& work, const std::string& picture) {
    // No session bus: the probe needs none, and the platform would start one for the display.
    const std::string noBus = "DBUS_SESSION_BUS_ADDRESS=unix:path=" + work + "/no-bus";
    // The fake run: the same commands, answered by FakeModalRunner.
    const std::string fakeLog = work + "/fake.log";
    {
        Child fake({probePath, "--fake", "--log", fakeLog}, {"QT_QPA_PLATFORM=offscreen", noBus});
        const int code = fake.wait(60, "the fake run of the probe");
        if (code != 0) throw Failure("the fake run of the probe exited with " + std::to_string(code));
    }

    ::mkdir(picture.substr(0, picture.rfind('/')).c_str(), 0755);
    std::remove(picture.c_str());
    Log log(work + "/real.log");
    Child probe({probePath, "--log", work + "/real.log", "--picture", picture}, {"QT_QPA_PLATFORM=xcb", noBus});
    const std::string atScreen = log.take("at screen", "starting the probe", probe, 30);
    log.take("at shown Orvane Probe", "starting the probe", probe);
    focusWindow("Orvane Probe");

    // A click on "File", then on "New".
    click(log.point("title", "File"), "the title File");
    const std::string atPicture = log.take("at picture", "clicking File", probe);
    log.take("at popup &File", "clicking File", probe);
    click(log.point("item", "New"), "New");
    log.take("step routed 57600", "clicking New", probe);

    // Alt+F opens File with New highlighted; Down, Return choose Open.
    keysToMenu("alt+f", "&File", log, probe);
    key("Down");
    key("Return");
    log.take("step routed 57601", "Alt+F, Down, Return", probe);

    // F10 opens File; Right moves to Tools, whose first item runs the modal dialog.
    keysToMenu("F10", "&File", log, probe);
    keysToMenu("Right", "&Tools", log, probe);
    key("Return");
    log.take("step dialog got its post", "opening the dialog (a post made while it is open)", probe);
    focusWindow("Probe Dialog");
    key("Return");
    expectLine(log.take("step focus", "Return in the dialog", probe), "step focus ProbeView", log);
    focusWindow("Orvane Probe");
    key("k");
    expectLine(log.take("input view char", "typing after the dialog", probe), "input view char k", log);

    // The owned box, answered by a click on OK, by Return and by Escape.
    struct Answer {
        const char* how;
        const char* line;
    };
    const Answer answers[] = {{"click", "step box answered 1, the frame alive"},
                              {"Return", "step box answered 1, the frame alive"},
                              {"Escape", "step box answered 2, the frame alive"}};
    bool first = true;
    for (const Answer& a : answers) {
        if (first) {
            click(log.point("title", "Tools"), "the title Tools");
            log.take("at popup &Tools", "clicking Tools", probe);
            click(log.point("item", "Message Box"), "Message Box");
        } else {
            focusWindow("Orvane Probe");
            keysToMenu("alt+t", "&Tools", log, probe);
            key("b");
        }
        log.take("at box Probe Question", "choosing Message Box", probe);
        focusWindow("Probe Question");
        if (first) click(log.point("button", "OK"), "OK in the box");
        else key(a.how);
        expectLine(log.take("step box answered", std::string("answering the box by ") + a.how, probe), a.line, log);
        first = false;
    }

    // The tracked popup: a click on Copy ends its loop with that command.
    focusWindow("Orvane Probe");
    keysToMenu("alt+t", "&Tools", log, probe);
    key("p");
    log.take("at popup -", "choosing Popup Menu", probe);
    click(log.point("item", "Copy"), "Copy in the tracked popup");
    expectLine(log.take("step tracked", "clicking Copy", probe), "step tracked 57634", log);

    // File, Exit: the main window goes and the program ends.
    keysToMenu("alt+f", "&File", log, probe);
    key("x");
    const int code = probe.wait(20, "the probe to end after File, Exit");
    if (code != 0) throw Failure("the probe exited with " + std::to_string(code) + "\n" + log.dump());

    // The fake and the production runs logged the same messages.
    std::ifstream fin(fakeLog);
    std::vector<std::string> fakeLines;
    for (std::string l; std::getline(fin, l);) fakeLines.push_back(l);
    const std::vector<std::string> fakeSteps = steps(fakeLines), realSteps = steps(log.lines());
    if (fakeSteps != realSteps) {
        std::string msg = "the fake run and the production run logged different messages\n-- fake:\n";
        for (const std::string& l : fakeSteps) msg += "   " + l + "\n";
        msg += "-- production:\n";
        for (const std::string& l : realSteps) msg += "   " + l + "\n";
        throw Failure(msg);
    }
    std::printf("ov_ui_xvfb: the fake and the production runs logged the same %zu messages\n", realSteps.size());
    checkPicture(atPicture, atScreen);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ov_ui_xvfb_driver PROBE WORK_DIR PICTURE.png\n");
        return 2;
    }
    try {
        scenario(argv[1], argv[2], argv[3]);
    } catch (const Failure& f) {
        std::fprintf(stderr, "ov_ui_xvfb: FAILED: %s\n", f.what());
        return 1;
    }
    std::printf("ov_ui_xvfb: passed\n");
    return 0;
}
