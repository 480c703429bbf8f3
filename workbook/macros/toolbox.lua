-- What the workbook's modules share, through the global table: the one
-- toolbox object (created by ThisWorkbook's Workbook_Open) and the request a
-- tool sheet's change macro makes of it.

local last_row, last_column = 1048576, 16384

local function column_number(letters)
  local n = 0
  for letter in letters:upper():gmatch("%a") do
    n = n * 26 + letter:byte() - 64
  end
  return n
end

-- A corner "$B$5", "B5", "$F" (a whole column) or "$20" (a whole row) as its
-- row and column, nil where it gives none.
local function corner(text)
  local letters, digits = text:match("^%$?(%a*)%$?(%d*)$")
  if not letters then error("not a cell address: " .. text) end
  return tonumber(digits), letters ~= "" and column_number(letters) or nil
end

-- An area "B5:B9", "B12", "$F:$F" or "$20:$21" as its bounds.
local function bounds(area)
  local first, last = area:match("^([^:]+):([^:]+)$")
  first, last = first or area, last or area
  local top, left = corner(first)
  local bottom, right = corner(last)
  return {
    top = top or 1,
    left = left or 1,
    bottom = bottom or last_row,
    right = right or last_column,
  }
end

local function overlap(a, b)
  return a.top <= b.bottom and b.top <= a.bottom and a.left <= b.right and b.left <= a.right
end

-- Whether any area of `address` (areas joined by commas) overlaps one of
-- `inputs`.
local function touches(address, inputs)
  for changed in address:gmatch("[^,]+") do
    local area = bounds(changed)
    for _, input in ipairs(inputs) do
      if overlap(area, bounds(input)) then return true end
    end
  end
  return false
end

-- Whether the change `target` touches one of the areas `inputs`.
function _G.input_touched(target, inputs)
  return touches(target.Address, inputs)
end

-- A tool sheet's change macro: when the change `target` touches one of the
-- sheet's `inputs`, the toolbox serves the sheet named `sheet_name`.
function _G.serve_input_change(target, sheet_name, inputs)
  if not touches(target.Address, inputs) then return end
  local toolbox = _G.romvek
  if not toolbox then error("the toolbox object was not created when the workbook opened") end
  local served, failure = pcall(function() toolbox:jie(sheet_name) end)
  if served then return end
  -- A tool that fails hands its error to this macro with the host's events
  -- and screen updating still off: switched back on, the pupil's next edit is
  -- served again. The failure itself is still reported.
  Application.EnableEvents = true
  Application.ScreenUpdating = true
  error(failure, 0)
end
