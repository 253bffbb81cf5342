# tavro_add_component(NAME HEADER DESCRIPTION SOURCES... [REQUIRES COMPONENT...]): a
# component of tavro beside the library: the library tavro_NAME (tavro::NAME in CMake,
# libtavro-NAME on disk), its header installed beside OpenGL_lib.h, the target exported
# with the library's (a shared one finding the components it links beside it), and a
# pkg-config file tavro-NAME.pc. REQUIRES names the other
# components it links (privately): its pkg-config file requires them (see below).
# Each name joins the global property TAVRO_COMPONENTS, the list that the CMake package
# answers find_package's COMPONENTS from.
function(tavro_add_component name header description)
  set_property(GLOBAL APPEND PROPERTY TAVRO_COMPONENTS ${name})
  cmake_parse_arguments(arg "" "" "SOURCES;REQUIRES" ${ARGN})
  set(target tavro_${name})
  add_library(${target} ${arg_SOURCES})
  add_library(tavro::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} OUTPUT_NAME tavro-${name}
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} INSTALL_RPATH "${TAVRO_LIBRARY_RPATH}")
  target_compile_features(${target} PUBLIC cxx_std_17)
  target_compile_options(${target} PRIVATE ${TAVRO_LIBRARY_WARNINGS})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/tavro>)
  set(pc_requires "")
  foreach(required IN LISTS arg_REQUIRES)
    target_link_libraries(${target} PRIVATE tavro::${required})
    list(APPEND pc_requires tavro-${required})
  endforeach()
  list(JOIN pc_requires " " pc_requires)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavro)
  install(TARGETS ${target} EXPORT tavroTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The other components are required outright, by a shared install too: a static
  # library cannot record what it links (see tavro.pc), and a shared one records them by
  # name only, which the linker looks for in the system's folders but not in those of -L,
  # so a program linked against an install in a prefix of its own must name them itself.
  set(TAVRO_COMPONENT_NAME ${name})
  set(TAVRO_COMPONENT_DESCRIPTION "${description}")
  set(TAVRO_COMPONENT_REQUIRES "${pc_requires}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/tavro-component.pc.in ${PROJECT_BINARY_DIR}/tavro-${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/tavro-${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
