-- The equation sheet. The pupil types a system of equations into B5:B9 and an
-- equation in one unknown into B12; a change of either asks the toolbox to
-- solve the sheet again.
local inputs = { "B5:B9", "B12" }

local function text_of(value)
  return value == nil and "" or tostring(value)
end

-- Copies the rows of B5:B9 that differ from their copies in AC5:AC9, so that
-- the sheet's formulas over an unchanged row (the full-width conversion in
-- Z:Y) are not worked out again.
local function copy_equations(sheet)
  local typed, copied = sheet:Range("B5:B9").Value, sheet:Range("AC5:AC9").Value
  for row = 1, 5 do
    if text_of(typed[row][1]) ~= text_of(copied[row][1]) then
      sheet:Range("AC" .. (4 + row)).Value = typed[row][1]
    end
  end
end

-- Whether the pupil's equations in AC5:AC9 differ from the ones last solved,
-- kept in AB5:AB9.
local function system_changed(sheet)
  local typed, solved = sheet:Range("AC5:AC9").Value, sheet:Range("AB5:AB9").Value
  for row = 1, 5 do
    if text_of(typed[row][1]) ~= text_of(solved[row][1]) then return true end
  end
  return false
end

function Worksheet_Change(target)
  if not input_touched(target, inputs) then return end
  -- The toolbox counts the equations with COUNTA, which counts formula cells
  -- too: it reads plain copies of B5:B9 in AC5:AC9. A message beside inputs
  -- the pupil has just changed would be stale, and the toolbox never clears
  -- its messages itself; an input typed again unchanged is not solved again,
  -- so its message stays.
  local sheet = target.Worksheet
  Application.EnableEvents = false
  if input_touched(target, { "B5:B9" }) then
    copy_equations(sheet)
    if system_changed(sheet) then sheet:Range("b10"):ClearContents() end
  end
  if input_touched(target, { "B12" }) and text_of(sheet:Range("aa3").Value) ~= text_of(sheet:Range("aa1").Value) then
    sheet:Range("b13"):ClearContents()
  end
  Application.EnableEvents = true
  serve_input_change(target, "fangcheng", inputs)
end
