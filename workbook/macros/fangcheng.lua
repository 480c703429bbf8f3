-- The equation sheet. The pupil types a system of equations into B5:B9 and an
-- equation in one unknown into B12; a change of either asks the toolbox to
-- solve the sheet again.
local inputs = { "B5:B9", "B12" }

function Worksheet_Change(target)
  if not input_touched(target, inputs) then return end
  -- The toolbox counts the equations with COUNTA, which counts formula cells
  -- too: it reads plain copies of B5:B9 in AC5:AC9. A message beside inputs
  -- the pupil has just changed would be stale, and the toolbox never clears
  -- its messages itself.
  local sheet = target.Worksheet
  Application.EnableEvents = false
  if input_touched(target, { "B5:B9" }) then
    sheet:Range("AC5:AC9").Value = sheet:Range("B5:B9").Value
    sheet:Range("b10"):ClearContents()
  end
  if input_touched(target, { "B12" }) then sheet:Range("b13"):ClearContents() end
  Application.EnableEvents = true
  serve_input_change(target, "fangcheng", inputs)
end
