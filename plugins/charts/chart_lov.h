// The lists of values of list-of-values chart axes: made once per specification from a business
// component of the view's business object and kept for the process, each value with its ordinal.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

class COVBusObj;
class COVChAxisInfo;
class COVObjectBase;

class Lov {
public:
    std::vector<std::string> m_values;    // in reading order
    std::map<std::string, int> m_ordinals;  // value -> the record's position when read

    // The specification "component,value field[,search[,sort...]]": the list is made from
    // busObj's component when it is not cached yet. language is the session's (empty: none).
    // 1 when the list is available; 0 with the failure on errors' stack (nothing cached). The
    // component's search and sort specifications are set back on every path.
    static int MakeLov(const std::string& spec, COVBusObj* busObj, const std::string& language, COVObjectBase& errors);
    static const Lov* GetLov(const std::string& spec);
    static int GetLovSize(const std::string& spec);
    static int GetLovVal(const std::string& spec, const std::string& text);
    static int GetLovString(const std::string& spec, int ordinal, std::string& text);
    // The position of the longest value (the first of equal lengths); 0 for fewer than two.
    static int GetLovValLongestString(const std::string& spec);
    // On a list-of-values axis with a non-empty list: keys and index become every list value
    // in list order.
    static void LovForeplay(const COVChAxisInfo& axis, std::vector<std::string>& keys, std::map<std::string, int>& index);
    static void NoMoreLov();
    // The specification's parts: name, value field, search, sort (the rest, joined again).
    static bool SplitSpec(const std::string& spec, std::string& name, std::string& field, std::string& search,
                          std::string& sort);

private:
    static std::map<std::string, std::unique_ptr<Lov>>& Lovers();
};
