// COVBCQuoteSolution, the component of a quote's configured products. A solution names a model
// file of the product configurator; "Configure" runs the configurator on the solution's items
// and writes back what it changed, or only checks them. A configured solution's items are copied
// and deleted with it.
#pragma once
#include <cstdint>
#include <string>

#include "plugins/appbase/bc_base.h"

class COVBusObj;

class COVBCQuoteSolution : public COVBCBase {
    OV_DECLARE_DYNCREATE(COVBCQuoteSolution)

public:
    COVBCQuoteSolution() = default;

protected:
    // Releases the product business object.
    ~COVBCQuoteSolution() override;

public:
    // --- Overrides, in the order of their slots ----------------------------------------------------
    int CanInvokeMethod(const char* name) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    void RegInternalFields() override;
    uint16_t SqlCopyRecord(COVRecord* source, COVRecord* copy, int before) override;
    uint16_t SqlDeleteRecord(COVRecord* record) override;

public:
    // Whether the current solution names a model file.
    int CanConfigure();
    // Interactive: the configurator is run and its changes written to the items, a line that
    // cannot be written becoming a message; else the configuration is only checked, one message
    // per invalid line. 0 and nothing done when "Configure" cannot be invoked.
    uint16_t Configure(int interactive, CStringArray& messages);
    // A line number as messages show it; none for an empty one.
    static std::string LineText(const std::string& lineItem, const std::string& none);

private:
    // The items of source copied onto copy, by an item component of its own.
    uint16_t CopyQuoteItems(COVRecord* source, COVRecord* copy);
    // Steps 4 to 7 of Configure; items is the item component once it was reached.
    uint16_t RunConfigurator(int interactive, CStringArray& messages, COVBusComp*& items);
    // The returned line written to the items: deleted, changed or added (on the quote of that id).
    uint16_t WriteBackLine(COVBusComp& items, const class COVModelLine& line, const std::string& quoteId);
    // A value of record (null: the current one) through the SQL object.
    uint16_t SqlValue(COVRecord* record, const std::string& field, std::string& value);
    static std::string Message(uint16_t number, const CStringArray& parameters);
    // The id of the product of that name (empty for none); a name without product fails with
    // its message on items.
    uint16_t ProductId(COVBusComp& items, const std::string& name, std::string& id);
    bool HasRecord() const { return m_nActiveRow >= 0 && m_nActiveRow < GetNumCachedRows(); }

    COVBusObj* m_pProductBO = nullptr;
    COVBusComp* m_pProductBC = nullptr;
};
