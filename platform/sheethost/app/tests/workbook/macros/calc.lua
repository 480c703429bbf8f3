-- The calc sheet's module: x is typed into B1, and B2 holds x^2-2.

local function calc()
  return ThisWorkbook:Worksheets("calc")
end

-- Every change of x is noted in B3 and counted in B4. E1 refuses the text
-- "fail", so that a failing event macro can be seen.
function Worksheet_Change(target)
  if target.Address == "$B$1" then
    local sheet = calc()
    sheet:Range("B3").Value = "x is " .. tostring(target.Value)
    sheet:Range("B4").Value = (sheet:Range("B4").Value or 0) + 1
  elseif target.Address == "$E$1" and target.Value == "fail" then
    error("E1 refuses 'fail'")
  end
end

-- Called by name on the worksheet: writes twice x^2-2 into B6 and returns it.
function jxms()
  local sheet = calc()
  local doubled = sheet:Range("B2").Value * 2
  sheet:Range("B6").Value = doubled
  return doubled
end

-- Called by name, it fails: what a broken macro looks like to its caller.
function broken()
  local missing = nil
  return missing.field
end
