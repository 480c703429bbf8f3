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

-- A pupil's edits: typing into a tool sheet's input cells runs its change
-- macro, which asks the toolbox to work the sheet.
local function typed(sheet_name, entries)
  local sheet = book:Worksheets(sheet_name)
  for _, entry in ipairs(entries) do sheet:Range(entry[1]).Value = entry[2] end
  return sheet
end

local equations = typed("fangcheng", { { "B5", "2x+3y=12" }, { "B6", "x-y=1" }, { "B12", "x^3-2x-5=0" } })
local function answer(row) return equations:Range("G" .. row).Text .. equations:Range("H" .. row).Text end
print(string.format("fangcheng: 2x+3y=12, x-y=1 gives %s and %s; x^3-2x-5=0 gives %s", answer(5), answer(6),
                    answer(12)))

local inequalities = typed("budengshi", { { "B5", "x^2-4<0" }, { "B6", "x>=1" } })
local line = {}
for column = 4, 9 do
  local text = inequalities:Cells(5, column).Text
  if text ~= "" then line[#line + 1] = text end
end
print("budengshi: x^2-4<0 with x>=1 gives " .. table.concat(line, " "))

local algebra = typed("daishushi", { { "B26", 1 }, { "C26", 0 }, { "D26", -1 }, { "D14", "a^2+2ab" }, { "B18", 3 }, { "B19", 2 } })
print(string.format("daishushi: x^2-1 factorises as %s; a^2+2ab at a=3, b=2 is %s",
                    algebra:Range("B28").Text, algebra:Range("H17").Text))
print("Done; the workbook closes without saving.")
