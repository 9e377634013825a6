# Configures a Release tree without tests or sanitizers at TREE and builds the
# package there. Run by ctest with -DSOURCE, -DTREE, -DGENERATOR and -DCXX.
file(GLOB old_packages ${TREE}/*.deb)
if(old_packages)
  file(REMOVE ${old_packages})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${TREE} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
                        -DCMAKE_BUILD_TYPE=Release -DIGN_SANITIZE=OFF -DIGN_BUILD_TESTS=OFF
                COMMAND_ERROR_IS_FATAL ANY)
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} --target package -j ${cores} COMMAND_ERROR_IS_FATAL ANY)
