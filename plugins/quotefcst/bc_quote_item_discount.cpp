// The volume discount of a quote item from the tiers of its price-list item's discount. Tiered:
// every tier below the quantity discounts its own units at its own percentage (a gap between
// tiers at the percentage below it), and the sum is kept per unit. Per tier: the one tier that
// holds the quantity gives its percentage. Either way the next tier is suggested with the
// quantity still needed to reach it.
#include "plugins/quotefcst/bc_quote_item.h"

#include <optional>

#include "common/number_value.h"
#include "common/string_utils.h"
#include "objmgr/buscomp/bc_guards.h"
#include "objmgr/busobj/bus_obj.h"
#include "plugins/quotefcst/quote_strings.h"
#include "platform/core/text.h"

namespace {

using omguard::ErrorLock;

constexpr const char* kMinQty = "Minimum Quantity";
constexpr const char* kMaxQty = "Maximum Quantity";
constexpr const char* kPercent = "Discount Percent";

// A quantity as the discount reads it: only a plain decimal text is a number, so an empty or
// any other text counts as 0 and no text of a record reaches the tier search but the number's.
COVNumber QuantityOf(const std::string& text) {
    COVNumber number;
    const std::string trimmed(ov::Trim(text));
    if (!trimmed.empty() && OVIsDecimalText(trimmed)) number.SetAsString(trimmed.c_str());
    return number;
}

// One tier row's bounds and percentage; a null maximum is open upward.
struct Tier {
    double min = 0;
    std::optional<double> max;
    double fraction = 0;
};

uint16_t ReadNumber(COVBusComp& tiers, const char* field, std::optional<double>& value) {
    std::string text;
    if (uint16_t status = tiers.FieldValue(field, text)) return status;
    COVNumber number;
    number.SetAsString(text.c_str());
    value.reset();
    if (!number.IsNull()) value = static_cast<double>(number);
    return 0;
}

uint16_t ReadTier(COVBusComp& tiers, Tier& tier, bool withFraction) {
    std::optional<double> min, percent;
    if (uint16_t status = ReadNumber(tiers, kMinQty, min)) return status;
    if (uint16_t status = ReadNumber(tiers, kMaxQty, tier.max)) return status;
    tier.min = min.value_or(0);
    if (withFraction) {
        if (uint16_t status = ReadNumber(tiers, kPercent, percent)) return status;
        tier.fraction = percent.value_or(0) / 100;
    }
    return 0;
}

}  // namespace

uint16_t COVBCQuoteItem::UpdateVolDiscount() {
    const uint16_t status = ApplyVolDiscount();
    if (status) {
        ErrorLock lock(*this);
        ClearPrice(0, 0, 1);
    }
    for (const char* field : {"Discount Amount", "Discount Percent", "Unit Price"}) NotifyNewData(field);
    return status;
}

uint16_t COVBCQuoteItem::ApplyVolDiscount() {
    std::string discountId;
    if (uint16_t status = SqlValue("Volume Discount Id", discountId)) return status;
    if (discountId.empty()) return 0;
    AddQuotes(discountId, '"');
    std::string search = "[Volume Discount Id] = " + discountId;

    std::string method, tieredMethod;
    if (uint16_t status = SqlValue("Volume Discount Method", method)) return status;
    if (uint16_t status = LovValue(kQITieredCode, kQIDiscountMethodType, tieredMethod)) return status;
    const bool tiered = method == tieredMethod;

    if (!tiered) {
        // The tier applied last still holds the quantity: nothing changes.
        std::string quantity, min, max;
        if (uint16_t status = SqlValue("Quantity", quantity)) return status;
        if (uint16_t status = SqlValue("Volume Discount Min Qty", min)) return status;
        if (uint16_t status = SqlValue("Volume Discount Max Qty", max)) return status;
        const double q = QuantityOf(quantity);
        COVNumber low, high;
        low.SetAsString(min.c_str());
        high.SetAsString(max.c_str());
        if (!low.IsNull() && low <= q && (high.IsNull() || high >= q)) return 0;
    }

    if (uint16_t status = ClearPrice(0, 0, 1)) return status;
    COVBusComp* tiers = nullptr;
    if (uint16_t status = m_pBusObj->GetBusComp(kQIVolDiscountItemBC, tiers)) return SetStatus(status, m_pBusObj);
    std::string quantityText;
    if (uint16_t status = SqlValue(OVSTR_QI_QUANTITY, quantityText)) return status;
    const COVNumber quantity = QuantityOf(quantityText);
    const double q = quantity;

    if (!tiered) {
        // The tier holding q, every tier above it and every tier without a maximum.
        const std::string n = COVNumber(q).GetString();
        search += " AND ((    [Minimum Quantity] <= " + n;
        search += "       AND [Maximum Quantity] >= " + n;
        search += "      ) OR [Minimum Quantity] > " + n;
        search += "        OR [Maximum Quantity] IS NULL)";
    }
    uint16_t status = tiers->SetSearchSpec(search);
    if (!status) status = tiers->SetSortSpec("Minimum Quantity (ASCENDING)", 0);
    if (!status) status = tiers->Execute(0, 0, 0);
    if (!status) status = tiers->Home();
    if (IsEndOfRows(status)) return SetStatus(0, nullptr);
    if (status) return SetStatus(status, tiers);

    double covered = 0;
    if (q == 0) return SuggestUpsell(*tiers, covered, q, tiered);

    if (!tiered) {
        Tier tier;
        if (uint16_t read = ReadTier(*tiers, tier, false)) return SetStatus(read, tiers);
        if (tier.min > q) return SuggestUpsell(*tiers, covered, q, tiered);
        std::string tierId, percent;
        if (uint16_t read = tiers->GetIdValue(tierId)) return SetStatus(read, tiers);
        if (uint16_t read = tiers->FieldValue(kPercent, percent)) return SetStatus(read, tiers);
        if (uint16_t set = Set("Volume Discount Item Id", tierId)) return set;
        if (uint16_t set = SqlSet("Discount Percent", percent)) return set;
        if (uint16_t set = SqlSet("Discount Amount", "")) return set;
        if (uint16_t set = SqlSet("Unit Price", "")) return set;
        if (!tier.max) return 0;
        covered = *tier.max;
        const uint16_t moved = tiers->NextRecord();
        if (moved && !IsEndOfRows(moved)) return SetStatus(moved, tiers);
        return SuggestUpsell(*tiers, covered, q, tiered);
    }

    // Tiered: each tier below q discounts its own units; the first tier that counts starts at
    // unit 1, and the units of a gap take the percentage of the tier below the gap.
    COVCurrency price;
    if (uint16_t read = SqlCurrency(GetLocalString(OVSTR_QI_BASE_PRICE), price)) return read;
    COVCurrency total;
    double previous = 0;
    Tier tier;
    for (;;) {
        if (uint16_t read = ReadTier(*tiers, tier, true)) return SetStatus(read, tiers);
        if (covered > 0 && tier.min > covered + 1) {
            if (tier.min > q) {
                total += price * (previous * (q - covered));
                // The walk stops on the tier below the gap.
                if (uint16_t moved = tiers->PriorRecord()) return SetStatus(moved, tiers);
                if (uint16_t read = ReadTier(*tiers, tier, false)) return SetStatus(read, tiers);
                break;
            }
            total += price * (previous * (tier.min - covered - 1));
            covered = tier.min - 1;
        }
        bool skip = false;
        if (covered > 0 && tier.min <= covered + 1) {
            if (tier.max && *tier.max <= covered)
                skip = true;
            else if (tier.min <= covered)
                tier.min = covered + 1;
        }
        if (!skip) {
            if (tier.min > q) break;
            if (!tier.max || *tier.max >= q) {
                total += price * (tier.fraction * (q - covered));
                break;
            }
            total += price * (tier.fraction * (*tier.max - covered));
            covered = *tier.max;
        }
        previous = tier.fraction;
        const uint16_t moved = tiers->NextRecord();
        if (IsEndOfRows(moved)) break;
        if (moved) return SetStatus(moved, tiers);
    }
    if (total.IsNull()) return SuggestUpsell(*tiers, covered, q, tiered);
    std::string tierId;
    if (uint16_t read = tiers->GetIdValue(tierId)) return SetStatus(read, tiers);
    if (uint16_t set = Set("Volume Discount Item Id", tierId)) return set;
    total /= q;
    if (uint16_t set = SqlSet("Discount Amount", total.GetString())) return set;
    if (uint16_t set = SqlSet(kPercent, "")) return set;
    if (uint16_t set = SqlSet("Unit Price", "")) return set;
    if (!tier.max) return 0;
    covered = *tier.max;
    tiers->NextRecord();
    return SuggestUpsell(*tiers, covered, q, tiered);
}

uint16_t COVBCQuoteItem::SuggestUpsell(COVBusComp& tiers, double covered, double quantity, bool tiered) {
    uint16_t row = 0;
    tiers.GetActiveRow(row);
    if (row >= tiers.GetNumCachedRows()) return SetStatus(0, nullptr);
    for (;;) {
        Tier tier;
        if (uint16_t read = ReadTier(tiers, tier, false)) return SetStatus(read, &tiers);
        if (!tier.max || *tier.max > covered) {
            if (tier.min <= covered) tier.min = covered + 1;
            std::string tierId, percent, needed;
            if (uint16_t read = tiers.GetIdValue(tierId)) return SetStatus(read, &tiers);
            if (uint16_t read = tiers.FieldValue(kPercent, percent)) return SetStatus(read, &tiers);
            if (uint16_t set = Set("Volume Upsell Item Id", tierId)) return set;
            COVNumber(tier.min - quantity).GetAsFormattedString(needed, nullptr);
            std::string message;
            ovwsprintf(tiered ? OVMSG_QI_UPSELL_TIERED : OVMSG_QI_UPSELL_PER_TIER, CStringArray{needed, percent}, message);
            return SetFieldValue("Volume Upsell Message", message.c_str(), 1, 0);
        }
        const uint16_t moved = tiers.NextRecord();
        if (IsEndOfRows(moved)) return SetStatus(0, nullptr);
        if (moved) return SetStatus(moved, &tiers);
    }
}
