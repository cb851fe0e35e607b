// Root of the system's own classes: every object carries an error stack (an ordered list of
// messages, each a message number with its formatted text, and a nestable lock) and reaches the
// localized texts by number.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

using CStringArray = std::vector<std::string>;

class COVObjectBase : public ov::Object {
    OV_DECLARE_DYNCREATE(COVObjectBase)
public:
    COVObjectBase();
    COVObjectBase(const COVObjectBase&) = delete;
    COVObjectBase& operator=(const COVObjectBase&) = delete;
    ~COVObjectBase() override;

    // Non-zero with target set when this object's error operations go to another object.
    virtual int GetMTErrorObj(COVObjectBase*& target);
    // 1 for routine outcomes that are not echoed to diagnostic output.
    virtual int SuppressErrorOutput(uint16_t number);

    void SetErrorMsg(uint16_t number, const CStringArray& parameters, COVObjectBase* source = nullptr);
    void SetErrorMsg(uint16_t number, const char* parameter = nullptr, COVObjectBase* source = nullptr);
    void AddErrorMsg(uint16_t number, const char* text, int append);
    void AddErrorMsg(uint16_t number, const CStringArray& parameters, COVObjectBase* source, int append);
    void AddErrorMsg(uint16_t number, const char* parameter, COVObjectBase* source, int append);
    void ClearErrorMsg();
    void CopyErrorMsg(COVObjectBase* source);
    uint16_t GetErrorCode();
    int GetErrorMsg(uint16_t index, uint16_t& number, std::string& text, int& more);
    int HasErrorMsg();
    void LockErrorMsg();
    void UnLockErrorMsg();

    const std::string& GetLocalString(uint16_t id) const;
    int IsLocalString(const char* text, uint16_t id) const;

    // Sets number with its parameters and returns it, the common tail of a failing operation.
    uint16_t Fail(uint16_t number, const CStringArray& parameters = {});

protected:
    // Nothing on this object's own stack: ClearErrorMsg would change nothing here.
    bool IsErrorStackEmpty() const {
        return !m_pNext && !m_pLast && m_nMsgNum == 0 && m_nUsed == 0 && m_strMsgText.empty();
    }

private:
    void DoSetErrorMsg(uint16_t number, const CStringArray* parameters, const char* parameter,
                       COVObjectBase* source);
    COVObjectBase* TakeEntry();
    void ResetChain();
    // The object whose stack this object's error operations reach.
    COVObjectBase* ErrorHolder();

    uint16_t m_nMsgNum = 0;
    int32_t m_nLockCount = 0;
    std::string m_strMsgText;
    // The chain behind the first message is made of the first m_nUsed entries of the pool: they
    // join it one at a time and leave it all together.
    std::vector<std::unique_ptr<COVObjectBase>> m_pool;
    size_t m_nUsed = 0;
    COVObjectBase* m_pNext = nullptr;
    COVObjectBase* m_pLast = nullptr;
};

// The formatted text of message number: its loaded text with %1..%n replaced in passes, or the
// fallback "Unable to load message 0x..." with one line per parameter. maxParameters limits the
// passes (the error stack stops at 8).
std::string OVFormatMessage(uint16_t number, const CStringArray& parameters, size_t maxParameters);

// The key a duplicate (message 27346) names: the names of its fields, joined by the list
// separator (text 20651).
std::string OVDuplicateKeyNames(const CStringArray& fieldNames);
