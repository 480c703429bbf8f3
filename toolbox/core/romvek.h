// romvek: the toolbox's one creatable class ("vek.romvek"). The workbook's
// macros create one object and call jie with the name of the worksheet that
// needs service; jie binds the object to the running host and the workbook's
// six worksheets and runs that worksheet's tool.
//
// The object answers by dispatch from the type library's table; calls
// between its own methods go through that same interface, so a failure of the
// called method is raised again at the point of the call.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "automation/dispatch.h"
#include "core/host_application.h"
#include "core/tool_methods.h"

namespace vek {

class romvek final : public automation::Dispatch {
 public:
  // With the library's own tools (what the class factory creates), or with
  // the given ones.
  romvek();
  explicit romvek(ToolMethods tools);
  ~romvek() override;
  romvek(const romvek&) = delete;
  romvek& operator=(const romvek&) = delete;

  // Member names are matched without regard to case, as late binding does;
  // the private operations are not members.
  automation::DispId id_of_name(std::string_view name) override;
  automation::Variant invoke(automation::DispId id, automation::InvokeKind kind,
                             std::span<const automation::Variant> args,
                             std::span<const automation::NamedArg> named) override;
  automation::MemberShape member_shape(automation::DispId id) override;

  // jie(gzbh): app := the running host; book := its ThisWorkbook; the six
  // worksheet fields from book in the order huaying, daishushi, tuxiang,
  // budengshi, fangcheng, daishu; EnableEvents := False; EnableCancelKey :=
  // 0; then the tool of the worksheet named exactly gzbh ("daishushi",
  // "fangcheng", "budengshi", "tuxiang"; any other value runs none); book :=
  // empty. Returns Empty. A failing step raises with the fields and settings
  // it left; a failing tool leaves book set and events off.
  automation::Variant jie(const automation::Variant& gzbh);

  // daishushi(): EnableEvents and ScreenUpdating off, fjyyzxsys then daisusi,
  // then ScreenUpdating and EnableEvents on. A failure of either tool ends it
  // at once, settings left off.
  void daishushi();

  // Calls member `id` of this object through its own dispatch interface.
  automation::Variant call_own(automation::DispId id, std::span<const automation::Variant> args = {});

  // Live objects of the class, for DllCanUnloadNow.
  static std::size_t alive();

  // Fields, in declaration order: empty until jie binds them, held from one
  // jie to the next (book only during jie), released with the object.
  host::Application app;
  host::Workbook book;
  host::Worksheet daishusheet;
  host::Worksheet fangchengsheet;
  host::Worksheet budengshisheet;
  host::Worksheet tuxiangsheet;
  host::Worksheet daishushisheet;
  host::Worksheet huayingsheet;

 private:
  automation::Variant run(automation::DispId id, std::span<const automation::Variant> args);

  ToolMethods tools_;
};

}  // namespace vek
