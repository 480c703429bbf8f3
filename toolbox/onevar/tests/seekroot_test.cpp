// seekroot against a scripted host: the formula in "x1" is a function of the
// value in "y1" given by each test, and the goal seek moves "y1" as the test
// says, so that the start values the search tries and the way it ends can be
// followed exactly, including goal seeks that the real host never produces.
#include "onevar/seekroot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/conversion.h"
#include "automation/dispatch.h"
#include "automation/error.h"
#include "core/host_application.h"

namespace vek {
namespace {

using automation::Variant;

// An object with a fixed list of members; member i has dispatch id i + 1.
class Scripted : public automation::Dispatch {
 public:
  explicit Scripted(std::vector<std::string> members) : members_(std::move(members)) {}

  automation::DispId id_of_name(std::string_view name) override {
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (members_[i] == name) return static_cast<automation::DispId>(i + 1);
    }
    throw automation::AutomationError(automation::codes::unknown_name, std::string(name));
  }

  Variant invoke(automation::DispId id, automation::InvokeKind kind, std::span<const Variant> args,
                 std::span<const automation::NamedArg> named) override {
    return call(members_.at(static_cast<std::size_t>(id - 1)), kind, args, named);
  }

 protected:
  virtual Variant call(const std::string& member, automation::InvokeKind kind, std::span<const Variant> args,
                       std::span<const automation::NamedArg> named) = 0;

 private:
  std::vector<std::string> members_;
};

// The formula f(y) of "x1": a number, or nullopt for an error value.
using Formula = std::function<std::optional<double>(double y)>;
// Where a goal seek started at y leaves "y1".
using Seek = std::function<double(double y)>;

struct Sheet;

class Cell : public Scripted {
 public:
  Cell(Sheet& sheet, bool is_formula) : Scripted({"Value", "GoalSeek"}), sheet_(sheet), is_formula_(is_formula) {}
  Variant value() const;

 protected:
  Variant call(const std::string& member, automation::InvokeKind kind, std::span<const Variant> args,
               std::span<const automation::NamedArg> named) override;

 private:
  Sheet& sheet_;
  bool is_formula_;
};

struct Sheet {
  Formula formula;
  Seek seek;
  Variant unknown;                 // the value of "y1"
  std::vector<double> seek_starts;  // where each goal seek started
  std::shared_ptr<Cell> x1;
  std::shared_ptr<Cell> y1;
};

Variant Cell::value() const {
  if (!is_formula_) return sheet_.unknown;
  const std::optional<double> f = sheet_.formula(automation::to_double(sheet_.unknown));
  return f ? Variant(*f) : Variant(automation::error_num);
}

Variant Cell::call(const std::string& member, automation::InvokeKind kind, std::span<const Variant> args,
                   std::span<const automation::NamedArg>) {
  if (member == "Value") {
    if (kind == automation::InvokeKind::property_put) {
      sheet_.unknown = args.back();
      return {};
    }
    return value();
  }
  // A search that does not end fails the test instead of hanging it.
  if (sheet_.seek_starts.size() >= 100) throw automation::AutomationError(automation::codes::exception, "endless search");
  const double start = automation::to_double(sheet_.unknown);
  sheet_.seek_starts.push_back(start);
  sheet_.unknown = sheet_.seek(start);
  const Variant f = value();
  return f.kind() == Variant::Kind::float64 && std::fabs(automation::to_double(f)) <= 0.001;
}

class SheetObject : public Scripted {
 public:
  explicit SheetObject(Sheet& sheet) : Scripted({"Range"}), sheet_(sheet) {}

 protected:
  Variant call(const std::string&, automation::InvokeKind, std::span<const Variant> args,
               std::span<const automation::NamedArg>) override {
    const std::string address = automation::to_text(args[0]);
    if (address == "x1") return sheet_.x1;
    if (address == "y1") return sheet_.y1;
    throw automation::AutomationError(automation::codes::exception, "no cell " + address);
  }

 private:
  Sheet& sheet_;
};

class Functions : public Scripted {
 public:
  Functions() : Scripted({"IsError", "IsNumber"}) {}

 protected:
  Variant call(const std::string& member, automation::InvokeKind, std::span<const Variant> args,
               std::span<const automation::NamedArg>) override {
    const Variant v = static_cast<const Cell&>(automation::target(args[0])).value();
    return member == "IsError" ? v.kind() == Variant::Kind::error : v.kind() == Variant::Kind::float64;
  }
};

class Host : public Scripted {
 public:
  explicit Host(Sheet& sheet)
      : Scripted({"WorksheetFunction", "Worksheets"}), sheet_(std::make_shared<SheetObject>(sheet)) {}

 protected:
  Variant call(const std::string& member, automation::InvokeKind, std::span<const Variant>,
               std::span<const automation::NamedArg>) override {
    if (member == "WorksheetFunction") return functions_;
    return sheet_;
  }

 private:
  std::shared_ptr<SheetObject> sheet_;
  std::shared_ptr<Functions> functions_ = std::make_shared<Functions>();
};

std::string show(const std::vector<double>& starts) {
  std::string out;
  for (double s : starts) out += automation::to_text(Variant(s)) + " ";
  return out;
}

// Runs seekroot on a sheet whose formula and goal seek are `formula` and `seek`.
Sheet search(Formula formula, Seek seek) {
  Sheet sheet{std::move(formula), std::move(seek), Variant(), {}, nullptr, nullptr};
  sheet.x1 = std::make_shared<Cell>(sheet, true);
  sheet.y1 = std::make_shared<Cell>(sheet, false);
  const host::Application app(Variant(std::make_shared<Host>(sheet)));
  try {
    seekroot(app, app.worksheets("fangcheng"));
  } catch (const automation::AutomationError& e) {
    ADD_FAILURE() << e.what() << " after the starts " << show(sheet.seek_starts);
  }
  return sheet;
}



TEST(Seekroot, KeepsTheRootWhereTheFirstGoalSeekEnds) {
  const Sheet sheet = search([](double y) { return y - 3; }, [](double) { return 3.0004; });
  EXPECT_EQ(show(sheet.seek_starts), "0.2 ");
  EXPECT_EQ(automation::to_text(sheet.unknown), "3.0004");
}

TEST(Seekroot, GivesUpAfterTenGoalSeeksThatEndOnANumberAwayFromZero) {
  const Sheet sheet = search([](double y) { return y * y + 1; }, [](double y) { return y; });
  // After each miss the next start is (-2)^(-Int(power)), power growing by halves.
  EXPECT_EQ(show(sheet.seek_starts), "0.2 1 1 -0.5 -0.5 0.25 0.25 -0.125 -0.125 0.0625 ");
  EXPECT_EQ(automation::to_text(sheet.unknown), no_root_found);
}

TEST(Seekroot, WalksTheStartValuesWhileTheFormulaIsAnErrorValue) {
  // Defined only from 4 on, where the goal seek finds 5.
  const Sheet sheet = search([](double y) { return y >= 4 ? std::optional<double>(y - 5) : std::nullopt; },
                             [](double y) { return y >= 4 ? 5.0 : y; });
  EXPECT_EQ(show(sheet.seek_starts), "0.2 4 ");
  EXPECT_EQ(automation::to_text(sheet.unknown), "5");
}

TEST(Seekroot, EndsWhenTheGoalSeekFromZeroKeepsEndingOnAnErrorValue) {
  // A number at every start value, but each goal seek runs off to where the
  // formula is an error value: restarting from 0 again and again would never end.
  const Sheet sheet = search([](double y) { return std::isinf(y) ? std::nullopt : std::optional<double>(1); },
                             [](double) { return HUGE_VAL; });
  // Each seek from 0 that ends on an error value counts as a miss, and the
  // search goes on to the next start value.
  EXPECT_EQ(show(sheet.seek_starts), "0.2 0 1 0 1 0 -0.5 0 -0.5 0 0.25 0 0.25 0 -0.125 0 -0.125 0 0.0625 0 ");
  EXPECT_EQ(automation::to_text(sheet.unknown), no_root_found);
}

TEST(Seekroot, GivesUpWhenNoStartValueMakesTheFormulaANumber) {
  const Sheet sheet = search([](double) { return std::nullopt; }, [](double y) { return y; });
  EXPECT_EQ(show(sheet.seek_starts), "0.2 ");
  EXPECT_EQ(automation::to_text(sheet.unknown), no_root_found);
}

}  // namespace
}  // namespace vek
