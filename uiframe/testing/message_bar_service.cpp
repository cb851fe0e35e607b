/*
 * Answers the message bar's calls from one script shared by the process, which tests fill before
 * the model makes the service and read afterwards. DoInvokeMethod records each call before
 * answering, so refused calls are listed too.
 */
#include "uiframe/testing/message_bar_service.h"

#include "platform/core/text.h"

OV_IMPLEMENT_DYNCREATE(COVMessageBarService, COVService)

COVMessageBarService::Script& COVMessageBarService::script() {
    static Script s;
    return s;
}

void COVMessageBarService::ResetScript() {
    Script& s = script();
    // Reset while no instance is alive: the live count restarts at zero too, and a later
    // destructor would take it to -1.
    s = Script();
    s.init = Field("TRUE") + Field("TRUE") + Field("Low") + Field("High") + Field("Urgent") + Field("Alarm");
    s.queries = {"End"};
}

// The length counts bytes, so "Low" becomes "*3*Low" and an empty text "*0*".
std::string COVMessageBarService::Field(const std::string& text) { return "*" + std::to_string(text.size()) + "*" + text; }

std::string COVMessageBarService::Record(const std::string& id, const std::string& text, const std::string& priority,
                                         const std::string& start, const std::string& end) {
    return "Msg" + Field(id) + Field(text) + Field(priority) + Field(start) + Field(end);
}

COVMessageBarService::COVMessageBarService() {
    ++script().made;
    ++script().live;
}

COVMessageBarService::~COVMessageBarService() { --script().live; }

uint16_t COVMessageBarService::DoInvokeMethod(const char* name, CStringArray& args, std::string& result) {
    Script& s = script();
    const std::string method = name ? name : "";
    s.calls.push_back(method);
    if (ov::EqualsNoCase(method, "Init")) {
        if (s.initStatus) return Fail(s.initStatus);
        result = s.init;
        return 0;
    }
    if (ov::EqualsNoCase(method, "Query")) {
        if (s.queryStatus) return Fail(s.queryStatus);
        if (!s.queries.empty()) {
            result = s.queries.front();
            // The last answer stays in the queue: with "A" and "End", the calls get "A", "End",
            // "End". An empty queue leaves the result untouched.
            if (s.queries.size() > 1) s.queries.pop_front();
        }
        return 0;
    }
    if (ov::EqualsNoCase(method, "Stop")) return 0;
    return COVService::DoInvokeMethod(name, args, result);
}
