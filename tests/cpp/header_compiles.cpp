// lectern.hpp first, so that it must bring everything it uses; then a use
// of every public name, so that each template and inline body is compiled.
// Plain range-for only: clang++ 14 cannot build <ranges> adaptors over
// libstdc++ 12 (range_test.cpp checks them with g++).
#include <lectern.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    try {
        const lectern::document doc{argv[1]};
        lectern::document memory = lectern::document::from_memory({});
        lectern::document moved{std::move(memory)};
        memory = std::move(moved);
        std::string all = doc.text() + doc.page(doc.page_count());
        for (const std::string& page : doc.pages()) all += page;
        const lectern::page_range pages = doc.pages();
        auto it = pages.begin() + 1;
        all += it[-1];
        if (it - pages.begin() != 1 || !(pages.begin() < it) || pages.empty() || pages.size() == 0) return 1;
        const lectern::search_result r = doc.search("term");
        if (r != lectern::search_result{} && r.count != static_cast<int>(r.pages.size())) return 1;
        doc.to_file(argv[2]);
        lectern::to_file(argv[1], argv[2]);
        std::puts(all.c_str());
    } catch (const lectern::error& e) {
        const std::error_code code = e.code();
        const bool same = code == lectern::error_kind::open && e.kind() == lectern::kind_of(e.what());
        std::printf("%s %s %s %d %s\n", lectern::kind_name(e.kind()).data(), e.function(), e.what(), same,
                    code.message().c_str());
        return 1;
    }
    return 0;
}
