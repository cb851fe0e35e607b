// COVDeDupObject: whether two records describe the same person or firm. Init once; then per
// comparison BeginSetValue1, SetValue1 per field, EndSetValue1, the same for record 2, then
// IsDuplicate (GetScore, GetInfo). Record 1 may stay described while several records 2 are
// compared with it. Address fields go to the address engine ("ACE.CFG"), every other field to the
// name engine ("TN.CFG"); both open on first use and their parsed records become the match keys.
#pragma once
#include "plugins/cleanse/utlstr.h"

class COVAddressEngine;
class COVNameEngine;
class COVMatchEngine;

class COVDeDupObject {
public:
    COVDeDupObject();
    virtual ~COVDeDupObject();
    COVDeDupObject(const COVDeDupObject&) = delete;
    COVDeDupObject& operator=(const COVDeDupObject&) = delete;

    int Init(const char* configFile, const char* configDirectory, const char* engineDirectory);
    int BeginSetValue1() { return BeginSetValue(1); }
    int BeginSetValue2() { return BeginSetValue(2); }
    int SetValue1(const char* field, const char* value) { return SetValue(1, field, value); }
    int SetValue2(const char* field, const char* value) { return SetValue(2, field, value); }
    int EndSetValue1() { return EndSetValue(1); }
    int EndSetValue2() { return EndSetValue(2); }
    int IsDuplicate();
    const char* GetScore();
    const char* GetInfo() const;
    const char* GetError() const { return UTLStrGetText(m_pError, 0); }
    int DeDuplicate() { return 1; }

    // Whether the field goes to the address engine.
    static bool IsAddressField(const char* field);

private:
    int BeginSetValue(int record);
    int SetValue(int record, const char* field, const char* value);
    int EndSetValue(int record);
    // The engine for the field, opened on first use; null (error text copied) when it cannot be.
    template <typename Engine>
    Engine* OpenedEngine(Engine*& engine, const char* configFile);
    void CopyError(const char* text) { UTLStrSet(m_pError, text); }

    COVNameEngine* m_pNameEngine = nullptr;
    COVAddressEngine* m_pAddressEngine = nullptr;
    COVMatchEngine* m_pMatchEngine = nullptr;
    UTLString* m_pError = nullptr;
    UTLString* m_pConfigDirectory = nullptr;
    UTLString* m_pEngineDirectory = nullptr;
};
