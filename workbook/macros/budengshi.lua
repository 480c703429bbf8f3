-- The inequality sheet. The pupil types up to five inequalities into B5:B9;
-- a change asks the toolbox to solve them again.
local inputs = { "B5:B9" }

function Worksheet_Change(target)
  serve_input_change(target, "budengshi", inputs)
end
