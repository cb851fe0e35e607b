// A class library for the lookup tests: built twice (variants A and B) with the same class names.
#include "common/object_base.h"

class COVTestWidget : public COVObjectBase {
    OV_DECLARE_DYNCREATE(COVTestWidget)
public:
    const char* Variant() const { return OV_TEST_VARIANT; }
};
OV_IMPLEMENT_DYNCREATE(COVTestWidget, COVObjectBase)

// Also defined by the test program itself: the program's class must win.
class COVTestShadow : public COVObjectBase {
    OV_DECLARE_DYNCREATE(COVTestShadow)
};
OV_IMPLEMENT_DYNCREATE(COVTestShadow, COVObjectBase)

namespace {
int g_inits = 0;
int g_exits = 0;
}

extern "C" int QRXDLLInit(const char*) { return ++g_inits; }
extern "C" void QRXDLLExit() { ++g_exits; }
extern "C" int TestInitCount() { return g_inits; }
extern "C" int TestExitCount() { return g_exits; }
extern "C" const char* TestVariantOf(COVObjectBase* obj) { return static_cast<COVTestWidget*>(obj)->Variant(); }
