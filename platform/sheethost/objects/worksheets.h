// Worksheets: the sheets of a workbook. Members: Item(Index) (the default
// member: a name, ignoring case, or a number from 1), Count. A missing sheet is
// error 9, "subscript out of range".
#pragma once

#include <memory>

#include "objects/host_object.h"
#include "objects/workbook.h"

namespace sheethost::objects {

class Worksheet;

class Worksheets final : public HostObject<Worksheets> {
 public:
  static constexpr std::string_view class_name = "Worksheets";
  static const automation::MemberTable<Worksheets>& members();

  explicit Worksheets(std::shared_ptr<Workbook> book) : book_(std::move(book)) {}

  static std::shared_ptr<Worksheet> item(const std::shared_ptr<Workbook>& book, const Variant& index);

 private:
  std::shared_ptr<Workbook> book_;
};

}  // namespace sheethost::objects
