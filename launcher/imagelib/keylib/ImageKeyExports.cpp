// The exported C entry points of the image key library. No exception may cross them.
#include "launcher/imagelib/keylib/ImageKeyExports.h"

#include <cstring>
#include <exception>

#include "launcher/imagelib/keylib/ImageKeyCipher.h"

using torvane::imagekey::TRole;

namespace {

// Runs the action and turns any std::exception into false, so no such exception leaves an exported
// call.
template <typename Action>
bool Guarded(Action action) noexcept {
    try {
        return action();
    } catch (const std::exception&) {
        return false;
    }
}

void TransformBuffer(void* buffer, std::size_t length, const char* password, TRole role,
                     bool encrypt) {
    // A null buffer or password returns before any cipher call, and nothing tells the caller.
    if (buffer == nullptr || password == nullptr) return;
    // The Guarded result is dropped, so a failing Encipher or Decipher goes unreported.
    Guarded([&] {
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        if (encrypt)
            torvane::imagekey::Encipher(bytes, length, password, role);
        else
            torvane::imagekey::Decipher(bytes, length, password, role);
        return true;
    });
}

}  // namespace

extern "C" {

int32_t IMAGEKEY_CALL DecryptPakInfo(uint8_t* pakInfo, const char* password) {
    if (pakInfo == nullptr || password == nullptr) return 0;
    // Returns 1 only when OpenPakInfo returns true without throwing; a thrown exception counts the
    // same as a wrong password.
    return Guarded([&] { return torvane::imagekey::OpenPakInfo(pakInfo, password); }) ? 1 : 0;
}

void IMAGEKEY_CALL DecryptImageInfo(uint8_t* imageInfo, const char* password) {
    // Image heads are always 16 bytes, so the length is fixed here.
    TransformBuffer(imageInfo, 16, password, TRole::ImageInfo, false);
}

void IMAGEKEY_CALL DecryptIndexInfo(int32_t* entries, int32_t count, const char* password) {
    if (count <= 0) return;
    // The byte length is computed in size_t after the positive-count check, so it cannot go
    // negative; 3 entries give 12 bytes.
    TransformBuffer(entries, static_cast<std::size_t>(count) * 4, password, TRole::Index, false);
}

void IMAGEKEY_CALL EncryptIndexInfo(int32_t* entries, int32_t count, const char* password) {
    if (count <= 0) return;
    TransformBuffer(entries, static_cast<std::size_t>(count) * 4, password, TRole::Index, true);
}

void IMAGEKEY_CALL EncryptPakInfo(uint8_t* pakInfo, const char* password) {
    if (pakInfo == nullptr || password == nullptr) return;
    Guarded([&] {
        torvane::imagekey::SealPakInfo(pakInfo, password);
        return true;
    });
}

void IMAGEKEY_CALL EncryptImageInfo(uint8_t* imageInfo, const char* password) {
    TransformBuffer(imageInfo, 16, password, TRole::ImageInfo, true);
}

}  // extern "C"
