/*
 * Implements one database connection over a table of embedded-SQL calls: logging on, setting
 * session options, turning bind values into descriptors, and bracketing reads and writes with a
 * throttle shared between processes. The constructor obtains two throttle records and then
 * connects; the outcome is left in m_nConnectStatus. Layer calls report through the single area
 * m_sqlca, so a failing code has to be turned into a message by HandleError before the next call
 * overwrites it. BeginOperation and EndOperation hold the shared side of the throttle, and a write
 * hold lasts until its transaction is committed or rolled back. Finish is the common way down for
 * a failed log-on, a reconnect and destruction.
 */
#include "connectors/sqlany/wc_db_conn.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/datum.h"
#include "connectors/sqlany/utllock.h"
#include "connectors/sqlany/wc_messages.h"
#include "datamgr/model/data_source.h"
#include "datamgr/model/model_phys_def.h"
#include "datamgr/model/product_config.h"
#include "datamgr/sql/bind_var.h"
#include "datamgr/sql/sql_field.h"
#include "platform/core/console.h"
#include "platform/core/file.h"

namespace {

// Read once by each connection as it is constructed; null means the table that esql_api() gives.
std::atomic<const EsqlApi*> g_api{nullptr};

// The application whose sessions work on the desk engine; others on the general one. The layer
// takes the start parameter and starts nothing.
constexpr const char* kDeskApplication = "Orvane Sales";
constexpr const char* kDeskEngine = "ovdesk";
constexpr const char* kGeneralEngine = "ovengine";

// Characters a throttle name may hold (the lock refuses others); "\" separates its parts.
bool IsLockNameChar(unsigned char c) {
    // Bytes from 0x80 up pass, so non-ASCII text keeps its bytes; a "/" or ":" does not and
    // becomes "_" in the constructor.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-' || c == '.' || c == '\\' || c >= 0x80;
}

}  // namespace

// Affects only connections constructed afterwards, since each one keeps the table it started with
// in m_pApi.
void OVWCSetEsqlApi(const EsqlApi* api) { g_api = api; }

void OVWCLockFree::operator()(utl_lock* lock) const { utl_lock_free(lock); }

uint16_t OVWCFailNoConnection(COVObjectBase& object) {
    return object.Fail(kWCMsgConnectorUnusable, {kWCLibraryName, "the object has no connection of this connector"});
}

bool OVWCIsNumberType(uint16_t dataType) {
    return dataType == DTYPE_NUMBER || dataType == DTYPE_CURRENCY || dataType == DTYPE_INTEGER;
}

// Zero means "no date or time". InitBindSqlDA relies on that to skip the conversion, and
// m_nStoredKind uses the same zero for "nothing remembered".
int32_t OVWCDateKind(uint16_t dataType) {
    switch (dataType) {
        case DTYPE_DATE: return ESQL_DATE;
        case DTYPE_TIME: return ESQL_TIME;
        case DTYPE_DATETIME: return ESQL_TIMESTAMP;
        default: return 0;
    }
}

COVWCDbConn::COVWCDbConn(const std::string& connectString, const std::string& userName, const std::string& password,
                         COVModelPhysDef* model, COVDataSource* dataSource)
    : COVDbConn(connectString, userName, password, model, dataSource), m_pApi(g_api.load()) {
    if (!m_pApi) m_pApi = esql_api();
    // Every process that works on the data source under the same log-on text builds the same name.
    std::string name = (model ? model->GetLogonText() : std::string()) + "\\" +
                       (dataSource ? dataSource->GetName() : std::string()) + "\\throttle";
    for (char& c : name)
        if (!IsLockNameChar(static_cast<unsigned char>(c))) c = '_';
    std::string error;
    // Two records of the same name, because a record holds its shared side once, without counting:
    // with a single record, the end of a query would also let go of the hold of an open write
    // transaction. Shared holds do not exclude each other, so the two can be held together.
    m_pQueryLock.reset(utl_lock_create(name.c_str(), 1, 200, error));
    if (m_pQueryLock) m_pWriteLock.reset(utl_lock_create(name.c_str(), 1, 500, error));
    // Without its throttle the connection would work beside another process's exclusive holder.
    if (!m_pWriteLock) {
        SetErrorMsg(kWCMsgConnectorUnusable, {LibraryName(), "its throttle lock cannot be had: " + error});
        m_nConnectStatus = kWCMsgConnectorUnusable;
        return;
    }
    m_nConnectStatus = Connect(0);
}

COVWCDbConn::~COVWCDbConn() {
    // The cached cursors are this library's and use the area: they go first.
    COVDbConn::Empty();
    if (m_bConnected) {
        // Needs a live connection, hence before disconnect. When HandleError has seen the
        // connection lost, m_bConnected is 0 and both steps are skipped; Finish still ends the
        // layer.
        for (size_t i = 0; i < m_longTextVars.size(); ++i)
            if (m_longTextVars[i])
                m_pApi->executeImmediate(&m_sqlca, ("DROP VARIABLE " + LongTextVarName(static_cast<int>(i))).c_str());
        m_pApi->disconnect(&m_sqlca);
    }
    // Releases the write lock; freeing the records releases the query lock too.
    Finish();
}

std::string COVWCDbConn::LibraryName() const {
    COVDataSource* source = GetDataSource();
    return source && !source->m_dllName.empty() ? source->m_dllName : kWCLibraryName;
}

// The index is the bind's position among all binds, not among the notes: a note in third place
// uses "Hold_text2".
std::string COVWCDbConn::LongTextVarName(int index) { return "Hold_text" + std::to_string(index); }

bool COVWCDbConn::IsNoteBind(const COVBindVar* bind) {
    return bind && bind->m_pField && bind->m_pField->GetDataType() == DTYPE_NOTE;
}

// --- Connecting ------------------------------------------------------------------------------

std::string COVWCDbConn::DatabaseFile(const std::string& named) const {
    // A relative name counts from the folder of the product configuration file, not from the
    // working directory. With a configuration file in /srv/app, "data/sales.db" becomes
    // "/srv/app/data/sales.db". Without a configuration the name is passed on as it stands.
    if (named.empty() || ov::IsAbsolutePath(named)) return named;
    COVModelPhysDef* model = GetModel();
    COVProductConfig* config = model ? model->GetProductConfig() : nullptr;
    if (!config || config->m_cfgFileName.empty()) return named;
    return ov::JoinPath(ov::DirName(config->m_cfgFileName), named);
}

// Builds the log-on text in out and returns false, with out untouched, when a value cannot be
// quoted whole. The switches arrive with their leading blank, so " -x" gives "ovengine -d -x" as
// the start value before quoting.
bool COVWCDbConn::BuildParameters(const std::string& file, const std::string& switches, std::string& out) const {
    COVModelPhysDef* model = GetModel();
    COVProductConfig* config = model ? model->GetProductConfig() : nullptr;
    const bool desk = config && config->m_applicationName == kDeskApplication;
    const std::string start = std::string(desk ? kDeskEngine : kGeneralEngine) + " -d" + switches;
    const std::string owner = GetDataSource() ? GetDataSource()->m_tableOwner : std::string();

    // The value is a reference, so the table itself adds no copy of the password.
    struct Part {
        const char* key;
        const std::string& value;
    };
    const Part parts[] = {{"UID=", GetUserName()}, {";PWD=", GetPassword()}, {";DBF=", file},
                          {";OWNER=", owner},      {";START=", start}};
    // Each value quoted into a buffer made at its full size in its place, so that no copy of the
    // password is left behind by a buffer that grows or moves; the buffers are wiped.
    std::vector<std::string> quoted;
    quoted.reserve(std::size(parts));
    size_t total = 0;
    bool ok = true;
    for (const Part& part : parts) {
        // The first call has no buffer and only asks for the length; the second one writes. A
        // negative length still gets a buffer of one byte, so the second call has a valid place to
        // write to.
        const int32_t length = m_pApi->quoteParameter(part.value.c_str(), nullptr, 0);
        std::string& q = quoted.emplace_back(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
        m_pApi->quoteParameter(part.value.c_str(), q.data(), static_cast<int32_t>(q.size()));
        q.resize(std::strlen(q.c_str()));
        // A length of zero or less, or a text that came out shorter or longer than announced,
        // refuses the whole set. The loop goes on regardless, so that control reaches the wiping
        // below.
        if (length <= 0 || q.size() != static_cast<size_t>(length)) ok = false;
        total += std::strlen(part.key) + q.size();
    }
    if (ok) {
        // Room for the exact sum of keys and values: the appends never move the buffer, which
        // would leave an unwiped copy of the password behind.
        out.reserve(total);
        for (size_t i = 0; i < quoted.size(); ++i) out.append(parts[i].key).append(quoted[i]);
    }
    for (std::string& q : quoted) ov::WipeSecret(q);
    return ok;
}

uint16_t COVWCDbConn::SetOptions() {
    // Forgets the remembered date conversion, so that the next date is converted under this
    // connection's options.
    m_nStoredKind = 0;
    static const std::pair<const char*, const char*> kOptions[] = {
        {"Date_order", "MDY"},
        {"Date_format", "MM/DD/YYYY"},
        {"Time_format", "HH:NN:SS"},
        {"Timestamp_format", "MM/DD/YYYY HH:NN:SS"},
        {"Row_counts", "OFF"},
        {"Non_keywords", "LOGIN"},
    };
    for (const auto& [name, value] : kOptions) {
        OVWCDescriptor d = AllocDescriptor(1);
        bool ok = d != nullptr;
        if (ok) {
            d->var[0].type = ESQL_STRING;
            // The length leaves out the terminator, yet the copy below writes one more byte. Here
            // and in the other descriptor code, fillDescriptor is relied on to provide length + 1
            // bytes.
            d->var[0].length = static_cast<int32_t>(std::strlen(value));
            ok = m_pApi->fillDescriptor(d.get()) != 0;
        }
        if (ok) {
            std::memcpy(d->var[0].data, value, std::strlen(value) + 1);
            m_pApi->setOption(&m_sqlca, name, d.get());
            ok = m_sqlca.code >= 0;
        }
        if (!ok) {
            // The message is set here with the option's name, which is why Connect does not call
            // HandleError again for this status.
            HandleError(kWCMsgConnectorUnusable, this,
                        {LibraryName(), std::string("the database option ") + name + " cannot be set"});
            return kWCMsgConnectorUnusable;
        }
    }
    return 0;
}

uint16_t COVWCDbConn::Connect(int reconnect) {
    // Ends the previous session first: its long-text variables are forgotten and a write lock
    // still held is released.
    if (reconnect) Finish();
    const std::string& connect = GetConnectString();
    // The first blank separates the database file from the engine switches, so the file part
    // cannot contain a blank. "sales.db -x" gives the file "sales.db" and the switches " -x".
    const size_t blank = connect.find(' ');
    const std::string file = DatabaseFile(connect.substr(0, blank));
    const std::string switches = blank == std::string::npos ? std::string() : connect.substr(blank);

    if (!m_pApi->init(&m_sqlca)) {
        SetErrorMsg(kWCMsgConnectorUnusable, {LibraryName(), "the embedded-SQL layer cannot start"});
        return kWCMsgConnectorUnusable;
    }
    // Set only after init has succeeded; Finish uses it to call fini once for each successful
    // init.
    m_bInitialised = true;

    std::string parameters;
    if (!BuildParameters(file, switches, parameters)) {
        // A value the parameters cannot carry is refused like a wrong one.
        SetErrorMsg(kWCMsgBadLogon);
        Finish();
        return kWCMsgBadLogon;
    }
    m_pApi->connect(&m_sqlca, parameters.c_str());
    // Wiped straight after its only use, before any of the paths below can return.
    ov::WipeSecret(parameters);

    uint16_t status = 0;
    CStringArray messageParameters;
    if (m_sqlca.code == ESQL_BAD_LOGON) {
        status = kWCMsgBadLogon;
    } else if (m_sqlca.code < 0) {
        // The file is looked for only after the connect has failed, so a file this process cannot
        // see does not by itself prevent a connection; it only selects the more precise message.
        if (!file.empty() && !ov::FileExists(file)) {
            status = kWCMsgNoDatabaseFile;
            messageParameters = {file};
        } else {
            status = kWCMsgDatabaseSays;
        }
    } else {
        m_bConnected = 1;
        status = SetOptions();
    }
    if (status) {
        // For kWCMsgDatabaseSays the parameters stay empty, as HandleError puts in the layer's own
        // text.
        if (status != kWCMsgConnectorUnusable) HandleError(status, this, messageParameters);
        // A failed log-on has nothing to disconnect, so the layer is ended here. A failed option
        // normally leaves m_bConnected set, and the destructor then drops the connection in the
        // usual order.
        if (!m_bConnected) Finish();
    }
    return status;
}

// May be called repeatedly, since each step checks or resets its own flag. The query nesting is
// left alone: each BeginOperation(0) still needs its EndOperation(0).
void COVWCDbConn::Finish() {
    if (m_bInitialised) m_pApi->fini(&m_sqlca);
    m_bInitialised = false;
    m_bConnected = 0;
    // The variables and the transaction went with the database connection.
    m_longTextVars.clear();
    m_nStoredKind = 0;
    EndOperation(1);
}

uint16_t COVWCDbConn::ReConnect() {
    // The base class continues only once the new connection stands; otherwise the status of the
    // failed connect is returned.
    if (uint16_t status = Connect(1)) return status;
    return COVDbConn::ReConnect();
}

// --- Errors and descriptors ------------------------------------------------------------------

void COVWCDbConn::HandleError(uint16_t status, COVObjectBase* source, const CStringArray& parameters) {
    if (!source) source = this;
    // Taken before errorText is handed the same area, so the decisions below rest on the original
    // code.
    const int32_t code = m_sqlca.code;
    std::string text;
    if (code < 0) {
        char buffer[256] = {};
        m_pApi->errorText(&m_sqlca, buffer, sizeof buffer);
        text = buffer;
    }
    // When the status itself means "the database says", the layer's text becomes the message and
    // the given parameters are not used. Any other status keeps its own message and gets the
    // layer's text added to it.
    if (status == kWCMsgDatabaseSays && code < 0) {
        source->SetErrorMsg(status, CStringArray{text});
    } else {
        source->SetErrorMsg(status, parameters);
        if (code < 0) source->AddErrorMsg(kWCMsgDatabaseSays, CStringArray{text}, nullptr, 1);
    }
    // A lost connection is marked at once, so that the destructor sends it no more statements.
    if (code == ESQL_LOST || code == ESQL_NOT_CONNECTED) m_bConnected = 0;
}

OVWCDescriptor COVWCDbConn::AllocDescriptor(int count) const {
    return OVWCDescriptor(m_pApi->allocDescriptor(count), OVWCDescriptorFree{m_pApi});
}

// Turns the binds into a filled descriptor in two passes, because types and lengths must be known
// before fillDescriptor can provide the buffers. With forWrite, notes go into database variables
// instead and take no entry. The descriptor stays null when there are no binds or only such notes;
// on failure it is null as well and source carries the message.
uint16_t COVWCDbConn::InitBindSqlDA(COVBindVarArray* binds, OVWCDescriptor& descriptor, int forWrite,
                                    COVObjectBase* source) {
    // A descriptor given is used again when it has room for the values.
    OVWCDescriptor spare = std::move(descriptor);
    if (!binds) return 0;
    const int total = binds->GetNumBindVars();
    auto isNote = [forWrite](const COVBindVar* b) { return forWrite && IsNoteBind(b); };
    auto fail = [&](bool layerCall) {
        // Only a failed call that sets m_sqlca may go through HandleError. Allocating and filling
        // a descriptor are not given the area, so a code found there would belong to some earlier
        // call.
        if (layerCall) {
            HandleError(kWCMsgPrepare, source);
        } else {
            source->SetErrorMsg(kWCMsgPrepare);
        }
        descriptor.reset();
        return kWCMsgPrepare;
    };

    // The values as the database takes them: dates and times in their stored form, written into
    // a room of their own (kept from call to call); the others are the binds' own texts.
    thread_local std::vector<std::string> stored;
    thread_local std::vector<std::string_view> values;
    // Clears the views of the previous call, whose texts may be gone. The room in stored is grown
    // before any view is taken, as growing it later could move the texts the views point to.
    values.assign(static_cast<size_t>(total), std::string_view());
    if (stored.size() < static_cast<size_t>(total)) stored.resize(static_cast<size_t>(total));
    int counted = 0;
    for (int i = 0; i < total; ++i) {
        const COVBindVar* b = binds->GetBindVar(i);
        std::string_view& value = values[static_cast<size_t>(i)];
        value = b->m_strValue;
        if (isNote(b)) continue;
        ++counted;
        const int32_t kind = b->m_pField ? OVWCDateKind(b->m_pField->GetDataType()) : 0;
        // An empty date is not converted; it stays empty and is sent as null below.
        if (kind && !value.empty()) {
            std::string& room = stored[static_cast<size_t>(i)];
            // Remembers one conversion, the latest: a run of rows with the same date asks the
            // layer once, while two alternating dates are converted every time.
            if (kind == m_nStoredKind && b->m_strValue == m_strStoredFrom) {
                room = m_strStoredTo;
            } else {
                // The stored form may be longer than the given text, hence the extra room; the
                // string is cut to its real length afterwards.
                room.assign(value.size() + 64, '\0');
                m_pApi->toStored(&m_sqlca, kind, b->m_strValue.c_str(), room.data(), static_cast<int32_t>(room.size()));
                if (m_sqlca.code < 0) return fail(true);
                room.resize(std::strlen(room.c_str()));
                m_nStoredKind = kind;
                m_strStoredFrom = b->m_strValue;
                m_strStoredTo = room;
            }
            value = room;
        }
    }
    if (counted > 0) {
        // Reuse needs the same call table and enough entries: a descriptor with room for five
        // serves three values with used set to 3. All its entries are cleared first, so nothing of
        // the former values remains.
        if (spare && spare.get_deleter().api == m_pApi && spare->allocated >= counted) {
            descriptor = std::move(spare);
            std::memset(descriptor->var, 0, sizeof(EsqlVar) * static_cast<size_t>(descriptor->allocated));
            descriptor->used = counted;
        } else {
            spare.reset();
            descriptor = AllocDescriptor(counted);
        }
        if (!descriptor) return fail(false);
        // Here i counts binds and k counts descriptor entries. For a write with text, note and
        // number, the text gets entry 0, the number entry 1, and the note goes to "Hold_text1".
        // The loop that copies the values must skip the same binds to stay in step.
        int k = 0;
        for (int i = 0; i < total; ++i) {
            const COVBindVar* b = binds->GetBindVar(i);
            if (isNote(b)) continue;
            // A number field's value is compared by value, also with an expression.
            descriptor->var[k].type = b->m_pField && OVWCIsNumberType(b->m_pField->GetDataType()) ? ESQL_NUMBER
                                                                                                 : ESQL_STRING;
            descriptor->var[k].length = static_cast<int32_t>(values[static_cast<size_t>(i)].size());
            ++k;
        }
        if (!m_pApi->fillDescriptor(descriptor.get())) return fail(false);
    }
    int k = 0;
    for (int i = 0; i < total; ++i) {
        const COVBindVar* b = binds->GetBindVar(i);
        if (isNote(b)) {
            if (uint16_t status = FillLongText(i, b->m_strValue, source)) {
                descriptor.reset();
                return status;
            }
            continue;
        }
        const std::string_view value = values[static_cast<size_t>(i)];
        EsqlVar& v = descriptor->var[k++];
        std::memcpy(v.data, value.data(), value.size());
        // An empty value is sent as null, through indicator -1. A note differs: an empty one
        // leaves its variable as an empty text.
        v.data[value.size()] = '\0';
        *v.indicator = value.empty() ? -1 : 0;
    }
    return 0;
}

// Loads one note into its database variable piece by piece, so no single bind has to carry the
// whole text. The variable is created at first use and then kept for the life of the connection.
uint16_t COVWCDbConn::FillLongText(int index, const std::string& value, COVObjectBase* source) {
    const std::string name = LongTextVarName(index);
    auto failed = [&]() {
        HandleError(kWCMsgPrepare, source);
        return kWCMsgPrepare;
    };
    if (static_cast<size_t>(index) >= m_longTextVars.size()) m_longTextVars.resize(static_cast<size_t>(index) + 1, 0);
    if (!m_longTextVars[static_cast<size_t>(index)]) {
        m_pApi->executeImmediate(&m_sqlca, ("CREATE VARIABLE " + name + " LONG VARCHAR").c_str());
        if (m_sqlca.code < 0) return failed();
        m_longTextVars[static_cast<size_t>(index)] = 1;
    }
    // Emptied each time, because the pieces are appended and the variable may still hold the
    // previous row's note.
    m_pApi->executeImmediate(&m_sqlca, ("SET " + name + " = ''").c_str());
    if (m_sqlca.code < 0) return failed();

    OVWCDescriptor piece = AllocDescriptor(1);
    if (!piece) {
        source->SetErrorMsg(kWCMsgPrepare);
        return kWCMsgPrepare;
    }
    piece->var[0].type = ESQL_STRING;
    // One buffer of full piece size serves all pieces; a shorter last piece is ended by its
    // terminator.
    piece->var[0].length = kWCPieceChars;
    if (!m_pApi->fillDescriptor(piece.get())) {
        source->SetErrorMsg(kWCMsgPrepare);
        return kWCMsgPrepare;
    }
    int32_t statement = 0;
    m_pApi->prepare(&m_sqlca, ("SET " + name + " = " + name + " || ?").c_str(), &statement);
    if (m_sqlca.code < 0) return failed();
    uint16_t status = 0;
    // A text of two and a half pieces takes three executions, an empty one none.
    for (size_t offset = 0; offset < value.size(); offset += kWCPieceChars) {
        const size_t n = std::min(value.size() - offset, static_cast<size_t>(kWCPieceChars));
        std::memcpy(piece->var[0].data, value.data() + offset, n);
        piece->var[0].data[n] = '\0';
        *piece->var[0].indicator = 0;
        m_pApi->execute(&m_sqlca, statement, piece.get());
        if (m_sqlca.code < 0) {
            status = failed();
            break;
        }
    }
    // Dropped after a failed piece too. By then the message has been made, so overwriting m_sqlca
    // does no harm, and an error of the drop itself counts only if no piece failed.
    m_pApi->drop(&m_sqlca, statement);
    if (!status && m_sqlca.code < 0) status = failed();
    return status;
}

// --- Operations and transactions -------------------------------------------------------------

void COVWCDbConn::BeginOperation(int write) {
    if (write) {
        if (!m_bWriteLockHeld && m_pWriteLock) m_bWriteLockHeld = utl_lock_shared(m_pWriteLock.get(), -1) == 1;
        return;
    }
    // Queries nest, so only the outermost takes the lock: with one query inside another the count
    // runs 1, 2, 1, 0 and the lock is released at 0.
    if (m_nQueryNesting++ == 0 && m_pQueryLock) utl_lock_shared(m_pQueryLock.get(), -1);
}

void COVWCDbConn::EndOperation(int write) {
    if (write) {
        if (m_bWriteLockHeld) utl_lock_release(m_pWriteLock.get());
        m_bWriteLockHeld = false;
        return;
    }
    // The test for a positive count keeps a surplus end from driving it below zero, which would
    // make the next query skip the lock.
    if (m_nQueryNesting > 0 && --m_nQueryNesting == 0 && m_pQueryLock) utl_lock_release(m_pQueryLock.get());
}

uint16_t COVWCDbConn::EndWriteTransaction(int rollback, uint16_t failStatus, COVObjectBase* source) {
    uint16_t status = 0;
    if (!rollback) {
        m_pApi->commit(&m_sqlca);
        if (m_sqlca.code < 0) {
            // The message is made before the rollback, which would overwrite the commit's error in
            // m_sqlca.
            HandleError(failStatus, source);
            m_pApi->rollback(&m_sqlca);
            status = failStatus;
        }
    } else {
        // An error of the rollback itself is not reported; the status stays 0.
        m_pApi->rollback(&m_sqlca);
    }
    // Released only after the commit or rollback, so a process waiting for the exclusive side does
    // not get in while this transaction is still open.
    EndOperation(1);
    return status;
}

uint16_t COVWCDbConn::DoEndTransaction(int rollback) { return EndWriteTransaction(rollback, kWCMsgCommit, this); }
