// lectern: the command-line front end of the library.
#include <cstdio>
#include <string>

#include "args.h"
#include "commands.h"
#include "lectern.h"
#include "usage.h"

int main(int argc, char** argv) {
    using namespace lectern::cli;
    request req;
    const std::string problem = parse_args(argc, argv, req);
    if (!problem.empty()) {
        std::fprintf(stderr, "lectern: %s\n", problem.c_str());
        print_usage(stderr);
        return 2;
    }
    int status = 0;
    switch (req.cmd) {
    case command::help: print_help(); status = finish_stdout(); break;
    case command::version: print_version(); status = finish_stdout(); break;
    case command::pages: status = run_pages(req); break;
    case command::text: status = run_text(req); break;
    case command::search: status = run_search(req); break;
    case command::none: break;
    }
    lectern_cleanup();
    return status;
}
