# pkg-config and CMake package files of the two libraries, relocatable, so C
# and CMake users find them under whatever prefix the tree is installed to.
include(CMakePackageConfigHelpers)

# orx_install_package(NAME DESCRIPTION text [REQUIRES pc-modules] [DEPENDS packages])
function(orx_install_package PKG_NAME)
  cmake_parse_arguments(P "" "DESCRIPTION" "REQUIRES;DEPENDS" ${ARGN})
  set(PKG_DESCRIPTION "${P_DESCRIPTION}")
  string(REPLACE ";" " " PKG_REQUIRES "${P_REQUIRES}")
  set(PKG_FIND_DEPENDENCIES "")
  set(PKG_LINK_TARGETS "")
  foreach(dep ${P_DEPENDS})
    string(APPEND PKG_FIND_DEPENDENCIES "find_dependency(${dep})\n")
    list(APPEND PKG_LINK_TARGETS "${dep}::${dep}")
  endforeach()
  file(RELATIVE_PATH PKG_PC_TO_PREFIX "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
  file(RELATIVE_PATH PKG_CONFIG_TO_PREFIX "/p/${CMAKE_INSTALL_LIBDIR}/cmake/${PKG_NAME}" "/p")
  set(out ${PROJECT_BINARY_DIR}/packages/${PKG_NAME})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/package.pc.in ${out}/${PKG_NAME}.pc @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/package-config.cmake.in ${out}/${PKG_NAME}Config.cmake @ONLY)
  write_basic_package_version_file(${out}/${PKG_NAME}ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${out}/${PKG_NAME}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  install(FILES ${out}/${PKG_NAME}Config.cmake ${out}/${PKG_NAME}ConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/${PKG_NAME})
endfunction()

if(TARGET QUOLAN_Decoder)
  orx_install_package(QUOLAN_Decoder DESCRIPTION "Vehicle recorder recordings: reading, playing, converting")
endif()
if(TARGET WireLib)
  orx_install_package(WireLib DESCRIPTION "Vehicle recorder network protocol, PC side"
    REQUIRES QUOLAN_Decoder DEPENDS QUOLAN_Decoder)
endif()
