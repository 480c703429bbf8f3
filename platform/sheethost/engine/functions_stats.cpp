// Statistics: SUM ... SUMIF.
#include <algorithm>

#include "engine/criteria.h"
#include "engine/function_support.h"

namespace engine {
namespace {

// The numbers SUM, AVERAGE, MIN and MAX see: typed arguments convert as in
// arithmetic (TRUE is 1, "3" is 3, "abc" is #VALUE!); references and arrays give
// their numbers only. The first error met is returned instead.
std::variant<std::vector<double>, Error> numbers_of(FunctionArgs& args) {
  std::vector<double> numbers;
  std::optional<Error> failure;
  for_each_item(args, 0, [&](const Value& v, ItemSource source) {
    if (failure) return;
    if (v.is_error()) {
      failure = v.as_error();
    } else if (source == ItemSource::range) {
      if (v.is_number()) numbers.push_back(v.as_number());
    } else {
      const auto n = to_number(v);
      if (const Error* e = std::get_if<Error>(&n))
        failure = *e;
      else
        numbers.push_back(std::get<double>(n));
    }
  });
  if (failure) return *failure;
  return numbers;
}

template <typename Reduce>
Operand reduce_numbers(FunctionArgs& args, Reduce&& reduce) {
  const auto numbers = numbers_of(args);
  if (const Error* e = std::get_if<Error>(&numbers)) return Value::error(*e);
  return reduce(std::get<std::vector<double>>(numbers));
}

double total(const std::vector<double>& numbers) {
  double sum = 0;
  for (const double x : numbers) sum += x;
  return sum;
}

Operand sum(FunctionArgs& args) {
  return reduce_numbers(args, [](const std::vector<double>& n) { return Value::number(total(n)); });
}

Operand average(FunctionArgs& args) {
  return reduce_numbers(args, [](const std::vector<double>& n) {
    return n.empty() ? Value::error(Error::div0) : Value::number(total(n) / static_cast<double>(n.size()));
  });
}

Operand min(FunctionArgs& args) {
  return reduce_numbers(args, [](const std::vector<double>& n) {
    return Value::number(n.empty() ? 0 : *std::min_element(n.begin(), n.end()));
  });
}

Operand max(FunctionArgs& args) {
  return reduce_numbers(args, [](const std::vector<double>& n) {
    return Value::number(n.empty() ? 0 : *std::max_element(n.begin(), n.end()));
  });
}

// In references and arrays only numbers count; typed, so do Booleans and numeric
// text. Errors never count.
Operand count(FunctionArgs& args) {
  double n = 0;
  for_each_item(args, 0, [&n](const Value& v, ItemSource source) {
    if (source == ItemSource::range ? v.is_number() : !v.is_error() && std::holds_alternative<double>(to_number(v)))
      ++n;
  });
  return Value::number(n);
}

// Everything but empty cells counts: errors and texts "" too.
Operand count_a(FunctionArgs& args) {
  double n = 0;
  for_each_item(args, 0, [&n](const Value& v, ItemSource source) {
    if (source == ItemSource::typed || !v.is_empty()) ++n;
  });
  return Value::number(n);
}

bool blank(const Value& v) { return v.is_empty() || (v.is_text() && v.as_text().empty()); }

// The range argument of COUNTBLANK, COUNTIF and SUMIF: one area of a reference or
// an array.
std::variant<CellGrid, Error> range_argument(FunctionArgs& args, int index) {
  if (args.is_missing(index)) return Error::value;
  return CellGrid::of(args.context(), args.operand(index));
}

// Empty cells and texts "" are blank.
Operand count_blank(FunctionArgs& args) {
  const Operand operand = args.operand(0);
  if (!std::holds_alternative<Reference>(operand)) return Value::error(Error::value);
  auto grid = CellGrid::of(args.context(), operand);
  if (const Error* e = std::get_if<Error>(&grid)) return Value::error(*e);
  const CellGrid& cells = std::get<CellGrid>(grid);
  long long n = cells.count() - cells.read_count();
  cells.for_each_read([&n](int, int, const Value& v) { n += blank(v) ? 1 : 0; });
  return Value::number(static_cast<double>(n));
}

Operand count_if(FunctionArgs& args) {
  auto grid = range_argument(args, 0);
  if (const Error* e = std::get_if<Error>(&grid)) return Value::error(*e);
  const CellGrid& cells = std::get<CellGrid>(grid);
  const Value criteria[] = {argument_value(args, 1)};
  return lift(criteria, [&cells](std::span<const Value> c) {
    const Criterion criterion(c[0]);
    // the cells never read are empty
    long long n = criterion.matches(Value()) ? cells.count() - cells.read_count() : 0;
    cells.for_each_read([&](int, int, const Value& v) { n += criterion.matches(v) ? 1 : 0; });
    return Value::number(static_cast<double>(n));
  });
}

// The cells SUMIF adds: sum_range's top-left cell stretched to the range's size
// (cut at the sheet's edge), or the range itself.
std::variant<CellGrid, Error> sum_cells(FunctionArgs& args, const CellGrid& range) {
  if (args.count() < 3 || args.is_missing(2)) return range;
  const Operand operand = args.operand(2);
  const Reference* ref = std::get_if<Reference>(&operand);
  if (!ref) return CellGrid::of(args.context(), operand);
  if (ref->areas.size() != 1) return Error::value;
  const CellPos first = ref->areas.front().first;
  const Area area{first,
                  {std::min(max_rows, first.row + range.rows() - 1), std::min(max_cols, first.col + range.cols() - 1)}};
  return CellGrid::of_area(args.context(), ref->sheet, area);
}

Operand sum_if(FunctionArgs& args) {
  auto grid = range_argument(args, 0);
  if (const Error* e = std::get_if<Error>(&grid)) return Value::error(*e);
  const CellGrid& range = std::get<CellGrid>(grid);
  auto summed = sum_cells(args, range);
  if (const Error* e = std::get_if<Error>(&summed)) return Value::error(*e);
  const CellGrid& values = std::get<CellGrid>(summed);
  const Value criteria[] = {argument_value(args, 1)};
  return lift(criteria, [&](std::span<const Value> c) {
    const Criterion criterion(c[0]);
    double sum = 0;
    std::optional<Error> failure;
    const auto add = [&](const Value& v) {
      if (failure) return;
      if (v.is_error()) failure = v.as_error();
      if (v.is_number()) sum += v.as_number();
    };
    // Only read cells can hold numbers: walk the side that bounds the work.
    if (criterion.matches(Value())) {
      values.for_each_read([&](int r, int col, const Value& v) {
        if (r < range.rows() && col < range.cols() && criterion.matches(range.at(r, col))) add(v);
      });
    } else {
      range.for_each_read([&](int r, int col, const Value& v) {
        if (criterion.matches(v)) add(values.at(r, col));
      });
    }
    return failure ? Value::error(*failure) : Value::number(sum);
  });
}

// The arrays must share one shape; anything but a number counts as 0.
Operand sum_product(FunctionArgs& args) {
  std::vector<Value> arrays;
  for (int i = 0; i < args.count(); ++i) {
    Value v = argument_value(args, i);
    if (v.is_error()) return v;
    arrays.push_back(v.is_array() ? std::move(v) : Value::array(Array{1, 1, {std::move(v)}}));
  }
  const Array& first = arrays.front().as_array();
  for (const Value& v : arrays)
    if (v.as_array().rows != first.rows || v.as_array().cols != first.cols) return Value::error(Error::value);
  for (const Value& v : arrays)
    for (const Value& element : v.as_array().cells)
      if (element.is_error()) return element;
  double sum = 0;
  for (std::size_t k = 0; k < first.cells.size(); ++k) {
    double product = 1;
    for (const Value& v : arrays) {
      const Value& element = v.as_array().cells[k];
      product *= element.is_number() ? element.as_number() : 0;
    }
    sum += product;
  }
  return Value::number(sum);
}

constexpr FunctionSpec rows[] = {
    row<&sum, 1, any_count>("SUM"),
    row<&sum_product, 1, any_count>("SUMPRODUCT"),
    row<&min, 1, any_count>("MIN"),
    row<&max, 1, any_count>("MAX"),
    row<&average, 1, any_count>("AVERAGE"),
    row<&count, 1, any_count>("COUNT"),
    row<&count_a, 1, any_count>("COUNTA"),
    row<&count_blank, 1, 1>("COUNTBLANK"),
    row<&count_if, 2, 2>("COUNTIF"),
    row<&sum_if, 2, 3>("SUMIF"),
};

}  // namespace

std::span<const FunctionSpec> stats_functions() { return rows; }

}  // namespace engine
