/*
 * Checks translate, which turns typed school notation into host formula text and replaces each
 * unknown with the cell reference that an UnknownList hands out through the unknownref callback.
 * Each case pairs typed text with its expected formula and with the unknowns registered in order
 * of first appearance. Three rule sets are covered: equation_rules writes an equation as its left
 * side minus its bracketed right side, inequality_rules also reports relation codes, and
 * expression_rules keeps the text as one expression. Malformed input still yields formula text for
 * the host to judge. A sixth distinct unknown raises TooManyUnknowns, and an overlong text raises
 * vb_overflow.
 */
#include "core/translate.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/unknown_list.h"

namespace vek {
namespace {

// Joins names with commas and no blanks, matching the unknowns column of the cases.
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

struct Case {
  std::string_view typed;
  std::string_view formula;
  // Empty when the text names no unknown.
  std::string_view unknowns;  // in order of first appearance, comma-separated
};

// Each text as the first equation of a linear-system call.
void expect_equations(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // A fresh list for each case, so every text's first unknown is b50 again.
    UnknownList unknowns = yicifc_unknowns();
    // Captures unknowns by reference, so every name translate looks up is added to this case's
    // list.
    const auto unknownref = [&](std::string_view name) { return unknowns.unknownref(name); };
    EXPECT_EQ(translate(c.typed, equation_rules, unknownref).formula, c.formula) << "typed: " << c.typed;
    EXPECT_EQ(joined(unknowns.names()), c.unknowns) << "typed: " << c.typed;
  }
}

// "=" becomes "-(" and a closing ")" is appended, so "2x+3y=12" gives "=2*b50+3*b51-(12)". A
// coefficient gets "*", and a leading minus before a term becomes "-1*". For blank text only the
// "=" prefix and the closing ")" remain.
TEST(Translate, SchoolNotationBecomesHostFormulas) {
  expect_equations({
      {"2x+3y=12", "=2*b50+3*b51-(12)", "x,y"},
      {"-x+2y=3", "=-1*b50+2*b51-(3)", "x,y"},
      {"3(x-1)=y", "=3*(b50-1)-(b51)", "x,y"},
      {"x^2-4=0", "=b50^2-4-(0)", "x"},
      {"-x^2+4=0", "=-1*b50^2+4-(0)", "x"},
      {"2sin30=x", "=2*SIN(30)-(b50)", "x"},
      {"Sin30=x", "=SIN(30)-(b50)", "x"},
      {"sin(30)=x", "=SIN((30))-(b50)", "x"},
      {"sinx=0.5", "=SIN(b50)-(0.5)", "x"},
      {"[x+1]/2=y", "=(b50+1)/2-(b51)", "x,y"},
      {"x1y1=2", "=b50*b51-(2)", "x1,y1"},
      {"absinx=1", "=b50*b51*SIN(b52)-(1)", "a,b,x"},
      {"(x+1)2=y", "=(b50+1)2-(b51)", "x,y"},  // the host rejects it
      {"   ", "=)", ""},                        // so does it this
  });
}

// Blanks are dropped even inside numbers. Function names are matched in any case and written in
// capitals, while unknown names keep their case, so "X" and "x" are distinct. A name is letters
// followed by digits, and a repeated name reuses its cell, as x1 keeps b51.
TEST(Translate, BlanksCaseAndNames) {
  expect_equations({
      {"2 x + 3 y = 1 2", "=2*b50+3*b51-(12)", "x,y"},
      {"X+x=cOs(y)", "=b50+b51-(COS((b52)))", "X,x,y"},
      {"a12b=1", "=b50*b51-(1)", "a12,b"},
      {"x+x1+X+x1=X", "=b50+b51+b52+b51-(b52)", "x,x1,X"},
      {"x.5=1", "=b50.5-(1)", "x"},  // a "." ends the name
      {"si", "=b50*b51)", "s,i"},    // too short for a function name
  });
}

// A function written straight before its argument gets brackets around the next number, name or
// bracket, so an already bracketed argument is bracketed twice. Letters that form no known
// function split into one-letter unknowns: "absix" yields five unknowns and "pi" yields two.
TEST(Translate, FunctionNames) {
  expect_equations({
      {"lnx+LOG100=y", "=LN(b50)+LOG(100)-(b51)", "x,y"},
      {"radians180=Degrees(x)", "=RADIANS(180)-(DEGREES((b50)))", "x"},
      {"fact3+exp1.5+int2.7x=y", "=FACT(3)+EXP(1.5)+INT(2.7)*b50-(b51)", "x,y"},
      {"asinx+acos1+atan(y)=tanx", "=ASIN(b50)+ACOS(1)+ATAN((b51))-(TAN(b50))", "x,y"},
      {"sinx1=cosa2b", "=SIN(b50)-(COS(b51)*b52)", "x1,a2,b"},
      {"absx+abs(y)=1", "=ABS(b50)+ABS((b51))-(1)", "x,y"},
      {"absix=1", "=b50*b51*b52*b53*b54-(1)", "a,b,s,i,x"},
      {"pi()x=2pi()", "=PI()*b50-(2*PI())", "x"},
      {"pi=3", "=b50*b51-(3)", "p,i"},  // PI() needs its brackets
      {"pi()2=x", "=PI()2-(b50)", "x"},
      {"sincos0=x", "=SIN*COS(0)-(b50)", "x"},  // rejected by the host
      {"2ln", "=2*LN)", ""},
  });
}

// A closing bracket before a bracket, function or name gets "*", and {} and [] become (). A minus
// before a number or function becomes "-1*", but before a bracket it stays "-". Each "=" opens
// "-(", yet only one ")" is appended.
TEST(Translate, ImplicitMultiplicationAndSigns) {
  expect_equations({
      {"(x)sin30=1", "=(b50)*SIN(30)-(1)", "x"},
      {"(x+1)(x-1)=0", "=(b50+1)*(b50-1)-(0)", "x"},
      {"x(x+1)=0", "=b50*(b50+1)-(0)", "x"},
      {"{x+[y]}=1", "=(b50+(b51))-(1)", "x,y"},
      {"-2x=4", "=-1*2*b50-(4)", "x"},
      {"-(x)=1", "=-(b50)-(1)", "x"},
      {"-sinx=0", "=-1*SIN(b50)-(0)", "x"},
      {"x-y=-1", "=b50-b51-(-1)", "x,y"},
      {"-", "=-)", ""},
      {"x=y=1", "=b50-(b51-(1)", "x,y"},  // unbalanced: the host rejects it
      {"x+1", "=b50+1)", "x"},
  });
}

// Characters outside ASCII, and bytes that are not valid UTF-8, are copied as they stand. They do
// not end up as unknowns, and no "*" is inserted around them.
TEST(Translate, CharactersOutsideAsciiAreCopied) {
  expect_equations({
      {"2x²=8", "=2*b50²-(8)", "x"},
      {"x×y=6", "=b50×b51-(6)", "x,y"},
      {"sin²x=0", "=SIN²(b50)-(0)", "x"},
      {"2（x）=1", "=2（b50）-(1)", "x"},
      {"x\xFF=1", "=b50\xFF-(1)", "x"},  // not UTF-8: the byte stays
      {"x\xE4\xB8=1", "=b50\xE4\xB8-(1)", "x"},
  });
}

// One list serves all three texts: x keeps b50 while each new name takes the next cell. The plain
// "SIN(30)" shows that a number ending one text does not add "*" to the next.
TEST(Translate, EachTextStartsAfreshWhileTheUnknownsAccumulate) {
  UnknownList unknowns = yicifc_unknowns();
  const auto unknownref = [&](std::string_view name) { return unknowns.unknownref(name); };
  const Case cases[] = {
      {"x+1=2", "=b50+1-(2)", "x"},
      {"sin30=y", "=SIN(30)-(b51)", "x,y"},  // no "*" after the 2 that ended the text before
      {"(z)=x", "=(b52)-(b50)", "x,y,z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(translate(c.typed, equation_rules, unknownref).formula, c.formula) << "typed: " << c.typed;
    EXPECT_EQ(joined(unknowns.names()), c.unknowns) << "typed: " << c.typed;
  }
}

// The first five distinct names are registered before the sixth raises TooManyUnknowns naming it.
// A name seen before does not count, so x,y,z then y,u,v fill the five cells b50 to b54, and w is
// the sixth.
TEST(Translate, ASixthDistinctUnknownStopsTheTranslation) {
  {
    UnknownList unknowns = yicifc_unknowns();
    const auto unknownref = [&](std::string_view name) { return unknowns.unknownref(name); };
    try {
      translate("a+b+c+d+e+f=1", equation_rules, unknownref);
      FAIL() << "no error for a sixth unknown";
    } catch (const TooManyUnknowns& e) {
      EXPECT_EQ(e.name(), "f");
    }
    EXPECT_EQ(joined(unknowns.names()), "a,b,c,d,e");
  }
  {
    UnknownList unknowns = yicifc_unknowns();
    const auto unknownref = [&](std::string_view name) { return unknowns.unknownref(name); };
    EXPECT_EQ(translate("x+y+z=1", equation_rules, unknownref).formula, "=b50+b51+b52-(1)");
    EXPECT_EQ(translate("y+u+v=0", equation_rules, unknownref).formula, "=b51+b53+b54-(0)");
    EXPECT_THROW(translate("x+w=0", equation_rules, unknownref), TooManyUnknowns);
  }
}

// A text of 32001 characters translates whole. A text of 40000 characters with every other one a
// blank also translates, because 20000 remain once the blanks are dropped. 40000 digits raise
// vb_overflow.
TEST(Translate, LongTextsAreWholeOrRaiseOverflow) {
  std::string typed = "x";
  std::string expected = "=b50";
  for (int i = 0; i < 16000; ++i) typed += "+1", expected += "+1";
  expected += ")";
  UnknownList unknowns = yicifc_unknowns();
  const auto unknownref = [&](std::string_view name) { return unknowns.unknownref(name); };
  EXPECT_EQ(translate(typed, equation_rules, unknownref).formula, expected);

  std::string spaced;
  for (int i = 0; i < 20000; ++i) spaced += "1 ";  // 40000 characters, 20000 without blanks
  EXPECT_EQ(translate(spaced, equation_rules, unknownref).formula, "=" + std::string(20000, '1') + ")");

  try {
    translate(std::string(40000, '1'), equation_rules, unknownref);
    FAIL() << "no error for a text of 40000 characters";
  } catch (const automation::AutomationError& e) {
    EXPECT_EQ(e.code(), vb_overflow);
  }
}

// Texts with ">" give relcode 7 and flipcode 4, texts with "<" give the reverse, and ">=", "<="
// and "=>" set eqflag to 2. A text with no relation keeps its "=" and reports zeros.
TEST(Translate, InequalityForm) {
  struct InequalityCase {
    std::string_view typed;
    std::string_view formula;
    int relcode, flipcode, eqflag;
  };
  const InequalityCase cases[] = {
      {"2x+1>3", "=2*b50+1-(3)", 7, 4, 0},
      {"x>=3", "=b50-(3)", 7, 4, 2},
      {"3<x", "=3-(b50)", 4, 7, 0},
      {"x<=-2", "=b50-(-2)", 4, 7, 2},
      {"x=>2", "=b50-(2)", 7, 4, 2},
      {"-x<sin30", "=-1*b50-(SIN(30))", 4, 7, 0},
      {"x=3", "=b50=3)", 0, 0, 0},   // an equation: the host rejects it
      {"x>=", "=b50-(=)", 7, 4, 0},  // a last "=" is copied
  };
  for (const auto& c : cases) {
    // This list holds a single unknown, so the second distinct name in the same list raises.
    UnknownList unknowns("b", 50, 1);
    const auto unknownref = [&](std::string_view name) { return unknowns.unknownref(name); };
    const Translation t = translate(c.typed, inequality_rules, unknownref);
    EXPECT_EQ(t.formula, c.formula) << "typed: " << c.typed;
    EXPECT_EQ(t.relation.relcode, c.relcode) << "typed: " << c.typed;
    EXPECT_EQ(t.relation.flipcode, c.flipcode) << "typed: " << c.typed;
    EXPECT_EQ(t.relation.eqflag, c.eqflag) << "typed: " << c.typed;
  }

  UnknownList unknowns("b", 50, 1);
  const auto unknownref = [&](std::string_view name) { return unknowns.unknownref(name); };
  EXPECT_EQ(translate("x>1", inequality_rules, unknownref).formula, "=b50-(1)");
  EXPECT_THROW(translate("y<2", inequality_rules, unknownref), TooManyUnknowns);
}

// In this form there is no "-(" and no closing ")". A function's argument runs over a whole
// product ("sin2x" gives "SIN(2*b18)"), a name after "pi()" is bracketed, and "=" is copied.
TEST(Translate, ExpressionForm) {
  const Case cases[] = {
      {"sin2x", "=SIN(2*b18)", "x"},
      {"sin(x)", "=SIN(b18)", "x"},
      {"pi()r", "=PI()*(b18)", "r"},
      {"sinx1+2", "=SIN(b18)+2", "x1"},
      {"sinpi()+1", "=SIN(PI())+1", ""},
      {"a=b", "=b18=b19", "a,b"},
      {"-x^2+3x", "=-1*b18^2+3*b18", "x"},
      {"2(a+b)", "=2*(b18+b19)", "a,b"},
  };
  for (const auto& c : cases) {
    UnknownList unknowns("b", 18, 5);
    const auto unknownref = [&](std::string_view name) { return unknowns.unknownref(name); };
    EXPECT_EQ(translate(c.typed, expression_rules, unknownref).formula, c.formula) << "typed: " << c.typed;
    EXPECT_EQ(joined(unknowns.names()), c.unknowns) << "typed: " << c.typed;
  }
}

// With prefix "y" and start 1, the only unknown becomes y1, and a second name raises.
TEST(Translate, OneUnknownEquationForm) {
  UnknownList unknowns("y", 1, 1);
  const auto unknownref = [&](std::string_view name) { return unknowns.unknownref(name); };
  EXPECT_EQ(translate("x^2-4=0", equation_rules, unknownref).formula, "=y1^2-4-(0)");
  EXPECT_THROW(translate("x+t=1", equation_rules, unknownref), TooManyUnknowns);
}

}  // namespace
}  // namespace vek
