/*
 * Implements run-time creation for the refusing tree, whose overrides are inline.
 */
#include "uiframe/testing/tree_frame.h"

OV_IMPLEMENT_DYNCREATE(COVTestRefusingTree, COVFrameTree)

namespace uiframe::test {
void LinkTreeFrame() {}
}  // namespace uiframe::test
