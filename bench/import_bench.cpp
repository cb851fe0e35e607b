// Speed of reading a delimited file for an import (COVImport::ScanImportFile: the file read, each
// line's values parsed byte by byte into the engine's lines) against splitting the same bytes
// with std::string_view at line feeds and commas into the same strings: a generated file of a
// header and 2000 lines of 10 values (some quoted, with commas inside), run interleaved
// (harness.h). Each run is checked by a digest of every value read, which must be the same on
// both sides. --benchmark_filter=REGEX and --benchmark_repetitions=N as in the other programs.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "bench/harness.h"
#include "objmgr/objmgr.h"
#include "platform/core/file.h"
#include "uiframe/exchange/import.h"

namespace {

constexpr int kLines = 2000;
constexpr int kValues = 10;

// Values without quotes, blanks at their ends or line breaks, so that both sides read the same;
// every third line quotes its fourth value, which holds a comma the baseline must not split.
std::string MakeFile() {
    std::string out = "c0,c1,c2,c3,c4,c5,c6,c7,c8,c9\n";
    for (int line = 0; line < kLines; ++line) {
        for (int v = 0; v < kValues; ++v) {
            if (v) out += ',';
            const std::string value = "v" + std::to_string(line * 31 + v * 7) + "x" + std::to_string(v);
            if (v == 3 && line % 3 == 0) out += "\"" + value + ",q\"";
            else out += value;
        }
        out += '\n';
    }
    return out;
}

uint64_t Mix(uint64_t sum, std::string_view value) {
    for (unsigned char c : value) sum = (sum ^ c) * 1099511628211ull;
    return (sum ^ 0xFF) * 1099511628211ull;
}

class Scan : public bench::Side {
public:
    Scan(bool engine, std::string path) : m_engine(engine), m_path(std::move(path)) {}

    std::string Setup() override {
        std::string error;
        const auto bytes = ov::ReadFileBytes(m_path, error);
        if (!bytes) return error;
        m_bytes = *bytes;
        return {};
    }

    std::string Run(int iterations, bench::Stopwatch& watch) override {
        watch.Start();
        for (int n = 0; n < iterations; ++n) {
            if (m_engine) {
                m_import = std::make_unique<COVImport>(nullptr, nullptr);
                m_import->m_strImportFileName = m_path;
                if (!m_import->ScanImportFile(nullptr, nullptr)) return "the scan failed";
            } else {
                // The baseline reads the file as the engine does, then splits it.
                std::string error;
                const auto bytes = ov::ReadFileBytes(m_path, error);
                if (!bytes) return error;
                m_rows.clear();
                std::string_view rest(*bytes);
                while (!rest.empty()) {
                    const size_t end = rest.find('\n');
                    std::string_view line = rest.substr(0, end);
                    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
                    std::vector<std::string> values;
                    while (true) {
                        size_t comma;
                        if (!line.empty() && line.front() == '"') {
                            const size_t close = line.find('"', 1);
                            values.emplace_back(line.substr(1, close - 1));
                            comma = line.find(',', close);
                        } else {
                            comma = line.find(',');
                            values.emplace_back(line.substr(0, comma));
                        }
                        if (comma == std::string_view::npos) break;
                        line.remove_prefix(comma + 1);
                    }
                    m_rows.push_back(std::move(values));
                }
            }
        }
        watch.Stop();
        return {};
    }

    std::string Check(std::string& digest) override {
        uint64_t sum = 1469598103934665603ull;
        size_t lines = 0;
        if (m_engine) {
            for (const auto& line : m_import->m_lines) {
                ++lines;
                for (const std::string& v : line->m_arrValues) sum = Mix(sum, v);
            }
        } else {
            for (const auto& row : m_rows) {
                ++lines;
                for (const std::string& v : row) sum = Mix(sum, v);
            }
        }
        digest = std::to_string(lines) + " lines, values " + std::to_string(sum);
        return lines == kLines + 1 ? std::string() : "read " + std::to_string(lines) + " lines";
    }

private:
    bool m_engine;
    std::string m_path, m_bytes;
    std::unique_ptr<COVImport> m_import;
    std::vector<std::vector<std::string>> m_rows;
};

}  // namespace

int main(int argc, char** argv) {
    bench::Options options;
    if (!bench::StartProgram(argc, argv, options, std::cout, std::cerr)) return 2;
    if (QRXObjMgrDLLInit("ENU") != 0) {
        std::cerr << "the object manager did not start\n";
        return 2;
    }
    const std::string folder = ov::JoinPath(ov::UserTempFolder(), "ov-bench-import-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = ov::JoinPath(folder, "lines.csv");
    std::ofstream(path, std::ios::binary) << MakeFile();
    std::vector<bench::Pair> pairs;
    bench::Pair scan;
    scan.name = "Scan";
    scan.what = "a header and " + std::to_string(kLines) + " lines of " + std::to_string(kValues) + " values";
    scan.goal = {"<= 3x", 3.0, false};
    scan.repetitions = 15;
    scan.seconds = 0.25;
    scan.engine = std::make_unique<Scan>(true, path);
    scan.baseline = std::make_unique<Scan>(false, path);
    pairs.push_back(std::move(scan));
    const int result = bench::FinishProgram(std::cout, bench::RunPairs(pairs, options, &std::cout));
    std::filesystem::remove_all(folder);
    QRXObjMgrDLLExit();
    return result;
}
