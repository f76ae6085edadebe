/* Export macro of the exported C interface of libvq4_dll. */
#ifndef VQ4_API_H
#define VQ4_API_H

#define VQ4_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define VQ4_EXTERN_C_BEGIN extern "C" {
#define VQ4_EXTERN_C_END }
#else
#define VQ4_EXTERN_C_BEGIN
#define VQ4_EXTERN_C_END
#endif

#endif
