# Builds text files into a program as byte arrays that the platform's
# embedded-text table finds by number. Each file name starts with its number
# ("215_...asm"); the bytes are taken exactly as they stand in the file.
function(ign_embed_texts target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_texts.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DFILES=${ARGN}"
            -P ${PROJECT_SOURCE_DIR}/cmake/WriteEmbeddedTexts.cmake
    DEPENDS ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/WriteEmbeddedTexts.cmake
    COMMENT "Embedding texts into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
