// Prints the number of pages of a PDF, the first line of each page, and the
// pages that mention a term ("form feed" unless one is given).
//
//   c++ -std=c++20 cpp_example.cpp $(pkg-config --cflags --libs lectern) -o cpp_example
//   ./cpp_example report.pdf invoice
#include <lectern.hpp>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: " << argv[0] << " FILE.pdf [TERM]\n";
        return 2;
    }
    const std::string term = argc == 3 ? argv[2] : "form feed";
    try {
        const lectern::document doc{argv[1]};
        std::cout << doc.page_count() << " pages\n";
        int n = 0;
        for (const std::string& page : doc.pages())
            std::cout << "page " << ++n << ": " << page.substr(0, page.find('\n')) << '\n';

        const lectern::search_result found = doc.search(term);
        std::cout << "pages with \"" << term << "\":";
        for (int page : found.pages) std::cout << ' ' << page;
        std::cout << (found.found ? "\n" : " none\n");
    } catch (const lectern::error& e) {
        std::cerr << "error (" << lectern::kind_name(e.kind()) << "): " << e.what() << '\n';
        return 1;
    }
    return 0;
}
