/*
 * Checks the formula text functions through expect_formulas. Each TEST builds an empty FakeContext
 * and a table of FormulaCase entries that are evaluated in A1, so a failing case reports its
 * formula with the expected and actual values. The tables cover SUBSTITUTE, LEN, MID, LEFT, RIGHT,
 * FIND, SEARCH, UPPER, LOWER, TRIM, REPT, CONCATENATE and VALUE. They also cover lengths counted
 * in characters for non-ASCII text, fractional counts that truncate, out-of-range positions that
 * give #VALUE!, and array arguments read back through INDEX.
 */
#include "functions_test_support.h"

namespace engine::testing {
namespace {

// The occurrence argument 2.9 truncates to 2, so only the second "a" changes. The value 5 is past
// the three occurrences and leaves the text unchanged, while 0 and 0.5 (which truncates to 0) are
// #VALUE!. An empty search text changes nothing, and "aaaa" with "aa" becomes "bb", replacing
// matches from the left.
TEST(FunctionsText, SubstituteIsCaseSensitiveAndPicksOccurrences) {
  FakeContext context;
  const FormulaCase cases[] = {
      {"=SUBSTITUTE(\"aAa\",\"a\",\"x\")", "xAx"},
      {"=SUBSTITUTE(\"aaa\",\"a\",\"b\",2)", "aba"},
      {"=SUBSTITUTE(\"aaa\",\"a\",\"b\",2.9)", "aba"},
      {"=SUBSTITUTE(\"aaa\",\"a\",\"b\",5)", "aaa"},
      {"=SUBSTITUTE(\"aaa\",\"a\",\"b\",0)", Error::value},
      {"=SUBSTITUTE(\"aaa\",\"a\",\"b\",0.5)", Error::value},
      {"=SUBSTITUTE(\"abc\",\"\",\"x\")", "abc"},
      {"=SUBSTITUTE(\"aaaa\",\"aa\",\"b\")", "bb"},
      {"=SUBSTITUTE(\"2x+x\",\"x\",\"*(A1)\")", "2*(A1)+*(A1)"},
      {"=SUBSTITUTE(1.5,\".\",\",\")", "1,5"},
      {"=SUBSTITUTE(\"x²＝1\",\"＝\",\"=\")", "x²=1"},
  };
  expect_formulas(context, cases);
}

// Counts are in characters, so "中文" has length 2. LEN(1/3) is 17 because the number becomes the
// text "0.333333333333333", which is "0." plus 15 digits. MID truncates a start of 1.9 to 1,
// returns "" for a start past the end and clips a length past the end. A start of 0 or a negative
// length is #VALUE!. The INDEX case checks that LEN works element by element on an array.
TEST(FunctionsText, LengthsAndPiecesCountCharacters) {
  FakeContext context;
  const FormulaCase cases[] = {
      {"=LEN(\"abc\")", 3},
      {"=LEN(\"\")", 0},
      {"=LEN(1/3)", 17},
      {"=LEN(TRUE)", 4},
      {"=LEN(\"中文\")", 2},
      {"=MID(\"abcdef\",2,3)", "bcd"},
      {"=MID(\"abc\",1.9,1)", "a"},
      {"=MID(\"abc\",5,2)", ""},
      {"=MID(\"abc\",2,10)", "bc"},
      {"=MID(\"中文字\",2,1)", "文"},
      {"=MID(\"abc\",0,1)", Error::value},
      {"=MID(\"abc\",1,-1)", Error::value},
      {"=LEFT(\"abc\")", "a"},
      {"=LEFT(\"abc\",2)", "ab"},
      {"=LEFT(\"中文\",1)", "中"},
      {"=LEFT(\"abc\",-1)", Error::value},
      {"=RIGHT(\"abc\",2)", "bc"},
      {"=RIGHT(\"abc\",5)", "abc"},
      {"=RIGHT(\"abc\",0)", ""},
      {"=RIGHT(\"中文\")", "文"},
      {"=INDEX(LEN({\"a\",\"bb\"}),1,2)", 2},
  };
  expect_formulas(context, cases);
}

// FIND is case-sensitive, and an empty needle matches at the start position, 1. A start of 0, or 5
// in a three-letter text, is #VALUE!. SEARCH ignores case even for "É" in "café", which it finds
// at character 4. It treats ? and * as wildcards and uses ~ to match a literal *.
TEST(FunctionsText, FindIsExactAndSearchTakesWildcards) {
  FakeContext context;
  const FormulaCase cases[] = {
      {"=FIND(\"b\",\"abcb\")", 2},
      {"=FIND(\"b\",\"abcb\",3)", 4},
      {"=FIND(\"B\",\"abc\")", Error::value},
      {"=FIND(\"\",\"abc\")", 1},
      {"=FIND(\"a\",\"abc\",0)", Error::value},
      {"=FIND(\"a\",\"abc\",5)", Error::value},
      {"=FIND(\"文\",\"中文\")", 2},
      {"=SEARCH(\"B\",\"abc\")", 2},
      {"=SEARCH(\"b?d\",\"abcd\")", 2},
      {"=SEARCH(\"c*\",\"abcd\")", 3},
      {"=SEARCH(\"~*\",\"a*b\")", 2},
      {"=SEARCH(\"b\",\"abcb\",3)", 4},
      {"=SEARCH(\"É\",\"café\")", 4},
      {"=SEARCH(\"x\",\"abc\")", Error::value},
  };
  expect_formulas(context, cases);
}

// CONCATENATE turns 1/3 into 15 significant digits and passes an error argument through as the
// result. REPT is refused with #VALUE! for a negative count and for 20000 copies of "ab", which
// would be 40000 characters. VALUE accepts surrounding spaces, exponents and percents, but it
// rejects TRUE even though CONCATENATE turns TRUE into text.
TEST(FunctionsText, CaseSpacesRepetitionJoiningAndNumbers) {
  FakeContext context;
  const FormulaCase cases[] = {
      {"=UPPER(\"abc äé\")", "ABC ÄÉ"},
      {"=LOWER(\"ABC Ä Ж\")", "abc ä ж"},
      {"=UPPER(\"中x\")", "中X"},
      {"=TRIM(\"  a   b  \")", "a b"},
      {"=TRIM(\"   \")", ""},
      {"=REPT(\"ab\",3)", "ababab"},
      {"=REPT(\"a\",0)", ""},
      {"=REPT(\"a\",-1)", Error::value},
      {"=REPT(\"ab\",20000)", Error::value},
      {"=CONCATENATE(\"a\",1,TRUE)", "a1TRUE"},
      {"=CONCATENATE(\"x\",1/3)", "x0.333333333333333"},
      {"=CONCATENATE(\"a\",NA())", Error::na},
      {"=INDEX(CONCATENATE({\"a\",\"b\"},\"!\"),1,2)", "b!"},
      {"=VALUE(\"3\")", 3},
      {"=VALUE(\" 1e3 \")", 1000},
      {"=VALUE(\"50%\")", 0.5},
      {"=VALUE(5)", 5},
      {"=VALUE(\"abc\")", Error::value},
      {"=VALUE(TRUE)", Error::value},
  };
  expect_formulas(context, cases);
}

}  // namespace
}  // namespace engine::testing
