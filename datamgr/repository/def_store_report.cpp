// The reader of reports: the report's values and fields, and its sub-reports, stored flat and
// put into a tree by their sequence keys.
#include "datamgr/repository/def_store.h"

#include "datamgr/repository/def_reading.h"
#include "datamgr/repository/repo_layout.h"

namespace {

using defread::kBadChild;

// Raised when two sub-reports of one level end in the same number. The message names the business
// component of the newcomer, then that of the sub-report already in the slot.
constexpr uint16_t kSubReportSlotTaken = 27238;
// Covers two cases in the tree building: a dotted key whose parent part no sub-report carries, and
// a key whose last part gives no slot number.
constexpr uint16_t kSubReportKeyUnknown = 27239;

// More sub-reports at one level than this is no report anybody prints.
constexpr long kMaxSubReportSlot = 9999;

// Reads a field child: its first value is a field name (kept when not empty), then "NULL".
uint16_t ReadFieldChild(COVDefStore& store, const char* type, CStringArray& fields) {
    repo::Record rec(COVDefStore::LayoutOf(type));
    if (uint16_t status = store.ReadRecord(rec)) return status;
    // The name is added before the end marker is checked, so a record with an unexpected child
    // fails with its field already in the list.
    if (!rec.Text("Field").empty()) fields.push_back(rec.Text("Field"));
    if (!store.ReadEndMarker()) return store.Fail(kBadChild, {type, rec.Text("Unused 2")});
    return 0;
}

}  // namespace

// Works in two passes. The child loop collects fields and sub-reports in the order they are read;
// only after the closing "NULL" is the tree built, because a sub-report may be read before the
// parent its key names.
uint16_t COVDefStore::LoadReportDef(const std::string& name, COVReportDef*& def) {
    return defread::LoadNamedDef(*this, m_reportDefs, name, "Report", def, defread::OwnName::Ignored,
                                 [&](const repo::Record& rec, COVReportDef& report) -> uint16_t {
        report.m_text1 = rec.Text("Text 1");
        report.m_busComp = rec.Text("Business Component");
        report.m_busObj = rec.Text("Business Object");
        report.m_className = rec.Text("Class");
        report.m_previewCommand = rec.Text("Text 5");
        report.m_bCurrentRecordOnly = rec.Flag("Switch 6", report.m_bCurrentRecordOnly);
        report.m_bCurrentQuery = rec.Flag("Switch 7", report.m_bCurrentQuery);
        report.m_bSwitch8 = rec.Flag("Switch 8", report.m_bSwitch8);
        report.m_searchSpec = rec.Text("Text 9");
        report.m_number10 = rec.Number("Number 10", report.m_number10);
        report.m_sortSpec = rec.Text("Text 11");
        report.m_name = rec.Text("Name");
        report.m_text13 = rec.Text("Text 13");
        report.m_bSystemColumns = rec.Flag("Switch 14", report.m_bSystemColumns);
        report.m_bOneWordNames = rec.Flag("Switch 15", report.m_bOneWordNames);
        report.m_reportType = rec.Text("Text 16");
        report.m_exportTable = rec.Text("Text 17");
        report.m_statusText = rec.Text("Status Text");
        report.m_exportDataSource = rec.Text("Text 19");
        report.m_visibility = defread::VisibilityCode(rec.Text("Visibility"));

        std::string child;
        for (;;) {
            if (uint16_t status = NextChild(child)) return status;
            if (child == "NULL") break;
            uint16_t status = 0;
            if (child == "Report Field")
                status = ReadFieldChild(*this, "Report Field", report.m_fields);
            else if (child == "Sub Report")
                status = LoadSubReportDef(report);
            else
                status = Fail(kBadChild, {"Report", report.m_name});
            if (status) return status;
        }

        std::string statusText;
        // A string found under the report's name replaces the status text of the record; without
        // one the record's text stays.
        if (GetString("StatusText", report.m_name.c_str(), nullptr, statusText)) report.m_statusText = statusText;

        // The tree: each keyed sub-report goes to its slot under the report or its parent.
        for (auto& sub : report.m_readSubReports) {
            // Sub-reports without a key stay in the flat list for the loop after this one.
            if (sub->m_seqKey.empty()) continue;
            const std::string& key = sub->m_seqKey;
            // The last dot splits parent from position. Key "2.1.3" gives parent "2.1" and number
            // "3", so it becomes entry 2 in that parent's list; key "4" has no dot and goes to
            // entry 3 of the report's own list.
            size_t dot = key.find_last_of('.');
            std::vector<std::unique_ptr<COVSubReportDef>>* slots = &report.m_subReports;
            std::string parentBusComp = report.m_busComp;
            std::string_view number = key;
            if (dot != std::string::npos) {
                std::string parentKey = key.substr(0, dot);
                // The map holds plain pointers to the sub-reports. Moving a unique_ptr into a slot
                // does not move the object, so a parent is found whether or not it has been placed
                // already.
                auto it = report.m_subReportMap.find(parentKey);
                if (it == report.m_subReportMap.end() || it->second == sub.get())
                    return Fail(kSubReportKeyUnknown, {parentKey, sub->m_busComp});
                slots = &it->second->m_subReports;
                parentBusComp = it->second->m_busComp;
                number = std::string_view(key).substr(dot + 1);
            }
            // Numbers count from 1 and 0 means refused. The upper limit also bounds the resize
            // below, which a huge key could otherwise drive.
            const long n = defread::SlotNumber(number, kMaxSubReportSlot);
            if (n == 0) return Fail(kSubReportKeyUnknown, {key, sub->m_busComp});
            const auto slot = static_cast<size_t>(n - 1);
            // Growing leaves null entries for numbers not seen yet: keys "1" and "4" alone give
            // four entries, the middle two null.
            if (slots->size() <= slot) slots->resize(slot + 1);
            if ((*slots)[slot]) return Fail(kSubReportSlotTaken, {sub->m_busComp, (*slots)[slot]->m_busComp});
            sub->m_parentBusComp = parentBusComp;
            (*slots)[slot] = std::move(sub);
        }
        // What is not null here had no key. It goes to the top level behind the highest numbered
        // slot, in reading order.
        for (auto& sub : report.m_readSubReports) {
            if (!sub) continue;
            sub->m_parentBusComp = report.m_busComp;
            report.m_subReports.push_back(std::move(sub));
        }
        report.m_readSubReports.clear();
        report.m_subReportMap.clear();
        // Gaps may be closed only now, since until here the index of an entry stood for its
        // number. The index does not advance after an erase, because the next entry has moved into
        // its place.
        for (size_t i = 0; i < report.m_subReports.size();) {
            if (report.m_subReports[i]) {
                report.m_subReports[i]->CompactSubReportArray();
                ++i;
            } else {
                report.m_subReports.erase(report.m_subReports.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        return 0;
    });
}

// Reads one sub-report with its fields and hands it to the report only when everything was read.
// It does not check the key or place the sub-report; LoadReportDef does that once all are known.
uint16_t COVDefStore::LoadSubReportDef(COVReportDef& report) {
    auto sub = std::make_unique<COVSubReportDef>();
    repo::Record rec(LayoutOf("Sub Report"));
    if (uint16_t status = ReadRecord(rec)) return status;
    sub->m_busComp = rec.Text("Business Component");
    sub->m_tableName = rec.Text("Text 2");
    sub->m_interName = rec.Text("Text 3");
    sub->m_interTableName = rec.Text("Text 4");
    sub->m_number5 = rec.Number("Number 5", sub->m_number5);
    sub->m_seqKey = rec.Text("Sequence Key");
    sub->m_text8 = rec.Text("Text 8");
    sub->m_text9 = rec.Text("Text 9");
    if (uint16_t status = defread::ReadChildren(*this, "Sub Report Field", {"Sub Report", report.m_name}, [&] {
            return ReadFieldChild(*this, "Sub Report Field", sub->m_fields);
        }))
        return status;
    if (sub->m_tableName.empty()) sub->m_tableName = sub->m_busComp;
    if (sub->m_interTableName.empty()) sub->m_interTableName = sub->m_interName;
    // The pointer must be taken before the move below empties sub. A repeated key overwrites the
    // map entry but both sub-reports stay in the list, so the second finds its slot taken when the
    // tree is built.
    if (!sub->m_seqKey.empty()) report.m_subReportMap[sub->m_seqKey] = sub.get();
    report.m_readSubReports.push_back(std::move(sub));
    return 0;
}
