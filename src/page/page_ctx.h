// The state of one page extraction: resources, fonts, text state, layout
// state and the output text. Lives for one extract_page call.
#pragma once

#include <cassert>
#include <cstdint>

#include "doc/dict_span.h"
#include "doc/document.h"
#include "fonts/font_info.h"
#include "page/accel/font_dict_set.h"
#include "page/accel/glyph_memo.h"
#include "page/accel/page_names.h"
#include "page/accel/name_table.h"
#include "page/accel/slot_index.h"
#include "page/visit_set.h"
#include "syntax/buffers.h"

namespace lectern {

inline constexpr int kSavedStates = 32;

struct font_cache;

// How far a font record of the page has been read: fonts are read when a
// Tf first selects them, so a page naming many fonts reads only those it uses.
enum class font_state : std::uint8_t { unread, owned, borrowed /* tables belong to cache */ };

struct page_font_slot {
    const obj_entry* entry = nullptr;  // the font object; null for a record made by hand
    font_state state = font_state::unread;
};

struct page_ctx {
    const std::uint8_t* data = nullptr;  // the document's bytes; not owned
    std::int64_t len = 0;
    const objvec* objs = nullptr;        // not owned
    // The resource dictionaries: the page's, its ancestors', then forms'.
    // Searches for their keys run from start to end of buf (the file bytes,
    // or a compressed object's bytes); two are the same when buf and start
    // are. Owned.
    dict_span* res = nullptr;
    std::int32_t nres = 0;
    std::int32_t res_cap = 0;
    slot_index res_index;                // of res by (buf, start); owned
    page_names xobjects;                 // XObject names of res[0, tables.count); values:
                                         // object numbers; owned
    font_dict_set form_font_dicts;       // Font dictionaries forms registered; owned
    page_names font_names;               // of the Font dictionaries in the order registered;
                                         // values: records' k; owned
    // One record per font object: fonts[k] and font_slots[k].
    font_info* fonts = nullptr;          // owned, unless borrowed
    page_font_slot* font_slots = nullptr;  // owned
    std::int32_t font_count = 0;
    std::int32_t font_cap = 0;
    slot_index fonts_by_entry;           // of fonts by entry; owned
    font_cache* cache = nullptr;         // fonts shared by the document's pages; not owned
    visit_set visited;                   // XObjects taken up by Do; owned
    std::int64_t visited_max = 0;        // highest object number of the index
    strbuf out;                          // the page's text; owned
    strbuf scratch;                      // strings of arrays and skipped dictionaries; owned
    strbuf operand;                      // string operands of the page's own content; owned
    font_info font;                      // copy of the selected record
    std::int32_t font_set = 0;
    double font_size = 10.0;
    std::int32_t font_index = 0;
    std::int32_t saved_font[kSavedStates] = {};
    double saved_size[kSavedStates] = {};
    std::int32_t q_depth = 0;
    double line_x = 0, line_y = 0;
    double x = 0, y = 0;
    double tm_scale_x = 0, tm_scale_y = 0;  // 0 counts as 1
    double tz_scale = 0;                    // 0 means never set
    double prev_y = 0;
    double prev_end = 0;
    double leading = 0;
    std::int32_t have_prev = 0;
    std::int32_t form_depth = 0;
    // Something the text needed (a font's tables, a content stream, a form's
    // mark) could not be allocated, so the text would come out short or
    // changed; none is given.
    std::int32_t short_of_memory = 0;
    glyph_memo memo;                     // advances and texts of shown codes
#ifndef NDEBUG
    // A glyph run holds the position and the text (glyph_run.h); debug
    // builds check that nothing else reads or moves them meanwhile.
    bool glyph_run_open = false;
#endif
};

// Set up and release of a page context (release frees out, the fonts'
// tables and the visited marks). setup returns false when the visited marks
// cannot be obtained.
bool page_ctx_setup(page_ctx* ctx, const document& doc);
void page_ctx_release(page_ctx* ctx);

// Debug builds: no glyph run is open, so the position and the text are the
// context's own.
inline void assert_no_glyph_run([[maybe_unused]] const page_ctx* ctx) {
    assert(!ctx->glyph_run_open);
}

}  // namespace lectern
