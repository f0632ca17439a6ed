// Font loading on arbitrary bytes: the input is read as a font dictionary,
// as the objects it refers to (descendant, encoding, Widths and W arrays) and
// as a CMap; every code's text and width is then asked for.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "doc/document.h"
#include "fonts/font_info.h"
#include "fonts/glyph_names.h"
#include "fonts/tounicode.h"
#include "syntax/buffers.h"
#include "syntax/name_refs.h"

namespace {

using namespace lectern;

void ask_every_code(const font_info& f) {
    strbuf out;
    for (std::uint32_t code = 0; code < 256; ++code) {
        emit_code_text(&out, f, code);
        code_width(f, code);
    }
    for (std::uint32_t code : {0x100u, 0xD800u, 0xFFFFu, 0x10000u}) {
        emit_code_text(&out, f, code);
        code_width(f, code);
    }
    strbuf_free(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto len = static_cast<std::int64_t>(size);
    // Object 1 is the input as a direct dictionary; objects 2 to 9 are the
    // input as compressed objects (any of them may be named by a reference);
    // object 10 is the input as a stream.
    obj_entry items[10];
    items[0].num = 1;
    items[0].hdr_pos = 0;
    items[0].dict_pos = 0;
    items[0].endobj_pos = len;
    for (int i = 1; i < 9; ++i) {
        items[i].num = i + 1;
        items[i].in_objstm = 1;
        items[i].bytes = data + (size ? (i * 7) % size : 0);
        items[i].bytes_len = size ? len - (i * 7) % len : 0;
    }
    items[9].num = 10;
    items[9].hdr_pos = 0;
    items[9].dict_pos = 0;
    items[9].stream_pos = len;
    items[9].data_pos = 0;
    items[9].data_end = len;
    items[9].has_stream = 1;
    objvec objs;
    objs.items = items;
    objs.count = 10;
    objs.cap = 10;

    font_info f;
    font_parse(data, len, objs, items[0], &f);
    ask_every_code(f);
    font_release(&f);

    tu_read_cmap(&f, data, len);
    f.kind = FONT_TYPE0;
    ask_every_code(f);
    font_release(&f);

    char name[64];
    const std::size_t n = size < 63 ? size : 63;
    std::memcpy(name, data, n);
    name[n] = '\0';
    glyph_to_unicode(name);

    name_ref_list rows;
    parse_name_refs(data, len, 0, &rows);
    name_ref_list_free(&rows);
    return 0;
}
