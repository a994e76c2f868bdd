/* Visibility of the names the provider library exports. The library is built
   with hidden visibility; only declarations marked HALVET_EXPORT (and listed in
   the linker's export map) are seen by the object manager, plugins and other
   controller components. Every exported function is HALVET_NOEXCEPT: to C++
   callers it says that no exception leaves it. */
#ifndef HALVET_EXPORT_H
#define HALVET_EXPORT_H

#define HALVET_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define HALVET_EXTERN_C_BEGIN extern "C" {
#define HALVET_EXTERN_C_END }
#define HALVET_NOEXCEPT noexcept
#else
#define HALVET_EXTERN_C_BEGIN
#define HALVET_EXTERN_C_END
#define HALVET_NOEXCEPT
#endif

#endif
