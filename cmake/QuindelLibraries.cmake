# One library per subsystem folder. Sources are picked up by folder so
# that adding a file never means editing a list:
#   <folder>/**.cpp          the Qt-free core, library qn_<folder>
#   <folder>/widgets/**.cpp  its windows, library qn_<folder>_widgets (links Qt)
# A core library links no Qt, so a core file cannot include Qt by accident.
# Only targets that link Qt run moc (qn_widgets_library, or AUTOMOC set by the folder).
# The libraries are static, except with QN_SHARED_LIBS: then each test program links them
# instead of carrying its own copy, which keeps the sanitizer build's hundreds of test
# programs from filling the disk.
if(QN_SHARED_LIBS)
  set(QN_LIBRARY_KIND SHARED)
else()
  set(QN_LIBRARY_KIND STATIC)
endif()

function(qn_collect_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# qn_core_library(<name> [DEPS libs...] [PRIVATE_DEPS libs...])
function(qn_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  # ui is the window framework and nothing else; every other core stays Qt-free,
  # so that tests drive it without a display.
  if(NOT name STREQUAL "ui")
    foreach(dep ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
      if(dep MATCHES "^Qt6::" OR dep MATCHES "^qn_ui$" OR dep MATCHES "_widgets$")
        message(FATAL_ERROR "qn_${name} is a Qt-free core and cannot depend on ${dep}; put windows in ${name}/widgets/")
      endif()
    endforeach()
  endif()
  qn_collect_sources(all ${CMAKE_CURRENT_SOURCE_DIR})
  list(FILTER all EXCLUDE REGEX "/widgets/")
  if(all)
    add_library(qn_${name} ${QN_LIBRARY_KIND} ${all})
    target_include_directories(qn_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(qn_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(qn_${name} INTERFACE)
    target_include_directories(qn_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(qn_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# qn_widgets_library(<name> [DEPS libs...]): the Qt windows of a folder.
function(qn_widgets_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  qn_collect_sources(all ${CMAKE_CURRENT_SOURCE_DIR}/widgets)
  # A folder's widgets/main.cpp is its program, not part of its library.
  list(FILTER all EXCLUDE REGEX "/widgets/main\\.cpp$")
  if(all)
    add_library(qn_${name}_widgets ${QN_LIBRARY_KIND} ${all})
    set_target_properties(qn_${name}_widgets PROPERTIES AUTOMOC ON)
    target_link_libraries(qn_${name}_widgets PUBLIC qn_${name} ${ARG_DEPS} Qt6::Widgets)
  else()
    add_library(qn_${name}_widgets INTERFACE)
    target_link_libraries(qn_${name}_widgets INTERFACE qn_${name} ${ARG_DEPS} Qt6::Widgets)
  endif()
endfunction()
