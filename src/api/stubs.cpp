// Placeholders until the text entry points and the search land.
#include "lectern.h"

extern "C" {
const char* lectern_extract_all(const char*) { return nullptr; }
const char* lectern_extract_page(const char*, int) { return nullptr; }
int lectern_to_file(const char*, const char*) { return 0; }
const char* lectern_search(const char*, const char*) {
    return "{\"found\":false,\"pages\":[],\"count\":0}";
}
}
