// The fixture of the file attachments' tests: a copy of the sample with tests/files/files.rdef
// and files.sql added, its data source's "FileSystem" naming the test's own store folder (and,
// for a mobile client, Docked = TRUE); "AB Document" is made as COVBCFile by the object manager.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/text.h"
#include "plugins/appbase/attach_bc_file.h"
#include "plugins/appbase/tests/appbase_fixture.h"

namespace abtest {

class FileAttachTest : public AppBaseTest {
protected:
    std::string Fixture() const override { return "files"; }
    // The "FileSystem" value (the store folder when empty) and whether the client is docked.
    virtual std::string FileSystemValue() const { return m_store; }
    virtual bool Docked() const { return false; }

    void SetUp() override {
        Prepare();
        if (HasFatalFailure()) return;
        m_store = ov::JoinPath(m_dir, "store");
        std::filesystem::create_directories(m_store);
        const std::string cfg = ov::JoinPath(m_dir, "ORVANE.CFG");
        std::string error;
        std::string text = ov::ReadFileBytes(cfg, error).value_or("");
        std::string lines;
        for (const std::string& line : ov::Split(text, '\n')) {
            if (ov::StartsWithNoCase(line, "FileSystem") && m_inSample) continue;
            if (ov::StartsWithNoCase(line, "Docked") && m_inSample)
                lines += std::string("Docked = ") + (Docked() ? "TRUE" : "FALSE") + "\n";
            else
                lines += line + "\n";
            if (line.rfind("[", 0) == 0) m_inSample = line.rfind("[Sample]", 0) == 0;
            if (line.rfind("[Sample]", 0) == 0) lines += "FileSystem = " + FileSystemValue() + "\n";
        }
        ASSERT_TRUE(ov::WriteFileBytes(cfg, lines, error)) << error;
        const std::string repository = m_config->m_cdfName;
        m_config = std::make_unique<COVProductConfig>();
        ASSERT_EQ(m_config->ReadFile(cfg.c_str()), 1);
        m_config->m_cdfName = repository;
        Start();
    }

    // The document component, executed, on the record of that id.
    COVBCFile* Document(const std::string& id = "1-ABD2") {
        COVBusComp* bc = Open("AB Library", "AB Document");
        auto* file = dynamic_cast<COVBCFile*>(bc);
        EXPECT_TRUE(file) << "AB Document is not made as COVBCFile";
        if (!file) return nullptr;
        EXPECT_EQ(file->PositionById(id, 0), 0) << storetest::FirstMessage(*file);
        file->ClearErrorMsg();
        return file;
    }
    // A file of the test's folder with those bytes.
    std::string Source(const std::string& name, const std::string& bytes) {
        const std::string folder = ov::JoinPath(m_dir, "sources");
        std::filesystem::create_directories(folder);
        const std::string path = ov::JoinPath(folder, name);
        std::string error;
        EXPECT_TRUE(ov::WriteFileBytes(path, bytes, error)) << error;
        return path;
    }
    static std::string Bytes(const std::string& path) {
        std::string error;
        return ov::ReadFileBytes(path, error).value_or("<none>");
    }
    // The names in a folder, sorted.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every file below the copy's folder, relative, sorted.
    std::vector<std::string> AllFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir))
            if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), m_dir));
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Invoked(COVBusComp* bc, const char* method, CStringArray args) {
        return Invoke(bc, method, std::move(args));
    }
    std::string Doc(const std::string& column, const std::string& id) const { return Column("OV_AB_DOC", column, id); }

    std::string m_store;
    bool m_inSample = false;
};

}  // namespace abtest
