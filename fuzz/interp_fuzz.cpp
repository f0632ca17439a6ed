// The content-stream interpreter on arbitrary content bytes, with one font of
// each kind loaded (F1 simple with widths, F2 without, F3 two-byte Type0, F4
// one-byte Type0), so that every showing path and the layout run.
#include <cstdint>
#include <cstring>

#include "fonts/font_info.h"
#include "page/font_table.h"
#include "page/interp.h"
#include "page/page_ctx.h"

namespace {

void add_font(lectern::page_ctx* ctx, const char* name, const lectern::font_info& f) {
    lectern::font_table_add(ctx, name, f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::int16_t widths[256];
    for (int c = 0; c < 256; ++c) widths[c] = static_cast<std::int16_t>((c * 37) % 1200 - 100);
    static lectern::page_ctx ctx;
    ctx = lectern::page_ctx{};
    ctx.font_size = 10.0;
    lectern::font_info simple;
    simple.kind = lectern::FONT_SIMPLE;
    simple.widths = widths;
    simple.winansi = 1;
    add_font(&ctx, "F1", simple);
    add_font(&ctx, "F2", lectern::font_info{});
    lectern::font_info cid;
    cid.kind = lectern::FONT_TYPE0;
    add_font(&ctx, "F3", cid);
    cid.one_byte_codes = 1;
    add_font(&ctx, "F4", cid);
    lectern::interp_content_full(&ctx, data, static_cast<std::int64_t>(size));
    lectern::strbuf_free(&ctx.out);
    lectern::strbuf_free(&ctx.scratch);
    lectern::strbuf_free(&ctx.operand);
    lectern::font_table_free(&ctx);
    return 0;
}
