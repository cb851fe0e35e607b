// Object root with runtime classes: class names, dynamic creation, kind-of tests and per-library
// class lists. A class registered with OV_IMPLEMENT_* is entered in the class list of the library
// (or program) that defines it when that library is loaded, and leaves it when it is unloaded.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ov {

class Archive;
class Object;

// Schema value of a class that is not serialisable.
inline constexpr unsigned kNoSchema = 0xFFFF;

struct RuntimeClass {
    const char* className;
    int objectSize;
    unsigned schema;               // kNoSchema when the class has no archive form
    Object* (*createObject)();     // null when the class has no dynamic creation
    const RuntimeClass* baseClass; // null for the root

    // A new instance owned by the caller, or null when the class has no dynamic creation.
    Object* CreateObject() const;
    bool IsDerivedFrom(const RuntimeClass* base) const;
};

class Object {
public:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object();

    virtual const RuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(Archive& archive);

    bool IsKindOf(const RuntimeClass* cls) const;

    static const RuntimeClass ov_runtimeClass;
};

// The class list of one loaded module (the program itself or one shared library).
struct ClassList {
    std::string moduleName;   // file name of the module
    bool mainProgram = false; // the running executable's own classes
    unsigned long order = 0;  // registration sequence of the list
    std::vector<const RuntimeClass*> classes;
};

void RegisterClass(const RuntimeClass* cls);
void UnregisterClass(const RuntimeClass* cls);

// Visits the class lists in lookup order: the program's own list first, then the libraries'
// lists, the most recently registered first. Stops when visit returns true.
void VisitClassLists(const std::function<bool(const ClassList&)>& visit);

// A class registered under exactly this name (case-sensitive), for archive reading.
const RuntimeClass* FindClassExact(const char* name);

struct ClassRegistrar {
    explicit ClassRegistrar(const RuntimeClass* cls) : m_cls(cls) { RegisterClass(cls); }
    ~ClassRegistrar() { UnregisterClass(m_cls); }
    ClassRegistrar(const ClassRegistrar&) = delete;
    ClassRegistrar& operator=(const ClassRegistrar&) = delete;
    const RuntimeClass* m_cls;
};

}  // namespace ov

#define OV_DECLARE_DYNAMIC(cls)                                        \
public:                                                                \
    static const ::ov::RuntimeClass ov_runtimeClass;                        \
    const ::ov::RuntimeClass* GetRuntimeClass() const override;

#define OV_DECLARE_DYNCREATE(cls) \
    OV_DECLARE_DYNAMIC(cls)       \
    static ::ov::Object* CreateObject();

#define OV_DECLARE_SERIAL(cls) OV_DECLARE_DYNCREATE(cls)

#define OV_RUNTIME_CLASS(cls) (&cls::ov_runtimeClass)

#define OV_IMPLEMENT_RUNTIMECLASS_(cls, base, schema, create)                                 \
    const ::ov::RuntimeClass cls::ov_runtimeClass = {#cls, static_cast<int>(sizeof(cls)), schema, \
                                                create, &base::ov_runtimeClass};                   \
    const ::ov::RuntimeClass* cls::GetRuntimeClass() const { return &cls::ov_runtimeClass; }      \
    static const ::ov::ClassRegistrar ov_registrar_##cls(&cls::ov_runtimeClass);

#define OV_IMPLEMENT_DYNAMIC(cls, base) OV_IMPLEMENT_RUNTIMECLASS_(cls, base, ::ov::kNoSchema, nullptr)

#define OV_IMPLEMENT_DYNCREATE(cls, base)                                    \
    ::ov::Object* cls::CreateObject() { return new cls; }                    \
    OV_IMPLEMENT_RUNTIMECLASS_(cls, base, ::ov::kNoSchema, &cls::CreateObject)

#define OV_IMPLEMENT_SERIAL(cls, base, schema)                    \
    ::ov::Object* cls::CreateObject() { return new cls; }         \
    OV_IMPLEMENT_RUNTIMECLASS_(cls, base, schema, &cls::CreateObject)
