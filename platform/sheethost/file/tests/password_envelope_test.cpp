/*
 * Checks that seal hides its input, gives different bytes on each call and opens with unseal only
 * under the exact password. It also checks that any changed or missing byte is refused as
 * wrong_password_or_altered, a cut inside the header as truncated, and unsealed or empty input as
 * not_sealed.
 */
#include "file/password_envelope.h"

#include <gtest/gtest.h>

namespace sheethost::file {
namespace {

// Runs unseal on bytes that are expected to fail and returns the kind of the EnvelopeError. If
// they open instead, the test is marked failed and not_sealed is returned only so the function
// still has a value.
EnvelopeError::Kind failure_of(std::string_view bytes, std::string_view password) {
  try {
    unseal(bytes, password);
  } catch (const EnvelopeError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "opened";
  return EnvelopeError::Kind::not_sealed;
}

TEST(PasswordEnvelope, RoundTripWithTheRightPassword) {
  const std::string contents = "{\"sheets\":[\"方程\"]}";
  const std::string sealed = seal(contents, "5217Qwn4093");
  EXPECT_TRUE(is_sealed(sealed));
  EXPECT_EQ(sealed.find("sheets"), std::string::npos);
  EXPECT_EQ(unseal(sealed, "5217Qwn4093"), contents);
  EXPECT_NE(seal(contents, "5217Qwn4093"), sealed) << "salt and nonce must be fresh";
}

TEST(PasswordEnvelope, RefusesWrongPasswordAlteredTruncatedAndForeignFiles) {
  const std::string sealed = seal("contents of a workbook", "right");
  // The password differs only in the case of its first letter, so the comparison must be
  // case-sensitive.
  EXPECT_EQ(failure_of(sealed, "Right"), EnvelopeError::Kind::wrong_password_or_altered);

  std::string altered_body = sealed;
  altered_body[altered_body.size() - 20] ^= 1;
  EXPECT_EQ(failure_of(altered_body, "right"), EnvelopeError::Kind::wrong_password_or_altered);

  std::string altered_salt = sealed;
  altered_salt[30] ^= 1;
  EXPECT_EQ(failure_of(altered_salt, "right"), EnvelopeError::Kind::wrong_password_or_altered);

  std::string huge_memory = sealed;
  huge_memory[16 + 6] = '\x7f';  // memory limit in the terabytes
  EXPECT_EQ(failure_of(huge_memory, "right"), EnvelopeError::Kind::wrong_password_or_altered);

  // Dropping only the last byte leaves enough bytes to count as altered, while cutting to 40 bytes
  // is reported as truncated instead.
  EXPECT_EQ(failure_of(sealed.substr(0, sealed.size() - 1), "right"),
            EnvelopeError::Kind::wrong_password_or_altered);
  EXPECT_EQ(failure_of(sealed.substr(0, 40), "right"), EnvelopeError::Kind::truncated);
  EXPECT_EQ(failure_of("{\"format\":\"plain\"}", "right"), EnvelopeError::Kind::not_sealed);
  EXPECT_EQ(failure_of("", "right"), EnvelopeError::Kind::not_sealed);
}

}  // namespace
}  // namespace sheethost::file
