// A plug-in whose classes and entries the loading tests look for.
#include "platform/core/object.h"

namespace {
int g_value = 42;
}

class CoreTestPluginThing : public ov::Object {
    OV_DECLARE_DYNCREATE(CoreTestPluginThing)
};
OV_IMPLEMENT_DYNCREATE(CoreTestPluginThing, ov::Object)

extern "C" int CoreTestValue() { return g_value; }
