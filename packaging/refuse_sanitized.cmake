# Read by cpack: a package of binaries built with the sanitizers would run
# slowly and print sanitizer reports at users; it is never made.
if(CPACK_IGN_SANITIZED)
  message(FATAL_ERROR "This build tree uses the sanitizers (IGN_SANITIZE=ON); build the package from a "
                      "Release tree configured with IGN_SANITIZE=OFF.")
endif()
