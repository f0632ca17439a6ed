# The library's sources, room by room (src/README.md says what each holds).

# the C entry points, the kept document and the per-thread state
set(LECTERN_API_SOURCES
  api/error.cpp
  api/extract.cpp
  api/kept_doc.cpp
  api/lectern.cpp
  api/search.cpp
  api/thread_state.cpp)
# the loader: one file per step
set(LECTERN_LOAD_SOURCES
  load/build_final_index.cpp
  load/expand_object_streams.cpp
  load/load.cpp
  load/load_page_tree.cpp
  load/prune_objects.cpp
  load/read_file.cpp
  load/read_trailer_facts.cpp
  load/scan_objects.cpp
  load/settle_extents.cpp)
# the loader's accelerators for hostile files
set(LECTERN_LOAD_ACCEL_SOURCES
  load/accel/hits.cpp
  load/accel/kids_finder.cpp
  load/accel/stream_keyword_finder.cpp
  load/accel/string_closes.cpp
  load/accel/type_finder.cpp)
# the page reader: content, resources, the interpreter, layout
set(LECTERN_PAGE_SOURCES
  page/content.cpp
  page/dict_read.cpp
  page/extract.cpp
  page/font_table.cpp
  page/forms.cpp
  page/inline_skip.cpp
  page/interp.cpp
  page/layout.cpp
  page/page_ctx.cpp
  page/text_ops.cpp
  page/visit_set.cpp)
# the page reader's caches and fast paths
set(LECTERN_PAGE_ACCEL_SOURCES
  page/accel/dict_tables.cpp
  page/accel/font_cache.cpp
  page/accel/font_dict_set.cpp
  page/accel/glyph_memo.cpp
  page/accel/glyph_run.cpp
  page/accel/name_table.cpp
  page/accel/node_answers.cpp
  page/accel/page_names.cpp
  page/accel/slot_index.cpp
  page/accel/xobject_names.cpp)
# fonts, encodings and character maps
set(LECTERN_FONTS_SOURCES
  fonts/agl_table.cpp
  fonts/cid_widths.cpp
  fonts/cmap_read.cpp
  fonts/cmap_strings.cpp
  fonts/code_text.cpp
  fonts/differences.cpp
  fonts/font_parse.cpp
  fonts/font_info.cpp
  fonts/glyph_names.cpp
  fonts/simple_widths.cpp
  fonts/std14_match.cpp
  fonts/std14_tables.cpp
  fonts/tu_store.cpp
  fonts/utf8.cpp
  fonts/width_lists.cpp)
# the document model: the object index, lookup, stream decoding
set(LECTERN_DOC_SOURCES
  doc/decode_stream.cpp
  doc/document.cpp
  doc/lookup.cpp
  doc/obj_type.cpp)
# the stream filters
set(LECTERN_FILTERS_SOURCES
  filters/ascii85.cpp
  filters/ascii_hex.cpp
  filters/filter_chain.cpp
  filters/huffman_table.cpp
  filters/inflate.cpp
  filters/inflate_tables.cpp
  filters/lzw.cpp
  filters/run_length.cpp)
# bytes, tokens, strings and buffers
set(LECTERN_SYNTAX_SOURCES
  syntax/buffers.cpp
  syntax/fill_blocks.cpp
  syntax/name_refs.cpp
  syntax/scan.cpp
  syntax/strings.cpp)

set(LECTERN_SOURCES
  ${LECTERN_API_SOURCES}
  ${LECTERN_DOC_SOURCES}
  ${LECTERN_FILTERS_SOURCES}
  ${LECTERN_FONTS_SOURCES}
  ${LECTERN_LOAD_ACCEL_SOURCES}
  ${LECTERN_LOAD_SOURCES}
  ${LECTERN_PAGE_ACCEL_SOURCES}
  ${LECTERN_PAGE_SOURCES}
  ${LECTERN_SYNTAX_SOURCES})
list(TRANSFORM LECTERN_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
