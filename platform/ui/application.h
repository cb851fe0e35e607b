// The application object: the last link of command routing and of the pre-translate walk, the
// idle pass, the main window and context-help mode; and the process's posted-message queue.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/message.h"

namespace ovui {

class DocTemplate;
class Window;

class Application : public CommandTarget {
public:
    // The newest living application is the current one; a default one stands in before any.
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    static Application& instance();

    Window* mainWindow() const { return m_mainWindow; }
    void setMainWindow(Window* window) { m_mainWindow = window; }

    // The document templates, the application's own until it goes.
    DocTemplate* addDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    const std::vector<std::unique_ptr<DocTemplate>>& docTemplates() const { return m_templates; }

    virtual bool preTranslateMessage(Message& msg);
    // One idle pass; true asks for another. The default updates the main window's command
    // states at count 0 and answers count < 1.
    virtual bool onIdle(long count);
    // False for messages that are not user activity: they neither reset the idle count nor
    // restart stopped idle.
    virtual bool isIdleMessage(const Message& msg);
    // The program's exit code once its loop has ended (runApplication asks): the loop's answer
    // unless the program has its own.
    virtual int exitInstance(int loopResult) { return loopResult; }

    // Delivers what is pending, for long operations that pump messages themselves.
    static void pumpMessages();

    static void enterContextHelpMode();
    static void exitContextHelpMode();
    static bool contextHelpMode();

private:
    Application* m_previous = nullptr;
    Window* m_mainWindow = nullptr;
    std::vector<std::unique_ptr<DocTemplate>> m_templates;
};

// True once after a press of the Pause key: the input pending is delivered first; other keys
// never count. Long operations ask between their steps.
bool pausePressed();

// Appends to the one posted queue, from any thread; false when the window is gone.
bool postMessage(WindowId target, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Delivers synchronously, on the UI thread.
intptr_t sendMessage(WindowId target, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Delivers every posted message, including those posted meanwhile; how many were delivered.
int drainPostedMessages();
// How many posted messages have been delivered since the program started, by any drain.
uint64_t postedMessagesDelivered();

// A message number of the process for a name (the same name, compared without regard to case,
// gives the same number), from 0xC000 up; 0 for an empty name or when the range is used up.
uint32_t registerWindowMessage(const std::string& name);

// Runs idle passes while idle is on, at most maxPasses; how many ran.
int runIdlePasses(int maxPasses);

// One slot that sees mouse and key input before the pre-translate walk; true consumes it.
using InputHook = std::function<bool(Message&)>;
void setInputHook(InputHook hook);

// Sees what the layer delivers; tests record it.
class MessageObserver {
public:
    virtual ~MessageObserver() = default;
    virtual void sent(const Message& msg, intptr_t result) = 0;
    virtual void posted(const Message& msg, bool accepted) = 0;  // any thread
    virtual void commandRouted(uint32_t id, uint32_t code, bool handled) = 0;
};
void setMessageObserver(MessageObserver* observer);

}  // namespace ovui
