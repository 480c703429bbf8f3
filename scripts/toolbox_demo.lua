-- A look at the toolbox workbook, run by scripts/run.sh:
--   sheethost --headless --run scripts/toolbox_demo.lua build/bin/veldrapeson.dll < workbook/password
-- It prints what it finds; the workbook closes without saving at the end.

local book = ActiveWorkbook
local names = {}
for i = 1, book.Worksheets.Count do names[#names + 1] = book:Worksheets(i).Name end
print(string.format("Opened %s with the sheets %s.", book.Name, table.concat(names, ", ")))
print("Welcome sheet: " .. book:Worksheets("huaying"):Range("A1").Value)

-- The toolbox is an in-process automation server, created by its ProgID the way
-- the workbook's own Workbook_Open created the one its change macros use.
local toolbox = CreateObject("vek.romvek")
print("Created vek.romvek from libvek.so.")

-- jie binds the object to the running host (found in the running-object table)
-- and the six sheets; with the welcome sheet's name it runs no tool.
toolbox:jie("huaying")
print(string.format("jie(\"huaying\") bound the toolbox; events are now %s, as jie leaves them.",
                    Application.EnableEvents and "on" or "off"))
Application.EnableEvents = true
print("Done; the workbook closes without saving.")
