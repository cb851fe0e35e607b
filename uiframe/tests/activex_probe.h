// A probe control for the host's tests: a property of every kind the model tells apart (get and
// put, get-only, put-only, a read that fails, a Boolean, an enumeration the control answers as a
// long, a value without a text, a write that throws, a variable), a method of three parameters
// that checks its two numbers, events with arguments, a state it saves and may refuse, and
// switches for the facilities it lacks. What it was handed is recorded.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/compound_file.h"
#include "platform/ui/embedded_control.h"
#include "platform/ui/window.h"

namespace uiframe::test {

// A get and a put of one property share its id, and the kind of the call tells them apart. The
// variable, the methods and the events have ids of their own because invoke, NameOf and the host's
// notices all go by the number.
inline constexpr long kProbeCaption = 1, kProbeCount = 2, kProbeSecret = 3, kProbeFlaky = 4, kProbeEnabled = 5,
                      kProbeDay = 6, kProbeHandle = 7, kProbeBoom = 8, kProbeTag = 20, kProbeMove = 30,
                      kProbePing = 31, kProbeChanged = 40, kProbeTicked = 41;

// The test classes share one id text and differ in byte 15, the last one, which is overwritten
// after parsing.
inline ovui::ClassId ProbeClassIdOf(uint8_t last) {
    ovui::ClassId id{};
    ovui::ParseClassId("{0B5E1D42-7C33-4A8E-A1F0-3D9C6B2E7400}", id);
    id[15] = last;
    return id;
}
inline ovui::ClassId ProbeClassId() { return ProbeClassIdOf(0x01); }
// The last byte must agree with the number this class is registered under in ProbeClasses.
inline ovui::ClassId PlainClassId() { return ProbeClassIdOf(0x02); }

// At namespace scope the default initializers can be used by the static setup inside ProbeControl;
// in a nested struct they could not be until the enclosing class was complete. The defaults
// describe a control that has everything and does not fail.
struct ProbeSetup {
    bool unknown = true, dispatch = true, persists = true, throwOnSave = false, throwOnMake = false, failPing = false;
};

class ProbeControl : public ovui::EmbeddedControl {
public:
    using Setup = ProbeSetup;
    // Shared by all probes and read at the time of each call, so a switch also affects controls
    // that already exist.
    static inline Setup setup;
    // alive follows the constructor and the destructor and is left out of Reset, since clearing it
    // while a control lives would drive it below zero. The other counters describe what happened
    // since the last reset.
    static inline int made = 0, alive = 0, loads = 0, saves = 0, completed = 0, notices = 0;
    static inline std::vector<std::string> puts, calls;
    static void Reset() {
        setup = Setup{};
        made = loads = saves = completed = notices = 0;
        puts.clear();
        calls.clear();
    }
    // A value of a type that has no text (an object).
    static ov::Variant Unknown() {
        ov::Variant v;
        v.vt = 13;
        return v;
    }

    // In each description the first name is the member's own and the rest name its parameters. A
    // get has a result type and no parameters; a put has one parameter and no result.
    ProbeControl(const ovui::ClassId& id, const std::string& progId, bool persists)
        : EmbeddedControl(id, progId), m_persists(persists) {
        ++made;
        ++alive;
        using ov::VT_BOOL, ov::VT_BSTR, ov::VT_EMPTY, ov::VT_I2, ov::VT_I4;
        using K = ovui::InvokeKind;
        auto get = [](long id, const char* n, uint16_t vt) { return ovui::FuncDesc{id, {n}, K::PropertyGet, vt, {}}; };
        auto put = [](long id, const char* n, uint16_t vt) { return ovui::FuncDesc{id, {n}, K::PropertyPut, VT_EMPTY, {vt}}; };
        // What is absent matters as much as what is listed: Count and Handle have no put and
        // Secret has no get. Flaky has both, so it is not read-only by its description. Tag is
        // missing because it is offered as a variable instead.
        m_info.defaultFuncs = {get(kProbeCaption, "Caption", VT_BSTR), put(kProbeCaption, "Caption", VT_BSTR),
                               get(kProbeCount, "Count", VT_I4),       put(kProbeSecret, "Secret", VT_BSTR),
                               get(kProbeFlaky, "Flaky", VT_BSTR),     put(kProbeFlaky, "Flaky", VT_BSTR),
                               get(kProbeEnabled, "Enabled", VT_BOOL), put(kProbeEnabled, "Enabled", VT_BOOL),
                               get(kProbeDay, "Day", VT_I2),           put(kProbeDay, "Day", VT_I2),
                               get(kProbeHandle, "Handle", 13),        get(kProbeBoom, "Boom", VT_I4),
                               put(kProbeBoom, "Boom", VT_I4),
                               {kProbeMove, {"Move", "X", "Y", "Label"}, K::Method, VT_EMPTY, {VT_I4, VT_I4, VT_BSTR}},
                               {kProbePing, {"Ping"}, K::Method, VT_EMPTY, {}}};
        // The parameters stand in declared order here, while the arguments given to Fire run the
        // other way.
        m_info.sourceFuncs = {{kProbeChanged, {"Changed", "Old", "New"}, K::Method, VT_EMPTY, {VT_BSTR, VT_BSTR}},
                              {kProbeTicked, {"Ticked", "Count"}, K::Method, VT_EMPTY, {VT_I2}}};
    }
    ~ProbeControl() override { --alive; }

    bool hasUnknown() const override { return setup.unknown; }
    bool hasDispatch() const override { return setup.dispatch; }
    const ovui::ClassTypeInfo* classTypeInfo() const override { return &m_info; }
    bool hasDispatchTypeInfo() const override { return true; }
    std::vector<ovui::VarDesc> dispatchVariables() const override { return {{kProbeTag, "Tag", ov::VT_BSTR}}; }
    // Two conditions: the class must have been registered as one that keeps a state, and the test
    // must not have switched saving off.
    bool persistsStorage() const override { return m_persists && setup.persists; }
    bool browsesProperties() const override { return true; }

    // Gets and puts are handled first, and any other kind is treated as a method. argErr is
    // written in one case, a method argument of the wrong type, and then holds its place in the
    // block.
    int32_t invoke(long dispId, ovui::InvokeKind kind, const std::vector<ov::Variant>& args, ov::Variant* result,
                   unsigned& argErr) override {
        using ov::Variant;
        if (kind == ovui::InvokeKind::PropertyGet) {
            Variant out;
            switch (dispId) {
            case kProbeCaption: out = Variant::FromString(ov::Utf8ToWide(m_caption)); break;
            case kProbeCount: out = Variant::FromLong(7); break;
            // Flaky fails with a code and Boom by throwing, so the host's two ways of meeting a
            // failure can be tested apart.
            case kProbeFlaky: return ovui::E_FAIL;
            case kProbeEnabled: out = Variant::FromBool(m_enabled); break;
            case kProbeDay: out = Variant::FromLong(m_day); break;  // not the type of its predefined values
            case kProbeHandle: out = Unknown(); break;
            case kProbeBoom: throw std::logic_error("the probe's read fails");
            case kProbeTag: out = Variant::FromString(ov::Utf8ToWide(m_tag)); break;
            default: return ovui::DISP_E_MEMBERNOTFOUND;
            }
            // The caller may pass no place for the result; the read then still succeeds.
            if (result) *result = out;
            return ovui::S_OK;
        }
        if (kind == ovui::InvokeKind::PropertyPut) {
            if (args.size() != 1) return ovui::DISP_E_BADPARAMCOUNT;
            // Thrown before the value is stored, recorded or announced, so a failed write to Boom
            // leaves no trace in the probe.
            if (dispId == kProbeBoom) throw std::runtime_error("the probe's write fails");
            std::u16string text;
            ov::VariantToString(args[0], text);
            // A Boolean is recorded as its raw number, -1 for true and 0 for false, so it cannot
            // be mistaken for a text.
            const std::string shown = args[0].vt == ov::VT_BOOL ? std::to_string(args[0].boolVal) : ov::WideToUtf8(text);
            Variant v;
            switch (dispId) {
            case kProbeCaption: m_caption = ov::WideToUtf8(text); break;
            case kProbeSecret: break;
            case kProbeEnabled:
                // A value that cannot be converted returns at once, so a refused write is neither
                // recorded nor announced.
                if (!ov::VariantChangeType(args[0], ov::VT_BOOL, v)) return ovui::DISP_E_TYPEMISMATCH;
                m_enabled = v.boolVal != 0;
                break;
            case kProbeDay:
                if (!ov::VariantChangeType(args[0], ov::VT_I2, v)) return ovui::DISP_E_TYPEMISMATCH;
                m_day = v.iVal;
                break;
            case kProbeTag: m_tag = ov::WideToUtf8(text); break;
            default: return ovui::DISP_E_MEMBERNOTFOUND;
            }
            // The entry holds the name, the type number and the value as received, before
            // conversion. "Day=2:2" is the predefined short 2, while "Day=8:0" is the text "0"
            // that the probe converted itself.
            puts.push_back(NameOf(dispId) + "=" + std::to_string(args[0].vt) + ":" + shown);
            // The probe announces every write that succeeds, including the host's own, so it is
            // for the host to keep those from the applet.
            FireChange(dispId);
            return ovui::S_OK;
        }
        // The line is put together before the arguments are checked, but it joins calls only once
        // the method has succeeded.
        std::string line = NameOf(dispId) + "(";
        for (size_t i = 0; i < args.size(); ++i) {
            std::u16string text;
            ov::VariantToString(args[i], text);
            line += (i ? "," : "") + ov::WideToUtf8(text);
        }
        if (dispId == kProbeMove) {
            if (args.size() != 3) return ovui::DISP_E_BADPARAMCOUNT;
            // X and Y are the block's last two.
            for (unsigned at : {2u, 1u}) {
                // The conversion serves as a check and its result is dropped. X at place 2 is
                // tried before Y at place 1, so when both are wrong X is the one named. Label is
                // not checked.
                Variant n;
                if (!ov::VariantChangeType(args[at], ov::VT_I4, n)) {
                    argErr = at;
                    return ovui::DISP_E_TYPEMISMATCH;
                }
            }
        } else if (dispId == kProbePing) {
            if (setup.failPing) return ovui::E_FAIL;
        } else {
            return ovui::DISP_E_MEMBERNOTFOUND;
        }
        calls.push_back(line + ")");
        return ovui::S_OK;
    }

    // The throw comes before the count, so saves counts the attempts that reached the storage. The
    // text written must begin with "caption=", which load requires.
    bool save(ov::CompoundFileWriter& storage) override {
        if (setup.throwOnSave) throw std::runtime_error("the probe cannot save");
        ++saves;
        std::string error;
        return storage.AddStream(storage.Root(), "Probe", "caption=" + m_caption, error);
    }
    void saveCompleted() override { ++completed; }

    // Both lists are cleared first, so a property without predefined names leaves nothing behind.
    // Names and cookies go in pairs by position.
    bool predefinedStrings(long dispId, std::vector<std::string>& names, std::vector<uint32_t>& cookies) override {
        names.clear();
        cookies.clear();
        if (dispId != kProbeDay) return false;
        names = {"0 - Sunday", "1 - Monday", "2 - Tuesday"};
        cookies = {0, 1, 2};
        return true;
    }
    // The value is a short although reading Day gives a long, so the host cannot match the two by
    // type and value alone.
    bool predefinedValue(long dispId, uint32_t cookie, ov::Variant& value) override {
        if (dispId != kProbeDay) return false;
        value = ov::Variant::FromShort(int16_t(cookie));
        return true;
    }

    // What the user would do in the control.
    bool Fire(long dispId, const std::vector<ov::Variant>& args) { return fireEvent(dispId, args); }
    // Counts the notice whether or not the host passes it on. The result tells if it was passed
    // on.
    bool FireChange(long dispId) {
        ++notices;
        return firePropChanged(dispId);
    }
    // Sets the caption directly instead of through invoke, so nothing is added to puts and the
    // host sees a change it did not cause.
    bool UserTypes(const std::string& caption) {
        m_caption = caption;
        return FireChange(kProbeCaption);
    }

protected:
    // The caller receives ownership of the window. When it cannot be created the answer is null
    // and the unfinished object is freed here.
    std::unique_ptr<ovui::Window> makeWindow(ovui::Window* host, const ovui::Rect& rect, uint32_t controlId) override {
        auto w = std::make_unique<ovui::Window>();
        ovui::CreateParams p;
        p.className = "ProbeWnd";
        p.style = ovui::WS_CHILD | ovui::WS_VISIBLE;
        p.rect = rect;
        p.parent = host;
        p.controlId = controlId;
        if (!w->create(p)) return nullptr;
        return w;
    }
    // A missing stream, an unreadable one or a text without the prefix is refused before anything
    // is changed, so the caption stays "Plain". "caption=" has 8 characters, hence substr(8):
    // "caption=Harbour Light" gives "Harbour Light".
    bool load(const ov::CompoundFile& storage) override {
        ov::CompoundFile::Entry entry;
        std::string bytes, error;
        if (!storage.Find(storage.Root(), "Probe", entry) || !storage.ReadStream(entry.id, bytes, error) ||
            bytes.rfind("caption=", 0) != 0)
            return false;
        ++loads;
        m_caption = bytes.substr(8);
        return true;
    }

private:
    // Covers the members that can end up in puts or calls; the others give "?". A new property or
    // method that is recorded needs its name here.
    static std::string NameOf(long dispId) {
        switch (dispId) {
        case kProbeCaption: return "Caption";
        case kProbeSecret: return "Secret";
        case kProbeEnabled: return "Enabled";
        case kProbeDay: return "Day";
        case kProbeTag: return "Tag";
        case kProbeMove: return "Move";
        case kProbePing: return "Ping";
        default: return "?";
        }
    }

    // classTypeInfo hands out a pointer to this member, so it is valid only as long as the control
    // lives.
    ovui::ClassTypeInfo m_info;
    bool m_persists;
    std::string m_caption = "Plain";
    bool m_enabled = true;
    int m_day = 1;
    std::string m_tag;
};

// The probe's classes, registered while the object lives: the probe (its ProgID from Progid()),
// a stateless one known by its ProgID alone, one named by a three-part ProgID, a twin of the
// probe's shown name, and a helper that is no control.
class ProbeClasses {
public:
    // Kept in a function so that both the tests and the factory reach the same text.
    static std::string& Progid() {
        static std::string progId;
        return progId;
    }
    ProbeClasses() {
        // Set again with each new object, so a ProgID changed by one test does not last into the
        // next.
        Progid() = "Testmaker.Probe.1";
        auto entry = [](uint8_t last, const char* progId, const char* name, const char* category, bool persists) {
            const ovui::ClassId id = ProbeClassIdOf(last);
            const std::string own = progId;
            // The factory runs long after entry has returned, so it captures copies, and own turns
            // the ProgID into a string it can keep.
            auto make = [id, own, persists]() -> std::unique_ptr<ovui::EmbeddedControl> {
                if (ProbeControl::setup.throwOnMake) throw std::runtime_error("no probe");
                // Only the class ending in 1 takes its ProgID from Progid() at this moment; the
                // others use the one they were registered with.
                return std::make_unique<ProbeControl>(id, id == ProbeClassId() ? Progid() : own, persists);
            };
            return ovui::ControlRegistry::Entry{id, progId, name, {category}, make};
        };
        m_entries.push_back(std::make_unique<ovui::ControlRegistry::Registration>(entry(1, "Testmaker.Probe.1", "Probe Control", "control", true)));
        m_entries.push_back(std::make_unique<ovui::ControlRegistry::Registration>(entry(2, "Plain", "", "Control", false)));
        m_entries.push_back(std::make_unique<ovui::ControlRegistry::Registration>(entry(3, "maker.name.1", "", "control", true)));
        m_entries.push_back(std::make_unique<ovui::ControlRegistry::Registration>(entry(4, "Testmaker.Twin.1", "Probe Control", "control", true)));
        m_entries.push_back(std::make_unique<ovui::ControlRegistry::Registration>(entry(5, "Testmaker.Helper.1", "Hidden Helper", "helper", true)));
    }

private:
    std::vector<std::unique_ptr<ovui::ControlRegistry::Registration>> m_entries;
};

}  // namespace uiframe::test
