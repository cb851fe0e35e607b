// Feeds arbitrary bytes to the session's and the view bookmark's readers of outside input. The
// first byte picks the reader: 0, a session's archive form (COVSession::FromBytes, into a session
// bound to a history); 1, a session's property set (the session file's form, read by
// COVPropertySet::FromBytes, then COVSession::SetAsPropertySet); 2, a view bookmark's class-tagged
// archive form (COVViewBookmark::FromBytes). A refused input leaves the session it was read into
// as it was; what is accepted writes bytes that read back to the same bytes, and its
// property-set form reads back to the same session or bookmark.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/property_set.h"
#include "uiframe/shell/history.h"
#include "uiframe/shell/session.h"
#include "uiframe/shell/view_bookmark.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// A session bound to a history of its own, with one column layout to be kept by a refusal.
struct Bound {
    Bound() {
        auto columns = std::make_unique<COVFLColStateArray>();
        columns->m_states.push_back(std::make_unique<COVFLColState>());
        session.SetFLColStateArray("Kept", std::move(columns));
    }
    COVThreadArray history;
    COVSession session{nullptr, &history};
};

// The archive form reads back to the same bytes; the property-set form, once settled (its texts
// end at a zero byte), reads back to the same session.
void CheckSession(COVSession& accepted) {
    const std::string written = accepted.ToBytes();
    Bound again;
    Check(again.session.FromBytes(written));
    Check(again.session.ToBytes() == written);
    Bound settled;
    Check(settled.session.SetAsPropertySet(accepted.GetAsPropertySet("Session").get()));
    Bound fromSet;
    Check(fromSet.session.SetAsPropertySet(settled.session.GetAsPropertySet("Session").get()));
    Check(fromSet.session.ToBytes() == settled.session.ToBytes());
}

void ReadSessionBytes(std::string_view bytes) {
    Bound target;
    const std::string before = target.session.ToBytes();
    std::string error;
    if (!target.session.FromBytes(bytes, &error)) {
        Check(!error.empty() && target.session.ToBytes() == before);
        return;
    }
    CheckSession(target.session);
}

void ReadSessionSet(std::string_view bytes) {
    COVPropertySet set;
    if (!set.FromBytes(bytes)) return;
    Bound target;
    const std::string before = target.session.ToBytes();
    if (!target.session.SetAsPropertySet(&set)) {
        Check(target.session.ToBytes() == before);
        return;
    }
    CheckSession(target.session);
}

void ReadViewBookmark(std::string_view bytes) {
    std::string error;
    auto bookmark = COVViewBookmark::FromBytes(bytes, &error);
    if (!bookmark) {
        Check(!error.empty());
        return;
    }
    const std::string written = bookmark->ToBytes();
    auto again = COVViewBookmark::FromBytes(written);
    Check(again && again->ToBytes() == written);
    COVViewBookmark settled;
    Check(settled.SetAsPropertySet(again->GetAsPropertySet("").get()));
    COVViewBookmark fromSet;
    Check(fromSet.SetAsPropertySet(settled.GetAsPropertySet("").get()));
    Check(fromSet.ToBytes() == settled.ToBytes() && fromSet.m_bAdmin == settled.m_bAdmin);
    COVViewBookmark copy(fromSet);
    Check(copy.ToBytes() == fromSet.ToBytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: ReadSessionBytes(bytes); break;
    case 1: ReadSessionSet(bytes); break;
    default: ReadViewBookmark(bytes); break;
    }
    return 0;
}
