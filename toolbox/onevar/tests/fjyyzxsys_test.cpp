// fjyyzxsys on the "daishushi" sheet of an in-process host: coefficients typed
// into B26:I26, the polynomial, its factorisation or the verdict read back.
#include "onevar/fjyyzxsys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "automation/conversion.h"
#include "core/romvek.h"
#include "core/type_library.h"
#include "host_fixture.h"

namespace vek {
namespace {

using automation::Variant;
using Poly = std::vector<long long>;  // highest coefficient first

class Fjyyzxsys : public testing::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // E3 of "daishu" gets a GCD formula over B2:K2 before jie runs with "huaying", so every test
    // starts from that sheet state.
    automation::put(range("daishu", "e3"), "Formula", "=GCD(B2:K2)");
    object->jie(Variant("huaying"));
  }

  void type(const Poly& coefficients) {
    // Clearing the whole row first keeps a longer earlier polynomial from leaving trailing
    // coefficients behind; an empty list leaves B26 empty, which the leading-coefficient test
    // relies on.
    automation::call(range("daishushi", "b26:i26"), "ClearContents");
    for (std::size_t i = 0; i < coefficients.size(); ++i) {
      // Coefficient i goes to column 2 + i, so the highest one lands in B: {1, -3, 2} fills B26,
      // C26 and D26 with 1, -3 and 2.
      automation::put(automation::get(sheet("daishushi"), "Cells", std::int32_t{26}, static_cast<std::int32_t>(2 + i)),
                      "Value", static_cast<double>(coefficients[i]));
    }
    // The tool runs through its dispatch id only after every cell is written, so it reads the
    // finished row once.
    object->call_own(dispid::fjyyzxsys);
  }

  // Cell values come back through to_text, so an empty cell is expected as "".
  std::string text(const char* address) { return automation::to_text(value("daishushi", address)); }

  // The positions (from 1) of the superscript characters of a cell.
  std::string superscripts(const char* address) {
    const std::string t = text(address);
    std::string out;
    // Positions count from 1, as the start argument of Characters is passed: "x2-1" gives "2 " and
    // "x5+8x2" gives "2 6 ".
    for (std::size_t p = 1; p <= t.size(); ++p) {
      const Variant font = automation::get(
          automation::get(range("daishushi", address), "Characters", static_cast<std::int32_t>(p), std::int32_t{1}),
          "Font");
      if (automation::to_bool(automation::get(font, "Superscript"))) out += std::to_string(p) + " ";
    }
    return out;
  }

  std::shared_ptr<romvek> object = std::make_shared<romvek>();
};

// Failure-message text, each coefficient followed by a blank, so {1, -3, 2} shows as "1 -3 2 ".
std::string show_poly(const Poly& p) {
  std::string out;
  for (long long c : p) out += std::to_string(c) + " ";
  return out;
}

TEST_F(Fjyyzxsys, WritesThePolynomialAndItsFactorisation) {
  // b27 is the polynomial as written, b28 the factorisation and c28 the verdict, with "" for an
  // empty cell; a factor taken out with nothing left shows the quotient (1), as in "2x2(1)" and
  // "5(1)".
  const struct {
    Poly coefficients;
    const char* b27;
    const char* b28;
    const char* c28;
  } cases[] = {
      {{1, 0, -1}, "x2-1", "(x-1)(x+1)", ""},
      {{2, 4, 0}, "2x2+4x", "2x(x+2)", ""},
      {{2, 0, 0}, "2x2", "2x2(1)", ""},
      {{1, 0, 1}, "x2+1", "", "原式不能分解"},
      {{-1, 0, 1}, "-x2+1", "-(x-1)(x+1)", ""},
      {{1, -3, 2}, "x2-3x+2", "(x-1)(x-2)", ""},
      {{6, 0, 0, 0, 3}, "6x4+3", "3(2x4+1)", ""},
      {{1, 1, 1, 0}, "x3+x2+x", "x(x2+x+1)", ""},
      {{4, 2}, "4x+2", "2(2x+1)", ""},
      {{5}, "5", "5(1)", ""},
      {{1, 0, 0, 0, -1}, "x4-1", "(x2-1)(x2+1)", ""},
  };
  for (const auto& c : cases) {
    // Each case is typed over the previous one on the same row, so every cell of the old answer,
    // c28 included, must be replaced.
    type(c.coefficients);
    EXPECT_EQ(text("b27"), c.b27) << show_poly(c.coefficients);
    EXPECT_EQ(text("b28"), c.b28) << show_poly(c.coefficients);
    EXPECT_EQ(text("c28"), c.c28) << show_poly(c.coefficients);
  }
}

TEST_F(Fjyyzxsys, RaisesTheExponentsOfBothRows) {
  type({1, 0, -1});
  // Only exponents are raised: the "2" of "x2-1" at position 2, and nothing in "(x-1)(x+1)".
  EXPECT_EQ(superscripts("b27"), "2 ");
  EXPECT_EQ(superscripts("b28"), "");
  type({1, 0, 0, 8, 0, 0});
  EXPECT_EQ(text("b27"), "x5+8x2");
  EXPECT_EQ(superscripts("b27"), "2 6 ");
  // In "x2(x+2)(x2-2x+4)" the exponent digits stand at positions 2 and 10.
  EXPECT_EQ(text("b28"), "x2(x+2)(x2-2x+4)");
  EXPECT_EQ(superscripts("b28"), "2 10 ");
}

// The message replaces the polynomial in row 27, so the old answer goes too;
// typing the old polynomial again answers it again.
TEST_F(Fjyyzxsys, AnEmptyOrZeroLeadingCoefficientSaysSoInsteadOfTheOldAnswer) {
  // {0, 1, 2} writes 0 into B26 and the empty list leaves B26 empty; both must give the same
  // message in b27.
  for (const Poly& leading_zero : {Poly{}, Poly{0, 1, 2}}) {
    // An answered polynomial first, so that b28 holds text the message must clear.
    type({1, -3, 2});
    type(leading_zero);
    EXPECT_EQ(text("b27"), "首项系数不能是空的。") << show_poly(leading_zero);
    EXPECT_EQ(text("b28"), "") << show_poly(leading_zero);
    type({1, -3, 2});
    EXPECT_EQ(text("b27"), "x2-3x+2") << show_poly(leading_zero);
    EXPECT_EQ(text("b28"), "(x-1)(x-2)") << show_poly(leading_zero);
  }
}

TEST_F(Fjyyzxsys, AnUnchangedRowRewritesNothing) {
  type({1, -3, 2});
  // b28 is overwritten by hand; a second run over the same row must leave it, which shows nothing
  // was rewritten.
  automation::put(range("daishushi", "b28"), "Value", "kept");
  object->call_own(dispid::fjyyzxsys);
  EXPECT_EQ(text("b28"), "kept");
  // Appending a 0 changes the row, so the tool answers again and takes out the factor x.
  type({1, -3, 2, 0});
  EXPECT_EQ(text("b28"), "x(x-1)(x-2)");
}

TEST_F(Fjyyzxsys, ASearchThatGivesUpClearsThePreviousAnswer) {
  type({1, -3, 2});
  // 720720 at x = 0 has 240 divisors: more candidates than the search takes.
  type({1, 0, 720720});
  EXPECT_EQ(text("b27"), "x2+720720");
  EXPECT_EQ(text("b28"), "");
  EXPECT_EQ(text("c28"), too_large_to_factorise);
  // Both end in the same message: one has the same 720720 at x = 0, the other a constant term
  // above 2147483647.
  for (const Poly& too_large : {Poly{1, 0, 0, 720720}, Poly{1, 0, 3000000000}}) {
    // Each is preceded by an answered polynomial so that the clearing of b28 can be seen.
    type({1, -3, 2});
    type(too_large);
    EXPECT_EQ(text("b28"), "") << show_poly(too_large);
    EXPECT_EQ(text("c28"), too_large_to_factorise) << show_poly(too_large);
  }
}

// Polynomial texts as the tool writes them, read back for multiplication.
Poly parse_poly(const std::string& t) {
  // Terms are read as sign, optional digits, optional x and a one-digit power: "2x2-3x+1" gives
  // the pairs (2, 2), (1, -3), (0, 1) and then {2, -3, 1}.
  std::vector<std::pair<int, long long>> terms;
  std::size_t i = 0;
  int degree = 0;
  while (i < t.size()) {
    long long sign = 1;
    if (t[i] == '+' || t[i] == '-') sign = t[i++] == '-' ? -1 : 1;
    // A term with no digits, such as the "x" of "-x", has coefficient 1, so the sign alone gives
    // -1.
    long long coefficient = 1;
    if (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
      coefficient = 0;
      while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) coefficient = coefficient * 10 + (t[i++] - '0');
    }
    int power = 0;
    if (i < t.size() && t[i] == 'x') {
      ++i;
      power = 1;
      // Only one digit is read as the power, which covers degree seven.
      if (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) power = t[i++] - '0';
    }
    terms.emplace_back(power, sign * coefficient);
    degree = std::max(degree, power);
  }
  // Powers not seen stay 0: "x4+1" becomes {1, 0, 0, 0, 1}.
  Poly p(degree + 1, 0);
  for (const auto& [power, c] : terms) p[degree - power] += c;
  return p;
}

Poly times(const Poly& a, const Poly& b) {
  // Convolution of highest-first coefficient lists: {1, 1} times {1, -1} gives {1, 0, -1}.
  Poly out(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
  return out;
}

TEST_F(Fjyyzxsys, FindsAFactorOfReduciblePolynomialsUpToDegreeSeven) {
  // Each as a product of two primitive factors of degree 1 or more, no x to
  // take out and no common divisor: b28 must read "(F)(Q)" with F·Q = P.
  const struct {
    Poly f, q;
  } cases[] = {
      {{2, -3}, {3, 5}},
      {{1, 1}, {1, 0, 1}},
      {{3, 0, 1}, {1, 0, 2}},
      {{1, -2}, {1, 1, 1, 1}},
      {{2, 1, 1}, {1, 0, 0, -3}},
      {{1, 0, 0, 1}, {1, 1, 0, 1}},
      {{1, -1, 3}, {2, 0, 0, 0, 7}},
      {{5, 0, -1, 2}, {1, 2, 0, 0, 3}},
      {{1, 1, 1, 1}, {1, 0, 0, 0, -1}},
      {{7, -3}, {1, 0, 0, 0, 0, 5}},
      {{1, 3, 0, 1}, {2, -1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    const Poly p = times(c.f, c.q);
    type(p);
    const std::string b28 = text("b28");
    // For "(2x-3)(3x+5)" the ")(" stands at 5, so the factor text is the 4 characters from 1 and
    // the quotient the 4 from 7, before the closing parenthesis.
    const std::size_t middle = b28.find(")(");
    ASSERT_TRUE(b28.size() > 4 && b28.front() == '(' && b28.back() == ')' && middle != std::string::npos)
        << show_poly(p) << "gives " << b28;
    const Poly f = parse_poly(b28.substr(1, middle - 1));
    const Poly q = parse_poly(b28.substr(middle + 2, b28.size() - middle - 3));
    // At least two coefficients on each side rules out a split into a constant and the polynomial
    // itself.
    EXPECT_GE(f.size(), 2u) << show_poly(p) << "gives " << b28;
    EXPECT_GE(q.size(), 2u) << show_poly(p) << "gives " << b28;
    // The tool may find another factor than f, so only the product is compared with P.
    EXPECT_EQ(show_poly(times(f, q)), show_poly(p)) << "gives " << b28;
    EXPECT_EQ(text("c28"), "") << show_poly(p);
  }
}

TEST_F(Fjyyzxsys, IrreduciblePolynomialsCannotBeFactorised) {
  const Poly cases[] = {
      {1, 0, 2},         {1, 1, 1},          {2, 0, -3},          {1, 0, 0, -2},       {1, 0, 1, 1},
      {1, 0, 0, 0, 1},   {1, 0, 0, 0, -2},   {1, 0, 0, 0, 0, -1, -1}, {1, 0, 0, 0, 0, 0, 0, 2},
      {1, -1, 0, 0, 0, 0, 0, 1},
  };
  for (const Poly& p : cases) {
    type(p);
    // An irreducible polynomial must leave b28 empty and put the verdict into c28.
    EXPECT_EQ(text("b28"), "") << show_poly(p);
    EXPECT_EQ(text("c28"), "原式不能分解") << show_poly(p);
  }
}

}  // namespace
}  // namespace vek
