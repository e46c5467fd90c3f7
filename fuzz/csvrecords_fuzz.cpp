// libFuzzer entry point; the check itself is shared with the replay test.
#include "checks/fuzzchecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallowin::fuzz::CheckCsvRecords(data, size);
    return 0;
}
