// COVBCExprTest, a test bench for the search and expression language: each record holds an
// expression, an expected value class ("Type"), an expected null flag and result, and the
// component answers read-only fields that show how the expression parses ("Test Log Expr"), the
// SQL it becomes ("Test Phys Expr"), the fields it reads, what it evaluates to on the record in
// the expected class and whether that matches ("Success"). Problems of the tested expression are
// shown in those fields, not returned as failures.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "datamgr/sql/query.h"
#include "objmgr/buscomp/bus_comp.h"

class COVBCExprTest : public COVBusComp {
    OV_DECLARE_DYNCREATE(COVBCExprTest)

public:
    COVBCExprTest();
    uint16_t OnSetFieldValue(const std::string& field) override;

protected:
    ~COVBCExprTest() override;
    uint16_t SqlFieldValue(COVRecord* record, std::string_view field, std::string& value) override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;

private:
    // Brings the state up to date with the record (null: the current one); changed tells
    // whether the expression was evaluated again.
    uint16_t Reset(int& changed, COVRecord* record);
    // The query takes its fields, records and lists from the component's SQL object.
    void Bind(COVQuery& query);
    // A stored field of the record.
    uint16_t StoredValue(COVRecord* record, const char* field, std::string& value);
    // Evaluates the parsed expression on record: the value, or null with the evaluation error.
    COVDatum* Evaluate(COVRecord* record, int& changed);
    // The value class named by text; 27467 for a name that is no value class.
    uint16_t ValueClass(const std::string& name, const ov::RuntimeClass*& cls);

    COVQuery m_query;
    std::string m_strLastExpr;
    std::string m_strLogText;
    std::string m_strPhysText;
    int m_bExprCurrent = 0;
    std::string m_strEvalError;
    const ov::RuntimeClass* m_pEvalClass = nullptr;
    const ov::RuntimeClass* m_pTypeClass = nullptr;
    std::unique_ptr<COVDatum> m_pResult;
    CMapStringToString m_mapDepValues;
};
