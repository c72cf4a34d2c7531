# Unity batches for the libraries: a few sources of one folder are compiled as one, so the headers
# they share are parsed and their inline code is generated once per batch instead of once per file.
# The batch files include the sources by their path from the source root, so they read the same
# in every checkout and the compiler cache reuses them in a clone in another folder.
#
# A source that cannot share a batch (one whose file-local names clash with a neighbour's, say) is
# marked SKIP_UNITY_BUILD_INCLUSION and compiled alone.
#
# The test programs are batched too: a test source is small beside the headers it includes and the
# library and GoogleTest code those headers make it generate, so a batch of them compiles in well
# under half the time its sources take one by one. The sources of one test folder share its batches,
# so their file-local names (helpers and fixtures in an anonymous namespace) must differ from those
# of the other sources in that folder.

option(KADRO_UNITY_BUILD "Compile the sources of the libraries and the test programs in batches of one folder" ON)
set(KADRO_UNITY_BATCH_SIZE 8 CACHE STRING "Sources of one folder per unity batch")

# Call in the folder that defines the target: source properties belong to that folder.
# kadro_unity_build(target [batch size]): the size defaults to KADRO_UNITY_BATCH_SIZE.
function(kadro_unity_build target)
  if(NOT KADRO_UNITY_BUILD)
    return()
  endif()
  set(_size ${KADRO_UNITY_BATCH_SIZE})
  if(ARGC GREATER 1)
    set(_size ${ARGV1})
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_target_dir ${target} SOURCE_DIR)
  set(_keys "")
  foreach(src IN LISTS _sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(_skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(_skip)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${_target_dir} NORMALIZE OUTPUT_VARIABLE _abs)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${_abs} _inside)
    if(NOT _inside)
      continue()
    endif()
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_abs})
    get_filename_component(_folder ${_rel} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${_folder}" _key)
    list(APPEND _keys ${_key})
    list(APPEND _rel_${_key} ${_rel})
    list(APPEND _abs_${_key} ${_abs})
  endforeach()
  list(REMOVE_DUPLICATES _keys)

  set(_batches "")
  foreach(key IN LISTS _keys)
    list(LENGTH _rel_${key} _count)
    if(_count LESS 2)
      continue()
    endif()
    set(_index 0)
    set(_batch 0)
    while(_index LESS _count)
      set(_content "")
      set(_members "")
      set(_taken 0)
      while(_index LESS _count AND _taken LESS _size)
        list(GET _rel_${key} ${_index} _rel)
        list(GET _abs_${key} ${_index} _abs)
        string(APPEND _content "#include \"${_rel}\"\n")
        list(APPEND _members ${_abs})
        math(EXPR _index "${_index} + 1")
        math(EXPR _taken "${_taken} + 1")
      endwhile()
      if(_taken GREATER 1)
        set(_out ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}/${key}_${_batch}.cpp)
        # Written only when it changes, so a new configure run rebuilds nothing.
        file(CONFIGURE OUTPUT ${_out} CONTENT "${_content}" @ONLY)
        set_source_files_properties(${_members} PROPERTIES HEADER_FILE_ONLY ON)
        list(APPEND _batches ${_out})
        math(EXPR _batch "${_batch} + 1")
      endif()
    endwhile()
  endforeach()
  target_sources(${target} PRIVATE ${_batches})
endfunction()
