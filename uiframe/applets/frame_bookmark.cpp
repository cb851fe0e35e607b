/*
 * Records which control of an applet had the field focus, carries that record through property
 * sets and archives, and puts the focus back later. CreateBookmark fills the record from the live
 * applet, and GotoBookmark acts on it only when the active flag is set. CreateBookmark leaves that
 * flag at 0, so whoever holds the bookmark must set it in between. The property set form finds
 * values by key, while the archive form depends on the order of writes and reads.
 */
#include "uiframe/applets/frame_bookmark.h"

#include "common/property_set.h"
#include "platform/core/archive.h"
#include "platform/ui/window.h"
#include "uiframe/applets/applet_host.h"
#include "uiframe/applets/field_item.h"
#include "uiframe/applets/frame.h"
#include "uiframe/shell/stored_sets.h"

OV_IMPLEMENT_SERIAL(COVFrameBookmark, ov::Object, 0)

namespace {

constexpr uint16_t kFrameBookmarkSchema = 0;
constexpr const char* kActiveFieldItemName = "activeFieldItemName";
constexpr const char* kActiveFieldItemType = "activeFieldItemType";
constexpr const char* kIsActive = "bIsActive";
constexpr const char* kFrameName = "frameName";

}  // namespace

COVFrameBookmark::COVFrameBookmark() = default;
COVFrameBookmark::~COVFrameBookmark() = default;

std::unique_ptr<COVPropertySet> COVFrameBookmark::GetAsPropertySet(const char* name) const {
    auto set = std::make_unique<COVPropertySet>(name);
    set->AddProperty(kActiveFieldItemName, m_strActiveFieldItemName.c_str());
    OVAddDecimal(*set, kActiveFieldItemType, m_nActiveFieldItemType);
    OVAddDecimal(*set, kIsActive, m_bIsActive);
    set->AddProperty(kFrameName, m_strFrameName.c_str());
    return set;
}

void COVFrameBookmark::SetAsPropertySet(const COVPropertySet* set) {
    if (!set) return;
    m_strActiveFieldItemName = OVSetText(*set, kActiveFieldItemName);
    m_nActiveFieldItemType = OVSetDecimal(*set, kActiveFieldItemType);
    m_bIsActive = OVSetDecimal(*set, kIsActive);
    m_strFrameName = OVSetText(*set, kFrameName);
}

// The two branches must keep the same order and widths: schema word, frame name, item name, then
// two 32-bit numbers. Nothing in the stream names a value, so a swapped pair would load into the
// wrong members.
void COVFrameBookmark::Serialize(ov::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteWord(kFrameBookmarkSchema);
        ar.WriteString(m_strFrameName);
        ar.WriteString(m_strActiveFieldItemName);
        ar.WriteInt32(m_nActiveFieldItemType);
        ar.WriteInt32(m_bIsActive);
        return;
    }
    ar.ReadWord();  // the class tag carries the schema
    std::string frameName = ar.ReadString();
    std::string itemName = ar.ReadString();
    const int itemType = ar.ReadInt32();
    const int isActive = ar.ReadInt32();
    // All values go through locals first, so a failed or short read leaves the bookmark as it was.
    if (!ar.ok()) return;
    m_strFrameName = std::move(frameName);
    m_strActiveFieldItemName = std::move(itemName);
    m_nActiveFieldItemType = itemType;
    m_bIsActive = isActive;
}

// The copy constructor is deleted, so the copy is default-built and then assigned. A derived kind
// has to override this, or its clone would be a plain COVFrameBookmark without its extra state.
std::unique_ptr<COVFrameBookmark> COVFrameBookmark::Clone() const {
    auto copy = std::make_unique<COVFrameBookmark>();
    *copy = *this;
    return copy;
}

COVFrameBookmark& COVFrameBookmark::operator=(const COVFrameBookmark& other) {
    m_strActiveFieldItemName = other.m_strActiveFieldItemName;
    m_nActiveFieldItemType = other.m_nActiveFieldItemType;
    m_bIsActive = other.m_bIsActive;
    m_strFrameName = other.m_strFrameName;
    return *this;
}

int COVFrameBookmark::operator==(const COVFrameBookmark& other) const {
    return m_strActiveFieldItemName == other.m_strActiveFieldItemName &&
                   m_nActiveFieldItemType == other.m_nActiveFieldItemType && m_bIsActive == other.m_bIsActive &&
                   m_strFrameName == other.m_strFrameName
               ? 1
               : 0;
}

// --- The applet's own ----------------------------------------------------------------------

void COVFrame::CreateBookmark(std::unique_ptr<COVFrameBookmark>& bookmark) {
    // A bookmark passed in is reused, so a caller can supply a derived kind and have the common
    // part filled here.
    if (!bookmark) bookmark = std::make_unique<COVFrameBookmark>();
    bookmark->m_strActiveFieldItemName = m_pActiveItem ? m_pActiveItem->m_strControlName : std::string();
    bookmark->m_nActiveFieldItemType = m_pActiveItem ? static_cast<int>(m_pActiveItem->m_nKind) : 0;
    bookmark->m_bIsActive = 0;
    bookmark->m_strFrameName = m_strName;
}

void COVFrame::GotoBookmark(COVFrameBookmark* bookmark) {
    if (!bookmark || !bookmark->m_bIsActive) return;
    if (GetAppletHost()) GetAppletHost()->FrameHasFocus(this);
    // Only form items take the focus back; for other kinds the work ends with the applet itself
    // becoming the focused one.
    if (bookmark->m_nActiveFieldItemType != FIELDITEM_FORM || bookmark->m_strActiveFieldItemName.empty()) return;
    COVFieldItem* item = GetFieldItem(bookmark->m_strActiveFieldItemName.c_str());
    if (!item || item->m_nKind != FIELDITEM_FORM) return;
    if (ovui::Window* window = GetFieldItemWnd(item)) window->setFocus();
}
