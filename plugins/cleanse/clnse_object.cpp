/*
 * Gives address and name cleansing one interface by forwarding each step to whichever engine Init
 * created. Init deletes both engines before making one, so at most one exists and the order in
 * which the methods test them does not matter. Each step first clears the error text and then
 * copies the engine's if the step failed, so GetError speaks of the latest step only. Before Init
 * the steps return 0 or null without an error text.
 */
#include "plugins/cleanse/clnse_object.h"

#include "plugins/cleanse/engine_wrappers.h"
#include "platform/core/text.h"

COVClnseObject::COVClnseObject() : m_pError(UTLStrCreate(nullptr, 1024)), m_pValue(UTLStrCreate(nullptr, 1024)) {}

COVClnseObject::~COVClnseObject() {
    delete m_pNameEngine;
    delete m_pAddressEngine;
    UTLStrDestroy(m_pError);
    UTLStrDestroy(m_pValue);
}

int COVClnseObject::Init(const char* kind, const char* configFile, const char* configDirectory,
                         const char* engineDirectory) {
    UTLStrSet(m_pError, nullptr);
    delete m_pNameEngine;
    m_pNameEngine = nullptr;
    delete m_pAddressEngine;
    m_pAddressEngine = nullptr;
    COVEngineBase* engine = nullptr;
    int opened = 0;
    if (kind && ov::EqualsNoCase(kind, "Address")) {
        m_pAddressEngine = new COVAddressEngine;
        engine = m_pAddressEngine;
        opened = m_pAddressEngine->Open(configFile, configDirectory, engineDirectory);
    } else {
        m_pNameEngine = new COVNameEngine;
        engine = m_pNameEngine;
        opened = m_pNameEngine->Open(configFile, configDirectory, engineDirectory);
    }
    if (opened) return 1;
    // The engine is still needed here for its error text; it stays owned by this object until the
    // next Init or the destructor.
    UTLStrSet(m_pError, engine->GetErrorText());
    return 0;
}

// A step fails only when the engine returned 0 and also recorded an error code; 0 without a code
// is passed on as 1.
template <typename Engine>
int COVClnseObject::StepResult(Engine& engine, int ok) {
    if (ok || !engine.GetErrorCode()) return 1;
    UTLStrSet(m_pError, engine.GetErrorText());
    return 0;
}

int COVClnseObject::Clear() {
    UTLStrSet(m_pError, nullptr);
    if (m_pAddressEngine) return StepResult(*m_pAddressEngine, m_pAddressEngine->ClearInput());
    if (m_pNameEngine) return StepResult(*m_pNameEngine, m_pNameEngine->ClearInput());
    return 0;
}

int COVClnseObject::SetValue(const char* field, const char* value) {
    UTLStrSet(m_pError, nullptr);
    if (m_pAddressEngine) return StepResult(*m_pAddressEngine, m_pAddressEngine->SetField(field, value));
    if (m_pNameEngine) return StepResult(*m_pNameEngine, m_pNameEngine->SetField(field, value));
    return 0;
}

int COVClnseObject::DataCleanse() {
    UTLStrSet(m_pError, nullptr);
    if (m_pAddressEngine) return StepResult(*m_pAddressEngine, m_pAddressEngine->Cleanse());
    if (m_pNameEngine) return StepResult(*m_pNameEngine, m_pNameEngine->Parse());
    return 0;
}

const char* COVClnseObject::GetValue(const char* field) {
    UTLStrSet(m_pError, nullptr);
    // The two engine classes are different pointer types, so one side is cast to the base to give
    // the conditional a common type.
    COVEngineBase* engine = m_pAddressEngine ? static_cast<COVEngineBase*>(m_pAddressEngine) : m_pNameEngine;
    if (!engine) return nullptr;
    const char* answer = m_pAddressEngine ? m_pAddressEngine->GetField(field) : m_pNameEngine->GetField(field);
    // Null alone is not a failure, as a street address without lines also gives null. Only an
    // error code makes it one.
    if (!answer && engine->GetErrorCode()) {
        UTLStrSet(m_pError, engine->GetErrorText());
        return nullptr;
    }
    // Copied into this object's own buffer, so the caller does not hold a pointer into the
    // engine's. A null answer replaces the value of the call before.
    UTLStrSet(m_pValue, answer);
    return UTLStrGetText(m_pValue, 0);
}

const char* COVClnseObject::GetError() const { return UTLStrGetText(m_pError, 0); }
