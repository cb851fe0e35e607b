#include "common/udf_applet.h"

#include <string_view>

#include "platform/core/text.h"

namespace {

struct Word {
    std::string_view text;
    int value;
};

constexpr Word kFieldTypes[] = {
    {"TextBox", OV_FIELD_TEXTBOX},     {"Label", OV_FIELD_LABEL},
    {"ListControl", OV_FIELD_LIST},    {"PushButton", OV_FIELD_PUSHBUTTON},
    {"CheckBox", OV_FIELD_CHECKBOX},   {"ComboBox", OV_FIELD_COMBOBOX},
    {"Group", OV_FIELD_GROUP},         {"TreeControl", OV_FIELD_TREE},
    {"ImageControl", OV_FIELD_IMAGE},  {"ActiveXControl", OV_FIELD_ACTIVEX},
};

constexpr Word kJustifications[] = {{"Left", 0}, {"Center", 1}, {"Right", 2}};

template <size_t N>
int Lookup(const Word (&words)[N], const std::string& text, int def) {
    for (const Word& w : words)
        if (ov::EqualsNoCase(text, w.text)) return w.value;
    return def;
}

}  // namespace

void COVUdfField::SetFieldType(const std::string& text) { m_type = Lookup(kFieldTypes, text, OV_FIELD_OTHER); }

void COVUdfField::SetJustification(const std::string& text) { m_justification = Lookup(kJustifications, text, 0); }

void COVTreeNodeDef::Compact() {
    for (size_t i = 0; i < m_children.size();) {
        if (m_children[i]) {
            m_children[i]->Compact();
            ++i;
        } else {
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

int COVTreeNodeDef::EnumChildren(int first, COVTreeNodeDef*& child, int& position) const {
    position = first ? 0 : position + 1;
    if (position < 0 || static_cast<size_t>(position) >= m_children.size()) return 0;
    child = m_children[static_cast<size_t>(position)].get();
    return 1;
}

COVUdfFrame::~COVUdfFrame() {
    CleanList(0);
    m_chart.reset();
    m_methodMenu.reset();
    ReleaseDrilldowns();
}

void COVUdfFrame::CleanList(int) {
    m_controls.clear();
    m_listColumns.clear();
    m_toggleApplets.clear();
}

void COVUdfFrame::ReleaseDrilldowns() { m_drilldowns.clear(); }

COVPickMapDef::COVPickMapDef(const COVPickMapDef* other) {
    if (!other) return;
    m_constrain = other->m_constrain;
    m_pmFlag4 = other->m_pmFlag4;
    m_field = other->m_field;
    m_pickField = other->m_pickField;
    m_updOnlyIfNull = other->m_updOnlyIfNull;
}
