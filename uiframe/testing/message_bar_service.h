// A recording stand-in for the outside broadcast service "COVMessageBarService": the model makes
// it by class name for the message bar, and it answers "Init" and "Query" from one process-wide
// script (the queries in turn, the last one again), recording every call.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "objmgr/model/service.h"

class COVMessageBarService : public COVService {
    OV_DECLARE_DYNCREATE(COVMessageBarService)

public:
    struct Script {
        std::string init;
        uint16_t initStatus = 0;
        std::deque<std::string> queries;
        uint16_t queryStatus = 0;
        std::vector<std::string> calls;
        int made = 0;
        int live = 0;
    };
    // Cleared to the answers of a service that broadcasts and polls while hidden, with the
    // priority words "Low", "High", "Urgent" and "Alarm" and no messages.
    static Script& script();
    static void ResetScript();
    // "*<length>*<text>", and a "Query" record of five such fields.
    static std::string Field(const std::string& text);
    static std::string Record(const std::string& id, const std::string& text, const std::string& priority,
                              const std::string& start = "", const std::string& end = "");

    COVMessageBarService();

protected:
    ~COVMessageBarService() override;
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
};
