-- The workbook's module.

-- Opening: protection's user-interface-only part is not kept in the file, so
-- the graph sheet is protected again with it (the toolbox writes that sheet);
-- then the one toolbox object is created, shared by the sheet modules as
-- romvek.
function Workbook_Open()
  ThisWorkbook:Worksheets("tuxiang"):Protect({ Password = "qtKestrel-pass-7Q2z", UserInterfaceOnly = true })
  _G.romvek = CreateObject("vek.romvek")
end
