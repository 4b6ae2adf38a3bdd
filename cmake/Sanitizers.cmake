# Sanitizer builds: one option switches the whole tree, so the libraries, the
# program and the tests all carry the same instrumentation.
if(CLAVIO_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(CLAVIO_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(CLAVIO_SANITIZE)
  message(FATAL_ERROR "CLAVIO_SANITIZE must be 'address', 'thread' or empty, not '${CLAVIO_SANITIZE}'")
endif()
if(_san)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()

# Fuzz builds instrument the whole tree for coverage; the targets add the
# libFuzzer driver themselves.
if(CLAVIO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
