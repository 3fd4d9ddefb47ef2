/* Public, plain C. How a shared library's C interface is declared on each system.
 *
 * TORVANE_STDCALL: the standard Windows calling convention (__stdcall) on 32-bit Windows,
 * the C one elsewhere; for interfaces that Windows programs outside the project also call.
 * TORVANE_EXPORT: makes a function visible outside a library built with hidden symbols. On
 * Windows the library's module-definition (.def) file names the exports instead, so their names
 * carry no decoration.
 */
#ifndef TORVANE_PLATFORM_LIBRARY_INTERFACE_H
#define TORVANE_PLATFORM_LIBRARY_INTERFACE_H

#ifdef _WIN32
#define TORVANE_STDCALL __stdcall
#define TORVANE_EXPORT
#else
#define TORVANE_STDCALL
#define TORVANE_EXPORT __attribute__((visibility("default")))
#endif

#endif
