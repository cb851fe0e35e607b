// Speed of the list export (COVQueryExporter's "Export" as CSV, every field in its display form)
// against the same reads and writes done directly: the business component "Bench Item" of a
// generated database of 2000 rows (engine_fixture.h) executed and walked, each of its 12 fields
// read through the component into a value of its data type and formatted, the values written
// comma-separated (quoted as CSV quotes them) to a buffered file. Run interleaved (harness.h); each run is checked by the
// bytes of the file it wrote, which must be the baseline's. --benchmark_filter=REGEX and
// --benchmark_repetitions=N as in the other programs.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/harness.h"
#include "bench/objmgr_pairs.h"
#include "common/bool_value.h"
#include "common/date_value.h"
#include "common/number_value.h"
#include "common/string_value.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "platform/core/file.h"
#include "uiframe/exchange/query_exporter.h"

namespace {

constexpr int kRows = 2000;
const std::vector<std::string> kFields = {"Name",     "Code", "Status", "City",    "Phone",  "Amount",
                                          "Quantity", "Rate", "Opened", "Changed", "Active", "Owner Id"};

// One class serves as both sides: m_engine picks the exporter service or the hand-written loop.
// Each side writes its own file, so that neither check reads what the other wrote.
class Export : public bench::Side {
public:
    Export(bool engine, std::string folder) : m_engine(engine), m_folder(std::move(folder)) {}
    // The exporter made in Setup is given up through Release instead of delete; the baseline never
    // makes one, hence the test.
    ~Export() override {
        if (m_exporter) m_exporter->Release();
    }

    std::string Setup() override {
        bench::ModelSession& session = bench::TheModelSession();
        if (!session.Error().empty()) return session.Error();
        if (session.Model().GetBusObj(bench::kBusComp, m_bo) || !m_bo) return "business object";
        if (m_bo->GetBusComp(bench::kBusComp, m_bc) || !m_bc) return "business component";
        m_file = ov::JoinPath(m_folder, m_engine ? "engine.csv" : "baseline.csv");
        if (!m_engine) return {};
        m_exporter = new COVQueryExporter;
        m_exporter->SetAllowedFolder(m_folder);
        m_exporter->SetBusComp(m_bc);
        std::string fields;
        // Gives Name,Code,Status and so on. Both sides take their columns from kFields in this
        // order, which the comparison of their bytes depends on.
        for (const std::string& f : kFields) fields += (fields.empty() ? "" : ",") + f;
        for (const auto& [method, arg] : std::vector<std::pair<const char*, std::string>>{
                 {"SetFields", fields}, {"SetFileName", m_file}, {"SetFileFormat", "CSV"}}) {
            CStringArray args{arg};
            std::string result;
            if (m_exporter->InvokeMethod(method, args, result)) return std::string(method) + " failed";
        }
        return {};
    }

    // Opening, writing and closing the file all fall within the timed stretch. An error returns
    // with the watch still running, as the harness then ends the pair without figures.
    std::string Run(int iterations, bench::Stopwatch& watch) override {
        watch.Start();
        for (int n = 0; n < iterations; ++n) {
            if (m_engine) {
                if (uint16_t status = m_exporter->Export()) return "export: " + std::to_string(status);
            } else if (std::string error = Baseline(); !error.empty()) {
                return error;
            }
        }
        watch.Stop();
        return {};
    }

    std::string Check(std::string& digest) override {
        std::string error;
        const auto bytes = ov::ReadFileBytes(m_file, error);
        if (!bytes) return error;
        // Each byte is mixed in by xor and then a multiplication, so the sum depends on the order
        // of the bytes too. The unsigned arithmetic wraps at 64 bits.
        uint64_t sum = 1469598103934665603ull;
        size_t lines = 0;
        for (unsigned char c : *bytes) {
            sum = (sum ^ c) * 1099511628211ull;
            lines += c == '\n';
        }
        digest = std::to_string(lines) + " lines, bytes " + std::to_string(sum);
        // Line feeds are counted, so one inside a quoted value would count as a line too: the test
        // holds only while the generated values have none. It catches a walk that stopped early,
        // which equal digests alone would not if both sides stopped at the same row.
        return lines == kRows ? std::string() : std::to_string(lines) + " lines written";
    }

private:
    // The reads and writes of an export, without the service: one value of each data type.
    std::string Baseline() {
        // Binary mode keeps the \r\n written below as it is on every platform, and opening for
        // writing empties the file of the iteration before.
        std::FILE* out = std::fopen(m_file.c_str(), "wb");
        if (!out) return "cannot write " + m_file;
        // Any nonzero status ends the walk, be it the end of the rows or a failure. If Execute or
        // Home fails, the loop is skipped and the file stays empty, which Check refuses.
        uint16_t status = m_bc->Execute(0, 0, 0);
        if (!status) status = m_bc->Home();
        std::string text;
        for (; status == 0; status = m_bc->NextRecord()) {
            for (size_t i = 0; i < kFields.size(); ++i) {
                COVField* field = nullptr;
                m_bc->GetFieldDef(kFields[i], field);
                COVDatum& value = Holder(field ? field->GetDataType() : DTYPE_TEXT);
                if (m_bc->FieldValue(kFields[i], value)) {
                    std::fclose(out);
                    return "read " + kFields[i];
                }
                value.GetAsFormattedString(text);
                if (i) std::fputc(',', out);
                // CSV's quoting, as a file that reads back needs it.
                if (text.find_first_of(",\"\r\n") == std::string::npos) {
                    std::fwrite(text.data(), 1, text.size(), out);
                    continue;
                }
                std::fputc('"', out);
                // Inside the quotes a quote is doubled and a carriage return dropped: the text 5"
                // wide is written as "5"" wide".
                for (char c : text) {
                    if (c == '"') std::fputc('"', out);
                    if (c != '\r') std::fputc(c, out);
                }
                std::fputc('"', out);
            }
            std::fwrite("\r\n", 1, 2, out);
        }
        std::fclose(out);
        return {};
    }
    // Makes the value object of a data type on first use and keeps it, so that the walk does not
    // allocate one for each field read. The next field of the same type overwrites it, so the
    // caller must format the value before reading on. The type is the index into m_holders, so it
    // must be below 16.
    COVDatum& Holder(uint16_t type) {
        std::unique_ptr<COVDatum>& slot = m_holders[type];
        if (!slot) {
            switch (type) {
                case DTYPE_PHONE: slot = std::make_unique<COVPhone>(); break;
                case DTYPE_NUMBER: slot = std::make_unique<COVNumber>(); break;
                case DTYPE_CURRENCY: slot = std::make_unique<COVCurrency>(); break;
                case DTYPE_BOOL: slot = std::make_unique<COVBool>(); break;
                case DTYPE_INTEGER: slot = std::make_unique<COVInteger>(); break;
                case DTYPE_DATE: slot = std::make_unique<COVDate>(); break;
                case DTYPE_TIME: slot = std::make_unique<COVTime>(); break;
                case DTYPE_DATETIME: slot = std::make_unique<COVDateTime>(); break;
                default: slot = std::make_unique<COVString>();
            }
        }
        return *slot;
    }

    bool m_engine;
    std::string m_folder, m_file;
    COVBusObj* m_bo = nullptr;
    COVBusComp* m_bc = nullptr;
    COVQueryExporter* m_exporter = nullptr;
    std::unique_ptr<COVDatum> m_holders[16];
};

}  // namespace

int main(int argc, char** argv) {
    bench::SetRows(kRows);
    bench::Options options;
    if (!bench::StartProgram(argc, argv, options, std::cout, std::cerr)) return 2;
    const bench::Database& db = bench::TheDatabase();
    if (!db.error.empty()) {
        std::cerr << db.error << "\n";
        return 2;
    }
    std::vector<bench::Pair> pairs;
    bench::Pair csv;
    csv.name = "Csv";
    csv.what = std::to_string(kRows) + " rows of 12 fields as CSV";
    csv.goal = {"<= 1.5x", 1.5, false};
    csv.repetitions = 15;
    // Iterations are sized so that a run lasts about a quarter of a second: if the trial pass
    // averages 40 ms, 0.25 / 0.04 = 6.25 gives 7 iterations. No change is set, so every round must
    // give the same digest.
    csv.seconds = 0.25;
    csv.engine = std::make_unique<Export>(true, db.folder);
    csv.baseline = std::make_unique<Export>(false, db.folder);
    pairs.push_back(std::move(csv));
    return bench::FinishProgram(std::cout, bench::RunPairs(pairs, options, &std::cout));
}
