// The wrappers of the address-correction and name-parsing engines, used by the cleansing object
// and by the de-duplication object (which hands their parsed records to the match engine by
// handle). Every operation first resets the error state; an engine's error becomes the error code
// and the text "message. information".
#pragma once
#include "plugins/cleanse/engine_binding.h"

class COVAddressEngine : public COVEngineBase {
public:
    COVAddressEngine();
    ~COVAddressEngine() override;

    int Open(const char* configFile, const char* configDirectory, const char* engineDirectory);
    void Close();
    int SetField(const char* field, const char* value);
    // The engine's output for the field; null on an engine error.
    const char* GetField(const char* field);
    int Cleanse();
    int ClearInput();
    void* GetHandle() const { return m_hConfig; }

private:
    void FetchError();
    // "Street Address" as up to six lines; its join.
    int SetStreetAddress(const char* value);
    const char* GetStreetAddress();
    // One field read by its codes into text; false on an engine error.
    bool ReadField(const char* field, std::string& text);
    COVEngineBinding& Binding() const { return AddressEngineBinding(); }

    void* m_hConfig = nullptr;
    UTLString* m_pOutput = nullptr;
    int m_nLineCount = 0;
};

class COVNameEngine : public COVEngineBase {
public:
    COVNameEngine();
    ~COVNameEngine() override;

    int Open(const char* configFile, const char* configDirectory, const char* engineDirectory);
    void Close();
    // An empty value is not given to the engine: the field reads as null afterwards.
    int SetField(const char* field, const char* value);
    const char* GetField(const char* field);
    // Warning 103 still counts as success (its code and text stay recorded).
    int Parse();
    int ClearInput();
    void* GetHandle() const { return m_hConfig; }

private:
    void FetchError();
    COVEngineBinding& Binding() const { return NameEngineBinding(); }

    void* m_hConfig = nullptr;
    UTLString* m_pOutput = nullptr;
    UTLString* m_pEmptyFields = nullptr;
};

// The name engine's warning that an unknown word was met.
inline constexpr int kNameEngineWarning = 103;

// The codes of an address field: its line code and its component code (0 without one).
struct OVAddressFieldCodes {
    int line;
    int component;
};
OVAddressFieldCodes OVAddressCodes(const char* field);
// The codes of a name field: the input code and the output item (0 for a field outside the table).
struct OVNameFieldCodes {
    int input;
    long item;
};
OVNameFieldCodes OVNameCodes(const char* field);
