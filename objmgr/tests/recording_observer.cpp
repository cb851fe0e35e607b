/*
 * Records the notifications that carry numbers, records or lists, and hands the recorded lines
 * out. Each override here builds its argument text and ends in Add, which appends one line to
 * m_lines. Both forms of Take empty that list, so a test sees what came since its last call and
 * nothing older.
 */
#include "objmgr/tests/recording_observer.h"

std::vector<std::string> COVRecordingObserver::Take() {
    std::vector<std::string> lines;
    lines.swap(m_lines);
    return lines;
}

std::vector<std::string> COVRecordingObserver::Take(const std::string& prefix) {
    std::vector<std::string> kept;
    // The prefix is compared at the start of the line only, and not as a whole name:
    // "NotifyNewData" keeps "NotifyNewDataWS Name" as well.
    for (std::string& line : Take())
        if (line.rfind(prefix, 0) == 0) kept.push_back(std::move(line));
    return kept;
}

void COVRecordingObserver::Add(const std::string& name, const char* argument) {
    // Null gives the bare name, while an empty text still adds the space: NotifyNewSelIds without
    // ids is recorded as "NotifyNewSelIds ".
    m_lines.push_back(argument ? name + " " + argument : name);
}

void COVRecordingObserver::NotifyDeleteRecord(int phase, int rowsKept) {
    // Phase 1 with 3 rows kept becomes "NotifyDeleteRecord 1 3".
    Add("NotifyDeleteRecord", (std::to_string(phase) + " " + std::to_string(rowsKept)).c_str());
}
void COVRecordingObserver::NotifyDeleteWorkSet(uint16_t row, COVRecord*) {
    Add("NotifyDeleteWorkSet", std::to_string(row).c_str());
}
void COVRecordingObserver::NotifyGeneric(const char* name, const CStringArray& args) {
    std::string text = name ? name : "";
    for (const std::string& arg : args) text += " " + arg;
    Add("NotifyGeneric", text.c_str());
}
void COVRecordingObserver::NotifyInsertWorkSet(uint16_t row, COVRecord*) {
    Add("NotifyInsertWorkSet", std::to_string(row).c_str());
}
void COVRecordingObserver::NotifyNewRecord(int before) { Add("NotifyNewRecord", std::to_string(before).c_str()); }
void COVRecordingObserver::NotifyNewSelection(int selected) {
    Add("NotifyNewSelection", std::to_string(selected).c_str());
}
void COVRecordingObserver::NotifyNewSelIds(CStringArray& ids) {
    std::string text;
    for (const std::string& id : ids) text += (text.empty() ? "" : " ") + id;
    Add("NotifyNewSelIds", text.c_str());
}
void COVRecordingObserver::NotifyScrollData(int forward) { Add("NotifyScrollData", std::to_string(forward).c_str()); }
void COVRecordingObserver::NotifySelModeChange(int multiSelect) {
    Add("NotifySelModeChange", std::to_string(multiSelect).c_str());
}
void COVRecordingObserver::NotifyStateChanged(const char* name, int value) {
    Add("NotifyStateChanged", (std::string(name) + " " + std::to_string(value)).c_str());
}
