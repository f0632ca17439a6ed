// Loading: the whole loader and page-tree walk behind lectern_page_count.
#include "input_file.h"
#include "lectern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lectern_page_count(lectern::fuzz::write_input(data, size));
    return 0;
}
