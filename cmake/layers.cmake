# vk_layer(NAME [OBJECT] ON lower...): the target of the folder src/NAME.
#
# A layer does not get src/ as an include folder, but a folder that holds nothing except a link to
# the layer itself. So it can include its own headers and those of the layers below it, and an
# include that points upward fails to compile.
function(vk_layer name)
  cmake_parse_arguments(arg "OBJECT" "" "ON" ${ARGN})
  if(arg_OBJECT)
    add_library(${name} OBJECT)
  else()
    add_library(${name} STATIC)
  endif()
  set(visible ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${visible})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${visible}/${name} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${visible})
  target_link_libraries(${name} PUBLIC ${arg_ON} PRIVATE warnings)
endfunction()

# vk_sources(TARGET [PORTABLE file...] [WINDOWS file...]): portable files include no Windows header
# and are part of every build.
function(vk_sources target)
  cmake_parse_arguments(arg "" "" "PORTABLE;WINDOWS" ${ARGN})
  target_sources(${target} PRIVATE ${arg_PORTABLE})
  if(WIN32)
    target_sources(${target} PRIVATE ${arg_WINDOWS})
  endif()
endfunction()

# vk_tests([NATIVE file...] [WINDOWS file...]): native tests run under the sanitizers and may start
# ffmpeg; Windows tests run under Wine.
function(vk_tests)
  cmake_parse_arguments(arg "" "" "NATIVE;WINDOWS" ${ARGN})
  if(WIN32)
    target_sources(unit_tests PRIVATE ${arg_WINDOWS})
  else()
    target_sources(unit_tests PRIVATE ${arg_NATIVE})
  endif()
endfunction()
