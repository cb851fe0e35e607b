#include "datamgr/repository/report_def.h"

void COVSubReportDef::CompactSubReportArray() {
    for (size_t i = 0; i < m_subReports.size();) {
        if (m_subReports[i]) {
            m_subReports[i]->CompactSubReportArray();
            ++i;
        } else {
            m_subReports.erase(m_subReports.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}
