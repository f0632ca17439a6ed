// lectern: the command-line front end of the library.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "args.h"
#include "commands.h"
#include "lectern.h"
#include "stdin_file.h"
#include "usage.h"

namespace {

// The program's own strings failing to get memory end the run as the
// library's "out of memory" does. A handler rather than a catch: with the
// least memory not even the exception could be allocated.
[[noreturn]] void out_of_memory() {
    std::fputs("lectern: out of memory\n", stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace lectern::cli;
    std::set_new_handler(out_of_memory);
    request req;
    const std::string problem = parse_args(argc, argv, req);
    if (!problem.empty()) {
        std::fprintf(stderr, "lectern: %s\n", problem.c_str());
        print_usage(stderr);
        return 2;
    }
    input in{req.file, req.file};
    stdin_file piped;
    if (req.file == "-") {
        const std::string trouble = copy_stdin(piped);
        if (!trouble.empty()) {
            std::fprintf(stderr, "lectern: %s\n", trouble.c_str());
            return 1;
        }
        in = input{piped.path, "<stdin>"};
    }
    int status = 0;
    switch (req.cmd) {
    case command::help: print_help(); status = finish_stdout(); break;
    case command::version: print_version(); status = finish_stdout(); break;
    case command::pages: status = run_pages(req, in); break;
    case command::text: status = run_text(req, in); break;
    case command::search: status = run_search(req, in); break;
    case command::none: break;
    }
    lectern_cleanup();
    return status;
}
