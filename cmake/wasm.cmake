# The WebAssembly module of the JavaScript package (js/), built with
# emscripten from src/ alone: one CommonJS file that instantiates, at once,
# the compiled .wasm handed to it (instantiateWasm), so that the package's
# *Sync calls work and nothing is fetched by path.
# Written into js/dist/ (LECTERN_WASM_OUT), where the package looks for it.
set(LECTERN_WASM_OUT ${PROJECT_SOURCE_DIR}/js/dist CACHE PATH
  "Where the WebAssembly module and its loader are written")

set(LECTERN_WASM_EXPORTS lectern_init lectern_cleanup lectern_last_error
  lectern_page_count lectern_extract_all lectern_extract_page lectern_to_file
  lectern_search malloc free)
list(TRANSFORM LECTERN_WASM_EXPORTS PREPEND "_")
list(JOIN LECTERN_WASM_EXPORTS "," LECTERN_WASM_EXPORT_LIST)

# Wasm exceptions: the C entry points turn std::bad_alloc into "out of
# memory", which emscripten's default (no catching) would make an abort.
target_compile_options(lectern_core PRIVATE -fwasm-exceptions)

add_executable(lectern_wasm ${PROJECT_SOURCE_DIR}/js/wasm/entry.c)
target_link_libraries(lectern_wasm PRIVATE lectern_core)
set_target_properties(lectern_wasm PROPERTIES
  OUTPUT_NAME lectern-wasm SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${LECTERN_WASM_OUT})
target_link_options(lectern_wasm PRIVATE
  -fwasm-exceptions
  "SHELL:-s MODULARIZE=1" "SHELL:-s EXPORT_NAME=createLecternModule"
  "SHELL:-s WASM_ASYNC_COMPILATION=0"
  "SHELL:-s ENVIRONMENT=node,web,worker"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=4194304"
  "SHELL:-s MAXIMUM_MEMORY=2147483648"
  "SHELL:-s TOTAL_STACK=2097152"
  "SHELL:-s FILESYSTEM=1" "SHELL:-s FORCE_FILESYSTEM=1"
  "SHELL:-s EXPORTED_FUNCTIONS=${LECTERN_WASM_EXPORT_LIST}"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=FS"
  "SHELL:-s INCOMING_MODULE_JS_API=instantiateWasm,print,printErr"
  "SHELL:-s EXIT_RUNTIME=0" "SHELL:-s INVOKE_RUN=0"
  # A library must leave the host's handlers of uncaught errors alone.
  "SHELL:-s NODEJS_CATCH_EXIT=0" "SHELL:-s NODEJS_CATCH_REJECTION=0"
  "SHELL:-s DYNAMIC_EXECUTION=0")
