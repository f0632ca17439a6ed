#include <cstdio>
#include <string_view>

#include "lectern.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "pages") {
        int n = lectern_page_count(argv[2]);
        if (n < 0) {
            std::fprintf(stderr, "lectern: %s\n", lectern_last_error());
            return 1;
        }
        std::printf("%d\n", n);
        return 0;
    }
    std::fprintf(stderr, "usage: lectern pages FILE\n");
    return 2;
}
