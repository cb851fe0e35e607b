// Feeds arbitrary bytes to the search-specification reader. The first byte picks how the rest
// is read: as a whole specification, as the query-by-example value of a text, number or date
// field (in locale mode or not), or as a field expression. Whatever parses must give its normal
// text form, and that text must parse again.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DOV_FUZZ=ON
//   ninja -C build-fuzz query_fuzz cmnrespack_ENU
//   build-fuzz/bin/query_fuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/datum.h"
#include "datamgr/sql/query.h"

namespace {

COVQueryFieldTable& Fields() {
    static COVQueryFieldTable table("Contact");
    static const bool filled = [] {
        for (const char* name : {"A", "B", "Account Name"}) table.Add(name, DTYPE_TEXT);
        table.Add("N", DTYPE_NUMBER);
        table.Add("Dt", DTYPE_DATE);
        table.Add("Ts", DTYPE_DATETIME);
        table.Add("Tm", DTYPE_TIME);
        table.Add("F", DTYPE_TEXT).m_bCaseInsensitive = 1;
        table.Add("Upper", DTYPE_TEXT).m_nCaseRule = COVQueryPlainField::kUpper;
        table.Add("M", DTYPE_NUMBER).m_strMvLink = "Orders";
        return true;
    }();
    (void)filled;
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 8;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    COVQueryFieldTable& fields = Fields();
    COVQuery query;
    query.SetFieldResolver(&fields);
    static const char* const kValueFields[] = {"A", "F", "Upper", "N", "Dt", "Tm"};
    uint16_t status = 0;
    if (mode == 0 || mode == 7) {
        status = query.Parse(text);
    } else if (mode == 6) {
        status = query.ParseFieldExpr(fields.FindField("N"), text);
    } else {
        auto* field = static_cast<COVQueryPlainField*>(fields.FindField(kValueFields[(data[0] / 8) % 6]));
        (mode % 2 ? field->m_strQbeSpec : field->m_strExprSpec) = text;
        status = query.AddSearchSpec(field);
        field->m_strQbeSpec.clear();
        field->m_strExprSpec.clear();
    }
    if (status) {
        if (!query.IsEmpty() || query.GetRoot()) __builtin_trap();
        return 0;
    }
    if (!query.GetRoot()) return 0;
    std::string normal;
    if (query.GetQueryText(normal)) __builtin_trap();
    (void)query.CanBeQBE();
    (void)query.UsesTable("OV_CONTACT");
    CStringArray names;
    (void)query.GetSimpleSearchFields(names);
    // The names of the current field mean something only while a field is parsed for.
    if (normal.find("[**Value**]") != std::string::npos || normal.find("[**OldValue**]") != std::string::npos)
        return 0;
    COVQuery again;
    again.SetFieldResolver(&fields);
    if (again.Parse(normal)) {
        std::fprintf(stderr, "query_fuzz: the normal form does not read back: %s\n", normal.c_str());
        __builtin_trap();
    }
    return 0;
}
