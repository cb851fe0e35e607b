// The broadcast message service the message bar asks for by class name: a stand-in that reads
// the messages from MSGTEMPL/broadcast.txt of the client root at each query, so that an edit of
// the file shows at the next one. Without the file there are no messages.
#include <cstdint>
#include <optional>
#include <string>

#include "objmgr/model/dir_mgr.h"
#include "objmgr/model/model.h"
#include "objmgr/model/service.h"
#include "outside/broadcast/broadcast_messages.h"
#include "platform/core/file.h"

namespace {

constexpr const char* kFileName = "broadcast.txt";
constexpr uint64_t kLargestFile = uint64_t(1) << 20;

}  // namespace

class COVMessageBarService : public COVService {
    OV_DECLARE_DYNCREATE(COVMessageBarService)

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override {
        const std::string method = name ? name : "";
        if (method == "Init") {
            result = ovbroadcast::InitAnswer();
            return 0;
        }
        if (method == "Query") {
            result = Query();
            return 0;
        }
        if (method == "Stop") return 0;
        return COVService::DoInvokeMethod(name, args, result);
    }

private:
    // "Error" when the file is there but cannot be read whole.
    std::string Query() {
        if (!m_pModel) return "Error";
        std::string file = kFileName;
        if (!m_pModel->GetDirMgr().SearchClientFile(file, COVDirectoryMgr::MsgTemplDir))
            return ovbroadcast::QueryAnswer({});
        std::string error;
        const std::optional<std::string> text = ov::ReadFileBytes(file, error, kLargestFile);
        return text ? ovbroadcast::QueryAnswer(ovbroadcast::ReadMessages(*text)) : "Error";
    }
};
OV_IMPLEMENT_DYNCREATE(COVMessageBarService, COVService)

extern "C" int16_t QRXDLLInit(const char*) { return 0; }
extern "C" void QRXDLLExit() {}
