-- The inequality sheet. The pupil types up to five inequalities into B5:B9;
-- a change asks the toolbox to solve them again.
local inputs = { "B5:B9" }

-- Whether the inequalities typed differ from those of the toolbox's last
-- solving run (its snapshot AB5:AB9).
local function differ_from_last_run(sheet)
  local typed, solved = sheet:Range("B5:B9").Value, sheet:Range("AB5:AB9").Value
  for row = 1, 5 do
    if typed[row][1] ~= solved[row][1] then return true end
  end
  return false
end

-- Copies into AC5:AC9 the rows of B5:B9 that differ from their copies:
-- each copy recalculates that row's conversion formulas in AA, Z and Y.
local function copy_changed_rows(sheet)
  local typed, copied = sheet:Range("B5:B9").Value, sheet:Range("AC5:AC9").Value
  for row = 1, 5 do
    if typed[row][1] ~= copied[row][1] then
      local cell = sheet:Range("AC" .. (4 + row))
      if typed[row][1] == nil then cell:ClearContents() else cell.Value = typed[row][1] end
    end
  end
end

function Worksheet_Change(target)
  if not input_touched(target, inputs) then return end
  -- AC5:AC9 holds plain copies of what was typed: the history shows them, the
  -- toolbox compares them with its snapshot, and AA, Z and Y turn them into
  -- the text it translates. The toolbox never clears its messages: the
  -- macro clears B10 when the toolbox will solve again, and keeps the
  -- message of inputs typed once more unchanged, which it does not solve.
  local sheet = target.Worksheet
  Application.EnableEvents = false
  if differ_from_last_run(sheet) then sheet:Range("b10"):ClearContents() end
  copy_changed_rows(sheet)
  Application.EnableEvents = true
  serve_input_change(target, "budengshi", inputs)
end
