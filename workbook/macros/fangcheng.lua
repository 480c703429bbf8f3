-- The equation sheet. The pupil types a system of equations into B5:B9 and an
-- equation in one unknown into B12; a change of either asks the toolbox to
-- solve the sheet again.
local inputs = { "B5:B9", "B12" }

function Worksheet_Change(target)
  serve_input_change(target, "fangcheng", inputs)
end
