// LVRUTL_API marks the classes and functions that the shared library exports; everything else is
// hidden. Defined by the build while the library itself compiles, empty-importing for hosts.
#pragma once

#if defined(_WIN32)
#if defined(LVRUTL_BUILDING_LIBRARY)
#define LVRUTL_API __declspec(dllexport)
#else
#define LVRUTL_API __declspec(dllimport)
#endif
#else
#define LVRUTL_API __attribute__((visibility("default")))
#endif
