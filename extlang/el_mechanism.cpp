/*
 * Keeps the process-wide registry of script engines and loads the libraries that supply them. An
 * engine enters the registry in its constructor and leaves it in its destructor, so lookup,
 * enumeration and the clean-up walks see just the engines that exist. LoadMechanismLibrary opens a
 * library, keeps it loaded and then calls its entry. The remaining methods are defaults for
 * engines without a compiler or an enable switch.
 */
#include "extlang/el_mechanism.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/commonlib.h"
#include "platform/core/library.h"

namespace {

// Larger than any list size, so an ended enumeration returns nothing until it is restarted.
constexpr size_t kEnded = SIZE_MAX;

struct Registry {
    std::vector<COVELMechanism*> list;
    size_t position = kEnded;
};

Registry& TheRegistry() {
    // Built on first use, so an engine constructed during static initialisation already finds the
    // registry ready.
    static Registry registry;
    return registry;
}

bool IsRegistered(const COVELMechanism* mech) {
    const auto& list = TheRegistry().list;
    return std::find(list.begin(), list.end(), mech) != list.end();
}

// Engine libraries stay loaded for the life of the process: their objects may be about until its end.
void KeepLoaded(std::unique_ptr<ov::Library> library) {
    static std::mutex lock;
    // Never freed, so no destructor at process exit runs on the libraries it holds.
    static auto* kept = new std::vector<std::unique_ptr<ov::Library>>;
    std::lock_guard guard(lock);
    kept->push_back(std::move(library));
}

struct LibraryStatuses {
    uint16_t noName;
    uint16_t notLoaded;
};

LibraryStatuses StatusesOf(ELEngineLibrary family) {
    switch (family) {
        case ELEngineLibrary::Basic: return {27176, 27135};
        case ELEngineLibrary::Ole: return {27178, 27137};
        case ELEngineLibrary::Corba: return {27177, 27136};
    }
    // Reached only by a value outside the enumeration, which gets the Basic numbers.
    return {27176, 27135};
}

// Returns the number it was given, so a caller can report and leave in one statement. Without a
// model only the number remains.
uint16_t FailOn(COVObject* model, uint16_t number, const CStringArray& parameters = {}) {
    if (model) model->SetErrorMsg(number, parameters);
    return number;
}

}  // namespace

// The derived engine is not built yet, so a lookup made at this moment would get the base's
// ELMechNone from GetType.
COVELMechanism::COVELMechanism() { TheRegistry().list.push_back(this); }

COVELMechanism::~COVELMechanism() {
    Registry& registry = TheRegistry();
    registry.list.erase(std::remove(registry.list.begin(), registry.list.end(), this), registry.list.end());
    // Erasing shifts the later engines down, so a kept position could skip one.
    registry.position = kEnded;
}

ELMechType COVELMechanism::GetType() const { return ELMechNone; }
const char* COVELMechanism::GetTypeName() const { return nullptr; }

uint16_t COVELMechanism::EnableMechanism(int) {
    const char* name = GetTypeName();
    SetErrorMsg(ELMSG_NO_ENABLE, CStringArray{name ? name : "", "EnableMechanism"});
    return ELMSG_NO_ENABLE;
}

int COVELMechanism::IsMechEnabled() const { return 1; }
void COVELMechanism::IdleCleanup() {}
void COVELMechanism::FinalCleanup() {}

void COVELMechanism::Release() {
    // After two AddRef calls, two releases bring the count to 0 and the third deletes the engine.
    if (m_nExtraRefs != 0) {
        --m_nExtraRefs;
        return;
    }
    delete this;
}

uint16_t COVELMechanism::NoCompiler() {
    const char* name = GetTypeName();
    SetErrorMsg(ELMSG_NO_COMPILER, CStringArray{name ? name : ""});
    return ELMSG_NO_COMPILER;
}

uint16_t COVELMechanism::InitCompile(ELIfaceType, const std::string&) { return NoCompiler(); }
uint16_t COVELMechanism::SetProcSource(const std::string&, const std::string&) { return NoCompiler(); }
uint16_t COVELMechanism::CompileScript() { return NoCompiler(); }

int COVELMechanism::GetErrorContext(std::string& text, int& line) const {
    text.clear();
    line = -1;
    return 0;
}

uint16_t COVELMechanism::GetCompiledData(unsigned char*& data, int& length) {
    // The outputs are cleared before the refusal, so a caller that ignores the status does not
    // read stale values.
    data = nullptr;
    length = 0;
    return NoCompiler();
}

void COVELMechanism::ClearCompile() {}

COVELMechanism* COVELMechanism::GetMechanism(ELMechType type) {
    for (COVELMechanism* mech : TheRegistry().list)
        if (mech->GetType() == type) return mech;
    return nullptr;
}

int COVELMechanism::EnumMechanisms(int first, COVELMechanism*& mech) {
    Registry& registry = TheRegistry();
    if (first) registry.position = 0;
    if (registry.position < registry.list.size()) {
        mech = registry.list[registry.position++];
        return 1;
    }
    // Unlike a position left at the list size, this keeps an engine registered later from being
    // returned without a restart.
    registry.position = kEnded;
    mech = nullptr;
    return 0;
}

void COVELMechanism::ReleaseAll() {
    // Release may erase engines from the registry during the walk. Each gets one Release, so an
    // engine with extra references survives.
    const std::vector<COVELMechanism*> snapshot = TheRegistry().list;
    for (COVELMechanism* mech : snapshot)
        if (IsRegistered(mech)) mech->Release();
}

void COVELMechanism::IdleCleanupAll() {
    const auto& list = TheRegistry().list;
    // The index and the size read afresh keep the walk valid if an engine registers during it and
    // the list is reallocated.
    for (size_t i = 0; i < list.size(); ++i) list[i]->IdleCleanup();
}

void COVELMechanism::FinalCleanupAll() {
    const auto& list = TheRegistry().list;
    for (size_t i = 0; i < list.size(); ++i) list[i]->FinalCleanup();
}

uint16_t COVELMechanism::LoadMechanismLibrary(const std::string& library, ELEngineLibrary family, COVObject* model) {
    const LibraryStatuses statuses = StatusesOf(family);
    if (library.empty()) return FailOn(model, statuses.noName);
    std::unique_ptr<ov::Library> loaded = QRXLoadLibrary(library.c_str());
    if (!loaded) return FailOn(model, statuses.notLoaded, {library});
    auto init = loaded->EntryAs<ELInitMechanismProc>(kELInitMechanismEntry);
    if (!init) return FailOn(model, statuses.notLoaded, {library});
    // Must precede the entry call, because engine objects created there run code from the library.
    // It stays loaded even if the entry then fails.
    KeepLoaded(std::move(loaded));
    const uint16_t status = init(model);
    if (status != 0 && model) model->SetErrorMsg(status);
    return status;
}
