-- A walk through the host's object model, run by scripts/run.sh on the host's
-- test workbook (platform/sheethost/app/tests/workbook):
--   sheethost --headless --run scripts/demo.lua WORKBOOK < password
-- It prints what it does; the workbook closes without saving at the end.

local book = ActiveWorkbook
local calc = book:Worksheets("calc")
local data = book:Worksheets("data")
print(string.format("Opened %s; its Workbook_Open has counted %d opening(s).", book.Name, calc:Range("B5").Value))

-- One formula written over a column fills it, its relative references shifting.
data:Range("C1").Value = "doubled"
data:Range("C2:C5").Formula = "=B2*2"
print("Wrote =B2*2 into data!C2:C5; C5 now holds " .. data:Range("C5").Formula .. ".")

local function show_scores(title)
  print(title)
  for _, row in ipairs(data:Range("A2:C5").Value) do
    print(string.format("  %-5s %4d %4d", row[1], row[2], row[3]))
  end
end
show_scores("Scores as read back:")

data:Range("A2:C5"):Sort{Key1 = data:Range("B2"), Order1 = 2}
show_scores("Sorted by score, highest first:")

-- Goal seek: x^2-2 = 0 by changing x. Changing x fires calc's change macro.
local x, fx = calc:Range("B1"), calc:Range("B2")
local reached = fx:GoalSeek{Goal = 0, ChangingCell = x}
print(string.format("Goal seek %s: x = %.5f gives x^2-2 = %.5f.",
                    reached and "succeeded" or "failed", x.Value, fx.Value))
print("The change macro saw it: \"" .. calc:Range("B3").Value .. "\".")

-- Typing into the input cell, as a pupil would, fires the change macro too.
x.Value = 3
print(string.format("Wrote x = 3: the change macro wrote \"%s\" and has seen %d change(s) of x.",
                    calc:Range("B3").Value, calc:Range("B4").Value))

-- A sheet module's function, called by name through its worksheet.
print(string.format("calc:jxms() returned %g (twice x^2-2).", calc:jxms()))

print("Done; the workbook closes without saving.")
