# Client bindings of Wayland protocols, generated at build time by
# wayland-scanner from the descriptions the system's packages ship; no
# protocol description is kept in this repository.
#
#   vintrel_wayland_protocols(<target> <protocol>...)
#
# makes the static library <target> from <protocol>.xml for each name given
# (for example xdg-shell, wlr-layer-shell-unstable-v1). It links
# libwayland-client and puts "<protocol>-client-protocol.h" on the include path
# of whatever links it.
#
# Where descriptions are looked for, first to last:
#   - VINTREL_WAYLAND_PROTOCOL_DIRS (a cache list, for systems laid out
#     otherwise), searched through;
#   - wayland-protocols' pkgdatadir (xdg-shell and the other stable and
#     staging ones);
#   - the files of Debian's librust-wayland-protocols-dev, which is where
#     Debian ships wlroots' own descriptions (layer shell, virtual pointer);
#   - plasma-wayland-protocols' folder (KDE's own: idle, for
#     org_kde_kwin_idle), found through the package's CMake description.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
# The client library, as VintrelLinuxLibraries looks it up; on its own where
# that was not included. GLOBAL: the function is called from other folders
# than the first includer.
if(NOT TARGET Vintrel::WaylandClient)
  pkg_check_modules(VINTREL_WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
  add_library(Vintrel::WaylandClient ALIAS PkgConfig::VINTREL_WAYLAND_CLIENT)
endif()
pkg_get_variable(vintrel_wayland_scanner_hint wayland-scanner wayland_scanner)
find_program(VINTREL_WAYLAND_SCANNER NAMES wayland-scanner HINTS ${vintrel_wayland_scanner_hint} REQUIRED)

set(VINTREL_WAYLAND_PROTOCOL_DIRS "" CACHE STRING
    "Folders searched first for Wayland protocol descriptions (<name>.xml)")

# Sets <out_var> to the full path of <protocol>.xml, or fails the configure
# step naming the packages that ship it.
function(vintrel_find_wayland_protocol out_var protocol)
  set(file_name "${protocol}.xml")
  set(found "")

  foreach(dir IN LISTS VINTREL_WAYLAND_PROTOCOL_DIRS)
    file(GLOB_RECURSE candidates "${dir}/*/${file_name}" "${dir}/${file_name}")
    if(candidates)
      list(GET candidates 0 found)
      break()
    endif()
  endforeach()

  if(NOT found)
    pkg_get_variable(protocols_dir wayland-protocols pkgdatadir)
    if(protocols_dir)
      file(GLOB_RECURSE candidates "${protocols_dir}/*/${file_name}")
      if(candidates)
        list(SORT candidates)
        list(GET candidates 0 found)
      endif()
    endif()
  endif()

  if(NOT found)
    find_program(vintrel_dpkg_query dpkg-query)
    if(vintrel_dpkg_query)
      execute_process(COMMAND ${vintrel_dpkg_query} -L librust-wayland-protocols-dev
                      OUTPUT_VARIABLE package_files ERROR_QUIET RESULT_VARIABLE listed)
      if(listed EQUAL 0)
        string(REPLACE "\n" ";" package_files "${package_files}")
        foreach(path IN LISTS package_files)
          get_filename_component(name "${path}" NAME)
          if(name STREQUAL file_name AND EXISTS "${path}")
            set(found "${path}")
            break()
          endif()
        endforeach()
      endif()
    endif()
  endif()

  if(NOT found)
    find_package(PlasmaWaylandProtocols CONFIG QUIET)
    if(PLASMA_WAYLAND_PROTOCOLS_DIR AND EXISTS "${PLASMA_WAYLAND_PROTOCOLS_DIR}/${file_name}")
      set(found "${PLASMA_WAYLAND_PROTOCOLS_DIR}/${file_name}")
    endif()
  endif()

  if(NOT found)
    message(FATAL_ERROR
      "The Wayland protocol description ${file_name} was not found: install "
      "wayland-protocols, librust-wayland-protocols-dev and plasma-wayland-protocols "
      "(Debian), or name a folder holding it in VINTREL_WAYLAND_PROTOCOL_DIRS")
  endif()
  file(REAL_PATH "${found}" found)
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

function(vintrel_wayland_protocols target)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(MAKE_DIRECTORY "${out_dir}")
  set(sources)
  foreach(protocol IN LISTS ARGN)
    vintrel_find_wayland_protocol(description "${protocol}")
    message(STATUS "Wayland protocol ${protocol}: ${description}")
    set(header "${out_dir}/${protocol}-client-protocol.h")
    set(code "${out_dir}/${protocol}-protocol.c")
    add_custom_command(
      OUTPUT "${header}"
      COMMAND ${VINTREL_WAYLAND_SCANNER} client-header "${description}" "${header}"
      DEPENDS "${description}"
      COMMENT "Generating the client header of ${protocol}")
    add_custom_command(
      OUTPUT "${code}"
      COMMAND ${VINTREL_WAYLAND_SCANNER} private-code "${description}" "${code}"
      DEPENDS "${description}" "${header}"
      COMMENT "Generating the interfaces of ${protocol}")
    list(APPEND sources "${header}" "${code}")
  endforeach()
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} PUBLIC "${out_dir}")
  target_link_libraries(${target} PUBLIC Vintrel::WaylandClient)
endfunction()
