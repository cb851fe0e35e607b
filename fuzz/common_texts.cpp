// Loads the language resource library before the first input, for targets whose code reads
// message texts or keywords from it (it must lie beside the target, in build-fuzz/bin/).
#include <cstdio>
#include <cstdlib>

#include "common/commonlib.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    if (QRXCommonDLLInit("ENU") != 0) {
        std::fprintf(stderr, "%s: %s\n", (*argv)[0], QRXCommonInitError());
        std::exit(1);  // the fuzzer would go on without the texts
    }
    return 0;
}
