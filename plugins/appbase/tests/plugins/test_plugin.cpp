// The stand-ins of the application base's tests, made by class name from the fixture's
// repository: the server-request services, which record their calls and answer from a table the
// test fills ("TestAnswer"), and a component that records the methods invoked on it.
#include <cstdint>
#include <map>
#include <string>

#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/model/service.h"
#include "platform/core/text.h"

namespace {

std::string Joined(const CStringArray& parts, const char* separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? separator : "") + parts[i];
    return text;
}

}  // namespace

// "TestAnswer" (method, text) sets a method's answer; "TestLog" gives every call so far, one a line.
class COVTestSrvrReqService : public COVService {
    OV_DECLARE_DYNCREATE(COVTestSrvrReqService)

public:
    int CanInvokeMethod(const char* name) override { return IsRequestMethod(name) ? 1 : 0; }

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override {
        const std::string method = name ? name : "";
        if (method == "TestAnswer" && args.size() == 2) {
            m_answers[args[0]] = args[1];
            return 0;
        }
        if (method == "TestLog") {
            result = Joined(m_calls, "\n");
            return 0;
        }
        if (!IsRequestMethod(name)) return COVService::DoInvokeMethod(name, args, result);
        m_calls.push_back(method + "(" + Joined(args, ",") + ")" + (m_pBusComp ? " of " + m_pBusComp->GetName() : ""));
        result = m_answers[method];
        return 0;
    }

private:
    static bool IsRequestMethod(const char* name) {
        for (const char* known : {"SetAction", "SetReqDeletion", "SubmitSynch", "SubmitAsynch", "GetReqId"})
            if (name && ov::EqualsNoCase(name, known)) return true;
        return false;
    }
    std::map<std::string, std::string> m_answers;
    CStringArray m_calls;
};
OV_IMPLEMENT_DYNCREATE(COVTestSrvrReqService, COVService)

class COVSrvrReqSyncService : public COVTestSrvrReqService {
    OV_DECLARE_DYNCREATE(COVSrvrReqSyncService)
};
OV_IMPLEMENT_DYNCREATE(COVSrvrReqSyncService, COVTestSrvrReqService)

class COVSrvrReqAsyncService : public COVTestSrvrReqService {
    OV_DECLARE_DYNCREATE(COVSrvrReqAsyncService)
};
OV_IMPLEMENT_DYNCREATE(COVSrvrReqAsyncService, COVTestSrvrReqService)

// "Record" notes its arguments and the current record's name; "Log" gives the notes, one a line.
class COVTestRecorderBC : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVTestRecorderBC)

public:
    int CanInvokeMethod(const char* name) override {
        return name && (ov::EqualsNoCase(name, "Record") || ov::EqualsNoCase(name, "Log")) ? 1 : COVBusComp::CanInvokeMethod(name);
    }

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override {
        if (name && ov::EqualsNoCase(name, "Log")) {
            result = Joined(m_notes, "\n");
            return 0;
        }
        if (!name || !ov::EqualsNoCase(name, "Record")) return COVBusComp::DoInvokeMethod(name, args, result);
        std::string record;
        if (CheckActiveRow() == 0) {
            FieldValue("Name", record);
        } else {
            ClearErrorMsg();
        }
        m_notes.push_back("Record(" + Joined(args, "|") + ")" + (record.empty() ? "" : " on " + record));
        return 0;
    }

private:
    CStringArray m_notes;
};
OV_IMPLEMENT_DYNCREATE(COVTestRecorderBC, COVBusComp)

extern "C" int16_t QRXDLLInit(const char*) { return 0; }
extern "C" void QRXDLLExit() {}
