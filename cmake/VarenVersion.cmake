# Stamps a file version (major.minor.release.build) into a program, where GetVersionText
# finds it again by reading the executable file.
function(varen_stamp_version target major minor release build)
  set(VAREN_VER_MAJOR ${major})
  set(VAREN_VER_MINOR ${minor})
  set(VAREN_VER_RELEASE ${release})
  set(VAREN_VER_BUILD ${build})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/version_resource.cpp.in" "${out}" @ONLY)
  target_sources(${target} PRIVATE "${out}")
endfunction()
