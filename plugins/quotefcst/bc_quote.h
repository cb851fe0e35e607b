// COVBCQuote, the component of quotes. "Quote" makes a quote from the current opportunity's
// products, "UpdateOppty" writes a quote's items back into its opportunity's products, "Verify"
// checks a quote against its price list and its solutions' configurations and reprices its
// items. The user sees the quotes of the view mode's positions; a new quote re-picks its price
// list. COVUndoQuoteAuto undoes and redoes a made quote.
#pragma once
#include <cstdint>
#include <string>

#include "objmgr/buscomp/undo.h"
#include "plugins/appbase/bc_base.h"

class COVBCQuote : public COVBCBase {
    OV_DECLARE_DYNCREATE(COVBCQuote)

public:
    COVBCQuote() = default;

protected:
    ~COVBCQuote() override = default;

public:
    // --- Overrides, in the order of their slots ----------------------------------------------------
    int CanInvokeMethod(const char* name) override;
    // Outside administration mode.
    int IsPositionDependent() override;
    // The price list re-picked from the value the new record received.
    uint16_t OnNewRecord(int before) override;

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    void RegInternalFields() override;
    // "Quote" components: the view mode's positions as the named search "Visibility Rules".
    uint16_t SqlSetViewMode(uint16_t mode) override;

public:
    // A new quote for the current opportunity, its items made from the opportunity's products
    // (products, then services, notes left out) and priced; one undo action.
    uint16_t Quote();
    // The quote's items written into the opportunity's products; products of this quote that no
    // item matches any more are deleted.
    uint16_t UpdateOppty();
    // The quote's findings: errors and warnings are emptied first; configuration messages are
    // appended to. 0 with the findings unless an operation fails or the pause key stops it.
    uint16_t Verify(CStringArray& errors, CStringArray& warnings, CStringArray& configMessages);

private:
    uint16_t VerifyQuote(CStringArray& errors, CStringArray& warnings, CStringArray& configMessages,
                         COVBusComp*& items);
    uint16_t VerifySolutions(CStringArray& configMessages);
    uint16_t Set(const std::string& field, const std::string& value) {
        return SetFieldValue(field.c_str(), value.c_str(), 0, 0);
    }
    uint16_t SqlValue(const std::string& field, std::string& value);
    bool HasRecord() const { return m_nActiveRow >= 0 && m_nActiveRow < GetNumCachedRows(); }
    // Whether the pause key was pressed since the last ask.
    bool PausePressed() const;
};

// The undo action of a made quote: undone as an insert, redone by making the quote again with
// the row id of the one undone.
class COVUndoQuoteAuto : public COVUndoInsert {
    OV_DECLARE_DYNCREATE(COVUndoQuoteAuto)

public:
    COVUndoQuoteAuto() = default;
    explicit COVUndoQuoteAuto(COVBCQuote* quote) : COVUndoInsert(quote, 1, 0) {}
    uint16_t Redo() override;
};
