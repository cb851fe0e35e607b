/*
 * Hosts an embedded control in a window and lets callers save it, read and set its properties and
 * call its methods by name, with values as text. Create takes the class from a saved state or a
 * prompt, makes the window and then the control, and has ReadTypeInfo fill the event, method and
 * property lists that later calls search. Events from the control travel the other way, as text,
 * to the parent. ControlCall turns an exception from the control into a plain failure, and
 * FreeCtrl drops the control together with its lists.
 */
#include "uiframe/controls/activex_container.h"

#include <cstring>
#include <utility>

#include "common/blob_value.h"
#include "platform/core/compound_file.h"
#include "platform/core/text.h"
#include "platform/ui/list_box.h"
#include "uiframe/controls/activex_events.h"
#include "uiframe/controls/frame_services.h"

OV_IMPLEMENT_DYNCREATE(COVActiveXContainer, ov::Object)

namespace {

constexpr uint16_t kMsgCannotCreate = 20494, kMsgNoDispatch = 20495, kMsgNoUnknown = 20496, kMsgStateDropped = 20497,
                   kMsgCannotSet = 20498, kMsgArgType = 20499, kMsgArgCount = 20500, kMsgCallFailed = 20501,
                   kMsgReadOnly = 20502, kMsgNoEvent = 20503, kMsgNoMethod = 20504, kMsgNoProperty = 20505,
                   kStrPropCaption = 20506, kStrNoControl = 20507, kStrTrue = 26829, kStrFalse = 26801;
constexpr uint16_t kVtI1 = 16, kVtUi1 = 17, kVtUi2 = 18, kVtUi4 = 19, kVtInt = 22, kVtUint = 23, kVtDecimal = 14,
                   kVtUserDefined = 29;
// A saved state starts with this many bytes of class id, and the rest is the control's storage
// image: 20 bytes are 16 of id and 4 of image. GetBlob and Create must agree on this layout.
constexpr size_t kClassIdSize = 16;

// A call into the control: false for whatever it throws.
template <typename Call>
bool ControlCall(Call&& call) {
    // False means either a throw or a false from the lambda itself. Lambdas that end in "return
    // true" therefore report a throw and nothing else.
    try {
        return call();
    } catch (...) {
        return false;
    }
}

// The texts are the library's cache's, so the reference outlives the object.
const std::string& HostText(uint16_t id) { return COVObjectBase().GetLocalString(id); }

std::unique_ptr<ov::CompoundFileWriter> NewHostStorage() { return std::make_unique<ov::CompoundFileWriter>(); }

}  // namespace

// GetBlob makes its storage through this pointer; a function that throws or returns null makes the
// save fail.
std::unique_ptr<ov::CompoundFileWriter> (*COVActiveXContainer::sm_pfnNewStorage)() = NewHostStorage;

// --- COVEventInfo --------------------------------------------------------------------------------

COVEventInfo::COVEventInfo(long dispId, const CStringArray& names, int type, const std::vector<uint16_t>* paramTypes)
    : m_lDispId(dispId), m_strName(names.empty() ? std::string() : names.front()), m_nType(type),
      m_nCount(names.empty() ? 0 : int(names.size()) - 1) {
    // The first name is the member's own and the rest are its parameters: {"Move", "x", "y"} gives
    // the name Move, a count of 2 and the names x and y.
    if (names.size() > 1) m_astrNames.assign(names.begin() + 1, names.end());
    if (paramTypes) m_aTypes = *paramTypes;
}

// --- COVActiveXContainer: creation ------------------------------------------------------------------

COVActiveXContainer::COVActiveXContainer() = default;

COVActiveXContainer::~COVActiveXContainer() {
    // The window goes while this is still a host, so its destruction runs our handler.
    setAutoDelete(false);
    // Auto-delete must be off by now, or the end of the window could delete an object whose
    // destructor is already running.
    destroy();
    FreeCtrl();
}

// Returns 1 once the control runs and its type information is read. Ownership passes to the window
// only at the very end, so after a 0 the object is still the caller's.
int COVActiveXContainer::Create(COVFrameServices* mgr, uint32_t style, const ovui::Rect* rect, ovui::Window* parent,
                                uint32_t id, COVBLOB* state, int keep) {
    // 1. Containment needs no switch here.
    if (!parent || !rect) return 0;
    // 2.
    m_pFrameMgr = mgr;
    m_bKeepObject = keep;
    // 3.
    std::string image;
    bool haveImage = false;
    if (state && state->GetDataLength() > 0) {
        // Fewer than 16 bytes cannot hold a class id, and the copy below would read past their
        // end. Exactly 16 give a class with no image.
        if (state->GetDataLength() < int(kClassIdSize)) return 0;
        std::memcpy(m_clsid.data(), state->GetDataPointer(), kClassIdSize);
        image.assign(reinterpret_cast<const char*>(state->GetDataPointer()) + kClassIdSize,
                     size_t(state->GetDataLength()) - kClassIdSize);
        haveImage = !image.empty();
    } else {
        COVInsertControlDlg prompt(parent);
        // A cancelled prompt ends here without a message, before any window exists.
        if (prompt.doModal() != ovui::IDOK) return 0;
        m_clsid = prompt.GetClassId();
    }
    // 4.
    ovui::CreateParams p;
    p.style = style;
    p.rect = *rect;
    p.parent = parent;
    p.controlId = id;
    // The window must exist first: CreateControl takes the control's size from its client area and
    // makes the control its child.
    if (!create(p)) return 0;
    // 5, 6.
    if (!CreateControl(haveImage ? &image : nullptr)) {
        // With no image there is nothing else to try. With one, the image may be what failed, so
        // the same class is tried once more without it, and the control then starts without its
        // saved state.
        if (!haveImage) {
            Report(kMsgCannotCreate);
            return 0;
        }
        if (!CreateControl(nullptr)) {
            Report(kMsgCannotCreate);
            return 0;
        }
        if (m_bKeepObject) Report(kMsgStateDropped);
    }
    // 7.
    if (!ReadTypeInfo()) return 0;
    // 8. Only now does the window own the object (unless it is kept).
    m_pFrame = dynamic_cast<COVActiveXEvents*>(parent);
    // A kept object must be deleted by its holder; otherwise it may go in onNcDestroy along with
    // the window.
    setAutoDelete(!m_bKeepObject);
    return 1;
}

// Any earlier control is freed first, so the second attempt in Create does not build on the first.
// The new control stays in a local until its own create has succeeded, so a failure or a throw
// destroys it and m_pControl stays null.
bool COVActiveXContainer::CreateControl(const std::string* image) {
    FreeCtrl();
    const ovui::Rect client = clientRect();
    const bool made = ControlCall([&] {
        std::unique_ptr<ovui::EmbeddedControl> control = ovui::ControlRegistry::create(m_clsid);
        if (!control) return false;
        std::unique_ptr<ov::CompoundFile> storage;
        if (image) {
            std::string error;
            storage = ov::CompoundFile::OpenBytes(*image, error);
            // An image that is no storage is a state the control cannot load.
            if (!storage) return false;
        }
        // The sink is set before the control is created. An event raised during creation finds
        // m_pControl still null and is dropped by controlEvent.
        control->setSink(this);
        if (!control->create(this, {0, 0, client.width(), client.height()}, kControlId, storage.get())) return false;
        m_pControl = std::move(control);
        return true;
    });
    if (!made) FreeCtrl();
    return made && m_pControl;
}

void COVActiveXContainer::FreeCtrl() {
    // This pointer only borrows the object that m_pControl owns, so it has to be cleared before
    // that object goes.
    m_pDispatch = nullptr;
    if (m_pControl) {
        // Detached before the teardown, so that nothing the control raises while closing comes
        // back to this host.
        ControlCall([&] {
            m_pControl->setSink(nullptr);
            return true;
        });
        // While the host's window goes, the control's window is still in its tree: the control is
        // deleted once the whole tree is gone.
        if (m_bDestroying) {
            m_pGone = std::move(m_pControl);
        } else {
            ControlCall([&] {
                m_pControl->destroyWindow();
                return true;
            });
            // Reached even if destroyWindow threw, since ControlCall swallowed the exception.
            m_pControl.reset();
        }
    }
    // The entries hold dispatch ids of the control just dropped. Pointers that Find returned
    // earlier end here as well.
    m_aEvents.clear();
    m_aMethods.clear();
    m_aProps.clear();
}

void COVActiveXContainer::onSize(int cx, int cy) {
    ovui::Window::onSize(cx, cy);
    // The control fills the whole client area and follows each resize. Resizes that arrive before
    // the control exists have nothing to move.
    if (m_pControl && m_pControl->window()) m_pControl->window()->moveWindow({0, 0, cx, cy});
}

void COVActiveXContainer::onDestroy() {
    // Set before FreeCtrl, which reads it to decide between parking the control in m_pGone and
    // deleting it at once.
    m_bDestroying = true;
    FreeCtrl();
    ovui::Window::onDestroy();
}

void COVActiveXContainer::onNcDestroy() {
    // The parked control is released before the base call, because no member may be touched after
    // that call.
    m_pGone.reset();
    m_bDestroying = false;
    ovui::Window::onNcDestroy();  // may delete this
}

void COVActiveXContainer::Report(uint16_t number, const CStringArray& parameters) {
    // Without frame services the message is dropped, but the calling method still returns its
    // failure.
    if (!m_pFrameMgr) return;
    m_pFrameMgr->ShowFrameError(number, parameters);
}

// --- Saving, naming, pages ---------------------------------------------------------------------------

int COVActiveXContainer::GetBlob(COVBLOB* value) {
    // Writes the layout that Create reads: the class id, then the image if there is one. The
    // writes come last, so a failure on the way adds nothing to the value.
    if (!value) return 0;
    // 1.
    value->Rewind();
    // Having no control is no failure: the value is rewound, nothing is written and the result is
    // 1.
    if (!m_pControl) return 1;
    // 2.
    ovui::EmbeddedControl* control = m_pControl.get();
    bool unknown = false;
    if (!ControlCall([&] { return unknown = control->hasUnknown(); }) || !unknown) return 0;
    std::unique_ptr<ov::CompoundFileWriter> storage;
    try {
        storage = sm_pfnNewStorage();
    } catch (...) {
        storage.reset();
    }
    // No storage: nothing is written and the caller hears of it.
    if (!storage) return 0;
    // 3.
    std::string image;
    bool persists = false;
    // A control that does not persist, or whose save fails, leaves the image empty. The value then
    // carries the class id alone, and Create makes the control without a state.
    if (ControlCall([&] { return persists = control->persistsStorage(); }) && persists &&
        ControlCall([&] { return control->save(*storage); })) {
        ControlCall([&] {
            control->saveCompleted();
            return true;
        });
        std::string error;
        bool written = false;
        try {
            written = storage->ToBytes(image, error);
        } catch (...) {
            written = false;
        }
        // Here the control did save but its bytes could not be produced, so the call fails instead
        // of storing a class id that looks complete.
        if (!written) return 0;
    }
    // 4.
    value->Write(m_clsid.data(), int(kClassIdSize));
    if (!image.empty()) value->Write(image.data(), int(image.size()));
    return 1;
}

// The name is worked out once and kept. The text for a missing control is not kept, so a call made
// after creation still finds the real name.
const std::string& COVActiveXContainer::GetClassName() {
    if (!m_strClassName.empty()) return m_strClassName;
    if (!m_pControl) return HostText(kStrNoControl);
    const std::string& progId = m_pControl->progId();
    const size_t first = progId.find('.');
    if (first == std::string::npos) {
        m_strClassName = progId;
    } else {
        // Takes the middle part of the program id. For "Lib.Widget.1" the dots are at 3 and 10, so
        // 6 characters from position 4 give "Widget"; "Lib.Widget" has no second dot and gives the
        // same.
        const size_t second = progId.find('.', first + 1);
        m_strClassName = progId.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
    return m_strClassName;
}

ovui::EmbeddedControl* COVActiveXContainer::GetIDispatch() {
    // A pointer once found is reused until FreeCtrl clears it. A refusal is not remembered, so the
    // control is asked again on the next call.
    if (m_pDispatch || !m_pControl) return m_pDispatch;
    ovui::EmbeddedControl* control = m_pControl.get();
    bool has = false;
    if (ControlCall([&] { return has = control->hasDispatch(); }) && has) m_pDispatch = control;
    return m_pDispatch;
}

// One property is watched at a time. A null or empty name ends the watch, while an unknown name
// returns 0 and leaves the current watch as it was.
int COVActiveXContainer::RegisterNotifyPropChanged(const std::string* property) {
    if (!property || property->empty()) {
        m_bWatching = 0;
        return 1;
    }
    COVEventInfo* info = Find(m_aProps, property, kMsgNoProperty);
    if (!info) return 0;
    m_bWatching = 1;
    m_lWatchedId = info->m_lDispId;
    return 1;
}

int COVActiveXContainer::ShowPropSheet(const std::string* title) {
    // Property pages are tried first. If the control offers none or showing them fails, its
    // properties verb is used, and the 1 returned after that says the verb was tried, not that it
    // worked.
    if (!title || !m_pControl) return 0;
    // 1.
    ovui::EmbeddedControl* control = m_pControl.get();
    bool yes = false;
    if (!ControlCall([&] { return yes = control->hasUnknown(); }) || !yes) return 0;
    // 2.
    if (ControlCall([&] { return yes = control->specifiesPropertyPages(); }) && yes) {
        std::string caption = HostText(kStrPropCaption);
        // Only the first %1 is replaced; a caption without one is used as it stands.
        if (const size_t at = caption.find("%1"); at != std::string::npos) caption.replace(at, 2, *title);
        if (ControlCall([&] { return control->showPropertyPages(this, caption); })) return 1;
    }
    // 3.
    if (!ControlCall([&] { return yes = control->hasOleObject(); }) || !yes) return 0;
    const ovui::Rect at = windowRect();
    ControlCall([&] { return control->doPropertiesVerb(this, at); });
    // 4.
    return 1;
}

// --- Events ------------------------------------------------------------------------------------------

bool COVActiveXContainer::controlEvent(long dispId, const std::vector<ov::Variant>& args) {
    if (!m_pControl || !m_pFrame) return false;
    for (const auto& info : m_aEvents) {
        if (info->m_lDispId != dispId) continue;
        CStringArray texts;
        for (const ov::Variant& arg : args) {
            std::string text;
            // An argument with no text form becomes an empty string, so the arguments after it
            // keep their positions.
            if (!TextFromValue(arg, text)) text.clear();
            texts.push_back(text);
        }
        return m_pFrame->EventActiveX(info->m_strName, texts, this) != 0;
    }
    return false;
}

bool COVActiveXContainer::controlPropChanged(long dispId) {
    // Passes on a notice for the watched property alone, and only while the watch is on and the
    // parent takes control events.
    if (!m_pControl || !m_bWatching || !m_pFrame || dispId != m_lWatchedId) return false;
    return m_pFrame->EventActiveXPropChanged(this) != 0;
}

// --- The automation model ---------------------------------------------------------------------------

int COVActiveXContainer::ReadTypeInfo() {
    // Rebuilds the lists from nothing, so a second call does not double the entries. Only a
    // control that is missing or fails the hasUnknown check gives 0; one without class information
    // or dispatch still gives 1, with shorter lists.
    m_aEvents.clear();
    m_aMethods.clear();
    m_aProps.clear();
    ovui::EmbeddedControl* control = m_pControl.get();
    bool yes = false;
    if (!control || !ControlCall([&] { return yes = control->hasUnknown(); }) || !yes) {
        Report(kMsgNoUnknown);
        return 0;
    }
    // 1.
    const ovui::ClassTypeInfo* info = nullptr;
    ControlCall([&] { return (info = control->classTypeInfo()) != nullptr; });
    if (info) {
        auto make = [](const ovui::FuncDesc& f, int type) {
            return std::make_unique<COVEventInfo>(f.dispId, f.names, type, &f.paramTypes);
        };
        // 2.
        if (info->hasSource)
            for (const ovui::FuncDesc& f : info->sourceFuncs) m_aEvents.push_back(make(f, f.returnType));
        // 3.
        if (info->hasDefault) {
            // Gets are held back until every function has been read, so that a get finds its put
            // whichever of them is listed first.
            std::vector<const ovui::FuncDesc*> gets;
            for (const ovui::FuncDesc& f : info->defaultFuncs) {
                switch (f.kind) {
                case ovui::InvokeKind::Method: m_aMethods.push_back(make(f, f.returnType)); break;
                case ovui::InvokeKind::PropertyPut: {
                    // A put's own names are the property's alone.
                    auto put = make(f, f.returnType);
                    put->m_aTypes.clear();
                    m_aProps.push_back(std::move(put));
                    break;
                }
                case ovui::InvokeKind::PropertyGet: gets.push_back(&f); break;
                }
            }
            // A put and a get of the same name become one entry with the get's return type. A put
            // without a get is write-only, and the gets still unpaired after this loop are added
            // as read-only entries.
            for (auto& put : m_aProps) {
                auto get = gets.begin();
                while (get != gets.end() && ((*get)->names.empty() || (*get)->names.front() != put->m_strName)) ++get;
                if (get == gets.end()) {
                    put->m_nFlags |= COVEventInfo::kWriteOnly;
                    continue;
                }
                put->m_nType = (*get)->returnType;
                gets.erase(get);
            }
            for (const ovui::FuncDesc* get : gets) {
                auto prop = make(*get, get->returnType);
                prop->m_nFlags |= COVEventInfo::kReadOnly;
                m_aProps.push_back(std::move(prop));
            }
        }
    }
    // 4.
    if (!GetIDispatch()) {
        // Not fatal here: lists already read stay usable, while GetProp, SetProp and CallMethod
        // refuse on their own.
        Report(kMsgNoDispatch);
    } else if (ControlCall([&] { return yes = control->hasDispatchTypeInfo(); }) && yes) {
        std::vector<ovui::VarDesc> vars;
        ControlCall([&] {
            vars = control->dispatchVariables();
            return true;
        });
        for (const ovui::VarDesc& v : vars) m_aProps.push_back(std::make_unique<COVEventInfo>(v.dispId, CStringArray{v.name}, v.type, nullptr));
    }
    // 5.
    if (ControlCall([&] { return yes = control->browsesProperties(); }) && yes)
        for (auto& prop : m_aProps) {
            std::vector<std::string> names;
            std::vector<uint32_t> cookies;
            if (!ControlCall([&] { return control->predefinedStrings(prop->m_lDispId, names, cookies); }) || names.empty())
                continue;
            prop->m_nCount = int(names.size());
            prop->m_astrNames = names;
            // Names and values share an index. A value that cannot be read stays an empty variant
            // in its slot: if the second of three fails, the third still sits beside its own name.
            prop->m_aValues.assign(names.size(), ov::Variant());
            for (size_t i = 0; i < names.size() && i < cookies.size(); ++i) {
                ov::Variant value;
                if (ControlCall([&] { return control->predefinedValue(prop->m_lDispId, cookies[i], value); }))
                    prop->m_aValues[i] = value;
            }
        }
    return 1;
}

int32_t COVActiveXContainer::Invoke(long dispId, ovui::InvokeKind kind, const std::vector<ov::Variant>& args,
                                    ov::Variant* result, unsigned& argErr) {
    ovui::EmbeddedControl* control = m_pControl.get();
    if (!control) return ovui::E_FAIL;
    // A throw from the control also ends as -1, so callers that compare with S_OK handle it like
    // any other failed call.
    int32_t status = -1;
    if (!ControlCall([&] {
            status = control->invoke(dispId, kind, args, result, argErr);
            return true;
        }))
        status = -1;
    return status;
}

// Ignores case and returns the first match. A miss is reported under the given number, a null name
// fails silently. The entry belongs to the list, so the pointer must not be kept beyond the next
// FreeCtrl or ReadTypeInfo.
COVEventInfo* COVActiveXContainer::Find(std::vector<std::unique_ptr<COVEventInfo>>& list, const std::string* name,
                                        uint16_t missing) {
    if (!name) return nullptr;
    for (auto& info : list)
        if (ov::EqualsNoCase(info->m_strName, *name)) return info.get();
    Report(missing, {*name});
    return nullptr;
}

int COVActiveXContainer::ListNames(const std::vector<std::unique_ptr<COVEventInfo>>& list, CStringArray* names) {
    // An empty list is still a success; only a null output gives 0.
    if (!names) return 0;
    names->clear();
    for (const auto& info : list) names->push_back(info->m_strName);
    return 1;
}

int COVActiveXContainer::GetPropList(CStringArray* names) { return ListNames(m_aProps, names); }
int COVActiveXContainer::GetMethodList(CStringArray* names) { return ListNames(m_aMethods, names); }
int COVActiveXContainer::GetEventList(CStringArray* names) { return ListNames(m_aEvents, names); }

int COVActiveXContainer::GetPropAttrs(const std::string* name) {
    COVEventInfo* info = Find(m_aProps, name, kMsgNoProperty);
    // A result of 0 stands both for a property with no flags and for one that was not found.
    return info ? info->m_nFlags : 0;
}

int COVActiveXContainer::GetPropValueList(const std::string* name, CStringArray* values) {
    if (!values) return 0;
    values->clear();
    COVEventInfo* info = Find(m_aProps, name, kMsgNoProperty);
    if (!info) return 0;
    // Predefined strings win. A boolean without them offers the same two texts that TextFromValue
    // and ValueFromText use, and other types give an empty list with a result of 1.
    if (!info->m_aValues.empty())
        *values = info->m_astrNames;
    else if (info->m_nType == ov::VT_BOOL)
        *values = {HostText(kStrTrue), HostText(kStrFalse)};
    return 1;
}

int COVActiveXContainer::GetArgs(std::vector<std::unique_ptr<COVEventInfo>>& list, const std::string* name,
                                 uint16_t missing, CStringArray* names, CStringArray* types) {
    COVEventInfo* info = Find(list, name, missing);
    if (!info) return 0;
    // Either output may be null when the caller wants just the other.
    if (names) *names = info->m_astrNames;
    if (types) {
        types->clear();
        for (uint16_t vt : info->m_aTypes) types->push_back(TypeName(vt));
    }
    return 1;
}

int COVActiveXContainer::GetMethodArgs(const std::string* name, CStringArray* names, CStringArray* types) {
    return GetArgs(m_aMethods, name, kMsgNoMethod, names, types);
}

int COVActiveXContainer::GetEventArgs(const std::string* name, CStringArray* names, CStringArray* types) {
    return GetArgs(m_aEvents, name, kMsgNoEvent, names, types);
}

int COVActiveXContainer::GetProp(const std::string* name, std::string* value) {
    if (!value) return 0;
    // 1.
    value->clear();
    if (!GetIDispatch()) {
        Report(kMsgNoDispatch);
        return 0;
    }
    COVEventInfo* info = Find(m_aProps, name, kMsgNoProperty);
    if (!info) return 0;
    // 2.
    if (info->m_nFlags & COVEventInfo::kWriteOnly) return 1;
    // 3.
    ov::Variant result;
    unsigned argErr = 0;
    if (Invoke(info->m_lDispId, ovui::InvokeKind::PropertyGet, {}, &result, argErr) != ovui::S_OK) {
        info->m_nFlags |= COVEventInfo::kReadOnly;
        return 0;
    }
    // 4.
    for (size_t i = 0; i < info->m_aValues.size() && i < info->m_astrNames.size(); ++i)
        if (info->m_aValues[i] == result) {
            *value = info->m_astrNames[i];
            return 1;
        }
    // 5.
    const bool converted = TextFromValue(result, *value);
    // No predefined value was equal, so the plain text is compared with the start of the
    // predefined strings: "2" becomes "2 - Dashed". The first match is taken.
    if (converted)
        for (const std::string& shown : info->m_astrNames)
            if (!info->m_aValues.empty() && shown.compare(0, value->size(), *value) == 0) {
                *value = shown;
                break;
            }
    // When the conversion fails, the value keeps the marker from TextFromValue, such as "?vt=13?"
    // for type number 13, and the result is 0.
    return converted ? 1 : 0;
}

int COVActiveXContainer::SetProp(const std::string* name, const std::string* value) {
    // 1.
    if (!GetIDispatch()) {
        Report(kMsgNoDispatch);
        return 0;
    }
    COVEventInfo* info = Find(m_aProps, name, kMsgNoProperty);
    if (!info || !value) return 0;
    // Refused before the control is called, and reported under the property's own spelling rather
    // than the caller's.
    if (info->m_nFlags & COVEventInfo::kReadOnly) {
        Report(kMsgReadOnly, {info->m_strName});
        return 0;
    }
    // 2.
    ov::Variant v;
    bool predefined = false;
    // The match is exact, case included, and sends the stored variant with the control's own type.
    // Other text is converted by the property's declared type.
    for (size_t i = 0; i < info->m_aValues.size() && i < info->m_astrNames.size(); ++i)
        if (info->m_astrNames[i] == *value) {
            v = info->m_aValues[i];
            predefined = true;
            break;
        }
    if (!predefined) v = ValueFromText(*value, info->m_nType);
    // 3. The control's notice of this change is not echoed to the applet.
    const bool watched = m_bWatching && m_lWatchedId == info->m_lDispId;
    // Only a watch on this same property is paused. It is switched on again before the status is
    // checked, so a failed put does not end it.
    if (watched) m_bWatching = 0;
    unsigned argErr = 0;
    const int32_t status = Invoke(info->m_lDispId, ovui::InvokeKind::PropertyPut, {v}, nullptr, argErr);
    if (watched) m_bWatching = 1;
    // 4.
    if (status != ovui::S_OK) {
        Report(kMsgCannotSet, {info->m_strName, *value});
        return 0;
    }
    return 1;
}

int COVActiveXContainer::CallMethod(const std::string* name, const CStringArray* args) {
    // 1.
    if (!GetIDispatch()) {
        Report(kMsgNoDispatch);
        return 0;
    }
    COVEventInfo* info = Find(m_aMethods, name, kMsgNoMethod);
    if (!info) return 0;
    // 2.
    const size_t given = args ? args->size() : 0;
    // The count must match exactly, and null arguments count as none. A method with two parameters
    // refuses one text as well as three, before the control is called.
    if (given != size_t(info->m_nCount)) {
        Report(kMsgArgCount, {info->m_strName, std::to_string(info->m_nCount)});
        return 0;
    }
    // 3. The last argument first.
    std::vector<ov::Variant> block(given);
    for (size_t i = 0; i < given; ++i) {
        // A parameter without a recorded type is sent as a string.
        const int type = i < info->m_aTypes.size() ? info->m_aTypes[i] : ov::VT_BSTR;
        // The block is filled from its end: of three arguments, the first goes to index 2 and the
        // last to index 0.
        block[given - 1 - i] = ValueFromText((*args)[i], type);
    }
    // 4.
    unsigned argErr = 0;
    const int32_t status = Invoke(info->m_lDispId, ovui::InvokeKind::Method, block, nullptr, argErr);
    if (status == ovui::DISP_E_TYPEMISMATCH || status == ovui::DISP_E_PARAMNOTFOUND) {
        // The control counts argErr within the reversed block, so the subtraction gives the
        // caller's position from 1: with three arguments, argErr 2 names the first and argErr 0
        // the third.
        Report(kMsgArgType, {std::to_string(long(given) - long(argErr)), info->m_strName});
        return 0;
    }
    if (status != ovui::S_OK) {
        Report(kMsgCallFailed, {info->m_strName});
        return 0;
    }
    // 5.
    return 1;
}

bool COVActiveXContainer::TextFromValue(const ov::Variant& value, std::string& text) {
    // Booleans are handled before the general conversion so that they get the host's own texts,
    // which ValueFromText can read back.
    if (value.vt == ov::VT_BOOL) {
        text = HostText(value.boolVal ? kStrTrue : kStrFalse);
        return true;
    }
    std::u16string wide;
    if (ov::VariantToString(value, wide)) {
        text = ov::WideToUtf8(wide);
        return true;
    }
    text = "?vt=" + std::to_string(value.vt) + "?";
    return false;
}

ov::Variant COVActiveXContainer::ValueFromText(const std::string& text, int type) {
    // Any text other than the true text counts as false. Types other than boolean travel as
    // strings, so the conversion is left to the control.
    if (type == ov::VT_BOOL) return ov::Variant::FromBool(ov::EqualsNoCase(text, HostText(kStrTrue)));
    return ov::Variant::FromString(ov::Utf8ToWide(text));
}

const char* COVActiveXContainer::TypeName(int type) {
    // The by-reference bit is masked off first, so a long passed by reference is also "Long".
    // Several types share a name, so the type cannot be recovered from it, and types not listed
    // fall to "String".
    switch (uint16_t(type) & ~ov::VT_BYREF) {
    case ov::VT_I2: case ov::VT_BOOL: case kVtI1: case kVtUi1: case kVtUi2: case kVtInt: case kVtUint: return "Integer";
    case ov::VT_I4: case kVtUi4: return "Long";
    case ov::VT_R4: case kVtUserDefined: return "Single";
    case ov::VT_R8: case kVtDecimal: return "Double";
    default: return "String";
    }
}

// --- The insert-control prompt --------------------------------------------------------------------

COVInsertControlDlg::COVInsertControlDlg(ovui::Window* parent) : ovui::Dialog(OVDLG_INSERT_CONTROL, parent) {}

COVInsertControlDlg::~COVInsertControlDlg() = default;

bool COVInsertControlDlg::onInitDialog() {
    auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_INSERT_CONTROL_LIST));
    m_shown.clear();
    // Without the list the dialog still opens, but onOK then finds no selection and does nothing.
    if (!list) return true;
    list->resetContent();
    for (const ovui::ControlRegistry::Entry& e : ovui::ControlRegistry::list(ovui::ControlRegistry::kCategoryControl)) {
        // An entry without a name is shown under its program id.
        const std::string& name = e.name.empty() ? e.progId : e.name;
        bool listed = false;
        for (const Shown& s : m_shown) listed = listed || s.name == name;
        // Two classes of the same name would look alike, and onOK, which searches by name, would
        // find only the first. The later one is therefore left out.
        if (listed) continue;
        m_shown.push_back({name, e.classId});
        list->addString(name);
    }
    // The first entry is preselected, so OK works at once.
    if (list->getCount() > 0) list->setCurSel(0);
    return true;
}

void COVInsertControlDlg::onOK() {
    auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_INSERT_CONTROL_LIST));
    const int at = list ? list->getCurSel() : -1;
    // With nothing selected the dialog stays open.
    if (at < 0) return;
    const std::string name = list->getText(at);
    for (const Shown& s : m_shown)
        if (s.name == name) {
            // Stored before the dialog ends, because Create reads the class id as soon as doModal
            // returns IDOK.
            m_clsid = s.clsid;
            endDialog(ovui::IDOK);
            return;
        }
}

bool COVInsertControlDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    // A double click on an entry acts as OK and is reported as handled; other commands go to the
    // base dialog.
    if (id == OVIDC_INSERT_CONTROL_LIST && code == ovui::LBN_DBLCLK) {
        onOK();
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}
