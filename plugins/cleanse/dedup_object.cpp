/*
 * Takes one record at a time through the address and name engines, moves their results into that
 * record's key in the match engine, and then has the two keys compared. Both records share the
 * same two parsing engines, which is why SetValue ignores its record number: the fields belong to
 * whichever record was begun last. EndSetValue must therefore run for one record before
 * BeginSetValue clears the input for the other. Until Init has created a match engine, beginning,
 * ending and comparing all return 0.
 */
#include "plugins/cleanse/dedup_object.h"

#include "plugins/cleanse/engine_wrappers.h"
#include "plugins/cleanse/match_engine.h"
#include "platform/core/text.h"

namespace {

constexpr const char* kDeDupAddressFields[] = {"Street Address", "Address Line 1", "Address Line 2", "Address Line 3",
                                               "Address Line 4", "Address Line 5", "Address Line 6", "City",
                                               "State",          "Country",        "Zip10"};

}  // namespace

// The whole name must match, ignoring case: "city" is an address field, while "Zip" is not,
// because the list holds only "Zip10". A null field matches nothing and so goes to the name
// engine.
bool COVDeDupObject::IsAddressField(const char* field) {
    for (const char* name : kDeDupAddressFields)
        if (field && ov::EqualsNoCase(field, name)) return true;
    return false;
}

COVDeDupObject::COVDeDupObject()
    : m_pError(UTLStrCreate(nullptr, 1024)),
      m_pConfigDirectory(UTLStrCreate(nullptr, 128)),
      m_pEngineDirectory(UTLStrCreate(nullptr, 128)) {}

COVDeDupObject::~COVDeDupObject() {
    delete m_pNameEngine;
    delete m_pAddressEngine;
    delete m_pMatchEngine;
    UTLStrDestroy(m_pError);
    UTLStrDestroy(m_pConfigDirectory);
    UTLStrDestroy(m_pEngineDirectory);
}

int COVDeDupObject::Init(const char* configFile, const char* configDirectory, const char* engineDirectory) {
    CopyError(nullptr);
    delete m_pMatchEngine;
    UTLStrSet(m_pConfigDirectory, configDirectory);
    UTLStrSet(m_pEngineDirectory, engineDirectory);
    // The new engine stays in place even when Open fails, because its error text is read from it
    // afterwards.
    m_pMatchEngine = new COVMatchEngine;
    if (m_pMatchEngine->Open(configFile, configDirectory, engineDirectory)) return 1;
    CopyError(m_pMatchEngine->GetErrorText());
    return 0;
}

template <typename Engine>
Engine* COVDeDupObject::OpenedEngine(Engine*& engine, const char* configFile) {
    if (!engine) {
        // The pointer is stored before Open runs, so a failed engine remains and later calls skip
        // this block instead of opening it again.
        engine = new Engine;
        if (!engine->Open(configFile, UTLStrGetText(m_pConfigDirectory, 0), UTLStrGetText(m_pEngineDirectory, 0))) {
            CopyError(engine->GetErrorText());
            return nullptr;
        }
    }
    // An engine whose open failed keeps failing every set without being called.
    if (!engine->GetHandle()) {
        // SetValue has just emptied the error text, so the reason for the earlier failure is
        // copied again for this call.
        if (UTLStrIsEmpty(m_pError)) CopyError(engine->GetErrorText());
        return nullptr;
    }
    return engine;
}

int COVDeDupObject::SetValue(int, const char* field, const char* value) {
    CopyError(nullptr);
    if (IsAddressField(field)) {
        COVAddressEngine* engine = OpenedEngine(m_pAddressEngine, "ACE.CFG");
        if (!engine) return 0;
        // A false result with error code 0 still counts as success; only a false result with a
        // non-zero code is reported.
        if (engine->SetField(field, value) || !engine->GetErrorCode()) return 1;
        CopyError(engine->GetErrorText());
        return 0;
    }
    COVNameEngine* engine = OpenedEngine(m_pNameEngine, "TN.CFG");
    if (!engine) return 0;
    if (engine->SetField(field, value) || !engine->GetErrorCode()) return 1;
    CopyError(engine->GetErrorText());
    return 0;
}

int COVDeDupObject::BeginSetValue(int record) {
    CopyError(nullptr);
    if (m_pAddressEngine && !m_pAddressEngine->ClearInput() && m_pAddressEngine->GetErrorCode())
        CopyError(m_pAddressEngine->GetErrorText());
    if (m_pNameEngine && !m_pNameEngine->ClearInput() && m_pNameEngine->GetErrorCode())
        CopyError(m_pNameEngine->GetErrorText());
    if (!m_pMatchEngine) return 0;
    if (m_pMatchEngine->ClearKeys(record)) return 1;
    CopyError(m_pMatchEngine->GetErrorText());
    return 0;
}

int COVDeDupObject::EndSetValue(int record) {
    CopyError(nullptr);
    if (!m_pMatchEngine) return 0;
    if (m_pAddressEngine && m_pAddressEngine->GetHandle()) {
        // A failed Cleanse is recorded but does not stop the record: the address data is still
        // handed on, so the method can return 1 with error text set. A Parse that fails with an
        // error code ends the call with 0.
        if (!m_pAddressEngine->Cleanse() && m_pAddressEngine->GetErrorCode()) CopyError(m_pAddressEngine->GetErrorText());
        if (!m_pMatchEngine->SetAddressData(record, m_pAddressEngine->GetHandle())) {
            CopyError(m_pMatchEngine->GetErrorText());
            return 0;
        }
    }
    if (m_pNameEngine && m_pNameEngine->GetHandle()) {
        if (!m_pNameEngine->Parse() && m_pNameEngine->GetErrorCode()) {
            CopyError(m_pNameEngine->GetErrorText());
            return 0;
        }
        if (!m_pMatchEngine->SetNameData(record, m_pNameEngine->GetHandle())) {
            CopyError(m_pMatchEngine->GetErrorText());
            return 0;
        }
    }
    return 1;
}

// A 0 can mean different records, a failed comparison or no match engine. The error text is not
// cleared here, so it may also date from an earlier call.
int COVDeDupObject::IsDuplicate() {
    if (!m_pMatchEngine) return 0;
    int duplicate = 0;
    if (!m_pMatchEngine->Compare(duplicate)) {
        if (m_pMatchEngine->GetErrorCode()) CopyError(m_pMatchEngine->GetErrorText());
        return 0;
    }
    return duplicate;
}

const char* COVDeDupObject::GetScore() { return m_pMatchEngine ? m_pMatchEngine->GetScore() : "0"; }

const char* COVDeDupObject::GetInfo() const { return m_pMatchEngine ? m_pMatchEngine->GetInfo() : nullptr; }
