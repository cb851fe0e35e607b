#include "common/commonlib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "common/local_strings.h"
#include "platform/core/file.h"
#include "platform/core/registry.h"
#include "platform/core/resource.h"
#include "platform/core/tests/file_wait.h"

// Defined by the program itself as well as by the test plug-ins.
class COVTestShadow : public COVObjectBase {
    OV_DECLARE_DYNCREATE(COVTestShadow)
};
OV_IMPLEMENT_DYNCREATE(COVTestShadow, COVObjectBase)

namespace {

namespace fs = std::filesystem;

TEST(CommonLibInitTest, InitsAndExitsAreCounted) {
    ASSERT_EQ(QRXCommonUseCount(), 0);
    ASSERT_EQ(QRXCommonDLLInit("ENU"), 0) << QRXCommonInitError();
    std::string text;
    EXPECT_TRUE(ov::LoadString(25287, text));  // the resource library is in the chain
    EXPECT_EQ(QRXCommonDLLInit("ENU"), 0);
    EXPECT_EQ(QRXCommonUseCount(), 2);
    QRXCommonDLLExit();
    EXPECT_TRUE(ov::LoadString(25287, text));  // still loaded after the first exit
    QRXCommonDLLExit();
    EXPECT_FALSE(ov::LoadString(25287, text));  // freed at the last
    EXPECT_EQ(QRXCommonUseCount(), 0);
    QRXCommonDLLExit();  // an unmatched exit does not go below zero
    EXPECT_EQ(QRXCommonUseCount(), 0);
}

TEST(CommonLibInitTest, LanguageCodesAreUpperCased) {
    for (const char* code : {"enu", "Enu"}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(QRXCommonDLLInit(code), 0) << QRXCommonInitError();
        std::string text;
        EXPECT_TRUE(ov::LoadString(25287, text));
        QRXCommonDLLExit();
        EXPECT_EQ(QRXCommonUseCount(), 0);
    }
}

TEST(CommonLibInitTest, FailedFirstInitLeavesNoUse) {
    for (const char* bad : {"XXX", "E", "ENGLISHXX", "../x", "EN U", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(QRXCommonDLLInit(bad), -1);
        EXPECT_EQ(QRXCommonUseCount(), 0);
        EXPECT_STRNE(QRXCommonInitError(), "");
    }
    EXPECT_EQ(QRXCommonDLLInit(nullptr), -1);
    EXPECT_EQ(QRXCommonUseCount(), 0);
}

TEST(CommonLibInitTest, UnusableClockIsReportedNotFatal) {
    QRXCommonSetClock([] { return static_cast<std::time_t>(0x7FFFFFFFFFFFFFFF); });
    EXPECT_EQ(QRXCommonDLLInit("ENU"), -2);
    EXPECT_EQ(QRXCommonUseCount(), 0);
    std::string text;
    EXPECT_FALSE(ov::LoadString(25287, text));
    QRXCommonSetClock(nullptr);
    EXPECT_EQ(QRXCommonDLLInit("ENU"), 0);
    QRXCommonDLLExit();
}

using CountFn = int (*)();
using VariantFn = const char* (*)(COVObjectBase*);

TEST(ClassLookupTest, FindsClassesCaseInsensitivelyLaterLibraryWins) {
    EXPECT_EQ(QRXGetRuntimeClass("COVObjectBase"), OV_RUNTIME_CLASS(COVObjectBase));
    EXPECT_EQ(QRXGetRuntimeClass("covobjectbase"), OV_RUNTIME_CLASS(COVObjectBase));
    EXPECT_EQ(QRXGetRuntimeClass("COVTestWidget"), nullptr);
    EXPECT_EQ(QRXGetRuntimeClass(nullptr), nullptr);

    std::string error;
    auto a = QRXLoadLibrary("cmntestplugin_a.dll", &error);
    ASSERT_NE(a, nullptr) << error;
    auto b = QRXLoadLibrary("cmntestplugin_b.dll", &error);
    ASSERT_NE(b, nullptr) << error;
    auto initA = a->EntryAs<int (*)(const char*)>("_QRXDLLInit@4");
    auto initB = b->EntryAs<int (*)(const char*)>("_QRXDLLInit@4");
    auto exitB = b->EntryAs<void (*)()>("_QRXDLLExit@0");
    ASSERT_TRUE(initA && initB && exitB);
    EXPECT_EQ(initA("ENU"), 1);
    EXPECT_EQ(initB("ENU"), 1);
    EXPECT_EQ(initB("ENU"), 2);
    exitB();
    EXPECT_EQ(b->EntryAs<CountFn>("TestInitCount")(), 2);
    EXPECT_EQ(b->EntryAs<CountFn>("TestExitCount")(), 1);
    EXPECT_EQ(a->EntryAs<CountFn>("TestExitCount")(), 0);

    const ov::RuntimeClass* widget = QRXGetRuntimeClass("covtestWIDGET");
    ASSERT_NE(widget, nullptr);
    std::unique_ptr<ov::Object> obj(widget->CreateObject());
    auto* base = dynamic_cast<COVObjectBase*>(obj.get());
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(b->EntryAs<VariantFn>("TestVariantOf")(base), "B");  // the later library's class
    EXPECT_TRUE(QRXClassIsKindOf(widget, OV_RUNTIME_CLASS(COVObjectBase)));
    EXPECT_FALSE(QRXClassIsKindOf(OV_RUNTIME_CLASS(COVObjectBase), widget));
    EXPECT_FALSE(QRXClassIsKindOf(nullptr, widget));
    obj.reset();

    // The program's own class comes before any library's.
    EXPECT_EQ(QRXGetRuntimeClass("covtestshadow"), OV_RUNTIME_CLASS(COVTestShadow));

    b.reset();  // unloading B leaves A's class
    widget = QRXGetRuntimeClass("COVTestWidget");
    ASSERT_NE(widget, nullptr);
    obj.reset(widget->CreateObject());
    EXPECT_STREQ(a->EntryAs<VariantFn>("TestVariantOf")(dynamic_cast<COVObjectBase*>(obj.get())), "A");
    obj.reset();
    a.reset();
    EXPECT_EQ(QRXGetRuntimeClass("COVTestWidget"), nullptr);
}

TEST(LibraryFunctionsTest, LoadsOnlyPlainNamesFromTheProgramFolder) {
    std::string error;
    EXPECT_EQ(QRXLoadLibrary("/tmp/cmntestplugin_a.so", &error), nullptr);
    EXPECT_EQ(QRXLoadLibrary("../bin/cmntestplugin_a.so", &error), nullptr);
    EXPECT_EQ(QRXLoadLibrary(nullptr, &error), nullptr);
    std::string dll;
    QRXGetDllPath(dll);
    EXPECT_EQ(dll, std::getenv("OV_BIN_DIR") ? std::getenv("OV_BIN_DIR") : dll);
    EXPECT_NE(dll.back(), '/');
    std::string cwd = ov::CurrentDirectory(), previous;
    QRXSetPathToModule(previous);
    EXPECT_EQ(previous, cwd);
    EXPECT_EQ(ov::CurrentDirectory(), cwd);  // never changed
}

// A stand-in desktop opener on PATH records what it was asked to open. For a ".slow" document it
// notes its process id and waits (at most 10 s) for a "release" file before it records whether
// it was released.
class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ov::CurrentDirectory() + "/opener";
        fs::create_directories(folder);
        std::ofstream(folder + "/xdg-open")
            << "#!/bin/sh\ncd \"" << folder << "\"\n"
            << "case \"$1\" in *.slow)\n"
            << "  echo $$ > slow.pid; n=0\n"
            << "  while [ ! -e release ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n+1)); done\n"
            << "  if [ -e release ]; then echo released > slow.txt; else echo waited > slow.txt; fi;;\n"
            << "esac\necho \"$1\" >> opened.txt\nexit 0\n";
        fs::permissions(folder + "/xdg-open", fs::perms::owner_all);
        // The desktop's type of a file by its name, as xdg-mime tells it; each file asked for is
        // noted. A name it does not know is plain text, as the generic desktop says of a desktop
        // entry.
        std::ofstream(folder + "/xdg-mime")
            << "#!/bin/sh\n[ \"$1 $2\" = \"query filetype\" ] || exit 2\n"
            << "printf '%s\\n' \"$3\" >> \"" << folder << "/asked.txt\"\n"
            << "case \"$3\" in\n"
            << "  *.pdf) echo application/pdf;;\n"
            << "  *.launcher) echo application/x-desktop;;\n"
            << "  *.prog) echo 'application/x-executable; charset=binary';;\n"
            << "  *.pkg) echo application/vnd.debian.binary-package;;\n"
            << "  *.broken) exit 4;;\n"
            << "  *.silent) ;;\n"
            << "  *) echo text/plain;;\n"
            << "esac\n";
        fs::permissions(folder + "/xdg-mime", fs::perms::owner_all);
        for (const char* name : {"/opened.txt", "/slow.pid", "/slow.txt", "/release", "/asked.txt"}) fs::remove(folder + name);
        oldPath = std::getenv("PATH");
        setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
        std::ofstream(folder + "/letter.txt") << "hello";
        std::ofstream(folder + "/x.noassoc") << "x";
        std::ofstream(folder + "/tool.sh") << "#!/bin/sh\n";
        fs::permissions(folder + "/tool.sh", fs::perms::owner_all);
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }
    std::string Read(const char* name) {
        std::string error;
        return ov::ReadFileBytes(folder + name, error).value_or("");
    }
    std::string Opened() { return Read("/opened.txt"); }
    // The opener runs on its own: waits for done to hold after a change in its folder.
    bool WaitFor(const std::function<bool()>& done) const { return ov::test::WaitInFolder(folder, done); }
    std::string folder, oldPath;
};

TEST_F(ShellExecuteTest, OpensDocumentsAndWebAddressesOnly) {
    struct Case { std::string file; uint16_t want; CStringArray params; bool reachesOpener; };
    const Case cases[] = {
        {folder + "/letter.txt", 0, {}, true},
        {"https://example.com/a?b=c", 0, {}, true},
        {"mailto:someone@example.com", 0, {}, true},
        {folder + "/missing.doc", 26978, {folder + "/missing.doc"}, false},
        {folder + "/tool.sh", 26976, {folder + "/tool.sh"}, false},      // programs are never started
        {"/bin/sh", 26976, {"/bin/sh"}, false},
        {"file:///etc/passwd", 26976, {"file:///etc/passwd"}, false},   // only http, https, mailto
        {"-e", 26976, {"-e"}, false},                                    // never read as an option
        {folder, 26976, {folder}, false},                                // a folder is not a document
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string before = Opened();
        CStringArray params{"stale"};
        EXPECT_EQ(OVShellExecute(c.file.c_str(), params), c.want);
        EXPECT_EQ(params, c.params);
        if (c.reachesOpener) {
            EXPECT_TRUE(WaitFor([&] { return Opened() != before; }));
        } else {
            EXPECT_EQ(Opened(), before);
        }
    }
    setenv("PATH", (folder + "/none").c_str(), 1);  // no opener to start
    CStringArray params;
    EXPECT_EQ(OVShellExecute((folder + "/letter.txt").c_str(), params), 26979);
    EXPECT_EQ(params, CStringArray{"TXT"});
}

// Only documents reach the opener: a desktop entry, an executable, a script or a package of
// programs is refused by its name, its first bytes or the type the desktop gives it, executable
// bit or not.
TEST_F(ShellExecuteTest, ProgramsAreRefusedByTheirNameTheirContentAndTheirType) {
    struct Case { const char* name; const char* content; uint16_t want; bool asked; };
    const Case cases[] = {
        {"report.pdf", "%PDF-1.4\n", 0, true},
        {"notes; $(touch x) 'a b'.txt", "plain words", 0, true},  // one argument, never a shell's
        {"evil.desktop", "[Desktop Entry]\nExec=sh -c 'rm -rf ~'\n", 26976, false},
        {"Evil.DESKTOP", "x", 26976, false},
        {"setup.exe", "MZ\x90\x00", 26976, false},
        {"tool.jar", "PK\x03\x04", 26976, false},
        {"install.sh", "echo hi\n", 26976, false},  // not executable, still a script
        {"run.py", "print(1)\n", 26976, false},
        {"app.AppImage", "\x7f" "ELF", 26976, false},
        {"readme.txt", "#!/bin/sh\nrm -rf ~\n", 26976, false},   // a script by its first line
        {"picture.png", "\x7f" "ELF\x02\x01", 26976, false},     // an executable by its bytes
        {"menu.txt", "# a comment\n\n[Desktop Entry]\nExec=x\n", 26976, false},
        {"start.launcher", "Name=x\n", 26976, true},                // by the desktop's type
        {"tool.prog", "x", 26976, true},
        {"update.pkg", "x", 26976, true},
        {"odd.broken", "x", 26976, true},                            // a type that cannot be told
        {"odd.silent", "x", 26976, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + "/" + c.name;
        std::ofstream(file, std::ios::binary) << c.content;
        fs::remove(folder + "/asked.txt");
        const std::string before = Opened();
        CStringArray params;
        EXPECT_EQ(OVShellExecute(file.c_str(), params), c.want);
        EXPECT_EQ(Read("/asked.txt"), c.asked ? file + "\n" : "");
        if (c.want == 0) {
            EXPECT_TRUE(WaitFor([&] { return Opened() != before; }));
            EXPECT_EQ(Opened(), before + file + "\n");
        } else {
            EXPECT_EQ(params, CStringArray{file});
            EXPECT_EQ(Opened(), before);
        }
    }
    EXPECT_FALSE(fs::exists(folder + "/x"));
}

TEST_F(ShellExecuteTest, TheCallerDoesNotWaitForTheOpener) {
    std::ofstream(folder + "/long.slow") << "x";
    CStringArray params;
    ASSERT_EQ(OVShellExecute((folder + "/long.slow").c_str(), params), 0);
    ASSERT_TRUE(WaitFor([&] { return !Read("/slow.pid").empty(); }));
    std::ofstream(folder + "/release") << "";
    ASSERT_TRUE(WaitFor([&] { return !Read("/slow.txt").empty(); }));
    EXPECT_EQ(Read("/slow.txt"), "released\n");
    // Once the opener has ended it is collected: no finished process is left behind.
    std::string pid = Read("/slow.pid");
    pid.erase(pid.find_last_not_of('\n') + 1);
    // Its collection changes no file to watch: looked for a bounded number of times.
    bool collected = !fs::exists("/proc/" + pid);
    for (int i = 0; i < 400 && !collected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        collected = !fs::exists("/proc/" + pid);
    }
    EXPECT_TRUE(collected) << pid;
}

}  // namespace

namespace {

struct Posted {
    ov::WindowHandle window = 0;
    unsigned message = 0;
    std::string url;
};
Posted g_posted;

bool RecordPost(ov::WindowHandle window, unsigned message, uintptr_t, intptr_t lparam) {
    g_posted = {window, message, reinterpret_cast<const char*>(lparam)};
    return true;
}

TEST_F(ShellExecuteTest, RegisteredWindowTakesUrlsAndBrowserDocuments) {
    std::ofstream(folder + "/registry.reg") << "[HKEY_CLASSES_ROOT\\.htm]\n@=\"htmlfile\"\n"
                                            << "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\n"
                                            << "@=\"/usr/bin/WebView \\\"%1\\\"\"\n";
    setenv("ORVANE_REGISTRY", (folder + "/registry.reg").c_str(), 1);
    std::string error;
    ASSERT_TRUE(ov::ReopenTheRegistry(error)) << error;
    ov::SetWindowPoster(&RecordPost);
    QRXShellExecuteInit(77, "WEBVIEW");

    struct Case { std::string file; std::string url; };  // empty url: left to the desktop opener
    const Case cases[] = {
        {"https://a.example/x", "https://a.example/x"},
        {"www.example.com\\page", "http://www.example.com\\page"},
        {"http://h\\a\\b", "http://h/a/b"},       // backslashes become slashes
        {"file://h\\a", "file://h\\a"},          // except in file URLs
        {"MailTo:baker@example.org", "MailTo:baker@example.org"},  // a mail address as it is
        {folder + "/page.htm", "file://" + folder + "/page.htm"},
        {folder + "/letter.txt", ""},            // its type does not open with the browser
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        g_posted = {};
        CStringArray params;
        OVShellExecute(c.file.c_str(), params);
        EXPECT_EQ(g_posted.url, c.url);
        if (!c.url.empty()) {
            EXPECT_EQ(g_posted.window, 77u);
            EXPECT_EQ(g_posted.message, 1025u);
        }
    }
    QRXShellExecuteInit(0, nullptr);
    ov::SetWindowPoster(nullptr);
    unsetenv("ORVANE_REGISTRY");
}

}  // namespace
