// COVMatchEngine, the wrapper of the record-matching engine: a key per record built from the
// address and name engines' parsed records (handed over by handle), and the comparison of the two
// keys in the configuration's rule session (score from its decision information) or automatic
// session (score 0). Every operation starts with the error state reset. The binding is kept once
// made, for the rest of the process.
#pragma once
#include "plugins/cleanse/engine_binding.h"

class COVMatchEngine : public COVEngineBase {
public:
    COVMatchEngine();
    ~COVMatchEngine() override;

    // Fails (0) when the library cannot be bound, the engine does not start, or the configuration,
    // its key pair, keys or a session cannot be had.
    int Open(const char* configFile, const char* configDirectory, const char* engineDirectory);
    void Close();
    // Record 0: both keys; 1 or 2: that one.
    int ClearKeys(int record);
    int SetAddressData(int record, void* addressHandle);
    int SetNameData(int record, void* nameHandle);
    int Compare(int& duplicate);
    int SetKeyField(int record, const char* field, const char* value);
    const char* GetScore();
    const char* GetInfo() const { return UTLStrGetText(m_pInfo, 0); }

private:
    void FetchError();
    // The record's key receives an address or name engine's parsed record (the entry in slot).
    int SetEngineData(int record, void* engineHandle, int slot);
    void* Key(int record) const { return record == 2 ? m_hKey2 : m_hKey1; }

    void* m_hInstance = nullptr;
    void* m_hConfig = nullptr;
    void* m_hKeyPair = nullptr;
    void* m_hKey1 = nullptr;
    void* m_hKey2 = nullptr;
    void* m_hAutoSession = nullptr;
    void* m_hRuleSession = nullptr;
    UTLString* m_pScoreText = nullptr;
    int m_nScore = 0;
    UTLString* m_pInfo = nullptr;
    bool m_bBound = false;
};
