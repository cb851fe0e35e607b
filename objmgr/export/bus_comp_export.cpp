// A business component's report export: its pending record is written first.
#include "objmgr/buscomp/bus_comp.h"

#include "objmgr/export/export.h"

uint16_t COVBusComp::ExportReportData(const char* recordId, COVReportDef* report, int requery,
                                      std::map<std::string, COVBusComp*>* subReports) {
    if (uint16_t status = WriteRecord()) return status;
    return DoReportExport(this, recordId, report, requery, subReports);
}
