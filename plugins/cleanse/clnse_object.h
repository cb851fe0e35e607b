// COVClnseObject: cleanses one record's address or name through the outside engines. Init once
// with the kind ("Address" for the address engine, anything else for the name engine); then per
// record Clear, SetValue for each input field, DataCleanse, GetValue for each output field, all by
// engine field name. Results are 1 (success) or 0; texts point into the object's buffers until
// the next call, null for no text.
#pragma once
#include "plugins/cleanse/utlstr.h"

class COVAddressEngine;
class COVNameEngine;

class COVClnseObject {
public:
    COVClnseObject();
    virtual ~COVClnseObject();
    COVClnseObject(const COVClnseObject&) = delete;
    COVClnseObject& operator=(const COVClnseObject&) = delete;

    int Init(const char* kind, const char* configFile, const char* configDirectory, const char* engineDirectory);
    int Clear();
    int SetValue(const char* field, const char* value);
    int DataCleanse();
    const char* GetValue(const char* field);
    // The last error text, null when the last operation recorded none.
    const char* GetError() const;

private:
    // Copies the engine's error text when it recorded an error code; the result of a step.
    template <typename Engine>
    int StepResult(Engine& engine, int ok);

    UTLString* m_pError = nullptr;
    UTLString* m_pValue = nullptr;
    COVNameEngine* m_pNameEngine = nullptr;
    COVAddressEngine* m_pAddressEngine = nullptr;
};
