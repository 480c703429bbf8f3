/*
 * Seals a workbook's bytes under a password and opens them again. seal writes a header of magic,
 * the Argon2id limits, a random salt and a random nonce, then encrypts the contents with a key
 * derived from the password, using the whole header as associated data. unseal reads the limits
 * and salt back from the header, refuses limits outside a fixed band before deriving the key, and
 * decrypts. A change to the header or ciphertext, or a wrong password, makes the final
 * authentication check fail.
 */
#include "file/password_envelope.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sheethost::file {
namespace {

constexpr std::string_view magic = "SHWBENC1";
constexpr std::size_t salt_size = crypto_pwhash_SALTBYTES;
constexpr std::size_t nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
// 8 + 8 + 8 + 16 + 24 = 64 bytes with libsodium's salt and nonce sizes.
constexpr std::size_t header_size = magic.size() + 8 + 8 + salt_size + nonce_size;
constexpr std::size_t key_size = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t tag_size = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// The interactive limits keep opening a workbook well under a third of a second.
constexpr std::uint64_t ops_limit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::uint64_t mem_limit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// Refuse limits far above what seal() writes: a crafted header must not make
// opening take minutes or gigabytes.
constexpr std::uint64_t max_ops_limit = crypto_pwhash_OPSLIMIT_MODERATE;
// Upper bounds checked by unseal on the limits read from a file.
constexpr std::uint64_t max_mem_limit = crypto_pwhash_MEMLIMIT_MODERATE;

void init_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

void put_u64(std::string& out, std::uint64_t v) {
  // Writes least significant byte first, so get_u64 reads bytes 7 down to 0.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t get_u64(std::string_view in) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[i]);
  return v;
}

using Key = std::array<unsigned char, key_size>;

Key derive_key(std::string_view password, const unsigned char* salt, std::uint64_t ops, std::uint64_t mem) {
  Key key;
  // Argon2id with the given limits; mem is cast to size_t because the library takes the memory
  // limit as that type.
  if (crypto_pwhash(key.data(), key.size(), password.data(), password.size(), salt, ops, static_cast<size_t>(mem),
                    crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("key derivation ran out of memory");
  return key;
}

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

// substr clamps to the input length, so input shorter than the magic gives false.
bool is_sealed(std::string_view bytes) { return bytes.substr(0, magic.size()) == magic; }

std::string seal(std::string_view contents, std::string_view password) {
  init_sodium();
  std::string out(magic);
  put_u64(out, ops_limit);
  put_u64(out, mem_limit);
  std::array<unsigned char, salt_size> salt;
  std::array<unsigned char, nonce_size> nonce;
  randombytes_buf(salt.data(), salt.size());
  randombytes_buf(nonce.data(), nonce.size());
  // The salt and nonce must be in out before encrypting, because out at that moment (the 64-byte
  // header) is the associated data that unseal checks.
  out.append(reinterpret_cast<const char*>(salt.data()), salt.size());
  out.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());

  Key key = derive_key(password, salt.data(), ops_limit, mem_limit);
  std::vector<unsigned char> cipher(contents.size() + tag_size);
  unsigned long long cipher_size = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(cipher.data(), &cipher_size, bytes_of(contents), contents.size(),
                                             bytes_of(out), out.size(), nullptr, nonce.data(), key.data());
  // The key is wiped as soon as encryption is done.
  sodium_memzero(key.data(), key.size());
  out.append(reinterpret_cast<const char*>(cipher.data()), cipher_size);
  return out;
}

std::string unseal(std::string_view bytes, std::string_view password) {
  if (!is_sealed(bytes))
    throw EnvelopeError(EnvelopeError::Kind::not_sealed, "the file is not a password-protected workbook");
  // The minimum is 64 + 16 = 80 bytes, which is what empty contents seal to, so cipher.size() -
  // tag_size below cannot underflow.
  if (bytes.size() < header_size + tag_size)
    throw EnvelopeError(EnvelopeError::Kind::truncated, "the workbook file is truncated");
  init_sodium();
  const std::uint64_t ops = get_u64(bytes.substr(magic.size(), 8));
  const std::uint64_t mem = get_u64(bytes.substr(magic.size() + 8, 8));
  // The range check runs before derive_key, so a header asking for too much work or memory is
  // refused without any hashing.
  if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > max_ops_limit || mem < crypto_pwhash_MEMLIMIT_MIN ||
      mem > max_mem_limit)
    throw EnvelopeError(EnvelopeError::Kind::wrong_password_or_altered,
                        "the workbook file's key parameters are damaged");
  const unsigned char* salt = bytes_of(bytes) + magic.size() + 16;
  const unsigned char* nonce = salt + salt_size;
  const std::string_view cipher = bytes.substr(header_size);

  Key key = derive_key(password, salt, ops, mem);
  std::string plain(cipher.size() - tag_size, '\0');
  unsigned long long plain_size = 0;
  const int status = crypto_aead_xchacha20poly1305_ietf_decrypt(
      reinterpret_cast<unsigned char*>(plain.data()), &plain_size, nullptr, bytes_of(cipher), cipher.size(),
      bytes_of(bytes), header_size, nonce, key.data());
  sodium_memzero(key.data(), key.size());
  if (status != 0)
    throw EnvelopeError(EnvelopeError::Kind::wrong_password_or_altered,
                        "wrong password, or the workbook file has been altered");
  // Shrinks plain to the length the library reports it wrote.
  plain.resize(plain_size);
  return plain;
}

}  // namespace sheethost::file
