// The navigation history: the user's way through views as threads (trails) of steps. A step is
// one visited view: its thread title, the view's title, the value of the view's thread field when
// the user left it and a view bookmark to rebuild it from. The thread in progress is the trail
// walked now (one button per step on the history bar); each time the user leaves a step, a
// snapshot of it goes to the front of a bounded list of saved threads, which Back, Forward and
// the bar's list walk. One COVThreadArray per frame manager; the session stores the saved threads.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

class COVFrameMgr;
class COVPropertySet;
class COVViewBookmark;

// What the history asks of its bar: the step buttons and the list of saved threads. The history
// bar implements it; without a bar the history keeps its threads and shows nothing.
class COVThreadBarIface {
public:
    virtual ~COVThreadBarIface() = default;
    virtual void AppendThreadBtn(const char* text) = 0;
    virtual void RemoveLastThreadBtn() = 0;
    virtual void ClearThreadBtns() = 0;
    virtual int GetThreadBtnCount() const = 0;
    // Paints the bar now, not at the next paint.
    virtual void RepaintNow() = 0;
    virtual void ResetHistoryList() = 0;
    virtual void AddHistoryEntry(const char* text) = 0;
    // Drops down the list of saved threads (the application method "HistoryList").
    virtual int OpenHistory() { return 0; }
};

class COVStep : public ov::Object {
    OV_DECLARE_SERIAL(COVStep)
public:
    COVStep();
    COVStep(const COVStep& other);
    // Deep: the bookmark is copied.
    COVStep& operator=(const COVStep& other);
    ~COVStep() override;

    std::unique_ptr<COVPropertySet> GetAsPropertySet(const char* name) const;
    // False when the bookmark's set is refused.
    bool SetAsPropertySet(const COVPropertySet& set);
    void Serialize(ov::Archive& archive) override;

    int m_bOutOfContext = 0;
    int m_bVisible = 1;
    std::string m_strFieldValue;
    std::string m_strLongTitle;
    std::string m_strTitle;
    std::unique_ptr<COVViewBookmark> m_pViewBookmark;
};

class COVThread : public ov::Object {
    OV_DECLARE_SERIAL(COVThread)
public:
    COVThread();
    COVThread(const COVThread& other);
    // Every step copied deeply; this thread's own steps go first.
    COVThread& operator=(const COVThread& other);
    ~COVThread() override;

    void AddStep(std::unique_ptr<COVStep> step);
    void ReplaceLastStep(std::unique_ptr<COVStep> step);
    void RemoveLastStep();
    void RemoveAllSteps();
    size_t GetStepCount() const { return m_steps.size(); }
    COVStep* GetStep(size_t index) const { return index < m_steps.size() ? m_steps[index].get() : nullptr; }
    COVStep* GetLastStep() const { return m_steps.empty() ? nullptr : m_steps.back().get(); }

    std::unique_ptr<COVPropertySet> GetAsPropertySet(const char* name) const;
    // False when a step's set is refused; steps named outside the array or missing are skipped.
    bool SetAsPropertySet(const COVPropertySet& set);
    void Serialize(ov::Archive& archive) override;

    std::vector<std::unique_ptr<COVStep>> m_steps;  // oldest first
};

class COVThreadArray : public ov::Object {
    OV_DECLARE_SERIAL(COVThreadArray)
public:
    using Threads = std::vector<std::unique_ptr<COVThread>>;

    COVThreadArray();
    COVThreadArray(COVFrameMgr* frameMgr, COVThreadBarIface* bar);
    ~COVThreadArray() override;
    COVThreadArray(const COVThreadArray&) = delete;
    COVThreadArray& operator=(const COVThreadArray&) = delete;

    int IsThreadInProgress() const { return m_pThread ? 1 : 0; }
    int CanGoBack() const;
    int CanGoForward() const;
    void GoBack();
    void GoForward();
    // The history list's entry index: that saved thread becomes the thread in progress.
    void SelectThread(int index);
    void ThreadButtonPushed(unsigned index);
    void RestoreThreadButtons();
    // Every saved thread and the thread in progress; the position stays.
    void DeleteThreads();
    void SetMaxThreads(int n);

    // The saved threads (not the thread in progress, not the position). With the preference
    // General/SaveThread 0 the history is deleted first.
    std::unique_ptr<COVPropertySet> GetAsPropertySet(const char* name);
    // False, the history unchanged, when the set is refused.
    bool SetAsPropertySet(const COVPropertySet* set);
    // A schema other than this class's fails the archive and changes nothing.
    void Serialize(ov::Archive& archive) override;

    // Reading without applying, for the session: what a set or an archive holds. A set without
    // "threadArray" gives present false.
    static bool ReadSavedThreads(const COVPropertySet& set, Threads& threads, bool& present);
    static Threads ReadSavedThreads(ov::Archive& archive);
    // The history replaced by these saved threads, and the list rebuilt.
    void AdoptSavedThreads(Threads threads);

    // Reserved to the frame manager's history hooks; each does nothing when its precondition
    // fails. Bookmarks given are taken over.
    void StartThread(const std::string& title, const std::string& longTitle, const std::string& fieldValue,
                     std::unique_ptr<COVViewBookmark> bookmark);
    void AddStepToThread(const std::string& title, const std::string& longTitle, const std::string& fieldValue,
                         int addStep, std::unique_ptr<COVViewBookmark> bookmark);
    void UpdateThread(const std::string& fieldValue, std::unique_ptr<COVViewBookmark> bookmark);
    void EndThread(const std::string& fieldValue, std::unique_ptr<COVViewBookmark> bookmark);
    void SaveThread(const COVThread& thread);
    void UpdateThreadBar();

    // Saved threads kept: General/MaxThreads when above 1, else 2.
    int GetLimit() const;
    int GetPosition() const { return m_nPosition; }
    int IsBusy() const { return m_bBusy; }
    const COVThread* GetThreadInProgress() const { return m_pThread.get(); }
    const Threads& GetSavedThreads() const { return m_savedThreads; }
    COVThreadBarIface* GetThreadBar() const { return m_pThreadBar; }
    void SetThreadBar(COVThreadBarIface* bar) { m_pThreadBar = bar; }

private:
    // The active applet's changes written: 1, or 0 when the navigation must stop.
    int PostActiveChanges();
    // The frame manager's thread field value and bookmark of the view shown.
    void TakeThreadInfo(std::string& fieldValue, std::unique_ptr<COVViewBookmark>& bookmark);
    // The thread in progress ended with the view shown; true when that saved a snapshot.
    bool EndCurrentThread();
    void Revisit(size_t index);
    // Rebuilds the view of a step (the last step of the thread in progress when null).
    void RestoreStep(const COVStep* step);

    int m_nPosition = -1;
    int m_bBusy = 0;
    std::unique_ptr<COVThread> m_pThread;
    COVFrameMgr* m_pFrameMgr = nullptr;
    COVThreadBarIface* m_pThreadBar = nullptr;
    Threads m_savedThreads;  // newest first
    unsigned long m_nSaves = 0;
};
