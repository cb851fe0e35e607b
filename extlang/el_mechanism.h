// Script engines (mechanisms). Each engine lives in its own library with one entry,
// InitMechanism, and derives its engine object from COVELMechanism, whose constructor enters it
// in the process-wide registry; the client finds an engine by kind, asks it for its peer of a
// scriptable object, and releases every engine at final clean-up.
#pragma once
#include <cstdint>
#include <string>

#include "datamgr/repository/ov_object.h"
#include "extlang/el_types.h"

class COVELIface;
class COVELMechInst;

// The engine library entry, looked up under the decorated name "_InitMechanism@4". model is the
// client's model, whose error stack the entry clears; 0 on success.
using ELInitMechanismProc = uint16_t (*)(COVObject* model);
inline constexpr const char* kELInitMechanismEntry = "_InitMechanism@4";

// The engine libraries the client loads, each with its own failure statuses.
enum class ELEngineLibrary { Basic, Ole, Corba };

class COVELMechanism : public COVObject {
public:
    COVELMechanism(const COVELMechanism&) = delete;
    COVELMechanism& operator=(const COVELMechanism&) = delete;

    virtual ELMechType GetType() const;
    virtual const char* GetTypeName() const;
    // The engine's new peer for iface, or null when it does not serve that object.
    virtual COVELMechInst* CreateMechInst(COVELIface* iface) = 0;
    // The base refuses with 27042.
    virtual uint16_t EnableMechanism(int enable);
    virtual int IsMechEnabled() const;
    virtual void IdleCleanup();
    virtual void FinalCleanup();
    // Drops one reference added by AddRef, or deletes the engine when there is none.
    virtual void Release();
    // Compilation into the data that peers load with SetCompiledData; the base has no compiler
    // and answers 27045.
    virtual uint16_t InitCompile(ELIfaceType kind, const std::string& objectName);
    virtual uint16_t SetProcSource(const std::string& procName, const std::string& source);
    virtual uint16_t CompileScript();
    // True with the text and line of a compile error.
    virtual int GetErrorContext(std::string& text, int& line) const;
    virtual uint16_t GetCompiledData(unsigned char*& data, int& length);
    virtual void ClearCompile();

    void AddRef() { ++m_nExtraRefs; }
    int32_t GetExtraRefs() const { return m_nExtraRefs; }

    // The first registered engine of that kind, or null.
    static COVELMechanism* GetMechanism(ELMechType type);
    // One enumeration position shared by the whole process: first non-zero restarts at the head;
    // 0 and null at the end.
    static int EnumMechanisms(int first, COVELMechanism*& mech);
    // Release on every registered engine, from a snapshot of the registry.
    static void ReleaseAll();
    // IdleCleanup or FinalCleanup on every registered engine, in registration order.
    static void IdleCleanupAll();
    static void FinalCleanupAll();

    // Loads the engine library named by a plain file name from the program folder and calls its
    // InitMechanism entry with model. 0 on success. Failures set their message on model (when
    // not null): no library named (27176, 27178, 27177 for Basic, OLE, CORBA), a library that
    // cannot be loaded or has no entry (27135, 27137, 27136, with the library name), or the
    // entry's own non-zero status. A loaded library stays for the life of the process.
    static uint16_t LoadMechanismLibrary(const std::string& library, ELEngineLibrary family, COVObject* model);

protected:
    // Registers the engine.
    COVELMechanism();
    // Unregisters it; an enumeration in progress ends.
    ~COVELMechanism() override;

private:
    // Sets 27045 with the engine's type name and returns it.
    uint16_t NoCompiler();

    int32_t m_nExtraRefs = 0;
};
