// Embedded controls: components a host window shows as one of its controls and drives by name.
// A control has a class id and a ProgID, makes its window inside the host, loads and saves its
// state in a compound-file storage, describes its members (functions with parameter names and
// types, variables, predefined property values), answers get, put and method calls with
// automation values, tells a sink of its events and property changes, and may show a property
// page through the modal runner. Each facility a control may lack answers whether it has it.
//
// ControlRegistry holds the classes by class id, each with its ProgID, shown name, categories and
// maker; the insert-control prompt lists the category "control".
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/variant.h"
#include "platform/ui/geometry.h"

namespace ov {
class CompoundFile;
class CompoundFileWriter;
}  // namespace ov

namespace ovui {

class Window;

// 16 bytes in the in-memory layout: Data1 (4, little-endian), Data2 (2), Data3 (2), Data4 (8).
using ClassId = std::array<uint8_t, 16>;
// From "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional); false when malformed.
bool ParseClassId(const std::string& text, ClassId& id);
std::string ClassIdText(const ClassId& id);

// Status codes of the calls, with the automation values.
inline constexpr int32_t S_OK = 0, E_FAIL = int32_t(0x80004005), DISP_E_MEMBERNOTFOUND = int32_t(0x80020003),
                         DISP_E_PARAMNOTFOUND = int32_t(0x80020004), DISP_E_TYPEMISMATCH = int32_t(0x80020005),
                         DISP_E_EXCEPTION = int32_t(0x80020009), DISP_E_BADPARAMCOUNT = int32_t(0x8002000E);

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// One function of an interface: its dispatch id, its names (the member's own first, then its
// parameters'), its kind, its return type (a put's value is its last parameter) and its
// parameters' types.
struct FuncDesc {
    long dispId = 0;
    std::vector<std::string> names;
    InvokeKind kind = InvokeKind::Method;
    uint16_t returnType = ov::VT_EMPTY;
    std::vector<uint16_t> paramTypes;
};

// One variable of the dispatch interface: readable and writable.
struct VarDesc {
    long dispId = 0;
    std::string name;
    uint16_t type = ov::VT_EMPTY;
};

// What the class's type information offers: its default interface and its event interface. A
// control that keeps one of them to itself leaves its flag false.
struct ClassTypeInfo {
    bool hasDefault = true, hasSource = true;
    std::vector<FuncDesc> defaultFuncs;
    std::vector<FuncDesc> sourceFuncs;
};

// Where a control's events and property changes go: true when handled. Event arguments come in
// the order an argument block holds them, the last declared first.
class ControlSink {
public:
    virtual ~ControlSink() = default;
    virtual bool controlEvent(long dispId, const std::vector<ov::Variant>& args) = 0;
    virtual bool controlPropChanged(long dispId) = 0;
};

class EmbeddedControl {
public:
    EmbeddedControl(const ClassId& classId, std::string progId);
    virtual ~EmbeddedControl();
    EmbeddedControl(const EmbeddedControl&) = delete;
    EmbeddedControl& operator=(const EmbeddedControl&) = delete;

    const ClassId& classId() const { return m_classId; }
    const std::string& progId() const { return m_progId; }

    // The control's window inside host at rect with controlId, its state loaded from storage
    // when there is one: false when the window cannot be made or the state is refused (the
    // window then goes again).
    bool create(Window* host, const Rect& rect, uint32_t controlId, const ov::CompoundFile* storage);
    Window* window() const { return m_window.get(); }
    // The window goes; create may be called again.
    void destroyWindow();

    void setSink(ControlSink* sink) { m_sink = sink; }
    ControlSink* sink() const { return m_sink; }

    // --- What the control offers (each false or null when it has no such facility) -------------
    virtual bool hasUnknown() const { return true; }
    virtual bool hasDispatch() const { return true; }
    // The class's type information; null without it.
    virtual const ClassTypeInfo* classTypeInfo() const { return nullptr; }
    // Whether the dispatch interface reports type information, and its variables.
    virtual bool hasDispatchTypeInfo() const { return false; }
    virtual std::vector<VarDesc> dispatchVariables() const { return {}; }
    virtual bool persistsStorage() const { return false; }
    virtual bool browsesProperties() const { return false; }
    virtual bool specifiesPropertyPages() const { return false; }
    virtual bool hasOleObject() const { return false; }

    // --- Calls -----------------------------------------------------------------------------------
    // args in block order (the last argument first); argErr: the block index of a refused argument.
    virtual int32_t invoke(long dispId, InvokeKind kind, const std::vector<ov::Variant>& args, ov::Variant* result,
                           unsigned& argErr);
    // The state saved into storage (a fresh one); then told the save is complete.
    virtual bool save(ov::CompoundFileWriter& storage);
    virtual void saveCompleted() {}
    // The predefined value texts of a property and the cookie of each; the value of a cookie.
    virtual bool predefinedStrings(long dispId, std::vector<std::string>& names, std::vector<uint32_t>& cookies);
    virtual bool predefinedValue(long dispId, uint32_t cookie, ov::Variant& value);
    // The property pages in a modal run over owner, under caption; false when there are none.
    virtual bool showPropertyPages(Window* owner, const std::string& caption);
    // The properties verb over parent at rect; false when refused.
    virtual bool doPropertiesVerb(Window* parent, const Rect& rect);

protected:
    // The window the control shows inside host; null when it cannot be made.
    virtual std::unique_ptr<Window> makeWindow(Window* host, const Rect& rect, uint32_t controlId) = 0;
    // The state from storage; false refuses it.
    virtual bool load(const ov::CompoundFile& storage);
    // To the sink, when there is one: false when there is none or it did not handle it.
    bool fireEvent(long dispId, const std::vector<ov::Variant>& args);
    bool firePropChanged(long dispId);

private:
    ClassId m_classId;
    std::string m_progId;
    std::unique_ptr<Window> m_window;
    ControlSink* m_sink = nullptr;
};

class ControlRegistry {
public:
    static constexpr const char* kCategoryControl = "control";

    struct Entry {
        ClassId classId{};
        std::string progId;
        std::string name;  // the class key's default value; may be empty
        std::vector<std::string> categories;
        std::function<std::unique_ptr<EmbeddedControl>()> make;
    };

    // False when the class id is taken.
    static bool add(Entry entry);
    static bool remove(const ClassId& classId);
    // The classes of category (without case), in the order they were added.
    static std::vector<Entry> list(const std::string& category);
    // A new control of the class; null when it is not registered or its maker fails.
    static std::unique_ptr<EmbeddedControl> create(const ClassId& classId);
    static bool find(const ClassId& classId, Entry& entry);

    // Adds the entry for the lifetime of the object.
    class Registration {
    public:
        explicit Registration(Entry entry);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        bool added() const { return m_added; }

    private:
        ClassId m_classId;
        bool m_added;
    };
};

// The calendar control's class: "Orvane.Calendar.1".
ClassId CalendarClassId();
// Where the calendar shows a day of its shown month, in its window's client coordinates; empty
// for another control, a day not shown or no window.
Rect CalendarDayRect(EmbeddedControl& control, int year, int month, int day);

}  // namespace ovui
