// Worksheet: one sheet of a workbook.
//
// Members: Name, Index, Range(Cell1, [Cell2]) (an address with areas joined by
// commas, or the rectangle spanning two corners given as Ranges or
// addresses), Cells([RowIndex], [ColumnIndex]), Activate,
// Protect([Password], [DrawingObjects], [Contents], [Scenarios],
// [UserInterfaceOnly]), Unprotect([Password]), ProtectContents,
// ProtectionMode, ChartObjects([Index]).
//
// Besides those, the sheet's form controls are members by their names
// (sheet.OptionButton1.Value), and so are the functions of the sheet's macro
// module (sheet.jxms runs jxms of the module named after the sheet).
#pragma once

#include "objects/host_object.h"
#include "objects/workbook.h"

namespace sheethost::objects {

class Worksheet final : public HostObject<Worksheet> {
 public:
  static constexpr std::string_view class_name = "Worksheet";
  static const automation::MemberTable<Worksheet>& members();

  explicit Worksheet(SheetRef sheet) : sheet_(std::move(sheet)) {}
  const SheetRef& sheet() const { return sheet_; }

  DispId id_of_name(std::string_view name) override;
  automation::MemberShape member_shape(DispId id) override;
  Variant invoke(DispId id, InvokeKind kind, std::span<const Variant> args,
                 std::span<const automation::NamedArg> named) override;

 private:
  Variant invoke_control(std::size_t index, InvokeKind kind, std::span<const Variant> args);
  Variant invoke_macro(const std::string& function, InvokeKind kind, std::span<const Variant> args,
                       std::span<const automation::NamedArg> named);

  SheetRef sheet_;
};

}  // namespace sheethost::objects
