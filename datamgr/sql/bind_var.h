// The values a statement passes as bind variables, each with the placeholder text written into
// the statement for it and the SQL field it belongs to (if any), in placeholder order. A value
// bound as secret (a password, the value of a secret field) is shown masked wherever statements
// are traced.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVSqlField;

// What a trace shows in place of a secret value.
inline constexpr std::string_view kOVSecretValueMask = "********";

class COVBindVar : public COVObject {
public:
    COVBindVar(std::string value, COVSqlField* field, std::string placeholder, bool secret = false);

    // The value as a trace may show it: the mask for a secret value.
    std::string_view GetTraceValue() const { return m_bSecret ? kOVSecretValueMask : std::string_view(m_strValue); }

    std::string m_strPlaceholder;
    COVSqlField* m_pField;
    std::string m_strValue;
    // Set by whoever binds a password or the value of a secret field.
    bool m_bSecret;
};

class COVBindVarArray : public COVObject {
public:
    COVBindVarArray();
    ~COVBindVarArray() override;
    COVBindVarArray(const COVBindVarArray&) = delete;
    COVBindVarArray& operator=(const COVBindVarArray&) = delete;

    void AddBindVar(const std::string& value, COVSqlField* field, const std::string& placeholder, bool secret = false);
    // Empties this array and appends a copy of every entry of other (nothing for null).
    void Copy(const COVBindVarArray* other);
    void Empty();
    // restart != 0 starts at the first entry, otherwise moves to the next; non-zero while one is
    // returned.
    int EnumBindVars(int restart, COVBindVar*& bindVar);
    // Nothing for an index beyond the end.
    void RemoveBindVar(int index);
    // The entries from index on are secret.
    void MarkSecretFrom(int index);
    int GetNumBindVars() const { return m_nUsed; }
    // The entry at index, or null.
    const COVBindVar* GetBindVar(int index) const;

private:
    int GetKept() const { return static_cast<int>(m_arrBindVars.size()); }
    // Entries past m_nUsed are kept, with their strings' room, for the next values added.
    std::vector<std::unique_ptr<COVBindVar>> m_arrBindVars;
    int m_nUsed = 0;
    int m_nEnumPos = -1;
};
