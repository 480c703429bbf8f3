-- The graph sheet. The pupil types the function into F1, the x range into
-- F20:G20, the number of points into F23 and the display settings into
-- I25:J26; a change of any of them asks the toolbox to draw again.
local inputs = { "F1", "F20:G20", "F23", "I25:J26" }

function Worksheet_Change(target)
  serve_input_change(target, "tuxiang", inputs)
end
