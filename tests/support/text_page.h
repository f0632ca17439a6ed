// A page context with hand-made fonts, for running content and glyph
// placement without a document.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fonts/font_info.h"
#include "page/font_table.h"
#include "page/interp.h"
#include "page/page_ctx.h"

namespace lectern::test {

// Widths of a few Helvetica glyphs (the rest 0), in thousandths of the size.
inline const std::int16_t* helvetica_like_widths() {
    static const auto table = [] {
        static std::int16_t w[256] = {};
        const struct { char c; std::int16_t w; } glyphs[] = {
            {' ', 278}, {'A', 667}, {'B', 667}, {'C', 722}, {'H', 722}, {'W', 944},
            {'a', 556}, {'b', 556}, {'c', 500}, {'e', 556}, {'l', 222}, {'o', 556},
            {'x', 500}, {'Z', 611},
        };
        for (const auto& g : glyphs) w[static_cast<std::uint8_t>(g.c)] = g.w;
        return w;
    }();
    return table;
}

// Fonts named F1 (simple, Helvetica-like widths), F2 (no widths: every
// glyph half the size) and F3 (Type0, default width 1000), at size 10 with
// nothing selected, as a page starts.
struct text_page {
    std::unique_ptr<page_ctx> ctx = std::make_unique<page_ctx>();

    text_page() {
        ctx->font_size = 10.0;
        font_info simple;
        simple.kind = FONT_SIMPLE;
        simple.widths = helvetica_like_widths();
        add_font("F1", simple);
        add_font("F2", font_info{});
        font_info cid;
        cid.kind = FONT_TYPE0;
        add_font("F3", cid);
    }
    ~text_page() {
        strbuf_free(&ctx->out);
        strbuf_free(&ctx->scratch);
        strbuf_free(&ctx->operand);
        font_table_free(ctx.get());
    }
    text_page(const text_page&) = delete;
    text_page& operator=(const text_page&) = delete;

    int add_font(const char* name, const font_info& f) { return font_table_add(ctx.get(), name, f); }

    // Runs content (NUL bytes count) and returns all text so far.
    std::string run(std::string_view content) {
        interp_content_full(ctx.get(), reinterpret_cast<const std::uint8_t*>(content.data()),
                            static_cast<std::int64_t>(content.size()));
        return text();
    }

    std::string text() const {
        return ctx->out.data ? std::string(ctx->out.data, ctx->out.len) : std::string();
    }
};

}  // namespace lectern::test
