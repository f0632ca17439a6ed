#include "args.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace lectern::cli {
namespace {

// A page number is a plain decimal integer of 1 or more that fits an int;
// the library judges it against the document. "" when it is one, else the
// problem, worded as the page list's are.
std::string parse_page(std::string_view s, int& page) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, page);
    if (s.empty() || ec != std::errc() || ptr != end)
        return "bad page number '" + std::string(s) + "': not a page number";
    if (page < 1) return "bad page number '" + std::string(s) + "': pages start at 1";
    return "";
}

bool is_help(std::string_view arg) { return arg == "--help" || arg == "-h"; }

std::string expect_operands(const std::vector<std::string_view>& ops, std::size_t n,
                            std::string_view cmd) {
    if (ops.size() < n) return "missing argument for '" + std::string(cmd) + "'";
    if (ops.size() > n) return "unexpected argument '" + std::string(ops[n]) + "'";
    return "";
}

}  // namespace

std::string parse_args(int argc, const char* const* argv, request& req) {
    req = request{};
    if (argc < 2) return "missing command";
    const std::string_view cmd = argv[1];
    if (is_help(cmd)) {
        req.cmd = command::help;
        return "";
    }
    if (argc == 2 && cmd == "--version") {
        req.cmd = command::version;
        return "";
    }
    if (cmd == "pages") req.cmd = command::pages;
    else if (cmd == "text") req.cmd = command::text;
    else if (cmd == "search") req.cmd = command::search;
    else return "unknown command '" + std::string(cmd) + "'";

    // Options may stand before or after the operands; "--" ends them so that
    // a file whose name starts with '-' can still be given.
    std::vector<std::string_view> ops;
    bool options_done = false;
    bool out_given = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            ops.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        // Help is given wherever it is asked for, as by the GNU tools.
        if (is_help(arg)) {
            req = request{};
            req.cmd = command::help;
            return "";
        }
        if (req.cmd != command::text)
            return "unknown option '" + std::string(arg) + "'";
        if (arg == "--page") {
            if (req.has_page) return "--page given twice";
            if (i + 1 >= argc) return "--page needs a number";
            const std::string problem = parse_page(argv[++i], req.page);
            if (!problem.empty()) return problem;
            req.has_page = true;
        } else if (arg == "--pages") {
            if (req.has_pages) return "--pages given twice";
            if (i + 1 >= argc) return "--pages needs a list";
            const std::string problem = parse_page_list(argv[++i], req.pages);
            if (!problem.empty()) return problem;
            req.has_pages = true;
        } else if (arg == "-o") {
            if (out_given) return "-o given twice";
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return "-o needs a file name";
            out_given = true;
            req.out_path = argv[++i];
            req.has_out = req.out_path != "-";
        } else {
            return "unknown option '" + std::string(arg) + "'";
        }
    }
    if (req.has_page && req.has_pages) return "--page and --pages cannot be combined";
    // The library writes files only for the whole document; a page list the
    // CLI writes itself, but --page N is kept exactly the library's call.
    if (req.has_page && req.has_out) return "--page and -o cannot be combined";

    const std::string problem =
        expect_operands(ops, req.cmd == command::search ? 2 : 1, cmd);
    if (!problem.empty()) return problem;
    req.file = std::string(ops[0]);
    if (req.cmd == command::search) req.term = std::string(ops[1]);
    return "";
}

}  // namespace lectern::cli
