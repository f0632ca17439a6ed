// Hostile pages for the font and XObject tables: time and memory must stay
// linear in the input plus the text. Each file comes at a tenth of its size
// and whole, so that the two times show the growth. With "--write DIR" the
// files are written there and nothing is timed (to run other readers on
// the same bytes).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "lectern.h"
#include "pdf_builder.h"

namespace {

using lectern::test::pdf_builder;

const std::string kForm = "/Type /XObject /Subtype /Form /BBox [0 0 600 800]";
const std::string kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

void one_page(pdf_builder& b, const std::string& page_entries, const std::string& content) {
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
    b.object(10, "<< /Type /Page /Parent 2 0 R " + page_entries + " /Contents 11 0 R >>");
    b.stream(11, "", content);
    b.root(1);
}

// n font names, all for one font object, and n * 3 / 10 Tf selecting the
// last name, each showing a letter.
std::string many_names(int n) {
    pdf_builder b;
    b.object(5, kHelvetica);
    std::string fonts = "<<";
    for (int k = 0; k < n; ++k) fonts += " /F" + std::to_string(k) + " 5 0 R";
    b.object(6, fonts + " >>");
    const std::string tf = "/F" + std::to_string(n - 1) + " 10 Tf (a) Tj\n";
    std::string content = "BT 72 700 Td\n";
    for (int k = 0; k < n * 3 / 10; ++k) content += tf;
    one_page(b, "/Resources << /Font 6 0 R >>", content + "ET");
    return b.build();
}

// One form painted n times.
std::string form_used_often(int n) {
    pdf_builder b;
    b.object(5, kHelvetica);
    b.stream(20, kForm, "BT /F1 10 Tf 72 700 Td (form) Tj ET");
    std::string content;
    for (int k = 0; k < n; ++k) content += "/X Do\n";
    one_page(b, "/Resources << /Font << /F1 5 0 R >> /XObject << /X 20 0 R >> >>", content);
    return b.build();
}

// n forms sharing one Resources object whose Font dictionary names 1,000
// fonts; each form selects one of them and shows a word.
std::string forms_share_fonts(int n) {
    pdf_builder b;
    std::string fonts = "<<";
    for (int k = 0; k < 1000; ++k) fonts += " /G" + std::to_string(k) + " 5 0 R";
    b.object(5, kHelvetica);
    b.object(6, "<< /Font " + fonts + " >> >>");
    std::string names, content;
    for (int k = 0; k < n; ++k) {
        b.stream(100 + k, kForm + " /Resources 6 0 R",
                 "BT /G" + std::to_string(k % 1000) + " 10 Tf 72 700 Td (w) Tj ET");
        names += "/X" + std::to_string(k) + " " + std::to_string(100 + k) + " 0 R ";
        content += "/X" + std::to_string(k) + " Do\n";
    }
    one_page(b, "/Resources << /XObject << " + names + ">> >>", content);
    return b.build();
}

// n forms, each with a Font dictionary of its own naming one font, then n
// Tf of names no dictionary has: every name is looked for in every table.
std::string forms_then_unknown_names(int n) {
    pdf_builder b;
    b.object(5, kHelvetica);
    std::string names, content;
    for (int k = 0; k < n; ++k) {
        b.stream(100 + k, kForm + " /Resources << /Font << /G" + std::to_string(k) + " 5 0 R >> >>",
                 "BT /G" + std::to_string(k) + " 10 Tf 72 700 Td (w) Tj ET");
        names += "/X" + std::to_string(k) + " " + std::to_string(100 + k) + " 0 R ";
        content += "/X" + std::to_string(k) + " Do\n";
    }
    content += "BT 72 600 Td\n";
    for (int k = 0; k < n; ++k) content += "/U" + std::to_string(k) + " 10 Tf (u) Tj\n";
    one_page(b, "/Resources << /XObject << " + names + ">> >>", content + "ET");
    return b.build();
}

// n pages (a multiple of 1,000) sharing one Font dictionary of 1,000,000
// names, each selecting the last and showing a word.
std::string pages_share_font_names(int n) {
    pdf_builder b;
    b.object(5, kHelvetica);
    std::string fonts = "<<";
    for (int k = 0; k < 1000000; ++k) fonts += " /F" + std::to_string(k) + " 5 0 R";
    b.object(6, fonts + " >>");
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // Nodes of 1,000 pages each under the root, which holds the fonts.
    std::string nodes;
    for (int m = 0; m < n / 1000; ++m) {
        const int node = 10 + m;
        nodes += std::to_string(node) + " 0 R ";
        std::string kids;
        for (int p = 1000 * m; p < 1000 * (m + 1); ++p) {
            kids += std::to_string(1000000 + p) + " 0 R ";
            b.object(1000000 + p, "<< /Type /Page /Parent " + std::to_string(node) +
                                      " 0 R /Contents 7 0 R >>");
        }
        b.object(node, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count 1000 >>");
    }
    b.object(2, "<< /Type /Pages /Kids [" + nodes + "] /Count " + std::to_string(n / 1000 * 1000) +
                    " /Resources << /Font 6 0 R >> >>");
    b.stream(7, "", "BT /F999999 10 Tf 72 700 Td (page) Tj ET");
    b.root(1);
    return b.build();
}

struct hostile_file {
    const char* name;
    std::function<std::string(int)> make;
    int full;
};

const hostile_file kFiles[] = {
    {"many-font-names", many_names, 1000000},
    {"form-used-often", form_used_often, 1000000},
    {"forms-share-fonts", forms_share_fonts, 100000},
    {"forms-then-unknown-names", forms_then_unknown_names, 100000},
    {"pages-share-font-names", pages_share_font_names, 100000},
};

std::string write(const std::filesystem::path& dir, const hostile_file& f, int n) {
    const std::string path = (dir / (std::string(f.name) + "-" + std::to_string(n) + ".pdf")).string();
    if (!std::filesystem::exists(path)) {
        const std::string bytes = f.make(n);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) std::abort();
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    return path;
}

void extract_all(benchmark::State& state, const hostile_file& f, int n) {
    const std::string path = write(lectern::test::temp_dir(), f, n);
    std::size_t bytes = 0;
    for (auto _ : state) {
        lectern_cleanup();
        const char* text = lectern_extract_all(path.c_str());
        if (!text) {
            state.SkipWithError(lectern_last_error());
            return;
        }
        bytes = std::strlen(text);
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        for (const hostile_file& f : kFiles)
            for (const int n : {f.full / 10, f.full}) std::printf("%s\n", write(argv[2], f, n).c_str());
        return 0;
    }
    for (const hostile_file& f : kFiles)
        for (const int n : {f.full / 10, f.full})
            benchmark::RegisterBenchmark((std::string(f.name) + "/" + std::to_string(n)).c_str(),
                                         [&f, n](benchmark::State& s) { extract_all(s, f, n); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
