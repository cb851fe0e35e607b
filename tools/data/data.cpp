// orvane-data: logs on to a configuration's data source and, through the definitions store and
// the SQL engine, lists the accounts with their contacts, optionally restricted by a search
// condition, and changes one field of one record.
//
//   orvane-data [/C configuration] [/U user] [--search SPEC] [--set ID FIELD VALUE]
//
// The password is read from standard input (without echo at a terminal), never from the command
// line. The configuration defaults to the sample's, beside the program folder.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/bc_def.h"
#include "datamgr/sql/record.h"
#include "datamgr/sql/sql_field.h"
#include "datamgr/sql/sql_obj.h"
#include "platform/core/console.h"
#include "platform/core/file.h"
#include "platform/core/library.h"

namespace {

const char kProgram[] = "orvane-data";

// "The field %1 is read-only and cannot be set."
constexpr uint16_t kMsgReadOnlyField = 27368;

// The messages of an object's error stack, in the system's own texts, each as "[number] text".
std::vector<std::string> Messages(COVObjectBase& object) {
    std::vector<std::string> messages;
    uint16_t number = 0;
    std::string text;
    int more = 0;
    for (uint16_t i = 0; object.GetErrorMsg(i, number, text, more); ++i)
        messages.push_back("[" + std::to_string(number) + "] " + text);
    return messages;
}

void PrintErrors(const std::string& what, const std::vector<std::string>& messages) {
    std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
    for (const std::string& message : messages) std::fprintf(stderr, "  %s\n", message.c_str());
}

void PrintErrors(const std::string& what, COVObjectBase& object) { PrintErrors(what, Messages(object)); }

struct Releaser {
    void operator()(COVSqlObj* obj) const {
        if (obj) obj->Release();
    }
};
using SqlObjPtr = std::unique_ptr<COVSqlObj, Releaser>;

struct Options {
    std::string config;
    std::string user = "ORVDEMO";
    std::string search;
    std::string setId, setField, setValue;
    bool set = false;
};

class Session {
public:
    explicit Session(const Options& options) : m_options(options) {}
    ~Session() {
        m_model.reset();
        m_config.reset();
    }

    int Open() {
        m_config = std::make_unique<COVProductConfig>();
        if (!m_config->ReadFile(m_options.config.c_str())) {
            PrintErrors("cannot read the configuration " + m_options.config, *m_config);
            return 1;
        }
        std::string repository = m_config->m_cdfName;
        if (!ov::IsAbsolutePath(repository)) repository = ov::JoinPath(ov::DirName(m_options.config), repository);
        m_model = std::make_unique<COVModelPhysDef>(0, 0);
        m_model->SetRepositoryFileName(repository);
        if (m_model->Load(m_config.get()) != 0) {
            PrintErrors("cannot load the repository " + repository, *m_model);
            return 1;
        }
        if (m_model->SetupDataSource() != 0) {
            PrintErrors("cannot set up the data source", *m_model);
            return 1;
        }
        // First call: the password from standard input; after a refusal only a terminal is asked
        // again. Piped input ends the logon there, and the refusal, which the model then holds,
        // is what the logon reports rather than a cancel.
        int calls = 0;
        std::vector<std::string> refusal;
        auto logon = [this, &calls, &refusal](std::string& user, std::string& password, int, const std::string&,
                                              const std::string&, int& flag, std::string&) {
            if (calls++ > 0 && !ov::StandardInputIsTerminal()) {
                refusal = Messages(*m_model);
                return 0;
            }
            if (calls > 1) std::fprintf(stderr, "The password was refused.\n");
            user = m_options.user;
            std::string typed;
            if (!ov::ReadSecretLine(("Password for " + m_options.user + ": ").c_str(), typed)) return 0;
            password = typed;
            ov::WipeSecret(typed);
            flag = 1;
            return 1;
        };
        if (m_model->Login(logon, nullptr) != 0) {
            PrintErrors("cannot log on as " + m_options.user, refusal.empty() ? Messages(*m_model) : refusal);
            return 1;
        }
        std::printf("Logged on to %s as %s\n", m_config->m_dataSourceName.c_str(), m_model->GetLoginName().c_str());
        return 0;
    }

    SqlObjPtr NewObj(const std::string& component) {
        COVSqlBCDef* def = nullptr;
        if (m_model->GetSqlBCDef(component, def, 1, 1) != 0 || !def) {
            PrintErrors("no business component " + component, *m_model);
            return nullptr;
        }
        COVSqlObj* obj = nullptr;
        if (m_model->CreateSqlObj(def, obj) != 0 || !obj) {
            PrintErrors("cannot make a query of " + component, *m_model);
            return nullptr;
        }
        return SqlObjPtr(obj);
    }

    // One line per row: the values of fields, empty ones left out.
    static std::string Line(COVSqlObj& obj, COVRecord& record, const std::vector<const char*>& fields) {
        std::string line;
        for (const char* field : fields) {
            std::string value;
            if (obj.FieldValue(&record, field, value) != 0 || value.empty()) continue;
            if (!line.empty()) line += "  ";
            line += value;
        }
        return line;
    }

    int ListAccounts() {
        SqlObjPtr accounts = NewObj("Account");
        if (!accounts) return 1;
        if (!m_options.search.empty() && accounts->SetSearchSpec(m_options.search) != 0) {
            PrintErrors("cannot use the search condition " + m_options.search, *accounts);
            return 1;
        }
        if (accounts->Execute(0, 0, 0) != 0) {
            PrintErrors("cannot query the accounts", *accounts);
            return 1;
        }
        COVRecord record;
        std::vector<std::pair<std::string, std::string>> rows;
        uint16_t status = accounts->Home(&record);
        while (status == 0) {
            std::string id;
            accounts->FieldValue(&record, "Id", id);
            rows.emplace_back(id, Line(*accounts, record, {"Name", "Location", "Main Phone", "Type"}));
            status = accounts->NextRecord(&record);
        }
        if (status != OVMSG_ROWS_AT_END && status != OVMSG_ROWS_NONE) {
            PrintErrors("cannot read the accounts", *accounts);
            return 1;
        }
        std::printf("Accounts%s: %zu\n", m_options.search.empty() ? "" : (" where " + m_options.search).c_str(),
                    rows.size());
        SqlObjPtr contacts = NewObj("Contact");
        if (!contacts) return 1;
        for (const auto& [id, line] : rows) {
            std::printf("  %-8s %s\n", id.c_str(), line.c_str());
            if (contacts->SetLinkSpec("Account/Contact", id, nullptr, 0) != 0 || contacts->Execute(0, 0, 0) != 0) {
                PrintErrors("cannot query the contacts of " + id, *contacts);
                return 1;
            }
            COVRecord contact;
            for (uint16_t s = contacts->Home(&contact); s == 0; s = contacts->NextRecord(&contact))
                std::printf("           contact: %s\n",
                            Line(*contacts, contact, {"First Name", "Last Name", "Email", "Work Phone"}).c_str());
        }
        return 0;
    }

    // The account with the set's id, into record from a query of its own; 0, else 1 when told.
    int FindAccount(COVSqlObj& accounts, COVRecord& record) {
        if (accounts.Execute(0, 0, 0) != 0) {
            PrintErrors("cannot query the accounts", accounts);
            return 1;
        }
        int moved = 0;
        const uint16_t found = accounts.PositionById(m_options.setId, &record, moved, 0);
        if (found == OVMSG_ROWS_AT_END || (found == 0 && !moved)) {
            std::fprintf(stderr, "%s: no account with the id %s\n", kProgram, m_options.setId.c_str());
            return 1;
        }
        if (found != 0) {
            PrintErrors("cannot find the account " + m_options.setId, accounts);
            return 1;
        }
        return 0;
    }

    // Changes one field of the account with that id, written with its modification number: a
    // change another session wrote meanwhile makes the write fail instead of being overwritten.
    // What is shown afterwards is read back from the database.
    int SetField() {
        const std::string& name = m_options.setField;
        const std::string what = "cannot change " + name + " of " + m_options.setId;
        std::string before;
        std::string written;
        {
            SqlObjPtr accounts = NewObj("Account");
            COVRecord record;
            if (!accounts || FindAccount(*accounts, record)) return 1;
            COVSqlField* field = nullptr;
            if (accounts->GetSqlField(name, field) != 0) {
                PrintErrors(what, *accounts);
                return 1;
            }
            // Fields the write never writes: those of joins (but the extension table's),
            // calculated and multi-valued fields, and the system's own.
            if (field->IsReadOnly() || field->IsCalculated() || field->IsMultiValued() || field->IsSystemField() ||
                field->IsSystemCol()) {
                accounts->SetErrorMsg(kMsgReadOnlyField, CStringArray{field->GetErrorName()});
                PrintErrors(what, *accounts);
                return 1;
            }
            accounts->FieldValue(&record, name, before);
            if (accounts->UpdateRecord(&record) != 0 || accounts->SetFieldValue(name, m_options.setValue) != 0 ||
                accounts->WriteRecord(nullptr, 1) != 0) {
                PrintErrors(what, *accounts);
                accounts->UndoRecord();
                return 1;
            }
            accounts->FieldValue(&record, name, written);
        }
        SqlObjPtr check = NewObj("Account");
        COVRecord record;
        if (!check || FindAccount(*check, record)) return 1;
        std::string after;
        check->FieldValue(&record, name, after);
        if (after != written) {
            std::fprintf(stderr, "%s: %s of %s was not written: the database holds \"%s\"\n", kProgram, name.c_str(),
                         m_options.setId.c_str(), after.c_str());
            return 1;
        }
        std::printf("Changed %s of %s: \"%s\" -> \"%s\"\n", name.c_str(), m_options.setId.c_str(), before.c_str(),
                    after.c_str());
        return 0;
    }

private:
    const Options& m_options;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModelPhysDef> m_model;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: %s [/C configuration] [/U user] [--search SPEC] [--set ID FIELD VALUE]\n"
                 "  The password is read from standard input.\n",
                 kProgram);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.config = ov::JoinPath(ov::DirName(ov::ProgramFolder()), "sample/ORVANE.CFG");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "/C" || a == "-C") && i + 1 < argc) options.config = argv[++i];
        else if ((a == "/U" || a == "-U") && i + 1 < argc) options.user = argv[++i];
        else if (a == "--search" && i + 1 < argc) options.search = argv[++i];
        else if (a == "--set" && i + 3 < argc) {
            options.set = true;
            options.setId = argv[++i];
            options.setField = argv[++i];
            options.setValue = argv[++i];
        } else {
            return Usage();
        }
    }
    if (QRXUtilDLLInit("ENU") != 0) {
        std::fprintf(stderr, "%s: cannot start the data manager\n", kProgram);
        return 1;
    }
    int rc = 0;
    {
        Session session(options);
        rc = session.Open();
        if (rc == 0 && options.set) rc = session.SetField();
        if (rc == 0) rc = session.ListAccounts();
    }
    QRXUtilDLLExit();
    return rc;
}
