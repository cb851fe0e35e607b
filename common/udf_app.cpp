#include "common/udf_app.h"

#include <iterator>

COVUdfView::~COVUdfView() { CleanList(); }

void COVUdfView::CleanList() {
    for (auto& rect : m_appletRects) rect.reset();
}

int COVUdfView::EnumFrames(int first, std::string& name, OVRect& rect, int& position) const {
    position = first ? 0 : position + 1;
    if (position < 0 || static_cast<size_t>(position) >= m_appletNames.size()) return 0;
    const auto index = static_cast<size_t>(position);
    name = m_appletNames[index];
    if (index < m_appletRects.size() && m_appletRects[index]) rect = *m_appletRects[index];
    return 1;
}

int COVBitmapCategoryDef::GetBitmapDef(const std::string& name, COVBitmapDef*& def) const {
    def = nullptr;
    if (name.empty()) return 0;
    auto it = m_bitmaps.find(name);
    if (it == m_bitmaps.end() || !it->second) return 0;
    def = it->second.get();
    return 1;
}

int COVBitmapCategoryDef::EnumBitmapDefs(int first, COVBitmapDef*& def, size_t& position) const {
    def = nullptr;
    if (first) position = 0;
    if (position >= m_bitmaps.size()) return 0;
    auto it = std::next(m_bitmaps.begin(), static_cast<std::ptrdiff_t>(position));
    ++position;
    if (!it->second) return 0;
    def = it->second.get();
    return 1;
}
