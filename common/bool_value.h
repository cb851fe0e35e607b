// The three-valued boolean (null, true, false): the outcome of every comparison and of AND and
// OR. Its canonical and display texts are "Y" and "N"; a null boolean has the empty text.
#pragma once
#include "common/datum.h"

class COVBool : public COVDatum {
    OV_DECLARE_DYNCREATE(COVBool)
public:
    COVBool();
    COVBool(const COVBool& other);
    COVBool& operator=(const COVBool& other);

    operator int() const { return m_bValue; }
    // Any non-zero value counts as true and is kept as given.
    COVBool& operator=(int v);
    COVBool& operator=(double v);
    COVBool& operator=(const char* text);

    uint16_t Assign(const COVDatum& source) override;
    int CanAssign(const COVDatum& source) const override;
    int Compare(const COVDatum& other, int ignoreCase = 0) const override;
    void GetAsString(std::string& text) const override;
    uint16_t GetDataType() const override;
    void Init(int fromConstructor) override;
    // AND and OR with null as unknown; comparisons through COVDatum.
    uint16_t Operate(uint16_t op, const COVDatum& right, std::unique_ptr<COVDatum>& result,
                     int ignoreCase = 0, int divideByZeroGivesZero = 0) override;
    // Null for a null or empty text, else true exactly when the text begins with "Y" or "y".
    uint16_t SetAsString(const char* text) override;

private:
    int m_bValue = 0;
};
