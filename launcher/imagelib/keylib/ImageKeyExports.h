/* Public, plain C: the exports of the image key library ("Config" shared library).
 *
 * Every call works in place on the caller's buffer and takes the library password as a
 * zero-terminated 8-bit string in the system ANSI code page. All calls are thread-safe and
 * never block. A null buffer or password, or a negative count, makes the call do nothing
 * (and DecryptPakInfo return 0).
 */
#ifndef TORVANE_IMAGE_KEY_EXPORTS_H
#define TORVANE_IMAGE_KEY_EXPORTS_H

#include <stdint.h>

#include "platform/LibraryInterface.h"

/* The calls use the standard Windows calling convention, so that a key library built
 * elsewhere for 32-bit Windows can stand in for this one. */
#if defined(TORVANE_IMAGEKEY_BUILD)
#define IMAGEKEY_EXPORT TORVANE_EXPORT
#else
#define IMAGEKEY_EXPORT
#endif
#define IMAGEKEY_CALL TORVANE_STDCALL

#ifdef __cplusplus
extern "C" {
#endif

/* Deciphers a 269-byte PAK head. Returns non-zero when the password fits (the head's check
 * value matches), 0 otherwise; the buffer holds the deciphered bytes in both cases. */
IMAGEKEY_EXPORT int32_t IMAGEKEY_CALL DecryptPakInfo(uint8_t* pakInfo, const char* password);

/* Deciphers one 16-byte PAK image head. */
IMAGEKEY_EXPORT void IMAGEKEY_CALL DecryptImageInfo(uint8_t* imageInfo, const char* password);

/* Deciphers / enciphers `count` 32-bit index entries; the two are inverse for the same
 * password and count. */
IMAGEKEY_EXPORT void IMAGEKEY_CALL DecryptIndexInfo(int32_t* entries, int32_t count,
                                                    const char* password);
IMAGEKEY_EXPORT void IMAGEKEY_CALL EncryptIndexInfo(int32_t* entries, int32_t count,
                                                    const char* password);

/* Operator-side calls used by library writers: seal a plain 269-byte head (stores its check
 * value, then enciphers) and encipher one 16-byte image head. */
IMAGEKEY_EXPORT void IMAGEKEY_CALL EncryptPakInfo(uint8_t* pakInfo, const char* password);
IMAGEKEY_EXPORT void IMAGEKEY_CALL EncryptImageInfo(uint8_t* imageInfo, const char* password);

#ifdef __cplusplus
}
#endif

#endif
