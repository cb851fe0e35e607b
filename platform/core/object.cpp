#include "platform/core/object.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace ov {

const RuntimeClass Object::ov_runtimeClass = {"Object", static_cast<int>(sizeof(Object)), kNoSchema,
                                          nullptr, nullptr};

Object::~Object() = default;

const RuntimeClass* Object::GetRuntimeClass() const { return &ov_runtimeClass; }

void Object::Serialize(Archive&) {}

bool Object::IsKindOf(const RuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

Object* RuntimeClass::CreateObject() const { return createObject ? createObject() : nullptr; }

bool RuntimeClass::IsDerivedFrom(const RuntimeClass* base) const {
    for (const RuntimeClass* c = this; c; c = c->baseClass)
        if (c == base) return true;
    return false;
}

namespace {

struct ClassRegistry {
    std::mutex lock;
    std::vector<ClassList> lists;
    unsigned long sequence = 0;
};

ClassRegistry& TheClassRegistry() {
    static ClassRegistry* registry = new ClassRegistry;  // outlives every static registrar
    return *registry;
}

struct MainRange {
    const void* address;
    bool inside = false;
};

// True when address lies in a loaded segment of the running executable (the first module that
// dl_iterate_phdr reports).
bool InMainProgram(const void* address) {
    MainRange range{address};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* r = static_cast<MainRange*>(data);
            auto a = reinterpret_cast<ElfW(Addr)>(r->address);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD) continue;
                ElfW(Addr) start = info->dlpi_addr + ph.p_vaddr;
                if (a >= start && a < start + ph.p_memsz) r->inside = true;
            }
            return 1;  // only the first entry: the program itself
        },
        &range);
    return range.inside;
}

}  // namespace

void RegisterClass(const RuntimeClass* cls) {
    Dl_info info{};
    std::string module = "(program)";
    bool mainProgram = InMainProgram(cls);
    if (!mainProgram && dladdr(cls, &info) && info.dli_fname) module = info.dli_fname;
    ClassRegistry& r = TheClassRegistry();
    std::lock_guard guard(r.lock);
    auto it = std::find_if(r.lists.begin(), r.lists.end(), [&](const ClassList& l) {
        return l.mainProgram == mainProgram && l.moduleName == module;
    });
    if (it == r.lists.end()) {
        ClassList list;
        list.moduleName = module;
        list.mainProgram = mainProgram;
        list.order = ++r.sequence;
        r.lists.push_back(std::move(list));
        it = r.lists.end() - 1;
    }
    it->classes.push_back(cls);
}

void UnregisterClass(const RuntimeClass* cls) {
    ClassRegistry& r = TheClassRegistry();
    std::lock_guard guard(r.lock);
    for (auto it = r.lists.begin(); it != r.lists.end(); ++it) {
        auto c = std::find(it->classes.begin(), it->classes.end(), cls);
        if (c == it->classes.end()) continue;
        it->classes.erase(c);
        if (it->classes.empty()) r.lists.erase(it);
        return;
    }
}

void VisitClassLists(const std::function<bool(const ClassList&)>& visit) {
    ClassRegistry& r = TheClassRegistry();
    std::lock_guard guard(r.lock);
    std::vector<const ClassList*> order;
    for (const ClassList& l : r.lists) order.push_back(&l);
    std::sort(order.begin(), order.end(), [](const ClassList* a, const ClassList* b) {
        if (a->mainProgram != b->mainProgram) return a->mainProgram;
        return a->order > b->order;
    });
    for (const ClassList* l : order)
        if (visit(*l)) return;
}

const RuntimeClass* FindClassExact(const char* name) {
    const RuntimeClass* found = nullptr;
    VisitClassLists([&](const ClassList& list) {
        for (const RuntimeClass* c : list.classes)
            if (std::strcmp(c->className, name) == 0) {
                found = c;
                return true;
            }
        return false;
    });
    return found;
}

}  // namespace ov
