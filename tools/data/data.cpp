// orvane-data: logs on to a configuration's data source and, through the object manager's
// business object "Account" and its components, lists the accounts with their contacts,
// optionally restricted by a search condition, changes one field of one account, adds a contact
// to an account or deletes a contact.
//
//   orvane-data [/C configuration] [/U user] [--search SPEC] [--set ID FIELD VALUE]
//               [--new-contact ACCOUNT-ID LAST-NAME] [--delete-contact ID] [--first N]
//
// --first lists only the first N accounts with their contacts; the count stays the whole one.
//
//   orvane-data [/C configuration] [/U user] --calendar DATE DAY|WEEK|MONTH [--owner ID]
//
// --calendar lists, through the business object "Calendar" and the calendar's method names alone,
// the calendars the user may see and the entries of the range shown for DATE (a week from its
// Monday, a month from its first day), of the user's calendar or of the employee ID's; an
// occurrence of a repeating appointment is marked with its series.
//
// The password is read from standard input (without echo at a terminal), never from the command
// line. The configuration defaults to the sample's, beside the program folder; its folder is the
// client root unless it names another.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/method_args.h"
#include "datamgr/model/datamgr_state.h"
#include "datamgr/model/product_config.h"
#include "datamgr/sql/sql_field.h"
#include "objmgr/buscomp/bus_comp.h"
#include "objmgr/busobj/bus_obj.h"
#include "objmgr/buscomp/field.h"
#include "objmgr/model/model.h"
#include "objmgr/objmgr.h"
#include "objmgr/om_messages.h"
#include "platform/core/console.h"
#include "platform/core/file.h"
#include "platform/core/library.h"

namespace {

const char kProgram[] = "orvane-data";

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

// Whether a walk over a component's rows ended for want of rows rather than by a fault.
bool EndOfRows(uint16_t status) { return status == OVMSG_NO_NEXT_ROW || status == OVMSG_NO_ACTIVE_ROW; }

// Business objects and components are counted: each pointer holds one reference.
template <class T>
struct Releaser {
    void operator()(T* obj) const {
        if (obj) obj->Release();
    }
};
using BusObjPtr = std::unique_ptr<COVBusObj, Releaser<COVBusObj>>;
using BusCompPtr = std::unique_ptr<COVBusComp, Releaser<COVBusComp>>;

struct Options {
    std::string config;
    std::string user = "ORVDEMO";
    std::string search;
    std::string setId, setField, setValue;
    bool set = false;
    std::string newContactAccount, newContactLastName;
    bool newContact = false;
    std::string deleteContact;
    bool remove = false;
    int first = -1;  // --first: the accounts listed, -1 all
    std::string calendarDate, calendarKind, calendarOwner;
    bool calendar = false;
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
        // The client folders, the repository from OBJECTS, the preference defaults.
        m_model = std::make_unique<COVModel>();
        if (m_model->Load(m_config.get()) != 0) {
            PrintErrors("cannot load the application of " + m_options.config, *m_model);
            return 1;
        }
        if (m_model->SetupDataSource() != 0) {
            PrintErrors("cannot set up the data source", *m_model);
            return 1;
        }
        // The logon, then the start-up version check (none in the sample). First call: the
        // password from standard input; after a refusal only a terminal is asked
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

    // A new business object of that name.
    BusObjPtr NewBusObj(const char* name) {
        COVBusObj* bo = nullptr;
        if (m_model->GetBusObj(name, bo) != 0 || !bo) {
            PrintErrors(std::string("no business object ") + name, *m_model);
            return nullptr;
        }
        return BusObjPtr(bo);
    }

    static BusCompPtr GetBusComp(COVBusObj& bo, const char* name) {
        COVBusComp* bc = nullptr;
        if (bo.GetBusComp(name, bc) != 0 || !bc) {
            PrintErrors(std::string("no business component ") + name, bo);
            return nullptr;
        }
        return BusCompPtr(bc);
    }

    // One line of the current record: the values of fields, empty ones left out.
    static std::string Line(COVBusComp& bc, const std::vector<const char*>& fields) {
        std::string line;
        for (const char* field : fields) {
            std::string value;
            if (bc.FieldValue(field, value) != 0 || value.empty()) continue;
            if (!line.empty()) line += "  ";
            line += value;
        }
        return line;
    }

    // The accounts in the component's sort order, each with the contacts its link gives.
    int ListAccounts() {
        BusObjPtr bo = NewBusObj("Account");
        if (!bo) return 1;
        BusCompPtr accounts = GetBusComp(*bo, "Account");
        BusCompPtr contacts = accounts ? GetBusComp(*bo, "Contact") : nullptr;
        if (!contacts) return 1;
        if (!m_options.search.empty() && accounts->SetSearchSpec(m_options.search) != 0) {
            PrintErrors("cannot use the search condition " + m_options.search, *accounts);
            return 1;
        }
        if (accounts->Execute(0, 0, 0) != 0) {
            PrintErrors("cannot query the accounts", *accounts);
            return 1;
        }
        std::vector<std::string> lines;
        int count = 0;
        if (accounts->Home() != 0) {
            PrintErrors("cannot read the accounts", *accounts);
            return 1;
        }
        uint16_t status = accounts->CheckActiveRow();
        for (; status == 0; status = accounts->NextRecord(), ++count) {
            if (m_options.first >= 0 && count >= m_options.first) continue;
            std::string id;
            accounts->GetIdValue(id);
            char head[64];
            std::snprintf(head, sizeof head, "  %-8s ", id.c_str());
            lines.push_back(head + Line(*accounts, {"Name", "Location", "Main Phone", "Type"}));
            uint16_t at = contacts->Home();
            for (at = at ? at : contacts->CheckActiveRow(); at == 0; at = contacts->NextRecord())
                lines.push_back("           contact: " +
                                Line(*contacts, {"First Name", "Last Name", "Email", "Work Phone"}));
            if (!EndOfRows(at)) {
                PrintErrors("cannot read the contacts of " + id, *contacts);
                return 1;
            }
        }
        if (!EndOfRows(status)) {
            PrintErrors("cannot read the accounts", *accounts);
            return 1;
        }
        std::printf("Accounts%s: %d\n", m_options.search.empty() ? "" : (" where " + m_options.search).c_str(), count);
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());
        if (m_options.first >= 0 && count > m_options.first)
            std::printf("  ... and %d more accounts\n", count - m_options.first);
        return 0;
    }

    // The component queried for the record with that id (the id taken as field data, never as
    // search text) and positioned on it; 1 when told.
    static int Find(COVBusComp& bc, const std::string& id, const char* what) {
        if (bc.SetSearchSpec("Id", id, 1, 0) != 0 || bc.Execute(0, 0, 0) != 0) {
            PrintErrors(std::string("cannot query the ") + what + "s", bc);
            return 1;
        }
        uint16_t status = bc.Home();
        if (status == 0 && bc.CheckActiveRow() != 0) {
            std::fprintf(stderr, "%s: no %s with the id %s\n", kProgram, what, id.c_str());
            return 1;
        }
        if (status != 0) {
            PrintErrors(std::string("cannot find the ") + what + " " + id, bc);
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
            BusObjPtr bo = NewBusObj("Account");
            BusCompPtr accounts = bo ? GetBusComp(*bo, "Account") : nullptr;
            if (!accounts || Find(*accounts, m_options.setId, "account")) return 1;
            COVField* field = nullptr;
            if (accounts->ValidateFieldDef(name, field) != 0) {
                PrintErrors(what, *accounts);
                return 1;
            }
            // Fields the write never writes: those of joins (but the extension table's),
            // calculated and multi-valued fields, and the system's own.
            if (COVSqlField* sql = field->GetSqlField();
                sql && (sql->IsReadOnly() || sql->IsCalculated() || sql->IsMultiValued() || sql->IsSystemField() ||
                        sql->IsSystemCol())) {
                accounts->SetErrorMsg(OVMSG_FIELD_READ_ONLY, CStringArray{field->GetErrorName()});
                PrintErrors(what, *accounts);
                return 1;
            }
            accounts->FieldValue(name, before);
            if (accounts->SetFieldValue(name.c_str(), m_options.setValue.c_str(), 0, 0) != 0 ||
                accounts->WriteRecord() != 0) {
                PrintErrors(what, *accounts);
                accounts->UndoRecord(0);
                return 1;
            }
            accounts->FieldValue(name, written);
        }
        BusObjPtr bo = NewBusObj("Account");
        BusCompPtr check = bo ? GetBusComp(*bo, "Account") : nullptr;
        if (!check || Find(*check, m_options.setId, "account")) return 1;
        std::string after;
        check->FieldValue(name, after);
        if (after != written) {
            std::fprintf(stderr, "%s: %s of %s was not written: the database holds \"%s\"\n", kProgram, name.c_str(),
                         m_options.setId.c_str(), after.c_str());
            return 1;
        }
        std::printf("Changed %s of %s: \"%s\" -> \"%s\"\n", name.c_str(), m_options.setId.c_str(), before.c_str(),
                    after.c_str());
        return 0;
    }

    // A new contact of the account with that id and that last name; the link gives it the
    // account, the session its row id.
    int NewContact() {
        const std::string& account = m_options.newContactAccount;
        const std::string what = "cannot add the contact " + m_options.newContactLastName + " to " + account;
        BusObjPtr bo = NewBusObj("Account");
        BusCompPtr accounts = bo ? GetBusComp(*bo, "Account") : nullptr;
        BusCompPtr contacts = accounts ? GetBusComp(*bo, "Contact") : nullptr;
        if (!contacts || Find(*accounts, account, "account")) return 1;
        std::string id;
        if (contacts->NewRecord(0) != 0 ||
            contacts->SetFieldValue("Last Name", m_options.newContactLastName.c_str(), 0, 0) != 0 ||
            contacts->GetIdValue(id) != 0 || contacts->WriteRecord() != 0) {
            PrintErrors(what, *contacts);
            contacts->UndoRecord(0);
            return 1;
        }
        std::printf("Added the contact %s %s to %s\n", id.c_str(), m_options.newContactLastName.c_str(),
                    account.c_str());
        return 0;
    }

    // Deletes the contact with that id as a contact of its account, so that the account's
    // primary contact moves on to the next one; the definitions take its association rows.
    int DeleteContact() {
        const std::string& id = m_options.deleteContact;
        const std::string what = "cannot delete the contact " + id;
        std::string account;
        {
            BusObjPtr bo = NewBusObj("Contact");
            BusCompPtr contacts = bo ? GetBusComp(*bo, "Contact") : nullptr;
            if (!contacts || Find(*contacts, id, "contact")) return 1;
            if (contacts->FieldValue("Account Id", account) != 0) {
                PrintErrors(what, *contacts);
                return 1;
            }
        }
        BusObjPtr bo = NewBusObj(account.empty() ? "Contact" : "Account");
        BusCompPtr accounts = bo && !account.empty() ? GetBusComp(*bo, "Account") : nullptr;
        BusCompPtr contacts = bo && (accounts || account.empty()) ? GetBusComp(*bo, "Contact") : nullptr;
        if (!contacts) return 1;
        if (accounts) {
            if (Find(*accounts, account, "account")) return 1;
            if (contacts->PositionById(id, 0) != 0) {
                PrintErrors(what, *contacts);
                return 1;
            }
        } else if (Find(*contacts, id, "contact")) {
            return 1;
        }
        if (contacts->DeleteRecord(0) != 0) {
            PrintErrors(what, *contacts);
            return 1;
        }
        std::printf("Deleted the contact %s\n", id.c_str());
        return 0;
    }

    // The calendar by its method names: the calendars the user may see, the chosen one, the range
    // of the date and kind, and its entries in the calendar's order.
    int ListCalendar() {
        BusObjPtr bo = NewBusObj("Calendar");
        BusCompPtr calendar = bo ? GetBusComp(*bo, "Calendar") : nullptr;
        if (!calendar) return 1;
        auto call = [&](const char* method, CStringArray args, std::string& reply) {
            reply.clear();
            return calendar->InvokeMethod(method, args, reply);
        };
        std::string reply;
        if (call("InitCalendar", {m_options.calendarDate, "", "", "", "", "N", m_options.calendarKind}, reply) != 0 ||
            reply != "OK") {
            PrintErrors("cannot show the " + m_options.calendarKind + " of " + m_options.calendarDate, *calendar);
            return 1;
        }
        CStringArray ids, names;
        std::string packedIds, packedNames;
        if (call("SetAvailCalendars", {}, reply) != 0 || reply != "OK" || call("GetAvailEmpId", {}, packedIds) != 0 ||
            call("GetAvailEmpName", {}, packedNames) != 0 ||
            !COVInvokeMethodUtility::StringToArray(packedIds.c_str(), ids) ||
            !COVInvokeMethodUtility::StringToArray(packedNames.c_str(), names) || ids.size() != names.size()) {
            PrintErrors("cannot read the calendars you may see", *calendar);
            return 1;
        }
        std::printf("Calendars: %zu\n", ids.size());
        for (size_t i = 0; i < ids.size(); ++i) std::printf("  %-8s %s\n", ids[i].c_str(), names[i].c_str());
        // The owner's id is handed to the calendar as it is; the calendar refuses one the user may not see.
        std::string owner = ids.empty() ? std::string() : ids.front();
        if (!m_options.calendarOwner.empty()) {
            if (call("SetEmployeeId", {m_options.calendarOwner}, reply) != 0 || reply != "OK") {
                PrintErrors("cannot show the calendar of " + m_options.calendarOwner, *calendar);
                return 1;
            }
            owner = m_options.calendarOwner;
        }
        if (calendar->Execute(0, 0, 0) != 0) {
            PrintErrors("cannot query the calendar", *calendar);
            return 1;
        }
        std::string range;
        call("IsInited", {}, range);
        CStringArray settings;
        COVInvokeMethodUtility::StringToArray(range.c_str(), settings);
        std::vector<std::string> lines;
        uint16_t status = calendar->Home();
        if (status == 0) status = calendar->CheckActiveRow();
        for (; status == 0; status = calendar->NextRecord()) {
            std::string date, time, duration, description, id, series;
            calendar->FieldValue("Start Date", date);
            calendar->FieldValue("Start Time", time);
            calendar->FieldValue("Duration", duration);
            calendar->FieldValue("Description", description);
            calendar->GetIdValue(id);
            CStringArray repeating;
            if (call("IsRepApptId", {id}, series) == 0 && COVInvokeMethodUtility::StringToArray(series.c_str(), repeating) &&
                repeating.size() == 2 && repeating[1] == "Y")
                series = "  (occurrence of " + repeating[0] + ")";
            else
                series.clear();
            char head[96];
            std::snprintf(head, sizeof head, "  %-10s %-8s %4s  ", date.c_str(), time.empty() ? "-" : time.c_str(),
                          duration.c_str());
            lines.push_back(head + description + "  [" + id + "]" + series);
        }
        if (!EndOfRows(status)) {
            PrintErrors("cannot read the calendar", *calendar);
            return 1;
        }
        std::printf("Calendar of %s, %s of %s: %zu entries\n", owner.c_str(), m_options.calendarKind.c_str(),
                    settings.empty() ? m_options.calendarDate.c_str() : settings.front().c_str(), lines.size());
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());
        return 0;
    }

private:
    const Options& m_options;
    std::unique_ptr<COVProductConfig> m_config;
    std::unique_ptr<COVModel> m_model;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: %s [/C configuration] [/U user] [--search SPEC] [--set ID FIELD VALUE]\n"
                 "       [--new-contact ACCOUNT-ID LAST-NAME] [--delete-contact ID] [--first N]\n"
                 "       %s [/C configuration] [/U user] --calendar DATE DAY|WEEK|MONTH [--owner ID]\n"
                 "  The password is read from standard input.\n",
                 kProgram, kProgram);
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
        } else if (a == "--new-contact" && i + 2 < argc) {
            options.newContact = true;
            options.newContactAccount = argv[++i];
            options.newContactLastName = argv[++i];
        } else if (a == "--first" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (!*argv[i] || *end || n < 0 || n > 1000000) return Usage();
            options.first = int(n);
        } else if (a == "--calendar" && i + 2 < argc) {
            options.calendar = true;
            options.calendarDate = argv[++i];
            options.calendarKind = argv[++i];
        } else if (a == "--owner" && i + 1 < argc) {
            options.calendarOwner = argv[++i];
        } else if (a == "--delete-contact" && i + 1 < argc) {
            options.remove = true;
            options.deleteContact = argv[++i];
        } else {
            return Usage();
        }
    }
    if (QRXObjMgrDLLInit("ENU") != 0) {
        std::fprintf(stderr, "%s: cannot start the object manager\n", kProgram);
        return 1;
    }
    if (!options.calendarOwner.empty() && !options.calendar) return Usage();
    int rc = 0;
    {
        Session session(options);
        rc = session.Open();
        if (rc == 0 && options.set) rc = session.SetField();
        if (rc == 0 && options.newContact) rc = session.NewContact();
        if (rc == 0 && options.remove) rc = session.DeleteContact();
        if (rc == 0) rc = options.calendar ? session.ListCalendar() : session.ListAccounts();
    }
    QRXObjMgrDLLExit();
    return rc;
}
