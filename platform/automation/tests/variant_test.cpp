/*
 * Unit tests of Variant and Array: the kind each constructor selects and the text it prints, the
 * seven spreadsheet error codes and their texts, equality across kinds, accessor type mismatches,
 * and array indexing from any lower bounds. The printed form comes through operator<< and also
 * labels failures in the table-driven cases. Failures are checked by the AutomationError code they
 * raise, with one check on description text.
 */
#include "automation/variant.h"

#include <gtest/gtest.h>

#include <sstream>

#include "automation/error.h"

namespace automation {
namespace {

// Captures what operator<< writes so tests can compare the diagnostic text exactly.
std::string shown(const Variant& v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

TEST(Variant, KindsFromConstructors) {
  struct Case {
    Variant value;
    Variant::Kind kind;
    const char* shown;
  };
  // Each row pairs a constructor call with the kind it must select and the exact text it prints;
  // an unknown error code prints as Error and its hex code, a null object as Nothing.
  const Case cases[] = {
      {Variant(), Variant::Kind::empty, "empty"},
      {Variant(std::int16_t{3}), Variant::Kind::int16, "int16 3"},
      {Variant(3), Variant::Kind::int32, "int32 3"},
      {Variant(1.5f), Variant::Kind::float32, "float32 1.5"},
      {Variant(2.25), Variant::Kind::float64, "float64 2.25"},
      {Variant(true), Variant::Kind::boolean, "True"},
      {Variant("x²"), Variant::Kind::text, "\"x²\""},
      {Variant(error_div0), Variant::Kind::error, "#DIV/0!"},
      {Variant(ErrorValue{0x800A1234}), Variant::Kind::error, "Error 0x800A1234"},
      {Variant(std::shared_ptr<Dispatch>()), Variant::Kind::object, "Nothing"},
      {Variant::missing(), Variant::Kind::missing, "missing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.kind(), c.kind) << c.shown;
    EXPECT_EQ(shown(c.value), c.shown);
  }
}

TEST(Variant, SpreadsheetErrorValuesKeepTheirCodes) {
  const std::pair<ErrorValue, const char*> cases[] = {
      {error_null, "#NULL!"}, {error_div0, "#DIV/0!"}, {error_value, "#VALUE!"}, {error_ref, "#REF!"},
      {error_name, "#NAME?"}, {error_num, "#NUM!"},    {error_na, "#N/A"},
  };
  for (const auto& [error, text] : cases) {
    EXPECT_EQ(error_value_text(error), text);
    EXPECT_EQ(Variant(error).as_error().code, error.code) << text;
  }
  // Pins two raw codes, which are also what the wire encoding writes for error variants, so a
  // change to the constants is caught.
  EXPECT_EQ(error_div0.code, 0x800A07D7u);
  EXPECT_EQ(error_na.code, 0x800A07FAu);
}

TEST(Variant, EqualityComparesKindAndContent) {
  EXPECT_EQ(Variant(3), Variant(3));
  EXPECT_NE(Variant(3), Variant(std::int16_t{3}));  // a 16-bit 3 is another kind
  // The same number in another kind is unequal: comparison does no numeric coercion.
  EXPECT_NE(Variant(3), Variant(3.0));
  // Empty differs from empty text, and also from missing.
  EXPECT_NE(Variant(), Variant(""));
  EXPECT_NE(Variant(), Variant::missing());
  EXPECT_EQ(Variant("a"), Variant(std::string("a")));
  EXPECT_NE(Variant("a"), Variant("A"));
}

TEST(Variant, AccessorOfAnotherKindIsATypeMismatch) {
  try {
    (void)Variant("3").as_double();
    FAIL() << "no exception";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.code(), codes::type_mismatch);
    // The description names the kind actually held, here text.
    EXPECT_NE(e.description().find("text"), std::string::npos) << e.description();
  }
  EXPECT_THROW((void)Variant(3).as_int16(), AutomationError);
  EXPECT_THROW((void)Variant().as_object(), AutomationError);
}

TEST(Array, IndexesFromItsLowerBounds) {
  Array a(2, 3);  // what a two-row, three-column Value reads: (1..2, 1..3)
  a.at(1, 1) = 11;
  a.at(2, 3) = "last";
  // Cells are row-major, so (1,1) is the first cell and (2,3) the sixth and last.
  EXPECT_EQ(a.cells().front(), Variant(11));
  EXPECT_EQ(a.cells().back(), Variant("last"));
  EXPECT_EQ(a.at(1, 2), Variant());

  // Lower bounds 0 and -1: (0,-1) maps to offset 0 and (1,0) to 1*2+1 = 3, the last of four cells.
  Array shifted(2, 2, 0, -1);
  shifted.at(0, -1) = 1;
  shifted.at(1, 0) = 4;
  EXPECT_EQ(shifted.cells(), (std::vector<Variant>{1, Variant(), Variant(), 4}));

  // Each pair is one step outside a bound on one side, plus a far negative row.
  const std::pair<std::int64_t, std::int64_t> outside[] = {{0, 1}, {1, 0}, {3, 1}, {1, 4}, {-5, 2}};
  for (const auto& [row, col] : outside) {
    try {
      (void)a.at(row, col);
      ADD_FAILURE() << "no error at (" << row << ", " << col << ")";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.code(), codes::bad_index) << row << ", " << col;
    }
  }
}

TEST(Array, EqualityIncludesBoundsAndVariantCopiesShareNoMutation) {
  Array a(1, 2);
  a.at(1, 1) = 1;
  Array b = a;
  EXPECT_EQ(Variant(a), Variant(b));
  Array same_cells_other_bounds(1, 2, 0, 1);
  same_cells_other_bounds.at(0, 1) = 1;
  EXPECT_EQ(same_cells_other_bounds.cells(), a.cells());
  // Identical cells under other bounds still compare unequal, since equality includes the bounds.
  EXPECT_NE(Variant(a), Variant(same_cells_other_bounds));
  b.at(1, 2) = 2;
  const Variant held(a);
  // The write to b left a unchanged, so a variant built from a afterwards differs from one built
  // from b.
  EXPECT_NE(held, Variant(b));
  // Bounds print as lower..upper, here 1..1 and 1..2, followed by the cells row by row.
  EXPECT_EQ(shown(Variant(b)), "array[1..1, 1..2]{int32 1, int32 2}");
}

}  // namespace
}  // namespace automation
