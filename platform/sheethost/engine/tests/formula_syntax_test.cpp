// Formula texts the parser must refuse, and the limits that keep it from
// recursing without bound.
#include <gtest/gtest.h>

#include <string>

#include "engine/formula.h"
#include "engine/tests/fake_context.h"

namespace engine {
namespace {

// Parses at A1 of Sheet1; returns the error message, or "" when the text parsed.
std::string refusal(const std::string& text) {
  // The context is needed only for its parse options, which resolve sheet names; {1, 1} is the row
  // and column of A1.
  testing::FakeContext context;
  try {
    parse_formula(text, {0, {1, 1}}, context.options());
  } catch (const FormulaSyntaxError& e) {
    // Only FormulaSyntaxError counts as a refusal; any other exception escapes and fails the test.
    return e.what();
  }
  return "";
}

TEST(FormulaSyntax, RefusedTexts) {
  const char* refused[] = {
      // a missing operator
      "=(1+2)2", "=2x", "=2(3)", "=(b50+1)2-(b51)", "=A1B2 3", "=\"a\"\"b\" \"c\"", "=1 2", "=(1+2) (3)",
      "=TRUE 1",
      // brackets
      "=)", "=2*-(3", "=1-(2=3", "=SUM(1,2", "=((1)", "=(1))", "=SUM(1))", "={1,2", "={1,2}}", "=}",
      // a missing or trailing operand
      "=", "=1+", "=*2", "=1+*2", "=2^", "=-", "=A1:", "=:A1", "=1=", "=(", "=()",
      // not a formula
      "1+2", "", " =1",
      // unknown or malformed tokens
      "=@A1", "=1;2", "=#FOO!", "=$", "=A$", "=1.2.3", "=1E", "=1e+", "=\"abc", "='Sheet2!A1", "=Sheet1!",
      "=Sheet1!(1)", "=''!A1", "=[1]", "=1 ! 2", "=1E309", "=SUM!(1)",
      // commas outside a union's brackets, unions and ranges of values
      "=A1,B1", "=1,2", "=(1,2)", "=(A1+1,B1)", "=A1:5", "=1:A1", "=A1 {1}", "=\"a\":B1",
      // array constants
      "={}", "={1,2;3}", "={1;2,3}", "={1,A1}", "={1+2}", "={-\"a\"}", "={(1)}", "={,1}", "={1,}",
  };
  // Every text must be refused, and the failure message names any that got through.
  for (const char* text : refused) EXPECT_NE(refusal(text), "") << "accepted: " << text;
}

TEST(FormulaSyntax, AcceptedTextsNearTheRefusedOnes) {
  // Each entry sits close to a refused text, such as =2*x against =2x, or the intersection =(A1)
  // (B1) against =(1+2) (3), which checks that the parser does not refuse too much.
  const char* accepted[] = {
      "=(1+2)*2",   "=2*x",        "=x2",          "=b50+1",       "=AD4",          "=2 ^ 3",     "= 1",
      "=(A1) (B1)", "=A1:B2 B2",   "=SUM((A1,B1))", "=A:A",         "=3:3",          "=$A:$C",     "=$3:$5",
      "=IF(1,2,)",  "=NOSUCH()",   "={1,-2;\"a\",TRUE}", "={#N/A}", "=--+-1",        "=1%%",       "='my sheet'!A1",
      "=Sheet2!x",  "=myname",     "=r",           "=c",           "=A1:B2:C3",     "=a-b=c",     "=a-(b=c)",
      "=1E-400",    "=LOG10(1)",   "=_x.y",        "=#REF!+1",     "=#REF!:A1"};
  for (const char* text : accepted) EXPECT_EQ(refusal(text), "") << text;
}

TEST(FormulaSyntax, ArgumentCountsOutsideTheFunctionsRangeAreRefused) {
  // SUM needs at least one argument, IF two or three, and PI none.
  for (const char* text : {"=SUM()", "=IF(1)", "=PI(1)", "=IF(1,2,3,4)"}) EXPECT_NE(refusal(text), "") << text;
  for (const char* text : {"=SUM(1)", "=IF(1,2)", "=PI()", "=IF(1,2,3)"}) EXPECT_EQ(refusal(text), "") << text;
}

TEST(FormulaSyntax, ErrorPositionCountsCharacters) {
  testing::FakeContext context;
  try {
    // The quoted text holds one three-byte character, so ')' is character 5 counting from 0 but
    // byte 7; the expected 5 shows that positions count characters.
    parse_formula("=\"\xE4\xB8\xAD\"+)", {0, {1, 1}}, context.options());
    FAIL() << "accepted";
  } catch (const FormulaSyntaxError& e) {
    EXPECT_EQ(e.position(), 5);
  }
}

TEST(FormulaSyntax, NestingIsBoundedNeverAStackOverflow) {
  const auto nested = [](int depth, const std::string& open, const std::string& close) {
    std::string text = "=";
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  for (const auto& [open, close] : {std::pair{"(", ")"}, {"F(", ")"}, {"-", ""}}) {
    // Depth max_nesting must parse and one level more must be refused, for brackets, function
    // calls and unary minus alike.
    EXPECT_EQ(refusal(nested(max_nesting, open, close)), "") << open << " x " << max_nesting;
    EXPECT_NE(refusal(nested(max_nesting + 1, open, close)), "") << open << " x " << max_nesting + 1;
  }
  for (const auto& [open, close] : {std::pair{"(", ")"}, {"F(", ")"}, {"-", ""}, {"(-", ")"}, {"{", "}"}}) {
    EXPECT_NE(refusal(nested(200, open, close)), "") << open << " x 200";
    // Cutting a 100000-deep text to 8000 characters leaves it unclosed; it must still be refused
    // rather than recursing past the limit.
    EXPECT_NE(refusal(nested(100000, open, close).substr(0, 8000)), "") << open << " unclosed";
  }
}

TEST(FormulaSyntax, LengthIsLimitedTo8192Characters) {
  std::string text = "=1";
  while (text.size() < 8192) text += "+1";
  // Each +1 adds two characters to the two of =1, so 4095 of them reach exactly 8192.
  ASSERT_EQ(text.size(), 8192u);
  EXPECT_EQ(refusal(text), "");
  EXPECT_NE(refusal(text + "1"), "");
  // characters, not bytes: 8189 three-byte characters in quotes fit
  std::string wide = "=\"";
  for (int i = 0; i < 8189; ++i) wide += "\xE4\xB8\xAD";
  // Two leading characters, 8189 characters and a closing quote make 8192 characters, although the
  // text is over 24000 bytes.
  EXPECT_EQ(refusal(wide + "\""), "");
}

}  // namespace
}  // namespace engine
