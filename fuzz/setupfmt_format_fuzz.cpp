// Feeds the setup library's Format steps arbitrary templates and typed arguments (numbers,
// string ids, texts), and its table's strings by id. A refused format leaves the buffer as it
// was; an accepted one is terminated within the buffer, at most 256 characters, and as long as
// its result says.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/setupfmt/setupfmt_internal.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckResult(int result, const char* out, size_t size, const char* preset) {
    if (result == 0) {
        Check(std::memcmp(out, preset, size) == 0 || (size > 0 && out[0] == '\0' && std::strlen(out) == 0));
        return;
    }
    Check(result > 0 && result <= 256 && static_cast<size_t>(result) < size);
    Check(std::strlen(out) == static_cast<size_t>(result));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // A template is a text of the table: it holds no NUL.
    std::string text = in.ConsumeRandomLengthString(400);
    text.resize(std::strlen(text.c_str()));
    const int count = in.ConsumeIntegralInRange(0, 12);
    std::vector<std::string> texts(static_cast<size_t>(count));
    std::vector<SetupArg> args(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SetupArg& arg = args[static_cast<size_t>(i)];
        arg.type = in.ConsumeIntegralInRange(0, 3);  // 3: no type of ours, taken as a number
        arg.number = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(28660, 29420) : in.ConsumeIntegral<int32_t>();
        texts[static_cast<size_t>(i)] = in.ConsumeRandomLengthString(300);
        arg.text = in.ConsumeBool() ? texts[static_cast<size_t>(i)].c_str() : nullptr;
    }
    const size_t room = in.ConsumeIntegralInRange<size_t>(1, 300);
    std::vector<char> out(room, 'u'), preset(room, 'u');
    out.back() = preset.back() = '\0';

    CheckResult(setupfmt::FormatTemplate(text, out.data(), room, count, args.data()), out.data(), room, preset.data());

    // The same arguments on a string of the table (or none): a string the table lacks keeps the buffer.
    out.assign(room, 'u');
    out.back() = '\0';
    const unsigned id = in.ConsumeIntegralInRange<unsigned>(28660, 29420);
    const int result = Format(out.data(), room, id, count, args.data());
    std::string table;
    if (!setupfmt::LoadTableString(id, table)) {
        Check(result == static_cast<int>(room - 1) && std::memcmp(out.data(), preset.data(), room) == 0);
    } else {
        CheckResult(result, out.data(), room, preset.data());
    }
    return 0;
}
