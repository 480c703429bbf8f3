// Password protection of a workbook file's bytes: a key derived from the password
// with Argon2id encrypts the contents with XChaCha20-Poly1305.
//
// Layout of a sealed file (all integers little-endian):
//   8 bytes   magic "SHWBENC1"
//   8 bytes   Argon2id operations limit
//   8 bytes   Argon2id memory limit in bytes
//   16 bytes  salt
//   24 bytes  nonce
//   rest      ciphertext of the contents followed by its 16-byte tag
// The first 64 bytes are authenticated with the contents, so a changed limit,
// salt or nonce fails to open exactly as a changed ciphertext byte does.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace sheethost::file {

class EnvelopeError : public std::runtime_error {
 public:
  enum class Kind { not_sealed, truncated, wrong_password_or_altered };
  EnvelopeError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// True when the bytes start with the sealed file's magic.
bool is_sealed(std::string_view bytes);

// Encrypts `contents` under `password` with a fresh random salt and nonce.
std::string seal(std::string_view contents, std::string_view password);

// Decrypts a sealed file. Throws EnvelopeError: not_sealed when the magic is
// missing, truncated when the header or tag is cut short, and
// wrong_password_or_altered when authentication fails.
std::string unseal(std::string_view bytes, std::string_view password);

}  // namespace sheethost::file
