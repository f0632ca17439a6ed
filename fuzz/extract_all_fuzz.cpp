// Extraction: loading, fonts, content decoding and interpretation of every
// page, then the search over the same document.
#include "input_file.h"
#include "lectern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = lectern::fuzz::write_input(data, size);
    lectern_extract_all(path);
    lectern_search(path, "the");
    lectern_cleanup();
    return 0;
}
