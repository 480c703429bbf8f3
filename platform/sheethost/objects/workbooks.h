// Workbooks: the open workbooks. Members: Item(Index) (the default member: a
// file name, ignoring case, or a number from 1), Count, and
//
//   Open(Filename, [UpdateLinks], [ReadOnly], [Format], [Password],
//        [WriteResPassword], [IgnoreReadOnlyRecommended], [Origin], [Delimiter],
//        [Editable], [Notify], [Converter], [AddToMru], [Local], [CorruptLoad])
//
// with the password as the fifth positional argument or the named argument
// Password. ReadOnly makes Save refuse; the arguments after Password concern
// links, text import and recent-file lists, which this host does not have,
// and are accepted without effect.
#pragma once

#include <memory>

#include "objects/host_object.h"

namespace sheethost::objects {

class Application;
class Workbook;

class Workbooks final : public HostObject<Workbooks> {
 public:
  static constexpr std::string_view class_name = "Workbooks";
  static const automation::MemberTable<Workbooks>& members();

  explicit Workbooks(std::shared_ptr<Application> app) : app_(std::move(app)) {}

  // Error 9 for a workbook that is not open.
  static std::shared_ptr<Workbook> item(const Application& app, const Variant& index);

 private:
  std::shared_ptr<Application> app_;
};

}  // namespace sheethost::objects
