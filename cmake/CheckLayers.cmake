# The library's folders form layers: a file includes headers of its own folder and of the folders
# before it, never of one after it, so that no two folders depend on each other. Run as a step of
# the build (cmake -DLVRUTL_ROOT=<source dir> -P CheckLayers.cmake); an include against the order,
# an include not written from the repository root, or a folder missing from the list fails it.
set(LVRUTL_LAYERS platform text diagnostics numeric files binary expression adapters)

file(GLOB_RECURSE files RELATIVE "${LVRUTL_ROOT}"
    "${LVRUTL_ROOT}/LVRUTLCommon/*/*.h" "${LVRUTL_ROOT}/LVRUTLCommon/*/*.cpp")
set(faults "")
foreach(file IN LISTS files)
    string(REGEX REPLACE "^LVRUTLCommon/([^/]+)/.*" "\\1" folder "${file}")
    list(FIND LVRUTL_LAYERS "${folder}" own)
    if(own EQUAL -1)
        string(APPEND faults "\n  ${file}: the folder ${folder} has no place in the layer order")
        continue()
    endif()
    file(STRINGS "${LVRUTL_ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
        # The export macro's header at the top serves every layer.
        if(header STREQUAL "LVRUTLCommon/LVRUTLExport.h")
            continue()
        endif()
        if(NOT header MATCHES "^LVRUTLCommon/([^/]+)/")
            string(APPEND faults "\n  ${file}: \"${header}\" is not written from the repository root")
            continue()
        endif()
        list(FIND LVRUTL_LAYERS "${CMAKE_MATCH_1}" used)
        if(used EQUAL -1 OR used GREATER own)
            string(APPEND faults "\n  ${file}: ${folder}/ may not include \"${header}\"")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN LVRUTL_LAYERS "; " order)
    message(FATAL_ERROR "Includes against the layer order (${order}: a folder includes its own "
                        "headers and those of the folders before it):${faults}")
endif()
